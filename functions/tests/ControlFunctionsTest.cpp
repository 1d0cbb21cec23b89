// The control and page functions called as the virtual machine calls their entry
// stubs, through the stand-in host: each form with its answers and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/calendar/CalendarControl.h"
#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/values/Colour.h"
#include "functions/ControlFunctions.h"
#include "functions/tests/FunctionCallSupport.h"

namespace qz::test {
namespace control_functions_test {

// Fixture for calling the functions by number and form. Two pieces of state outside the fixture,
// the automatic colour counter and the engine's current page, are put back around each test so
// that tests do not depend on their order.
class ControlFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  void SetUp() override {
    FunctionCallFixture<AjaxFixture>::SetUp();
    // The colour test expects indexes counted from 0, which holds only if no earlier call has
    // moved the counter.
    ResetAutomaticColourCounter();
  }
  void TearDown() override {
    // Tests make m_page current, so the engine must let go of it before the base fixture is torn
    // down.
    GetPageEngine()->SetCurrentPage(nullptr);
    FunctionCallFixture<AjaxFixture>::TearDown();
  }
  // The ids of the warnings and errors reported to the runtime so far.
  std::vector<intptr_t> Reported() const {
    // The result is grouped by kind, warnings before errors, not in the order of the calls. It
    // covers the whole test so far, so a check must allow for earlier reports.
    std::vector<intptr_t> ids;
    for (const char* name : {"Exec.ReportWarning", "Exec.ReportError"}) {
      for (const HostStubCall& call : Calls(name)) ids.push_back(call.anArgs[0]);
    }
    return ids;
  }
};

TEST_F(ControlFunctionsTest, HolidaysAreAddedListedAndLookedUp) {
  const char16_t* date = u"20261225";
  // Without a list, the lookup reports the missing list.
  EXPECT_EQ(Call(204, 1, {&date}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrNoHolidayList);

  Call(207, 1, {});
  EXPECT_EQ(ErrorId(), 0);
  const char16_t* lines = u"1225\r\n01\r\n20260704";
  Call(205, 1, {&lines});
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_EQ(std::string(Call(206, 1, {}).szText), "1225\r\n01\r\n20260704");
  // A line of 3 characters stops the walk after the lines before it.
  const char16_t* bad = u"0501\r\n123\r\n0601";
  // The second 205 adds to the list instead of replacing it: 0501 is kept, while 0601, after the
  // bad line, is never reached.
  Call(205, 1, {&bad});
  EXPECT_EQ(ErrorId(), errors::kErrBadHolidayLine);
  EXPECT_EQ(std::string(Call(206, 1, {}).szText), "1225\r\n01\r\n20260704\r\n0501");

  // A four-digit line holds in any year, so 0501 matches 20270501; an eight-digit line holds for
  // its own year, so 20260704 matches but 20270704 does not. 20270601 stays 0 because 0601 was not
  // added. Dates of 4 or 9 characters answer 0 without an error.
  const struct {
    const char16_t* date;
    int64_t holiday;
  } cases[] = {{u"20261225", 1}, {u"20260704", 1}, {u"20270704", 0}, {u"20270501", 1},
               {u"1225", 0},     {u"202612250", 0}, {u"20270601", 0}};
  for (auto c : cases) {
    EXPECT_EQ(Call(204, 1, {&c.date}).nInteger, c.holiday) << platform::Utf16ToUtf8(c.date);
    EXPECT_EQ(ErrorId(), 0);
  }
  // 207 empties the list again.
  Call(207, 1, {});
  EXPECT_TRUE(Call(206, 1, {}).bNullText);
}

// The plain calls take indexes 0 and 1, -1 takes 2, and the last plain call takes 3. That final 3
// shows that the indexes 1, 5, 0 and -7 in between did not move the counter.
TEST_F(ControlFunctionsTest, TheAutomaticColourCountsWhenNoIndexIsGiven) {
  EXPECT_EQ(Call(217, 1, {}).nInteger, int32_t(GetAutoColour(0, 0, nullptr)));
  EXPECT_EQ(Call(217, 1, {}).nInteger, int32_t(GetAutoColour(1, 0, nullptr)));
  int32_t one = 1, minus = -1, five = 5, mode = 3, zero = 0, below = -7;
  // An index n uses n - 1 and leaves the counter; -1 is the counter's next.
  EXPECT_EQ(Call(217, 2, {&one}).nInteger, int32_t(GetAutoColour(0, 0, nullptr)));
  EXPECT_EQ(Call(217, 2, {&minus}).nInteger, int32_t(GetAutoColour(2, 0, nullptr)));
  EXPECT_EQ(Call(217, 3, {&five, &mode}).nInteger, int32_t(GetAutoColour(4, 3, &Manager().GetPaletteColours())));
  // Indexes below 1, other than -1, fall back to the first colour instead of failing.
  EXPECT_EQ(Call(217, 2, {&zero}).nInteger, int32_t(GetAutoColour(0, 0, nullptr)));
  EXPECT_EQ(Call(217, 2, {&below}).nInteger, int32_t(GetAutoColour(0, 0, nullptr)));
  EXPECT_EQ(Call(217, 1, {}).nInteger, int32_t(GetAutoColour(3, 0, nullptr)));
}

TEST_F(ControlFunctionsTest, TheCalendarsDateTextForModeOne) {
  auto* calendar = AddKind<CCalendarControl>(m_page, kTypeCalendar, "CAL");
  calendar->SetSelectedDate(u"20261217");
  auto* button = AddKind<CControl>(m_page, kTypeButton, "BOUTON");
  CElement* element = calendar;
  CElement* other = button;
  // The argument is the address of a variable that holds null, and it gives the same error as an
  // element of the wrong kind.
  CElement* none = nullptr;
  int32_t one = 1, two = 2;
  EXPECT_EQ(std::string(Call(200, 1, {&element}).szText), "20261217");
  EXPECT_EQ(std::string(Call(200, 2, {&element, &one}).szText), "20261217");
  // A mode other than 1 gives a null text but is not an error.
  EXPECT_TRUE(Call(200, 2, {&element, &two}).bNullText);
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_TRUE(Call(200, 1, {&other}).bNullText);
  EXPECT_EQ(ErrorId(), errors::kErrWrongElementKind);
  EXPECT_TRUE(Call(200, 1, {&none}).bNullText);
  EXPECT_EQ(ErrorId(), errors::kErrWrongElementKind);
}

TEST_F(ControlFunctionsTest, NotAvailableFunctionsReportAndGoOn) {
  int32_t any = 4;
  Call(357, 1, {});
  Call(357, 2, {&any});
  EXPECT_EQ(Reported(), (std::vector<intptr_t>{errors::kInfoMessage, errors::kInfoMessage}));
  EXPECT_EQ(ErrorId(), 0);

  const char16_t* missing = u"NOPAGE";
  const char16_t* empty = u"";
  // No page: an empty name does nothing, another name is 310001.
  Call(360, 2, {});
  Call(361, 2, {&empty});
  // Still the two reports of 357, so the calls without a page added none.
  EXPECT_EQ(Reported().size(), 2u);
  Call(360, 1, {&missing});
  EXPECT_EQ(ErrorId(), errors::kErrPageNotFoundByName);
  // The current page: the report.
  GetPageEngine()->SetCurrentPage(m_page);
  Call(361, 1, {});
  // One more than before: the unknown page name set the error id without adding a report.
  EXPECT_EQ(Reported().size(), 3u);
}

TEST_F(ControlFunctionsTest, PageValuesNeedTheirPage) {
  const char16_t* missing = u"NOPAGE";
  const char16_t* filter = u"NOTHING";
  for (uint32_t function : {2u, 3u, 162u, 163u, 212u, 213u, 214u, 215u}) {
    Call(function, 2, {&missing});
    EXPECT_EQ(ErrorId(), errors::kErrPageNotFoundByName) << function;
    // Form 1 has no name and needs a current page, which is set only further down.
    Call(function, 1, {});
    EXPECT_EQ(ErrorId(), errors::kErrPageNotFoundByName) << function;  // no current page
  }
  // A filter that matches nothing touches nothing.
  AddKind<CControl>(m_page, kTypeEdit, "SAISIE");
  GetPageEngine()->SetCurrentPage(m_page);
  // An empty name stands for the current page, so form 3 can reach its filter.
  const char16_t* current = u"";
  for (uint32_t function : {2u, 3u}) {
    Call(function, 3, {&current, &filter});
    EXPECT_EQ(ErrorId(), 0) << function;
  }
}

TEST_F(ControlFunctionsTest, PendingValuesApplyToPagesAndContainersOnly) {
  // Forms 1 and 2 work on the current page; forms 3 and 4 name an element instead.
  Call(4, 1, {});
  EXPECT_EQ(ErrorId(), errors::kErrNoPage);
  int32_t yes = 1;
  Call(4, 2, {&yes});
  EXPECT_EQ(ErrorId(), errors::kErrNoPage);
  GetPageEngine()->SetCurrentPage(m_page);
  Call(4, 2, {&yes});
  EXPECT_EQ(ErrorId(), 0);

  auto* button = AddKind<CControl>(m_page, kTypeButton, "BOUTON");
  // Function 4 takes the element's facade, not the element. The holder keeps its reference while
  // the raw pointer is passed.
  CIfacePtr<CElementFacade> facade(button->GetFacade());
  CElementFacade* control = facade.Get();
  CElementFacade* none = nullptr;
  Call(4, 3, {&control});
  EXPECT_EQ(ErrorId(), errors::kErrElementNotFound);
  // A null facade gives the same error as a control that is no container.
  Call(4, 4, {&none, &yes});
  EXPECT_EQ(ErrorId(), errors::kErrElementNotFound);
}

}  // namespace control_functions_test
}  // namespace qz::test
