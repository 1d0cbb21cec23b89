// Functions 228 and 229 as a host calls them, through their entry stubs: a visitor's
// answers reach the check the way a page's code hands them over, after the browser
// posted its field to the captcha's handler (which never takes it as the challenge).
#include <gtest/gtest.h>

#include <string>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/captcha/CaptchaControl.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "functions/tests/FunctionCallSupport.h"

namespace qz::test {
namespace captcha_functions {

class CaptchaFunctionsTest : public FunctionCallFixture<EngineFixture> {
 protected:
  void TearDown() override {
    for (CElement* element : m_made) element->Release();
    m_made.clear();
    FunctionCallFixture::TearDown();
  }
  CElement* Made(int32_t type, const char16_t* name) {
    CElement* made = nullptr;
    EXPECT_EQ(CreateControl(type, nullptr, false, made), 1);
    made->SetName(name);
    m_made.push_back(made);
    return made;
  }
  // The browser's field for the captcha, through its facade's handler: what the host
  // would set as the control's value (null: nothing).
  static const char* Posted(CElement* captcha, const char* text) {
    CIfacePtr<CElementFacade> facade(captcha->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    CXError error;
    const char* left = handler->ParsePostedValue(text, &error);
    handler->Release();
    return left;
  }
  // Function 229 with the visitor's answer.
  int64_t Check(CElement* captcha, const std::u16string& answer) {
    const char16_t* text = answer.c_str();
    return Call(229, 1, {&captcha, &text}).nInteger;
  }

  std::vector<CElement*> m_made;
};

// The right answer passes once; a replay of it, a wrong one and an empty one fail; the
// posted field never sets the challenge the answer is checked against.
TEST_F(CaptchaFunctionsTest, OnlyTheRightAnswerPassesAndOnlyOnce) {
  CElement* element = Made(kTypeCaptcha, u"CAPTCHA_Code");
  auto* captcha = dynamic_cast<CCaptchaControl*>(element);
  ASSERT_NE(captcha, nullptr);
  Call(228, 1, {&element});
  EXPECT_EQ(ErrorId(), 0);
  const std::u16string shown = captcha->GetChallenge();
  ASSERT_EQ(shown.size(), 8u);

  EXPECT_EQ(Posted(element, "aaaaaaaa"), nullptr);
  EXPECT_EQ(captcha->GetChallenge(), shown);
  EXPECT_EQ(Check(element, u"aaaaaaaa"), 0);  // wrong (and the challenge renewed)

  Call(228, 1, {&element});
  EXPECT_EQ(Check(element, u""), 0);  // empty

  Call(228, 1, {&element});
  const std::u16string next = captcha->GetChallenge();
  EXPECT_NE(next, shown);
  EXPECT_EQ(Check(element, next), 1);  // right
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_EQ(Check(element, next), 0);  // replayed
}

// Another kind is the element error naming the captcha's kind, and false.
TEST_F(CaptchaFunctionsTest, AnotherKindIsTheElementError) {
  CElement* button = Made(kTypeButton, u"BTN_Ok");
  Call(228, 1, {&button});
  EXPECT_EQ(ErrorId(), errors::kErrWrongElementKind);
  EXPECT_EQ(Check(button, u"x"), 0);
  EXPECT_EQ(ErrorId(), errors::kErrWrongElementKind);
}

}  // namespace captcha_functions
}  // namespace qz::test
