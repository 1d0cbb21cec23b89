// Captchas on the production road: made by their catalogue row on a page attached to
// the stand-in host, drawn through the stand-in painter's pixels in the deterministic
// mode, kept out of every answer and saved page, checked through the host's Unicode
// service, and registered with AJAX requests so that the host keeps the challenge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/captcha/CaptchaGenerator.h"
#include "controls/rich/captcha/CaptchaWarp.h"
#include "drawing/painters/CaptchaPainter.h"
#include "drawing/painters/DrawContext.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/CaptchaKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"
#include "controls/framework/element/HostLocale.h"
#include "standins/host/StandInHost.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace captcha_kind {

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 50;

// The bytes hold the text as UTF-8 or as UTF-16.
bool Holds(const std::vector<uint8_t>& bytes, const std::u16string& text) {
  const std::string utf8 = platform::Utf16ToUtf8(text);
  const auto* wide = reinterpret_cast<const uint8_t*>(text.data());
  return std::search(bytes.begin(), bytes.end(), utf8.begin(), utf8.end()) != bytes.end() ||
         std::search(bytes.begin(), bytes.end(), wide, wide + text.size() * 2) != bytes.end();
}

std::vector<uint32_t> Pixels(IPaintSurface* surface, int32_t width, int32_t height) {
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  EXPECT_TRUE(surface && surface->ReadPixels(0, 0, width, height, pixels.data()));
  return pixels;
}

class CaptchaKindTest : public AjaxFixture {
 protected:
  void TearDown() override {
    ControlServices().framework.hostFlag4.store(false);
    AjaxFixture::TearDown();
  }
  CCaptchaKind* AddCaptcha(const char* alias = "CAPTCHA_Code") {
    auto* captcha = AddKind<CCaptchaKind>(m_page, kTypeCaptcha, alias);
    if (captcha) captcha->SetSize(kWidth, kHeight);
    return captcha;
  }
  // The control's picture as the host asks for it.
  std::vector<uint32_t> Picture(CCaptchaKind& captcha) {
    CXError error;
    return Pixels(captcha.GetPicture(&error), kWidth, kHeight);
  }
};

// In the deterministic mode the picture is the challenge drawn in the control's font
// and warped with the mean parameters: drawn again it is the same, and it is exactly
// the warp of the unwarped drawing (the same text with a block that moves nothing).
TEST_F(CaptchaKindTest, TheDeterministicDrawingIsTheMeanWarpOfTheText) {
  ControlServices().framework.hostFlag4.store(true);
  SeedSharedCaptchaGenerator(3);
  CCaptchaKind* captcha = AddCaptcha();
  ASSERT_NE(captcha, nullptr);
  captcha->SetChallenge(u"k3p9x");
  const std::vector<uint32_t> drawn = Picture(*captcha);

  CCaptchaKind* again = AddCaptcha("CAPTCHA_Again");
  again->SetChallenge(u"k3p9x");
  EXPECT_EQ(Picture(*again), drawn);

  CCaptchaDistortion still;
  still.p0 = still.p1 = still.p2 = still.px = still.py = 1;
  again->SetChallengeBlock(reinterpret_cast<const uint8_t*>(&still), kCaptchaBlockSize);
  const std::vector<uint32_t> text = Picture(*again);
  const auto ink = [](const std::vector<uint32_t>& pixels) {
    return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0xFFFFFFu; });
  };
  EXPECT_GT(ink(text), 50);
  EXPECT_NE(text, drawn);

  std::vector<uint32_t> expected(text.size(), 0xFFFFFFu);
  WarpCaptchaPixels(captcha->GetDistortion(), text.data(), expected.data(), kWidth, kHeight, 0xFFFFFFu);
  EXPECT_EQ(drawn, expected);
  EXPECT_DOUBLE_EQ(captcha->GetDistortion().s, 11.0 / 9);

  // The painter draws the same picture into a context, and leaves the value alone
  // outside design time only: at design time it shows the preview text.
  ControlServices().framework.hostFlag4.store(false);
  CCaptchaPainter painter(&captcha->PaintView());
  CDrawContext context;
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{kWidth, kHeight}, 0, 0);
  ASSERT_NE(surface, nullptr);
  context.SetSurface(surface);
  painter.Paint(context);
  EXPECT_EQ(captcha->GetChallenge(), u"k3p9x");
  EXPECT_EQ(Pixels(surface, kWidth, kHeight), drawn);
  ControlServices().framework.hostFlag4.store(true);
  painter.Paint(context);
  EXPECT_EQ(captcha->GetChallenge(), kCaptchaPreviewText);
  surface->Release();
}

// The challenge reaches neither the browser nor the page's saved state: a new one
// refreshes the picture's address, its displayed value is empty, and the saved page
// holds the settings only (and loads back byte for byte).
TEST_F(CaptchaKindTest, TheChallengeStaysOutOfAnswersAndSavedPages) {
  CCaptchaKind* captcha = AddCaptcha();
  ASSERT_NE(captcha, nullptr);
  captcha->SetPropertyByNumber(kPropSize, IntValue(12), 0);
  captcha->PrepareOutput(0);
  const std::u16string shown = captcha->GetChallenge();
  ASSERT_EQ(shown.size(), 12u);

  CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
  const std::string answer = Answer({{captcha, 1}, {captcha, 21}, {captcha, -1}, {captcha, 34}}, renderer);
  EXPECT_FALSE(Holds(std::vector<uint8_t>(answer.begin(), answer.end()), shown)) << answer;

  const std::vector<uint8_t> saved = SavedPage(*m_page);
  EXPECT_FALSE(Holds(saved, shown));
  CPage* loaded = LoadedBackPage(u"PAGE_Captcha", [](CPage* page) {
    auto* made = AddKind<CCaptchaKind>(page, kTypeCaptcha, "CAPTCHA_Code");
    made->SetPropertyByNumber(kPropSize, IntValue(6), 0);
    made->SetClassEnabled(kCaptchaUpperCase, true);
  });
  auto* back = dynamic_cast<CCaptchaKind*>(loaded->FindElementByName("CAPTCHA_Code", false));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetLength(), 6);
  EXPECT_TRUE(back->IsClassEnabled(kCaptchaUpperCase));
  loaded->Release();
}

// With one letter class the host's Unicode service folds the case of both texts.
TEST_F(CaptchaKindTest, OneLetterClassComparesThroughTheHostsUnicodeService) {
  CCaptchaKind* captcha = AddCaptcha();
  ASSERT_NE(captcha, nullptr);
  captcha->SetChallenge(u"k3p9");
  EXPECT_TRUE(captcha->CheckAnswer(u"K3P9"));
  EXPECT_FALSE(Calls("UnicodeManager.MapText").empty());
  captcha->SetClassEnabled(kCaptchaUpperCase, true);  // both classes: the case counts
  captcha->SetChallenge(u"k3p9");
  EXPECT_FALSE(captcha->CheckAnswer(u"K3P9"));
}

// In an AJAX exchange the control registers with the request once, so that the host
// keeps its challenge through the handler.
TEST_F(CaptchaKindTest, AjaxOutputRegistersTheCaptchaOnce) {
  auto registrations = [this] {
    int count = 0;
    for (const std::string& line : m_web.Log(m_request)) count += line == "RegisterRequestObject 1";
    return count;
  };
  m_web.SetAnswer(m_request, "GetRequestKind", 1);
  CCaptchaKind* captcha = AddCaptcha();
  ASSERT_NE(captcha, nullptr);
  captcha->CreatePainterAndHelper(0, kBrowserHelperMode);
  captcha->PrepareOutput(0);
  captcha->PrepareOutput(0);
  EXPECT_EQ(registrations(), 1);
}

// A challenge that holds a character beyond ASCII is drawn in the reverse order when
// the element's locale runs from right to left; an ASCII challenge, or any under a
// left-to-right locale, is drawn as it stands. (Unwarped, so that the order shows.)
TEST_F(CaptchaKindTest, ARightToLeftLocaleReversesAChallengeBeyondAscii) {
  ControlServices().framework.hostFlag4.store(true);
  int made = 0;
  const auto drawn = [&](std::u16string_view challenge, bool rightToLeft) {
    CCaptchaKind* captcha = AddCaptcha(("CAPTCHA_" + std::to_string(++made)).c_str());
    void* locale = testing::StandInHost().NewLocale(0);
    testing::StandInHost().SetLocaleFlag(locale, kLocaleRightToLeft, rightToLeft ? 1 : 0);
    captcha->SetLocale(static_cast<IHostLocale*>(locale));
    static_cast<IHostLocale*>(locale)->Release();
    captcha->SetChallenge(challenge);
    CCaptchaDistortion still;
    still.p0 = still.p1 = still.p2 = still.px = still.py = 1;
    captcha->SetChallengeBlock(reinterpret_cast<const uint8_t*>(&still), kCaptchaBlockSize);
    return Picture(*captcha);
  };
  EXPECT_EQ(drawn(u"\u00e91x", true), drawn(u"x1\u00e9", false));
  EXPECT_NE(drawn(u"\u00e91x", true), drawn(u"\u00e91x", false));
  EXPECT_EQ(drawn(u"k3p", true), drawn(u"k3p", false));
}

}  // namespace captcha_kind
}  // namespace qz::test
