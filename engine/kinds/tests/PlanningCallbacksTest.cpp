// What the host's planning object and a scheduler's resource list tell their control,
// on the production road: organizers and schedulers made by their catalogue rows on a
// page attached to the stand-in host, refreshed as the page does it (which hands the
// stand-in's "MainModel" objects their interfaces), then made to report by the
// stand-in. Each case checks what the control did with the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/OrganizerKind.h"
#include "engine/kinds/SchedulerKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/testing/TestClock.h"
#include "standins/host/HostExecutionStub.h"
#include "standins/host/HostKitStub.h"
#include "standins/host/StandInHost.h"

namespace qz::test {
namespace planning_callbacks_test {

constexpr intptr_t kEventWord = 0xD0000;

CDateTime At(int day, int hour, int minute = 0) {
  CDateTime t;
  t.m_date = CDate(2024, 3, day);
  t.m_nMilliseconds = uint32_t((hour * 60 + minute) * 60000);
  return t;
}

standin::HostKitClient& Kit() {
  static auto* kit = new standin::HostKitClient(QZ_LIB_DIR);
  return *kit;
}

class PlanningCallbacksTest : public AjaxFixture {
 protected:
  void SetUp() override {
    clock.local = CSystemTime{2024, 3, 1, 4, 10, 0, 0, 0};  // Monday 4 March 2024
    AjaxFixture::SetUp();
    kit.Reset();
  }
  void TearDown() override {
    m_page->EndRequestTracking();
    AjaxFixture::TearDown();
    kit.Reset();
  }
  template <class Kind>
  Kind* Made(int32_t type, const char* alias) {
    Kind* made = AddKind<Kind>(m_page, type, alias);
    if (!made) return nullptr;
    made->SetFirstDate(At(4, 0), 1);  // the week of 4 March
    made->Refresh(0, 0);
    return made;
  }
  CSchedulerKind* Scheduler() { return Made<CSchedulerKind>(kTypeScheduler, "SCH_Salles"); }
  static void Add(COrganizerControl* control, const CDateTime& start, const CDateTime& end,
                  const char16_t* resource = u"Salle A") {
    IPlanningAppointment* a = control->GetPlanning()->Add(0, &start, &end, 0xFF000001u, 0, 0, 0, 0);
    ASSERT_NE(a, nullptr);
    a->SetText(kPlanningResource, resource);
  }
  static std::vector<intptr_t> EventsRun() {
    std::vector<intptr_t> ran;
    for (const HostStubCall& call : testing::StandInHost().CallsNamed("Exec.RunEventCode")) {
      ran.push_back(call.anArgs[2] - kEventWord);
    }
    return ran;
  }
  static std::string Day(const CDateTime& t) { return std::to_string(t.m_date.Word() & 0xFF); }

  CFixedClock clock;
  standin::HostKitClient& kit = Kit();
};

TEST_F(PlanningCallbacksTest, AChangeOfTheModelMarksTheStateWhenItsNoticeCodeIsOne) {
  CSchedulerKind* sch = Scheduler();
  ASSERT_NE(sch, nullptr);
  Add(sch, At(5, 9), At(5, 10));
  // The changes that stand for a notification code.
  const std::vector<int32_t> coded = {0, 1, 2, 5, 6, 7, 10, 16, 22, 23};
  for (int32_t change = -1; change <= 24; ++change) {
    SCOPED_TRACE(change);
    m_page->BeginRequestTracking();
    m_page->ClearAccessList();
    kit.NotifyPlanning("Changed", change, 0);
    const bool expected = std::find(coded.begin(), coded.end(), change) != coded.end();
    EXPECT_EQ(!m_page->AccessList().IsEmpty(), expected);
    m_page->EndRequestTracking();
  }
}

TEST_F(PlanningCallbacksTest, ARemovedAppointmentLeavesTheSelectionOnTheOneItHeld) {
  struct CCase {
    const char* what;
    int32_t selected;  // before
    intptr_t removed;
    int32_t expected;  // the selected index after (-1: none)
  };
  const CCase cases[] = {
      {"an appointment before the selection", 1, 0, 0},
      {"the selected appointment", 1, 1, -1},
      {"an appointment after the selection", 0, 1, 0},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    CSchedulerKind* sch = Scheduler();
    ASSERT_NE(sch, nullptr);
    Add(sch, At(5, 9), At(5, 10));
    Add(sch, At(5, 11), At(5, 12));
    IPlanningAppointment* held = sch->GetAt(c.selected);
    sch->SelectAppointment(held, c.selected, kSelectCreated);
    kit.NotifyPlanning("Removed", c.removed, 0);
    EXPECT_EQ(sch->GetSelectedIndex(), c.expected);
    EXPECT_EQ(sch->GetCount(), 1);
    if (c.expected >= 0) {
      EXPECT_EQ(sch->GetSelectedAppointment(), sch->GetAt(c.expected));
    }
    sch->Detach(nullptr);
    m_page->RemoveChild(sch);
  }
}

TEST_F(PlanningCallbacksTest, TheSchedulerShowsThePeriodThePlanningObjectOrItsResourcesMoveTo) {
  struct CCase {
    const char* what;
    const char* report;
    intptr_t kind;
    int day;             // of the date reported, at 10:00
    std::string shown;   // the displayed start's day of March afterwards
    bool asksPeriod;     // the planning object was asked for the period holding the date
  };
  const CCase cases[] = {
      // The planning object shows its next week: the scheduler starts with it.
      {"the next period", "Period", 0, 0, "11", false},
      // A period start within the range: shown from there (a day later when neither a
      // kind nor a flag is given).
      {"a start within the range", "Res.PeriodStart", 1, 7, "7", false},
      {"a start without kind or flag", "Res.PeriodStart", 0, 7, "8", false},
      // Outside: the planning object shows the period that holds it, and the scheduler
      // starts on the date itself, unless the kind is 4.
      {"a start outside the range", "Res.PeriodStart", 1, 20, "20", true},
      {"a start of kind 4 outside the range", "Res.PeriodStart", 4, 20, "18", true},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    CSchedulerKind* sch = Scheduler();
    ASSERT_NE(sch, nullptr);
    const size_t before = testing::StandInHost().CallsNamed("Plan.ShowPeriod").size();
    if (std::string(c.report) == "Period") {
      CDateTime start;
      sch->GetPlanning()->NextPeriod(&start);  // the stand-in reports the move itself
    } else {
      CDateTime date = At(c.day, 10);
      kit.NotifyPlanning(c.report, c.kind, 0, &date);
    }
    EXPECT_EQ(Day(sch->GetDisplayedStart()), c.shown);
    bool asked = false;
    const std::vector<HostStubCall> shown = testing::StandInHost().CallsNamed("Plan.ShowPeriod");
    for (size_t i = before; i < shown.size(); ++i) asked = asked || shown[i].anArgs[2] == 0x40000002;
    EXPECT_EQ(asked, c.asksPeriod);
    sch->Detach(nullptr);
    m_page->RemoveChild(sch);
  }
}

TEST_F(PlanningCallbacksTest, TheSchedulersOwnEntriesForStateAndRangeReset) {
  CSchedulerKind* sch = Scheduler();
  ASSERT_NE(sch, nullptr);
  // A refresh left pending is done with the state 4096 and with painter state 76.
  for (const char* report : {"State", "State76"}) {
    SCOPED_TRACE(report);
    sch->SetDisplayedStart(At(5, 8), -1);
    ASSERT_TRUE(sch->IsRefreshPending());
    kit.NotifyPlanning(report, 4096);
    EXPECT_FALSE(sch->IsRefreshPending());
  }
  // Another state applies the displayed start again.
  sch->SetDisplayedStart(At(6, 8), -1);
  kit.NotifyPlanning("State", 1);
  EXPECT_TRUE(sch->IsRefreshPending());
  EXPECT_EQ(Day(sch->GetDisplayedStart()), "6");
  // The range starts again before the first displayed day: the day before it is shown;
  // a date on or after the first displayed day, or none, changes nothing.
  struct CCase {
    int day, hour;  // of the date reported (day 0: none)
    std::string shown;
  };
  const CCase cases[] = {{5, 10, "5"}, {6, 9, "6"}, {0, 0, "6"}, {3, 10, "6"}};
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.day);
    sch->SetDisplayedStart(At(6, 8), 1);
    CDateTime date = At(c.day == 0 ? 1 : c.day, c.hour);
    kit.NotifyPlanning("RangeReset", 0, 0, c.day == 0 ? nullptr : &date);
    EXPECT_EQ(Day(sch->GetDisplayedStart()), c.shown);
  }
}

TEST_F(PlanningCallbacksTest, TheResourceListAsksTheFirstDayAndSetsTheFirstVisibleTimeAtNoon) {
  CSchedulerKind* sch = Scheduler();
  ASSERT_NE(sch, nullptr);
  sch->SetDisplayedStart(At(6, 8), 1);
  CDateTime first;
  EXPECT_EQ(kit.NotifyPlanning("Res.FirstDay", 0, 0, &first), 1);
  EXPECT_TRUE(first == At(6, 8));
  EXPECT_EQ(kit.NotifyPlanning("Res.Holiday", 0, 0, &first), 0);
  kit.NotifyPlanning("Res.Twelve");
  CDateTime visible;
  EXPECT_TRUE(sch->TakeFirstVisible(visible));
  EXPECT_TRUE(visible == At(6, 12));
  // After the detach the list reports to nobody.
  sch->Detach(nullptr);
  EXPECT_EQ(kit.NotifyPlanning("Res.FirstDay", 0, 0, &first), 0);
}

TEST_F(PlanningCallbacksTest, TheOrganizerRunsItsPeriodEventAndTakesTheModelsSettings) {
  m_page->SetFlagsBits(0x5);  // events run, appointment events wanted
  auto* org = Made<COrganizerKind>(kTypeOrganizer, "ORG_Agenda");
  ASSERT_NE(org, nullptr);
  Add(org, At(5, 9), At(5, 10));
  // The period moved by the planning object runs event 138 of program code.
  CDateTime start;
  org->GetPlanning()->NextPeriod(&start);
  EXPECT_EQ(EventsRun(), std::vector<intptr_t>{kEventPeriodChanged});
  // The first day of the week of the planning object (Sunday 7) becomes the control's.
  kit.NotifyPlanning("FirstDay", 7);
  EXPECT_EQ(org->GetFirstDayOfWeek(), 0);
  // The appointment's colour, the display words, and the reset that drops the selection.
  EXPECT_EQ(uint32_t(kit.NotifyPlanning("Colour", 0)), org->GetAppointmentColour(*org->GetAt(0), false));
  EXPECT_EQ(kit.NotifyPlanning("DisplayWord", 1), 0);
  org->SelectAppointment(org->GetAt(0), 0, kSelectCreated);
  kit.NotifyPlanning("Reset");
  EXPECT_EQ(org->GetSelectedIndex(), -1);
  // The detach takes the interfaces back: the planning object reports to nobody.
  org->Detach(nullptr);
  org->GetPlanning()->NextPeriod(&start);
  EXPECT_EQ(EventsRun().size(), 1u);
}

}  // namespace planning_callbacks_test
}  // namespace qz::test
