#pragma once
// The process-state fixture for mask tests: besides the allocator and the fixed
// clock (local 2024-02-29 13:45:30.250, a Thursday), it starts every test with an
// empty regional-settings cache, no numeric override and no system locale, and
// hands out the stand-in host's locale objects (released at the end).
#include <gtest/gtest.h>

#include <vector>

#include <string>
#include <string_view>

#include "controls/framework/element/HostLocale.h"
#include "controls/basic/masks/InputMask.h"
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
    ResetMaskState();
  }
  void TearDown() override {
    ResetMaskState();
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
    SetSystemLocale(locale);
    return locale;
  }

 private:
  static void ResetMaskState() {
    SetSystemLocale(nullptr);
    ResetRegionalSettingsForTesting();
    ResetNumericOverridesForTesting();
  }
  std::vector<IHostLocale*> m_locales;
};

}  // namespace qz::test
