// The functions over the manager's settings, the current page, coded texts, the
// answer written from the runtime, bindings and calendars, called as the virtual
// machine calls their entry stubs through the stand-in host.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/basic/masks/InputMask.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/calendar/CalendarControl.h"
#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/page/Page.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/values/Value.h"
#include "functions/tests/FunctionCallSupport.h"
#include "standins/host/HostExecutionStub.h"

namespace qz::test {
namespace engine_setting_functions_test {

class EngineSettingFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  void SetUp() override {
    FunctionCallFixture<AjaxFixture>::SetUp();
    m_overrides.emplace(ControlServices().masks.numericOverrides, nullptr);
  }
  void TearDown() override {
    m_overrides.reset();
    GetPageEngine()->SetCurrentPage(nullptr);
    FunctionCallFixture<AjaxFixture>::TearDown();
  }
  std::string StandardText(int i) const {
    CRefString text;
    (void)CValue::CopyAsString(Manager().GetStandardText(i), 0, nullptr, text);
    return platform::Utf16ToUtf8(text.IsEmpty() ? u"" : text.GetText());
  }
  bool Logged(const std::string& line) const {
    const std::vector<std::string> log = m_web.Log(m_request);
    return std::find(log.begin(), log.end(), line) != log.end();
  }

 private:
  // The numeric overrides the functions set are taken back after each test.
  std::optional<CScopedService<std::shared_ptr<const CNumericOverrides>>> m_overrides;
};

// 53 and its alias 253 set one of the four standard texts; a slot above 3, compared
// unsigned, is refused and changes nothing.
TEST_F(EngineSettingFunctionsTest, StandardTextsAreSetBySlot) {
  const char16_t* text = u"***";
  for (const uint32_t function : {53u, 253u}) {
    for (int32_t slot : {4, -1}) {
      Call(function, 1, {&slot, &text});
      EXPECT_EQ(ErrorId(), errors::kErrBadParameterValue);
    }
    EXPECT_EQ(StandardText(0), "+++++");
    int32_t three = 3;
    Call(function, 1, {&three, &text});
    EXPECT_EQ(ErrorId(), 0);
    EXPECT_EQ(StandardText(3), "***");
  }
}

TEST_F(EngineSettingFunctionsTest, SwitchesAndSettingsOfTheManager) {
  // 72 answers the switch's previous value.
  int32_t on = 1, off = 0;
  EXPECT_EQ(Call(72, 1, {&on}).nInteger, 0);
  EXPECT_EQ(Call(72, 1, {&off}).nInteger, 1);
  EXPECT_EQ(Manager().GetOptionWord(0), 0);

  // 105: an empty text does nothing whatever the setting; a setting outside 0 to 2 is
  // refused; the currency symbol keeps its whole text.
  int32_t seven = 7, two = 2, zero = 0;
  const char16_t* empty = u"";
  const char16_t* euro = u"EUR";
  const char16_t* dot = u".,";
  Call(105, 1, {&seven, &empty});
  EXPECT_EQ(ErrorId(), 0);
  Call(105, 1, {&seven, &euro});
  EXPECT_EQ(ErrorId(), errors::kErrBadParameterValue);
  EXPECT_FALSE(GetNumericOverrides().bCurrencySet);
  Call(105, 1, {&two, &euro});
  Call(105, 1, {&zero, &dot});
  const CNumericOverrides overrides = GetNumericOverrides();
  EXPECT_EQ(overrides.sCurrency, u"EUR");
  EXPECT_TRUE(overrides.bDecimalSet);
  EXPECT_EQ(overrides.cDecimal, u'.');

  // 197: the notice while nested runs are disabled, else 310126 and the empty text.
  EXPECT_TRUE(Call(197, 1, {}).bNullText);
  EXPECT_EQ(ErrorId(), errors::kErrNestedCallsUnavailable);
  Manager().SetNestedRunsDisabled(true);
  EXPECT_EQ(std::string(Call(197, 1, {}).szText), "Appels imbriqu\xC3\xA9s d\xC3\xA9sactiv\xC3\xA9s.");
  EXPECT_EQ(ErrorId(), 0);
  Manager().SetNestedRunsDisabled(false);

  // 309 keeps the text as UTF-8.
  const char16_t* text = u"\u00e9t\u00e9";
  Call(309, 1, {&text});
  EXPECT_EQ(Manager().GetUtf8TextSetting(), "\xC3\xA9t\xC3\xA9");
}

TEST_F(EngineSettingFunctionsTest, CodedTexts) {
  const char16_t* text = u"a\\b\nc";
  EXPECT_EQ(std::string(Call(74, 1, {&text}).szText), "\x1BKa\\zb\\nc\x1BK");
  const struct {
    int32_t typeNumber;
    const char* name;
  } cases[] = {{19, "res/QZTREE.png"}, {10002, "res/QZCOMBO.png"}, {59, "res/QZOBJ.png"}, {-5, "res/QZOBJ.png"}};
  for (const auto& c : cases) {
    int32_t number = c.typeNumber;
    const HostStubVmAnswer answer = Call(287, 1, {&number});
    EXPECT_EQ(answer.nResultType, 0x7Eu);
    EXPECT_EQ(std::string(answer.szText), c.name) << c.typeNumber;
  }
}

TEST_F(EngineSettingFunctionsTest, TheCurrentPageByNameAndText) {
  const char16_t* none = u"";
  const char16_t* other = u"AILLEURS";
  EXPECT_TRUE(Call(15, 1, {}).bNullText);
  EXPECT_EQ(Call(97, 1, {&none}).nInteger, 0);
  m_page->SetName(u"ACCUEIL");
  GetPageEngine()->SetCurrentPage(m_page);
  EXPECT_EQ(std::string(Call(15, 1, {}).szText), "ACCUEIL");
  EXPECT_EQ(Call(97, 1, {&none}).nInteger, 1);
  EXPECT_EQ(Call(97, 1, {&other}).nInteger, 0);
  for (const uint32_t function : {120u, 164u}) EXPECT_EQ(Call(function, 1, {}).nResultType, 0x79u);
}

// 362 sets the current page's title: a leading U+0004 stands for the title the page
// was loaded with, also after its state (holding the changed title) was restored, so
// calls do not stack their suffixes; ESC formatting is removed; without a current page
// nothing changes.
TEST_F(EngineSettingFunctionsTest, ThePageTitleTakesItsBaseText) {
  const char16_t* suffixed = u"\u0004 - Commandes";
  Call(362, 1, {&suffixed});
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_TRUE(m_page->Settings().m_sTitle.empty());

  m_page->Settings().m_sTitle = u"Accueil";
  CByteBuffer loaded;
  m_page->SaveToBuffer(loaded);
  m_page->LoadFromBuffer(loaded.GetData(), static_cast<size_t>(loaded.GetSize()), false, nullptr);
  GetPageEngine()->SetCurrentPage(m_page);
  const struct {
    const char16_t* given;
    const char16_t* title;
  } cases[] = {
      {u"\u0004 - Commandes", u"Accueil - Commandes"},
      {u"\u0004 - Factures", u"Accueil - Factures"},
      {u"Plain \u001BR(1)red\u0004", u"Plain red\u0004"},
      {u"\u0004", u"Accueil"},
  };
  for (const auto& c : cases) {
    const char16_t* given = c.given;
    Call(362, 1, {&given});
    EXPECT_EQ(m_page->Settings().m_sTitle, c.title);
    // The state the next request restores holds the title just set.
    CByteBuffer state;
    m_page->SaveToBuffer(state);
    m_page->LoadFromBuffer(state.GetData(), static_cast<size_t>(state.GetSize()), false, nullptr);
    EXPECT_EQ(m_page->Settings().m_sTitle, c.title);
  }
}

// 35 without arguments writes the runtime's value; 218 and 219 write the text the
// runtime resolves, with the flag 1 and 0; a failed resolution writes nothing.
TEST_F(EngineSettingFunctionsTest, AnswerTextsComeFromTheRuntime) {
  Call(35, 2, {});
  EXPECT_TRUE(Logged("WriteAnswerText  1"));
  const auto runtime = Calls("Exec.CallRuntimeFunction");
  ASSERT_FALSE(runtime.empty());
  EXPECT_EQ(runtime.back().anArgs[1], 10);

  const char16_t* text = u"bonjour";
  Call(218, 1, {&text});
  EXPECT_TRUE(Logged("WriteAnswerText [bonjour] 1"));
  Call(219, 1, {&text});
  EXPECT_TRUE(Logged("WriteAnswerText [bonjour] 0"));
  EXPECT_EQ(Calls("Exec.ResolveText").back().anArgs[0], 2);

  standin::HostExecutionClient(testing::StandInHost().Handle()).SetAnswer("ResolveText", 0);
  m_web.ResetRequest(m_request);
  Call(218, 1, {&text});
  EXPECT_TRUE(m_web.Log(m_request).empty());
}

TEST_F(EngineSettingFunctionsTest, CalendarDateAndItsValidity) {
  auto* calendar = AddKind<CCalendarControl>(m_page, kTypeCalendar, "CAL");
  CElement* element = calendar;
  const struct {
    const char16_t* date;
    int64_t valid;
  } cases[] = {{u"20261217", 1}, {u"20260230", 0}, {u"", 0}};
  for (const auto& c : cases) {
    calendar->SetSelectedDate(c.date);
    EXPECT_EQ(std::string(Call(198, 1, {&element}).szText), platform::Utf16ToUtf8(c.date));
    EXPECT_EQ(Call(199, 1, {&element}).nInteger, c.valid);
    EXPECT_EQ(ErrorId(), 0);
  }
}

// 78 (and its alias 252): the binding text applied answers 0, 1 after a syntax error,
// 16 without a control; the binding reads back.
TEST_F(EngineSettingFunctionsTest, BindingTextsAreAppliedAndRead) {
  auto* edit = AddKind<CControl>(m_page, kTypeEdit, "SAISIE");
  CIfacePtr<CElementFacade> facade(edit->GetFacade());
  CElementFacade* control = facade.Get();
  CElementFacade* none = nullptr;
  const char16_t* binding = u"CLIENT.NOM";
  for (const uint32_t function : {78u, 252u}) {
    EXPECT_EQ(Call(function, 1, {&control, &binding}).nInteger, 0) << function;
    EXPECT_EQ(ErrorId(), 0);
    EXPECT_EQ(std::string(Call(function, 2, {&control}).szText), "CLIENT.NOM");
    EXPECT_EQ(Call(function, 1, {&none, &binding}).nInteger, 16);
    int32_t unused = 0;
    EXPECT_EQ(Call(function, 3, {&none, &unused}).nInteger, 0);
  }
}

}  // namespace engine_setting_functions_test
}  // namespace qz::test
