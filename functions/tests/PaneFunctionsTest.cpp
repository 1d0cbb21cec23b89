// The banner, shade-colour, word-list, pause and message-box functions called as the
// virtual machine calls their entry stubs, through the stand-in host, on controls of a
// page.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <deque>
#include <string>
#include <vector>

#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/PaneKinds.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/ErrorTable.h"
#include "functions/PaneFunctions.h"
#include "functions/tests/FunctionCallSupport.h"

namespace qz::test {
namespace pane_functions_test {

class PaneFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  HostStubVmAnswer Run(uint32_t number, uint32_t form, CElement* element) {
    m_pointers.push_back(element);
    return Call(number, form, {&m_pointers.back()});
  }
  HostStubVmAnswer RunInts(uint32_t number, uint32_t form, std::vector<int32_t> ints) {
    std::vector<void*> storages;
    for (int32_t n : ints) storages.push_back(&m_ints.emplace_back(n));
    return Call(number, form, storages);
  }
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
  banner->GetItem(2)->SetPropertyByNumber(12, [] { CValue v; v.SetInt(1); return v; }(), 0);  // disabled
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
  CTabKind* tab = AddKind<CTabKind>(m_page, kTypeTabControl, "ONG_Etapes");
  Run(338, 1, tab);
  EXPECT_EQ(ErrorId(), errors::kErrWrongElementKind);
}

TEST_F(PaneFunctionsTest, ShadeColoursOutsideTheTableAreRefused) {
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
    EXPECT_EQ(answer.nInteger, int64_t(kDefaultShadeColour));
  }
  EXPECT_EQ(gstShadeColourTable[14][2], 64);
  EXPECT_EQ(gstShadeColourTable[40][0], 120);
}

TEST_F(PaneFunctionsTest, WordsAreAddedToggledAndRemoved) {
  CTabKind* tab = AddKind<CTabKind>(m_page, kTypeTabControl, "ONG_Etapes");
  CValue held;
  RequireRefOk(held.SetText(u"a\tc"));
  tab->SetPropertyByNumber(113, held, 0);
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

TEST_F(PaneFunctionsTest, PauseSleepsTenMillisecondsPerUnitOfEitherSign) {
  const auto start = std::chrono::steady_clock::now();
  RunInts(23, 2, {-20});
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_EQ(ErrorId(), 0);
  const auto again = std::chrono::steady_clock::now();
  Call(23, 1, {});
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(100));
}

TEST_F(PaneFunctionsTest, AMessageBoxThatCannotBeShownAnswersItsFallback) {
  std::deque<const char16_t*> texts{u"Continuer ?"};
  std::deque<int32_t> ints{1};
  EXPECT_EQ(Call(185, 1, {&texts[0]}).nInteger, 2);  // cancelled
  EXPECT_EQ(Call(185, 2, {&ints[0], &texts[0]}).nInteger, 2);
  EXPECT_EQ(Call(183, 2, {&texts[0]}).nInteger, 0);  // No
  EXPECT_EQ(Call(184, 1, {&ints[0], &texts[0]}).nInteger, 0);  // Cancel
  Call(358, 1, {&texts[0]});
}

}  // namespace pane_functions_test
}  // namespace qz::test
