// The banner, shade-colour, word-list, pause, message-box, popup and request-level
// functions called as the virtual machine calls their entry stubs, through the stand-in
// host, on controls of a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <string>
#include <vector>

#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/PaneKinds.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "controls/rich/popup/PopupControl.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/testing/TestClock.h"
#include "functions/PaneFunctions.h"
#include "functions/tests/FunctionCallSupport.h"

namespace qz::test {
namespace pane_functions_test {

// Calls numbered functions on banners, tabs, popups and the current request, and checks the error,
// the answer and the trace left on the control, the clock or the request's log. The helpers build
// the argument lists: each value goes into a deque member and its address is passed, which stays
// valid as the deque grows. Tables of steps on one control run in order, each row starting from
// what the previous one left. Tests that take the request off the thread put m_request back at
// their end.
class PaneFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  HostStubVmAnswer Run(uint32_t number, uint32_t form, CElement* element) {
    m_pointers.push_back(element);
    return Call(number, form, {&m_pointers.back()});
  }
  HostStubVmAnswer RunInts(uint32_t number, uint32_t form, std::vector<int32_t> ints) {
    std::vector<void*> storages;
    // The address must be that of the stored copy: n lives for one turn of the loop and the vector
    // only until this helper returns, while the call reads through the pointer.
    for (int32_t n : ints) storages.push_back(&m_ints.emplace_back(n));
    return Call(number, form, storages);
  }
  // The order of the two arguments is fixed: the control first, then the words.
  HostStubVmAnswer RunWords(uint32_t number, CElement* element, const char16_t* words) {
    m_pointers.push_back(element);
    m_texts.push_back(words);
    return Call(number, 1, {&m_pointers.back(), &m_texts.back()});
  }
  std::deque<void*> m_pointers;
  std::deque<int32_t> m_ints;
  std::deque<const char16_t*> m_texts;
};

TEST_F(PaneFunctionsTest, BannerCommandsScrollAndStepThroughTheSelectablePanes) {
  CBannerKind* banner = AddKind<CBannerKind>(m_page, kTypeBanner, "BAN_Pub");
  for (int32_t i = 0; i < 4; ++i) banner->CreateItemAt(i);
  // Panes count from 0, so 0, 1 and 3 stay selectable: next goes from 1 to 3 and previous from 3
  // to 1.
  banner->GetItem(2)->SetPropertyByNumber(12, [] { CValue v; v.SetInt(1); return v; }(), 0);  // disabled
  // Each row starts from the pane the previous one selected. Function 337 comes first so that
  // scrolling is known to be off; the stepping functions then leave it off until 336 starts it.
  struct CStep {
    uint32_t function;
    int32_t selected;
    bool scrolling;
  } kSteps[] = {
      {337, 0, false},   // stop scrolling (the insertions chose the first pane)
      {338, 0, false},   // first
      {339, 1, false},   // next
      {339, 3, false},   // next, over the disabled pane
      {339, 0, false},   // next, wrapping
      {340, 3, false},   // previous, wrapping
      {340, 1, false},   // previous, over the disabled pane
      {341, 3, false},   // last
      {336, 3, true},    // start scrolling
  };
  for (const CStep& step : kSteps) {
    SCOPED_TRACE(step.function);
    Run(step.function, 1, banner);
    EXPECT_EQ(ErrorId(), 0);
    EXPECT_EQ(banner->GetSelected(), step.selected);
    EXPECT_EQ(banner->IsScrolling(), step.scrolling);
  }
  // A tab control has panes of its own to choose from, yet the banner functions refuse it by its
  // kind.
  CTabKind* tab = AddKind<CTabKind>(m_page, kTypeTabControl, "ONG_Etapes");
  Run(338, 1, tab);
  EXPECT_EQ(ErrorId(), errors::kErrWrongElementKind);
}

TEST_F(PaneFunctionsTest, ShadeColoursOutsideTheTableAreRefused) {
  // The first argument is an index into the shade table, the second, given in form 1 only, a
  // number from 1 to 3. {40, 3} passes both bounds and fails later for want of a palette; its
  // different error shows that 40 is still accepted while 41 is not.
  struct CCase {
    std::vector<int32_t> arguments;
    uint32_t form;
    int32_t error;
  } kCases[] = {
      {{41, 1}, 1, errors::kErrBadParameterValue},
      {{-1, 1}, 1, errors::kErrBadParameterValue},  // a negative index is outside the table too
      {{INT_MIN}, 2, errors::kErrBadParameterValue},
      {{3, 4}, 1, errors::kErrBadParameterValue},
      {{3, 0}, 1, errors::kErrBadParameterValue},
      {{40, 3}, 1, errors::kErrPaletteColourNotFound},  // no palette here
  };
  for (const CCase& c : kCases) {
    const HostStubVmAnswer answer = RunInts(254, c.form, c.arguments);
    EXPECT_EQ(ErrorId(), c.error) << c.arguments[0];
    // A refused call still answers a usable colour, the default shade, so only the error reveals
    // the refusal.
    EXPECT_EQ(answer.nInteger, int64_t(kDefaultShadeColour));
  }
  EXPECT_EQ(gstShadeColourTable[14][2], 64);
  EXPECT_EQ(gstShadeColourTable[40][0], 120);
}

TEST_F(PaneFunctionsTest, WordsAreAddedToggledAndRemoved) {
  CTabKind* tab = AddKind<CTabKind>(m_page, kTypeTabControl, "ONG_Etapes");
  CValue held;
  // The list starts out separated by a tab; after the first call the words are expected with
  // single spaces between them.
  RequireRefOk(held.SetText(u"a\tc"));
  tab->SetPropertyByNumber(113, held, 0);
  // Function 315 adds, 316 toggles and 317 removes. Adding "b  a" to "a c" appends only b, since a
  // is already there. Toggling a then takes it out, and toggling a and d, parted by a no-break
  // space, appends both. Removing c and x drops c and ignores the absent x. Adding an empty text
  // changes nothing.
  struct CStep {
    uint32_t function;
    const char16_t* words;
    const char* after;
  } kSteps[] = {
      {315, u"b  a", "a c b"},     {316, u"a", "c b"},  {316, u"a\u00A0d", "c b a d"},
      {317, u"c\r\nx", "b a d"}, {315, u"", "b a d"}, {317, u"b a d", ""},
  };
  for (const CStep& step : kSteps) {
    RunWords(step.function, tab, step.words);
    EXPECT_EQ(ErrorId(), 0);
    EXPECT_EQ(ValueText(tab, 113), step.after);
  }
}

// The call interface hears of each wait, begun and ended, in that order; the pause
// sleeps through the module's clock, ten milliseconds per unit of either sign, and a
// pause of 0 does not sleep at all.
TEST_F(PaneFunctionsTest, PauseSleepsTenMillisecondsPerUnitOfEitherSign) {
  // Records the sleeps asked for in place of waiting; the INT_MIN case alone would last about 248
  // days.
  CFixedClock clock;
  const struct {
    std::vector<void*> arguments;
    uint32_t form;
    // The expected milliseconds need 64 bits: INT_MIN gives 21474836480, and INT_MIN cannot even
    // be negated in 32 bits.
    std::vector<int64_t> sleeps;
  } cases[] = {
      {{&m_ints.emplace_back(-20)}, 2, {200}},
      {{&m_ints.emplace_back(7)}, 2, {70}},
      {{&m_ints.emplace_back(INT_MIN)}, 2, {int64_t{INT_MIN} * -10}},
      {{&m_ints.emplace_back(0)}, 2, {}},
      {{}, 1, {}},
  };
  for (const auto& c : cases) {
    // The host's record keeps growing across calls, so the position before the call marks where
    // this case's entries begin.
    const size_t before = testing::StandInHost().CallCount();
    clock.sleeps.clear();
    Call(23, c.form, c.arguments);
    EXPECT_EQ(ErrorId(), 0);
    EXPECT_EQ(clock.sleeps, c.sleeps) << c.form;
    const std::vector<HostStubCall> calls = testing::StandInHost().Calls();
    std::vector<std::string> waits;
    for (size_t i = before; i < calls.size(); ++i) {
      const std::string name = calls[i].szName;
      if (name == "VM.BeginWait" || name == "VM.EndWait") waits.push_back(name);
    }
    // The pair is expected even when nothing sleeps, for a pause of 0 as for form 1, which takes
    // no argument.
    EXPECT_EQ(waits, (std::vector<std::string>{"VM.BeginWait", "VM.EndWait"}));
  }
}

// What each popup function hands to the current request: the page's text or the
// popup's alias, its arguments or their defaults, and the popup's mode and delay.
TEST_F(PaneFunctionsTest, PopupsAreHandedToTheCurrentRequest) {
  // Left with its initial mode and delay, which show up in the log as 1 and 60; the second popup
  // is given 0 and 15 so that its values can be told from these.
  auto* popup = AddKind<CPopupControl>(m_page, kTypePopup, "POPUP_Aide");
  auto* quick = AddKind<CPopupControl>(m_page, kTypePopup, "POPUP_Vite");
  quick->SetPopupMode(0);
  quick->SetPopupDelay(15);
  CTabKind* tab = AddKind<CTabKind>(m_page, kTypeTabControl, "ONG_Etapes");
  struct CCase {
    uint32_t function;
    uint32_t form;
    CElement* control;  // the first argument of 281 and 286 (280 takes the page's text)
    // Fills the places after the first argument from the left, and the rest take defaults. For 280
    // and 281 these are 0 -1 -1 -1, so {2, 10, 20} is logged as 2 10 20 -1; for 286 they are 5 0
    // 0.
    std::vector<int32_t> numbers;
    const char* logged;
    // A control of the wrong kind is reported but still handed to the request: the tab is logged
    // under its alias, with 1 and 60 as mode and delay.
    int32_t error;
  } kCases[] = {
      {280, 1, nullptr, {}, "OpenPopup F280 PAGE_Aide (none) 0 -1 -1 -1", 0},
      {280, 2, nullptr, {2, 10, 20, 300}, "OpenPopup F280 PAGE_Aide (none) 2 10 20 300", 0},
      {280, 3, nullptr, {2, 10, 20}, "OpenPopup F280 PAGE_Aide (none) 2 10 20 -1", 0},
      {280, 5, nullptr, {1}, "OpenPopup F280 PAGE_Aide (none) 1 -1 -1 -1", 0},
      {281, 1, popup, {}, "OpenPopup F281  POPUP_Aide 0 -1 -1 -1", 0},
      {281, 4, popup, {3, 5, 6}, "OpenPopup F281  POPUP_Aide 3 5 6 -1", 0},
      {281, 1, tab, {}, "OpenPopup F281  ONG_Etapes 0 -1 -1 -1", errors::kErrWrongElementKind},
      {286, 1, popup, {}, "ShowPopup F286 POPUP_Aide 5 0 0 1 60", 0},
      {286, 4, quick, {2, 7, 8}, "ShowPopup F286 POPUP_Vite 2 7 8 0 15", 0},
      {286, 2, tab, {4}, "ShowPopup F286 ONG_Etapes 4 0 0 1 60", errors::kErrWrongElementKind},
  };
  const char16_t* page = u"PAGE_Aide";
  for (const bool inRequest : {true, false}) {
    // In the second pass the thread has no request: nothing may be logged, but the same errors are
    // still expected.
    m_web.SetThreadRequest(inRequest ? m_request : nullptr);
    for (const CCase& c : kCases) {
      SCOPED_TRACE(c.logged);
      // Empties the log before each row; otherwise a line from the first pass would still be
      // counted in the second.
      m_web.ResetRequest(m_request);
      // The first slot holds a text for function 280 and an element for the others. Both branches
      // are cast to void* to give the conditional one type.
      std::vector<void*> arguments{c.function == 280 ? static_cast<void*>(&m_texts.emplace_back(page))
                                                     : static_cast<void*>(&m_pointers.emplace_back(c.control))};
      for (int32_t n : c.numbers) arguments.push_back(&m_ints.emplace_back(n));
      Call(c.function, c.form, arguments);
      EXPECT_EQ(ErrorId(), c.error);
      const std::vector<std::string> log = m_web.Log(m_request);
      EXPECT_EQ(std::count(log.begin(), log.end(), std::string(c.logged)), inRequest ? 1 : 0);
    }
  }
  m_web.SetThreadRequest(m_request);
}

// The level goes to the request's integer query, bounded to -1 .. 100 (-1 reads it).
TEST_F(PaneFunctionsTest, TheRequestLevelIsBounded) {
  m_web.SetAnswer(m_request, "QueryInteger", 12);
  struct CCase {
    std::vector<int32_t> given;
    const char* logged;
  } kCases[] = {
      {{}, "QueryInteger -1"},     {{50}, "QueryInteger 50"},    {{150}, "QueryInteger 100"},
      {{-5}, "QueryInteger -1"},   {{INT_MIN}, "QueryInteger -1"}, {{INT_MAX}, "QueryInteger 100"},
  };
  for (const CCase& c : kCases) {
    m_web.ResetRequest(m_request);
    // An empty list selects form 1, which passes no level and is logged as -1, a plain read. A
    // value under -1, such as -5, is raised to -1 and therefore also only reads.
    const HostStubVmAnswer answer = RunInts(187, c.given.empty() ? 1 : 2, c.given);
    EXPECT_EQ(answer.nInteger, 12);
    EXPECT_EQ(m_web.Log(m_request), std::vector<std::string>{c.logged});
  }
  m_web.SetThreadRequest(nullptr);
  // Answers 0 and not the prepared 12, so the value does not come from the request's query.
  EXPECT_EQ(RunInts(187, 2, {5}).nInteger, 0);  // outside a request
  m_web.SetThreadRequest(m_request);
}

TEST_F(PaneFunctionsTest, AMessageBoxThatCannotBeShownAnswersItsFallback) {
  // Named storage, because the calls take the addresses of these elements.
  std::deque<const char16_t*> texts{u"Continuer ?"};
  std::deque<int32_t> ints{1};
  EXPECT_EQ(Call(185, 1, {&texts[0]}).nInteger, 2);  // cancelled
  // In the forms with an integer it comes before the text; here it leaves the fallback the same as
  // in form 1.
  EXPECT_EQ(Call(185, 2, {&ints[0], &texts[0]}).nInteger, 2);
  EXPECT_EQ(Call(183, 2, {&texts[0]}).nInteger, 0);  // No
  EXPECT_EQ(Call(184, 1, {&ints[0], &texts[0]}).nInteger, 0);  // Cancel
  // No answer is checked for this function; the line only requires the call to come back when no
  // box can be shown.
  Call(358, 1, {&texts[0]});
}

}  // namespace pane_functions_test
}  // namespace qz::test
