#pragma once
// qz240le's settings from the host's configuration (the README's Settings table), read
// each time the module starts: its first attach, the start of its command interpreter
// (InitModule), a new LE context (LE_CreateContexteJT, which the self-test makes too)
// and the virtual machine's context asked for (pGetJTContext). A malformed one fails
// that start, with its message on the error output (platform/Settings.h); an absent
// one changes nothing.
// - QZ_ANSI_CODEPAGE: the code page of the foreign programs (AnsiText.h), a number
//   from 1 to 65535 that names a code page the system converts.
// - QZ_LE_TEST_ANALYSIS, QZ_LE_TEST_PASSWORD: the analysis the self-test opens and its
//   password (LeContext.h); free texts, none refused.
// - QZ_MODULE_DIR: the directory searched for the virtual machine (platform/Settings.h).
#include "platform/Settings.h"

namespace qz::le {

inline constexpr platform::CNumberSetting kAnsiCodePageSetting{"QZ_ANSI_CODEPAGE", 1, 65535, "a code page"};
inline constexpr const char* kTestAnalysisSetting = "QZ_LE_TEST_ANALYSIS";
inline constexpr const char* kTestPasswordSetting = "QZ_LE_TEST_PASSWORD";

// Reads every setting; false after the message of each one refused went to the error
// output.
[[nodiscard]] bool ConfigureLeSettings();

}  // namespace qz::le
