/*
 * Runs nested calls and both boxes against fake pages and a fake call site, and checks what
 * reaches the called page's language context. The fake site is its own runner: its RunEntries
 * calls the pusher back, as a real page run would, then reports the answer the test chose.
 * Parameters are checked through the context's log, references through the page's counter, and the
 * input through the value written back. A last test checks the source of the built-in pages.
 */
#include "engine/dialogs/NestedPageCall.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dialogs/BuiltInPagesResource.h"
#include "engine/host/LanguageContext.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"
#include "standins/host/HostLanguageContextStub.h"
#include "standins/host/StandInHost.h"

namespace qz {
namespace {

// The counter starts at 0 and nothing is deleted on Release, so tests can read it after the call
// is gone; 0 then means that references and releases balance.
class CFakePage final : public INestedCallPage {
 public:
  CFakePage(std::u16string name, std::u16string title) : m_name(std::move(name)), m_title(std::move(title)) {}
  void AddRef() override { ++m_refs; }
  void Release() override { --m_refs; }
  const char16_t* GetContextName() override { return m_name.c_str(); }
  const char16_t* GetTitle() override { return m_title.c_str(); }
  intptr_t GetContextValue() override { return 700; }
  void NestedCallBegins() override { m_events.push_back("begins"); }
  void NestedCallEnds(intptr_t value) override { m_events.push_back("ends " + std::to_string(value)); }
  std::u16string m_name, m_title;
  int m_refs = 0;
  std::vector<std::string> m_events;
};

// The JSON object of the host: keeps the "valeur" member's value, which the called
// page may change.
class CJsonRecorder final : public IHostJsonBuilder {
 public:
  void SetText(const char16_t* member, const char16_t*) override { Add(member); }
  void SetInteger(const char16_t* member, int64_t) override { Add(member); }
  // Returning the same object flattens the JSON: members of nested objects and arrays land in
  // m_members in the order they are written.
  IHostJsonBuilder* AddObject(const char16_t* member) override {
    Add(member);
    return this;
  }
  IHostJsonBuilder* AddArray(const char16_t* member) override {
    Add(member);
    return this;
  }
  IHostJsonBuilder* SetValue(const char16_t* member, const CValue& value) override {
    Add(member);
    m_value = value;
    return this;
  }
  bool ReadValue(CValue& out) override {
    out = m_value;
    return true;
  }
  void Add(const char16_t* member) {
    // Array elements come with a null member and are not recorded.
    if (member) m_members.push_back(std::string(member, member + std::char_traits<char16_t>::length(member)));
  }
  std::vector<std::string> m_members;
  CValue m_value;
};

class CInput final : public IDialogInput {
 public:
  uint32_t GetTypeCode() override { return 10; }
  bool ReadValue(CValue& out) override {
    out = CValue::CValueFromInt(1);
    return true;
  }
  bool WriteValue(const CValue& value) override {
    int32_t written = 0;
    static_cast<void>(value.GetInt(written));
    m_written = written;
    return true;
  }
  // -1 means never written. WriteValue stores 0 if the value does not convert, so even a failed
  // conversion can be told from no call.
  int64_t m_written = -1;
};

// The language functions' side: the runner pushes the parameters into the stand-in
// context and answers what the case sets.
class CFakeSite final : public IDialogCallSite, public IPageCallRunner {
 public:
  explicit CFakeSite(IHostLanguageContext* context) : m_pContext(context) {}
  INestedCallPage* GetCurrentPage() override { return m_pPage; }
  CComponentObject* GetComponent() override { return nullptr; }
  const char16_t* GetComponentTitle() override { return m_componentTitle.c_str(); }
  const char16_t* GetExecutionName() override { return u"Projet"; }
  bool IsProjectStyled() override { return m_bStyled; }
  const char16_t* GetOptionalLabel() override { return u"Ne plus afficher"; }
  IHostJsonBuilder* CreateJsonObject(CValue& out) override {
    out = CValue::CValueFromInt(143);
    return &m_json;
  }
  // Only a pointer to the pusher is kept, so RunEntries works only while the box's call object is
  // alive.
  IPageCallRunner& GetRunner(IPageParameterPusher& pusher) override {
    m_pPusher = &pusher;
    return *this;
  }
  Callable CanCall(const char16_t*) override { return Callable::kYes; }
  bool RunEntries(std::span<const CBuiltInPageEntry> entries, int32_t& status, int64_t& result,
                  bool& hasResult) override {
    m_nEntries = entries.size();
    m_nPushed = m_pPusher->PushParameters(*m_pContext);
    // Must follow the push: writing the JSON stores the input's own value in m_value, and an
    // earlier change would be overwritten by it.
    m_json.m_value = CValue::CValueFromInt(m_nPageValue);  // the page changes "valeur"
    status = 0;
    result = m_nAnswer;
    hasResult = true;
    return true;
  }
  bool ReportsAsWarning() override { return false; }
  void TurnErrorIntoWarning() override {}
  CXError& Error() override { return m_error; }
  const char16_t* FunctionName() override { return u"Info"; }

  IHostLanguageContext* m_pContext;
  INestedCallPage* m_pPage = nullptr;
  std::u16string m_componentTitle;
  bool m_bStyled = false;
  int64_t m_nAnswer = 1;
  int32_t m_nPageValue = 0;
  IPageParameterPusher* m_pPusher = nullptr;
  size_t m_nEntries = 0;
  int32_t m_nPushed = 0;
  CJsonRecorder m_json;
  CXError m_error;
};

class NestedPageCallTest : public test::LanguageContextFixture {
 protected:
  NestedPageCallTest() { m_bProxy = false; }
};

TEST_F(NestedPageCallTest, TheCallHoldsItsPageAndTellsTheCallingPage) {
  CFakePage target(u"PAGE_Target", u"");
  // The inner scope ends the call, so the release and the end notice can be checked while both
  // pages still exist. The 700 reported to the calling page is the target's context value.
  CFakePage calling(u"PAGE_Calling", u"");
  {
    CNestedPageCall call(&target, &calling, nullptr, 3);
    EXPECT_EQ(target.m_refs, 1);
    EXPECT_EQ(std::u16string(call.GetTargetName().GetText()), u"PAGE_Target");
    EXPECT_EQ(call.Operation0(), 0);
    EXPECT_EQ(call.Operation1(), 0);
  }
  EXPECT_EQ(target.m_refs, 0);
  EXPECT_EQ(calling.m_events, (std::vector<std::string>{"begins", "ends 700"}));
  CNestedPageCall alone(nullptr, nullptr, nullptr, 0);  // no pages: nothing to tell
}

TEST_F(NestedPageCallTest, MessageBoxTitlesParametersEntriesAndAnswers) {
  struct Case {
    const char* what;
    std::u16string componentTitle;
    std::u16string pageTitle;
    bool styled;
    int64_t answer;
    const char* title;
    size_t entries;
    int32_t button;
  };
  // The rows go down the title's order of choice: component, page, execution name. The styled row
  // tries four entries and the others two. Answer 8 is no button and gives 0.
  const Case cases[] = {
      {"component title", u"Attention", u"Ma page", true, 3, "Attention", 4, 3},
      {"page title", u"", u"Ma page", false, 7, "Ma page", 2, 7},
      {"execution name", u"", u"", false, 8, "Projet", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is compared whole below, so pushes of an earlier case must not be in it.
    RenewContext();
    CFakePage page(u"PAGE_Main", c.pageTitle);
    CFakeSite site(m_context);
    site.m_pPage = &page;
    site.m_componentTitle = c.componentTitle;
    site.m_bStyled = c.styled;
    site.m_nAnswer = c.answer;
    EXPECT_EQ(ShowMessageBox(site, u"Continuer ?", 3, 4), c.button);
    EXPECT_EQ(site.m_nEntries, c.entries);
    EXPECT_EQ(site.m_nPushed, 4);
    // The type is pushed as given, but kind 4 is not accepted for type 3 and arrives as that
    // type's default, 6.
    EXPECT_EQ(m_lang.Log(m_context),
              (std::vector<std::string>{std::string("PushTextParameter ") + c.title + " 0",
                                        "PushTextParameter Continuer ? 0", "PushIntegerParameter 3",
                                        "PushIntegerParameter 6"}));
    EXPECT_EQ(page.m_refs, 0);
  }
}

TEST_F(NestedPageCallTest, DialogBoxPushesItsJsonAndReadsTheInputBack) {
  CFakePage page(u"PAGE_Main", u"Ma page");
  CFakeSite site(m_context);
  site.m_pPage = &page;
  site.m_nAnswer = 2;
  // Differs from the 1 that the input supplies, so finding 55 in the input proves the value came
  // back from the JSON.
  site.m_nPageValue = 55;
  CInput input;
  CDialogBoxDescription description;
  description.message = CRefString(u"Nom ?");
  description.buttons = {{CRefString(u"&OK"), 1}};
  description.input = &input;
  EXPECT_EQ(ShowDialogBox(site, description), 2);
  // The description was given no title; the call wrote the page's title into it, the site's
  // component title being empty.
  EXPECT_EQ(std::u16string(description.title.GetText()), u"Ma page");
  EXPECT_EQ(site.m_nPushed, 1);
  EXPECT_EQ(site.m_nEntries, 2u);
  EXPECT_EQ(m_lang.Log(m_context), (std::vector<std::string>{"PushValueParameter"}));
  EXPECT_EQ(site.m_json.m_members.front(), "titre");
  // "valeur" ends the list because the input comes last in the JSON and its value is written last
  // within it.
  EXPECT_EQ(site.m_json.m_members.back(), "valeur");
  EXPECT_EQ(input.m_written, 55);

  // Without an answer the input keeps its value.
  CInput untouched;
  description.input = &untouched;
  site.m_nAnswer = 0;
  // This error, not the answer 0, is what makes the run count as unanswered: RunEntries still
  // returns true with status 0 and a result. The page value 55 is set again too, so only the
  // missing answer keeps it from being written.
  site.m_error.SetError(errors::kErrFunctionNotFound, u"x");
  ShowDialogBox(site, description);
  EXPECT_EQ(untouched.m_written, -1);
}

TEST(BuiltInPagesResourceTest, TheSourceNamesTheResourceOfTheModule) {
  const CBuiltInPageSource source = GetBuiltInPageSource();
  EXPECT_STREQ(source.pszType, "BIN");
  EXPECT_EQ(source.nId, 6949);
  // The content itself is not compared, so the pages can change without touching this test; the
  // resource's type and number cannot.
  EXPECT_FALSE(source.bytes.empty());
}

}  // namespace
}  // namespace qz
