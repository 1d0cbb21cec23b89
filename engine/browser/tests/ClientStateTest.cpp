/*
 * Drives CClientState through its three jobs: answering value queries, marking a control as
 * changed, and telling whether it writes an AJAX answer. Queries go through AnswerValueQuery, and
 * notifications end as marked properties in the services of the control's page. The query and
 * repeating list tests set the fake's fields directly; the tests built on ClientStateServicesTest
 * run once with the fake and once with the engine's services. The services must be on the page
 * before a control's state asks anything of them.
 */
#include "engine/browser/ClientState.h"

#include <gtest/gtest.h>

#include "engine/browser/HostValueAnswer.h"
#include "engine/browser/tests/BrowserTestSupport.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/writers/JsObjectWriter.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace client_state_test {

class Query final : public IValueQuery {
 public:
  Query(int32_t kind, const char16_t* argument = nullptr) : m_kind(kind), m_argument(argument) {}
  int32_t GetKind() override { return m_kind; }
  const char16_t* GetArgument() override { return m_argument; }

 private:
  int32_t m_kind;
  // Only the pointer is kept, so the text must outlive the query; the tests pass literals.
  const char16_t* m_argument;
};

// A control that implements property 21.
class CDisplayedControl final : public CBrowserTestControl {
 public:
  using CBrowserTestControl::CBrowserTestControl;
  void GetProperty21(CValue& result) override { result.SetInt(42); }
};

// A writer as a control kind adds it: a member of each kind and one value kind.
class CSampleState final : public CClientState {
 public:
  using CClientState::CClientState;
  // Adds just the member and passes last on unchanged; the braces in the expected text are put
  // around it by the code that asks for the members.
  int32_t WriteStaticMembers(bool last, CJsObjectWriter& writer) override {
    writer.WriteBoolean("m_bDefilementActive", last, true);
    return 1;
  }
  // Kind 43 is answered here and every other kind goes on to the base, so a derived writer does
  // not lose the base's answers by adding its own.
  int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override {
    if (descriptor.GetKind() == 43) {
      answer.oValue.SetBoolean(1);
      return 1;
    }
    return CClientState::WriteValue(descriptor, answer);
  }
};

// A value that gives no buffer yields a marker instead of an empty string, so a failed read cannot
// pass for an empty text. The length is used rather than the terminator.
std::string TextOf(CValue& value) {
  CRefBuffer text;
  if (value.GetBuffer(text) != 0) return "<none>";
  return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

using ClientStateTest = BrowserFixture;

TEST_F(ClientStateTest, ValueQueriesByKind) {
  CBrowserTestControl plain(&page, u"PLAIN", 3);
  CDisplayedControl displayed(&page, u"SHOWN", 3);
  services.paletteColour = 0x0000FF;  // red in 0x00BBGGRR
  CClientState base(&plain);
  CClientState withValue(&displayed);
  CSampleState sample(&plain);

  struct Case {
    const char* pszLabel;
    CClientState* pState;
    int32_t nKind;
    int32_t nAnswer;
    const char* pszText;  // the value's text; null: the empty answer
  } cases[] = {
      {"static members of the base", &base, kQueryStaticMembers, 1, "{}"},
      {"state members of the base", &base, kQueryStateMembers, 1, "{}"},
      {"item visibility without object", &base, kQueryItemVisibility, 1, "{}"},
      {"item visibility mode", &base, kQueryItemVisibilityMode, 1, "0"},
      {"unknown kind", &base, 7, 0, nullptr},
      {"property 21 missing", &base, kQueryDisplayedValue, 0, nullptr},
      {"static members of a kind", &sample, kQueryStaticMembers, 1, "{\"m_bDefilementActive\":true}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszLabel);
    Query query(c.nKind);
    CHostValueAnswer answer;
    // Preset to a text so that the empty answer has something to replace: an unanswered query must
    // leave "" here.
    answer.pszText = "untouched";
    EXPECT_EQ(AnswerValueQuery(*c.pState, query, answer), c.nAnswer);
    if (c.pszText) {
      EXPECT_EQ(TextOf(answer.oValue), c.pszText);
      EXPECT_EQ(answer.nFlags, 0u);
    } else {
      EXPECT_TRUE(answer.oValue.IsEmpty());
      // Just the two low bits are compared, so the empty answer may carry other flags; an answered
      // query must have none.
      EXPECT_EQ(answer.nFlags & 3u, 3u);
      EXPECT_STREQ(answer.pszText, "");
    }
  }

  Query displayedQuery(kQueryDisplayedValue);
  CHostValueAnswer answer;
  EXPECT_EQ(AnswerValueQuery(withValue, displayedQuery, answer), 1);
  int32_t n = 0;
  EXPECT_EQ(answer.oValue.GetInt(n), 0);
  EXPECT_EQ(n, 42);

  Query colour(kQueryPaletteColour, u"Primary");
  CHostValueAnswer colourAnswer;
  colourAnswer.pszText = "x";
  EXPECT_EQ(AnswerValueQuery(base, colour, colourAnswer), 1);
  CRefString text;
  ASSERT_EQ(colourAnswer.oValue.GetString(text), 0);
  // The low byte of the colour is red: 0x0000FF has red FF, green 00 and blue 00, and the text
  // puts red first, hence #FF0000.
  EXPECT_EQ(std::u16string(text.GetText()), u"#FF0000");
  // An answered colour clears the preset "x" to null, unlike the empty answer, which leaves "".
  EXPECT_EQ(colourAnswer.pszText, nullptr);
  EXPECT_EQ(services.paletteNames, std::vector<std::u16string>{u"Primary"});

  Query own(43);
  CHostValueAnswer ownAnswer;
  EXPECT_EQ(AnswerValueQuery(sample, own, ownAnswer), 1);
  EXPECT_EQ(ownAnswer.oValue.GetAsBoolean(0), 1);
}

class ClientStateServicesTest : public BrowserServicesFixture {
 protected:
  // The base SetUp creates the fake when the parameter asks for it, so it must run first; before
  // it, Services() would pick the manager's services in both runs.
  void SetUp() override {
    BrowserServicesFixture::SetUp();
    GivenServicesOn(page);
  }
  CTestPage page{u"PAGE"};
};
INSTANTIATE_TEST_SUITE_P(BothServices, ClientStateServicesTest, kBothServices, ServicesName);

// Outside a list-like control: codes 0 and 1 mark the control's whole-element
// property; other codes mark nothing.
TEST_P(ClientStateServicesTest, NotifyMarksTheControl) {
  page.m_runMode = 1;  // the page records changes
  CBrowserTestControl* inner = new CBrowserTestControl(&page, u"TXT", 3);
  page.AddChild(inner, true);
  // The page took its own reference in AddChild, so the one from new is given up; inner stays
  // valid as long as the page holds it.
  inner->Release();
  CClientState state(inner);

  state.Notify(2, 5, 6);
  EXPECT_TRUE(Marked(page).empty());
  int32_t pair[2] = {7, 7};
  // Without a list around the control there is no row: the answer is null and both halves, preset
  // to 7, are overwritten with -1.
  EXPECT_EQ(state.GetCurrentRow(pair), nullptr);
  EXPECT_EQ(pair[0], -1);
  EXPECT_EQ(pair[1], -1);
  state.Notify(0, 5, 6);
  state.Notify(1, 0, 0);
  // Two equal entries, one for code 0 and one for code 1; the other two arguments, 5 and 6, leave
  // no trace in the pair.
  const std::vector<std::pair<CElement*, int32_t>> expected(2, {inner, -1});
  EXPECT_EQ(Marked(page), expected);
  if (m_fake) {
    // Form and indexes can be compared with the fake only, since the record shared by both
    // services holds just element and property.
    EXPECT_EQ(m_fake->marked[0], (MarkedProperty{inner, -1, -1, -1, -1}));
  }
}

TEST_F(ClientStateTest, NotifyMarksTheRepeatingList) {
  CBrowserTestControl* looper = new CBrowserTestControl(&page, u"LOOPER", 3);
  page.AddChild(looper, true);
  looper->Release();
  CBrowserTestControl* inner = new CBrowserTestControl(looper, u"TXT", 3);
  looper->AddChild(inner, true);
  inner->Release();
  CClientState state(inner);
  int32_t pair[2] = {7, 7};
  state.Notify(0, 5, 6);
  ASSERT_EQ(services.marked.size(), 1u);

  // In a looper that resolves the control: the looper, with its current row.
  int siteObject = 0;
  looper->m_pSite = TestSite(&siteObject);
  services.siteControl = looper;
  services.siteTarget = nullptr;  // the site does not resolve the control
  // Having a site is not enough: the row counts only when the site resolves to the control.
  EXPECT_EQ(state.GetCurrentRow(pair), nullptr);
  services.siteTarget = inner;
  // Both row numbers travel in one 64-bit value: the low 32 bits of 0x100000004 are 4 and go to
  // pair[0], the high 32 bits are 1 and go to pair[1].
  services.currentRow = 0x100000004;
  EXPECT_EQ(state.GetCurrentRow(pair), TestSite(&siteObject));
  EXPECT_EQ(pair[0], 4);
  EXPECT_EQ(pair[1], 1);
  state.Notify(1, 0, 0);
  ASSERT_EQ(services.marked.size(), 2u);
  EXPECT_EQ(services.marked[1], (MarkedProperty{looper, -1, -1, 0x100000004, -1}));

  // A row record of the control's own wins unless it is (-1, -1).
  services.hasRowRecord = true;
  services.rowRecord[0] = 9;
  services.rowRecord[1] = 0;
  // The record (9, 0) packs to 0 * 2^32 + 9 = 9, which replaces the current row 0x100000004 as
  // first index; the first argument, 3, becomes the property.
  EXPECT_EQ(state.UpdatePosition(3, 0, 0), 1);
  EXPECT_EQ(services.marked.back(), (MarkedProperty{looper, 3, -1, 9, -1}));
  services.rowRecord[0] = -1;
  services.rowRecord[1] = -1;
  EXPECT_EQ(state.UpdatePosition(3, 0, 0), 1);
  EXPECT_EQ(services.marked.back(), (MarkedProperty{looper, 3, -1, 0x100000004, -1}));

  CClientState orphan(nullptr);
  // A state without a control answers 0 instead of reaching for a page.
  EXPECT_EQ(orphan.UpdatePosition(-1, 0, 0), 0);
}

// Page mode 4 gives the AJAX answer; a control without a page reaches no manager and
// no request: no AJAX answer, even while the request is one.
TEST_P(ClientStateServicesTest, AjaxAnswerIsFixedAtConstruction) {
  CEnginePage enginePage(u"PAGE");
  GivenServicesOn(enginePage);
  CBrowserTestControl onPage(&enginePage, u"ON", 3);
  CBrowserTestControl alone(nullptr, u"ALONE", 3);
  GivenPageMode(enginePage, 4);
  GivenAjaxRequest(true);
  CClientState a(&onPage);
  CClientState b(&alone);
  // Changing the mode between a and c separates the cases: a keeps the answer it took in mode 4,
  // while c, built in mode 1, has none although the request is still AJAX.
  GivenPageMode(enginePage, 1);
  CClientState c(&onPage);
  EXPECT_TRUE(a.IsAjaxAnswer());
  EXPECT_FALSE(b.IsAjaxAnswer());
  EXPECT_FALSE(c.IsAjaxAnswer());
  EXPECT_EQ(a.GetMode(), 2);
  EXPECT_EQ(a.AsClientState(), &a);
  EXPECT_NE(a.GetRenderBase(), nullptr);
}

}  // namespace client_state_test
}  // namespace qz::test
