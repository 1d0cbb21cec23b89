/*
 * Reads settings from the process environment, checks them and collects a message for each refused
 * one. The readers return false and add a line to a string the caller owns, so several settings
 * can be checked before ReportSettingProblems prints them together. An absent or empty variable
 * counts as success and leaves the caller's value alone, so the caller stores the default there
 * first.
 */
#include "platform/Settings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Module.h"

namespace qz::platform {

const char* GetSettingText(const char* name) {
  const char* text = std::getenv(name);
  // The pointer refers to the environment's own storage, so it must be used before anything
  // changes that variable.
  return text && *text ? text : nullptr;
}

bool ParseNumberSetting(const CNumberSetting& setting, const char* text, uint64_t& out) {
  if (!text) return true;
  // An unsigned reading takes neither a sign nor a blank; the whole text must be read.
  uint64_t value = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  // "12k" reads as 12 but stops at the k, and a number too big for 64 bits sets error; both are
  // refused before out is touched.
  if (error != std::errc() || stop != end || value < setting.least || value > setting.most) return false;
  out = value;
  return true;
}

std::string DescribeNumberSetting(const CNumberSetting& setting) {
  return std::string(setting.name) + " must be a whole number from " + std::to_string(setting.least) + " to " +
         std::to_string(setting.most) + " (" + setting.unit + "), written in decimal digits only";
}

bool ReadNumberSetting(const CNumberSetting& setting, uint64_t& out, std::string& problems) {
  if (ParseNumberSetting(setting, GetSettingText(setting.name), out)) return true;
  AddSettingProblem(problems, DescribeNumberSetting(setting));
  return false;
}

bool ConfigureModuleDirectory(std::string& problems) {
  const char* text = GetSettingText(kModuleDirectorySetting);
  if (!text) return true;
  if (*text != '/') {
    AddSettingProblem(problems,
                      std::string(kModuleDirectorySetting) + " must be an absolute directory (starting with '/')");
    return false;
  }
  SetModuleDirectory(text);
  return true;
}

void AddSettingProblem(std::string& problems, std::string_view message) {
  problems.append(message);
  problems += '\n';
}

void ReportSettingProblems(std::string_view module, std::string_view problems) {
  while (!problems.empty()) {
    const size_t end = problems.find('\n');
    const std::string_view line = problems.substr(0, end);
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(module.size()), module.data(), static_cast<int>(line.size()),
                 line.data());
    // Without a final newline end is npos, and end + 1 would wrap to 0 and repeat the line
    // forever.
    problems.remove_prefix(end == std::string_view::npos ? problems.size() : end + 1);
  }
  std::fflush(stderr);
}

}  // namespace qz::platform
