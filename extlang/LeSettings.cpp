/*
 * Carries the host's configuration into the module's services: the code page, then the module
 * directory, and the self-test's analysis only once both were accepted. The first two steps add to
 * one problems text, which is reported once when either fails.
 */
#include "extlang/LeSettings.h"

#include <memory>
#include <string>

#include "extlang/AnsiText.h"
#include "extlang/LeContext.h"
#include "extlang/LeServices.h"

namespace qz::le {
namespace {

bool ConfigureCodePage(std::string& problems) {
  uint64_t codePage = 0;
  if (!platform::ReadNumberSetting(kAnsiCodePageSetting, codePage, problems)) return false;
  // The setting's range starts at 1, so 0 means it is absent and the stored code page stays as it
  // was.
  if (codePage == 0) return true;
  if (!IsConvertibleCodePage(uint32_t(codePage))) {
    platform::AddSettingProblem(problems, std::string(kAnsiCodePageSetting.name) + " names code page " +
                                              std::to_string(codePage) +
                                              ", which the system cannot convert (1252, 65001 or a code page iconv "
                                              "knows as CP<n>)");
    return false;
  }
  LeServices().ansiCodePage.store(uint32_t(codePage), std::memory_order_release);
  return true;
}

void ConfigureSelfTest() {
  const char* path = platform::GetSettingText(kTestAnalysisSetting);
  const char* password = platform::GetSettingText(kTestPasswordSetting);
  // One setting is enough to store a new analysis; the other then takes its default.
  if (!path && !password) return;
  LeServices().selfTestAnalysis.store(std::make_shared<const CSelfTestAnalysis>(
      CSelfTestAnalysis{path ? path : kDefaultTestAnalysis, password ? password : ""}));
}

}  // namespace

bool ConfigureLeSettings() {
  std::string problems;
  bool configured = ConfigureCodePage(problems);
  // The call stands left of && so that the directory is read even after a refused code page.
  configured = platform::ConfigureModuleDirectory(problems) && configured;
  if (!configured) {
    platform::ReportSettingProblems("libqz240le", problems);
    return false;
  }
  ConfigureSelfTest();
  return true;
}

}  // namespace qz::le
