// The one reader of numeric settings: decimal digits only, within the setting's range,
// and a message that names the setting and what it accepts; the module directory only
// as an absolute one.
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Module.h"
#include "platform/tests/ScopedSetting.h"

namespace qz::platform {
namespace {

using test::CScopedSetting;

// The upper bound is below what uint64_t holds, so 4294967296 can be parsed and must be refused by
// the range alone.
constexpr CNumberSetting kSetting{"QZ_TEST_SETTING", 1, 4294967295u, "bytes"};

// Null text means absent and is accepted without touching the value, while empty text is refused
// at this level. Leading zeros don't switch to octal: "0042" is 42.
TEST(SettingsTest, ANumberSettingIsItsDecimalDigitsWithinItsRange) {
  struct CCase {
    const char* text;
    bool accepted;
    uint64_t value;  // when accepted (7: left as it was)
  } cases[] = {
      {nullptr, true, 7},
      {"1", true, 1},
      {"0042", true, 42},
      {"4294967295", true, 4294967295u},
      {"0", false, 7},
      {"4294967296", false, 7},
      {"18446744073709551616", false, 7},
      {"", false, 7},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(absent)");
    // 7 lies within the range and is no row's parsed number, so a write on a refused or absent
    // text would show.
    uint64_t value = 7;
    EXPECT_EQ(ParseNumberSetting(kSetting, c.text, value), c.accepted);
    EXPECT_EQ(value, c.value);
  }
  for (const char* loose : test::kLooseNumbers) {
    SCOPED_TRACE(loose);
    uint64_t value = 7;
    EXPECT_FALSE(ParseNumberSetting(kSetting, loose, value));
    EXPECT_EQ(value, 7u);
  }
}

TEST(SettingsTest, AReadRefusedLeavesAMessageNamingTheSettingAndItsRange) {
  CScopedSetting setting(kSetting.name, "1e6");
  uint64_t value = 7;
  std::string problems;
  EXPECT_FALSE(ReadNumberSetting(kSetting, value, problems));
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(problems,
            "QZ_TEST_SETTING must be a whole number from 1 to 4294967295 (bytes), written in decimal "
            "digits only\n");
  // Empty is absent: the value stays, nothing is said.
  setting.Set("");
  // The message of the refused read is still in here and would fail the check for an empty string
  // below.
  problems.clear();
  EXPECT_TRUE(ReadNumberSetting(kSetting, value, problems));
  EXPECT_EQ(value, 7u);
  EXPECT_TRUE(problems.empty());
  setting.Set("512");
  EXPECT_TRUE(ReadNumberSetting(kSetting, value, problems));
  EXPECT_EQ(value, 512u);
}

TEST(SettingsTest, TheModuleDirectoryIsTakenOnlyWhenAbsolute) {
  // A known starting directory shows whether a refused or absent setting changed it.
  SetModuleDirectory("/before");
  CScopedSetting setting(kModuleDirectorySetting, nullptr);
  // "~/lib" counts as relative: the tilde isn't expanded, and the text doesn't start with '/'.
  for (const char* relative : {"lib", "./lib", "~/lib"}) {
    SCOPED_TRACE(relative);
    setting.Set(relative);
    std::string problems;
    EXPECT_FALSE(ConfigureModuleDirectory(problems));
    EXPECT_NE(problems.find("QZ_MODULE_DIR must be an absolute directory"), std::string::npos);
    EXPECT_EQ(GetModuleDirectory(), "/before");
  }
  std::string problems;
  // An absent setting is a success that keeps the current directory.
  setting.Set(nullptr);
  EXPECT_TRUE(ConfigureModuleDirectory(problems));
  EXPECT_EQ(GetModuleDirectory(), "/before");
  setting.Set("/opt/qz/lib");
  EXPECT_TRUE(ConfigureModuleDirectory(problems));
  EXPECT_EQ(GetModuleDirectory(), "/opt/qz/lib");
  EXPECT_TRUE(problems.empty());
  // CScopedSetting restores only the environment variable; the module directory outlives the test
  // unless it is cleared here.
  SetModuleDirectory("");
}

}  // namespace
}  // namespace qz::platform
