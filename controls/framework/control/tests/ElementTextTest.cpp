// The code page of an element's texts (from the locale the host gives, or in host mode
// 4 from the locales set on the element and its pages) and the conversions of text
// values between wide and 8-bit text in that code page.
#include <gtest/gtest.h>

#include <string>

#include "controls/framework/element/HostLocale.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/control/ProcedureAnswer.h"
#include "controls/framework/control/tests/ControlTestSupport.h"
#include "foundation/strings/RefBuffer.h"
#include "standins/host/HostServicesStub.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace {

constexpr int32_t kGreekCharset = 161;
constexpr int32_t kCyrillicCharset = 204;

class ElementTextTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    ASSERT_TRUE(m_services.IsLoaded());
    m_services.Reset();
  }
  void TearDown() override {
    ControlServices().framework.hostFlag4.store(false);
    page.m_holder.Detach(false, false);
    m_services.Reset();
    for (IHostLocale* locale : m_locales) locale->Release();
    ElementFixture::TearDown();
  }
  // A stand-in locale with that character set and language (released at the end).
  IHostLocale* Locale(int32_t charset, int32_t language = 0) {
    void* made = testing::StandInHost().NewLocale(0);
    testing::StandInHost().SetLocaleFlag(made, kLocaleCharset, charset);
    testing::StandInHost().SetLocaleFlag(made, kLocaleLanguage, language);
    m_locales.push_back(static_cast<IHostLocale*>(made));
    return m_locales.back();
  }
  // The page's holder with the stand-in host, which works in 8-bit text when asked.
  void AttachHost(bool narrowHost) {
    m_exec.SetAnswer("GetTextWidth", narrowHost ? 1 : 0);
    page.m_holder.Attach(Host(), &page);
  }
  static std::string Bytes(const CValue& value) {
    CRefBuffer buffer;
    static_cast<void>(value.GetAsBuffer(buffer, nullptr));
    return std::string(buffer.GetText(), static_cast<size_t>(buffer.GetLength()));
  }

  standin::HostServicesClient m_services{testing::StandInHost().Handle()};
  std::vector<IHostLocale*> m_locales;
  CTestVisualPage page{u"P"};
};

TEST_F(ElementTextTest, CodePageFromTheHostsLocaleForThePage) {
  AttachHost(false);
  CTestControl* edit = AddTestControl(&page, u"E");
  struct Case {
    int32_t charset;  // -1: the host gives no locale
    bool forcing;
    bool specific;
    uint32_t codePage;
  };
  const Case cases[] = {
      {-1, false, false, 1252},           {0, false, false, 1252},   {127, false, false, 1252},
      {kGreekCharset, false, true, 1253}, {kCyrillicCharset, false, true, 1251},
      {0, true, true, 1252},              {-1, true, true, 1252},    {222, false, true, 874},
      {99, false, true, 1252},  // a character set without a code page keeps 1252
  };
  for (const Case& c : cases) {
    m_services.SetLocale(c.charset < 0 ? nullptr : Locale(c.charset));
    page.forcesCodePage = c.forcing;
    uint32_t codePage = 0;
    EXPECT_EQ(edit->QueryCodePage(codePage), c.specific) << c.charset << "," << c.forcing;
    EXPECT_EQ(codePage, c.codePage) << c.charset << "," << c.forcing;
  }
  // The host is asked for the locale of the page, by the page's host object.
  const auto asked = Calls("Services.GetPageLocale");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().anArgs[0], reinterpret_cast<intptr_t>(Host()));
}

TEST_F(ElementTextTest, GreekPageAnswersProceduresInUtf8) {
  AttachHost(false);
  CTestControl* edit = AddTestControl(&page, u"E");
  CValue text;
  RequireRefOk(text.SetText(u"\u03B1\u03B2"));
  m_services.SetLocale(Locale(kGreekCharset));
  uint32_t codePage = 0;
  bool specific = edit->QueryCodePage(codePage);
  CProcedureAnswer greek = ChooseProcedureAnswer(text, codePage, specific, nullptr);
  EXPECT_STREQ(greek.pszCharset, "utf-8");
  EXPECT_EQ(std::string(greek.body.GetText(), 4), "\xCE\xB1\xCE\xB2");
  m_services.SetLocale(Locale(0));
  specific = edit->QueryCodePage(codePage);
  RequireRefOk(text.SetText(u"\u00E9"));
  CProcedureAnswer western = ChooseProcedureAnswer(text, codePage, specific, nullptr);
  EXPECT_STREQ(western.pszCharset, "ISO-8859-1");
  EXPECT_EQ(std::string(western.body.GetText(), 1), "\xE9");
}

TEST_F(ElementTextTest, HostMode4TakesTheLocalesUpThePageChain) {
  CTestControl* box = AddTestControl(&page, u"Box");
  CTestControl* edit = AddTestControl(box, u"E");
  ControlServices().framework.hostFlag4.store(true);
  uint32_t codePage = 0;
  EXPECT_TRUE(edit->QueryCodePage(codePage));  // no locale anywhere: 1252, still true
  EXPECT_EQ(codePage, 1252u);
  EXPECT_EQ(edit->GetLocale(), nullptr);

  IHostLocale* greek = Locale(kGreekCharset, 8);
  page.SetLocale(greek);
  EXPECT_EQ(testing::StandInHost().GetLocaleReferences(greek), 2);
  EXPECT_TRUE(edit->QueryCodePage(codePage));
  EXPECT_EQ(codePage, 1253u);
  EXPECT_EQ(GetCurrentLanguage(*edit), 8);
  IHostLocale* found = edit->GetLocale();
  EXPECT_EQ(found, greek);
  EXPECT_EQ(testing::StandInHost().GetLocaleReferences(greek), 3);
  found->Release();
  // The element's own locale comes first; its enclosing control's is not looked at.
  IHostLocale* cyrillic = Locale(kCyrillicCharset);
  edit->SetLocale(cyrillic);
  EXPECT_EQ(edit->GetLocaleCodePage(), 1251u);
  box->SetLocale(Locale(0));
  EXPECT_EQ(edit->GetLocaleCodePage(), 1251u);
  edit->SetLocale(nullptr);
  EXPECT_EQ(testing::StandInHost().GetLocaleReferences(cyrillic), 1);
  EXPECT_EQ(edit->GetLocaleCodePage(), 1253u);
  page.SetLocale(nullptr);
  EXPECT_EQ(testing::StandInHost().GetLocaleReferences(greek), 1);
  box->SetLocale(nullptr);
}

TEST_F(ElementTextTest, OutsideHostMode4TheHostMakesTheElementsLocale) {
  AttachHost(false);
  CTestControl* edit = AddTestControl(&page, u"E");
  edit->SetLocale(Locale(kCyrillicCharset));  // only host mode 4 reads it
  m_services.SetLocale(Locale(kGreekCharset, 8));
  EXPECT_EQ(edit->GetLocaleCodePage(), 1253u);
  EXPECT_EQ(GetCurrentLanguage(*edit), 8);
  const auto made = Calls("Services.MakeElementLocale");
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(static_cast<uint64_t>(made.back().anArgs[0]), edit->GetUniqueId());
  m_services.SetLocale(nullptr);
  EXPECT_EQ(edit->GetLocaleCodePage(), 1252u);
  EXPECT_EQ(GetCurrentLanguage(*edit), 0);
  edit->SetLocale(nullptr);
}

TEST_F(ElementTextTest, ControlCodePage) {
  CTestControl* box = AddTestControl(&page, u"Box");
  EXPECT_EQ(GetControlCodePage(box), 1252u);  // no word, no locale
  page.SetLocale(Locale(kGreekCharset));
  EXPECT_EQ(GetControlCodePage(box), 1253u);  // the page's locale
  page.codePageWord = 65001;
  EXPECT_EQ(GetControlCodePage(box), 65001u);  // the page's own word
  page.SetLocale(nullptr);
  // Without a page: the control's locale, else the nearest enclosing control's.
  CTestControl loose(nullptr, u"L");
  auto* inner = new CTestControl(&loose, u"I");
  loose.AddChild(inner, true);
  inner->Release();
  EXPECT_EQ(GetControlCodePage(inner), 1252u);
  loose.SetLocale(Locale(kCyrillicCharset));
  EXPECT_EQ(GetControlCodePage(inner), 1251u);
  inner->SetLocale(Locale(kGreekCharset));
  EXPECT_EQ(GetControlCodePage(inner), 1253u);
  inner->SetLocale(nullptr);
  loose.SetLocale(nullptr);
}

TEST_F(ElementTextTest, WideTextsBecomeEightBitInTheControlsCodePage) {
  AttachHost(true);
  CTestControl* edit = AddTestControl(&page, u"E");
  page.codePageWord = 1253;
  ASSERT_FALSE(IsUnicodeText(*edit, nullptr));
  CValue value;
  RequireRefOk(value.SetText(u"\u03B1\u03B2\u03B3"));
  ConvertTextValueToAnsi(*edit, value);
  EXPECT_EQ(value.GetTypeCode(), 19);
  EXPECT_EQ(Bytes(value), "\xE1\xE2\xE3");
  // Back to wide with the same code page.
  COwnedString text;
  GetValueText(*edit, value, text);
  EXPECT_TRUE(text.Equals(u"\u03B1\u03B2\u03B3"));
  CValue copy;
  CopyValueAsText(value, true, copy);
  EXPECT_EQ(copy.GetTypeCode(), 16);
  // An empty wide text becomes an empty 8-bit text; a number stays a number.
  RequireRefOk(value.SetText(u""));
  ConvertTextValueToAnsi(*edit, value);
  EXPECT_EQ(value.GetTypeCode(), 19);
  EXPECT_EQ(Bytes(value), "");
  value.SetInt(7);
  ConvertTextValueToAnsi(*edit, value);
  EXPECT_EQ(value.GetTypeCode(), CValue::CValueFromInt(7).GetTypeCode());
  // In the system code page, a character outside it becomes "?".
  RequireRefOk(value.SetText(u"\u03B1\u00E9"));
  ConvertTextValueToAnsiCP(*edit, value);
  EXPECT_EQ(Bytes(value), "?\xE9");
  // The explicit form converts only for an 8-bit host.
  RequireRefOk(value.SetText(u"\u0436"));
  ConvertTextValueToAnsiIn(*edit, value, 1251);
  EXPECT_EQ(Bytes(value), "\xE6");
}

TEST_F(ElementTextTest, UnicodeElementsKeepWideTexts) {
  AttachHost(false);  // a host that works in wide text
  CTestControl* edit = AddTestControl(&page, u"E");
  page.codePageWord = 1253;
  EXPECT_TRUE(IsUnicodeText(*edit, nullptr));
  CValue value;
  RequireRefOk(value.SetText(u"\u03B1"));
  ConvertTextValueToAnsi(*edit, value);
  EXPECT_EQ(value.GetTypeCode(), 16);
  ConvertTextValueToAnsiIn(*edit, value, 1253);
  EXPECT_EQ(value.GetTypeCode(), 16);
  ResetTextValue(*edit, value);
  EXPECT_EQ(value.GetTypeCode(), 16);
  ResetTextValueFromContext(page.m_holder, value);
  EXPECT_EQ(value.GetTypeCode(), 16);
}

TEST_F(ElementTextTest, CopiesOfTextValues) {
  CValue empty;
  CValue target;
  CopyValueAsText(empty, true, target);
  EXPECT_EQ(target.GetTypeCode(), 16);
  CValue number = CValue::CValueFromInt(5);
  CopyValueAsText(number, false, target);  // not a text, no widening: as it is
  EXPECT_EQ(target.GetTypeCode(), number.GetTypeCode());
  CopyValueAsText(number, true, target);
  EXPECT_EQ(target.GetTypeCode(), 16);
  // An 8-bit text is checked once in the code page, and copied as it is.
  CRefBuffer bytes;
  bytes.AssignText("\xE1");
  CValue narrow;
  RequireRefOk(narrow.SetBuffer(bytes));
  EXPECT_LT(CopyValueCheckText(narrow, 1253, target), kValueFirstError);
  EXPECT_EQ(target.GetTypeCode(), 19);
  EXPECT_EQ(Bytes(target), "\xE1");
}

}  // namespace
}  // namespace qz::test
