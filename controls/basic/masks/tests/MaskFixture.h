#pragma once
// The process-state fixture for mask tests: besides the allocator and the fixed
// clock (local 2024-02-29 13:45:30.250, a Thursday), it starts every test with an
// empty regional-settings cache, no numeric override and no system locale, and
// hands out the stand-in host's locale objects (released at the end). The module's
// system locale and numeric overrides are back as they were after the test.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include <string>
#include <string_view>

#include "controls/framework/element/HostLocale.h"
#include "controls/basic/masks/InputMask.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/testing/TestAllocator.h"
#include "platform/TextCodec.h"
#include "standins/host/StandInHost.h"

namespace qz::test {

// No locale object: a mask reads the module's defaults.
inline constexpr int32_t kNoLocale = -1;

// A mask text in readable form for test messages.
inline std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }


inline constexpr int32_t kEnglishProfile = 0;
inline constexpr int32_t kFrenchProfile = 1;

class MaskFixture : public ProcessStateFixture {
 protected:
  void SetUp() override {
    ProcessStateFixture::SetUp();
    ResetRegionalSettingsForTesting();
    m_systemLocale.emplace(ModuleServices().masks.systemLocale, nullptr);
    m_numericOverrides.emplace(ControlServices().masks.numericOverrides, nullptr);
  }
  void TearDown() override {
    m_numericOverrides.reset();
    m_systemLocale.reset();
    ResetRegionalSettingsForTesting();
    for (IHostLocale* locale : m_locales) locale->Release();
    ProcessStateFixture::TearDown();
  }

  static qz::standin::HostStubClient& Host() { return qz::testing::StandInHost(); }

  // A new locale object of the profile; the fixture releases its reference.
  IHostLocale* NewLocale(int32_t profile) {
    auto* locale = static_cast<IHostLocale*>(Host().NewLocale(profile));
    m_locales.push_back(locale);
    return locale;
  }
  // Installs a locale object of the profile as the computer's.
  IHostLocale* UseSystemProfile(int32_t profile) {
    IHostLocale* locale = NewLocale(profile);
    UseSystemLocale(locale);
    return locale;
  }
  // Installs the locale object (null: none) as the computer's for the rest of the test;
  // it must live that long (NewLocale's do).
  void UseSystemLocale(IHostLocale* locale) {
    m_systemLocale.reset();
    m_systemLocale.emplace(ModuleServices().masks.systemLocale, locale);
  }
  // Overrides one numeric setting for the rest of the test.
  static void OverrideNumeric(int32_t kind, std::u16string_view text) {
    OverrideNumericSeparator(ControlServices().masks.numericOverrides, kind, text);
  }
  // Takes every numeric override back.
  void ClearNumericOverrides() {
    m_numericOverrides.reset();
    m_numericOverrides.emplace(ControlServices().masks.numericOverrides, nullptr);
  }

 private:
  std::vector<IHostLocale*> m_locales;
  std::optional<CScopedService<IHostLocale*>> m_systemLocale;
  std::optional<CScopedService<std::shared_ptr<const CNumericOverrides>>> m_numericOverrides;
};

}  // namespace qz::test
