#pragma once
// The settings a host gives the modules through their environment (the README's
// Settings table). Each module reads the settings it uses when it starts (its first
// attach, or the start its caller asks for), never later on first use, and a value that
// cannot be what its setting means stops that start: the start fails and the error
// output gets a message that names the setting and what it accepts, so that a mistyped
// setting never quietly becomes its default. A setting that is absent or empty keeps its
// default.
#include <cstdint>
#include <string>
#include <string_view>

namespace qz::platform {

// A numeric setting: the value is its decimal digits and nothing else (no sign, blank,
// point or exponent), from least to most.
struct CNumberSetting {
  const char* name;
  uint64_t least;
  uint64_t most;
  const char* unit;  // what the number is ("bytes", "a code page")
};

// The environment's text of a setting; null when it is absent or empty.
const char* GetSettingText(const char* name);

// The number a setting's text writes, in out. True with out unchanged for a null text;
// false with out unchanged for any text that is not a number of the setting's range.
[[nodiscard]] bool ParseNumberSetting(const CNumberSetting& setting, const char* text, uint64_t& out);
// What a numeric setting accepts, as the message of a refused value.
std::string DescribeNumberSetting(const CNumberSetting& setting);

// ParseNumberSetting of the environment's text; the message in problems (a line each)
// when it is refused.
[[nodiscard]] bool ReadNumberSetting(const CNumberSetting& setting, uint64_t& out, std::string& problems);

// The module-directory setting (Module.h): an absolute directory. When the environment
// sets it, it becomes the module directory; a relative one is refused (its message in
// problems) and changes nothing.
inline constexpr const char* kModuleDirectorySetting = "QZ_MODULE_DIR";
[[nodiscard]] bool ConfigureModuleDirectory(std::string& problems);

// Adds a refused setting's message to problems, a line each.
void AddSettingProblem(std::string& problems, std::string_view message);
// Writes the messages of refused settings to the error output, each line after the
// name of the module that refused them.
void ReportSettingProblems(std::string_view module, std::string_view problems);

}  // namespace qz::platform
