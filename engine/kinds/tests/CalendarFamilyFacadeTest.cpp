// The calendar family's facades: their entries sit in the host's order, each level
// right after the one it extends (read from the slots the compiler gives the virtual
// operations), and the entries reach the control made by the catalogue's row.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "controls/rich/scheduler/CalendarFamilyFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/SchedulerKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"
#include "platform/TextCodec.h"
#include "standins/host/HostKitStub.h"

namespace qz::test {
namespace calendar_family_facade_test {

// The slot of a virtual operation: the Itanium ABI keeps 1 + its byte offset in the
// table in the pointer's first word.
template <typename Member>
int64_t SlotOf(Member member) {
  // A pointer to a virtual member holds two words, the coded table offset and the adjustment of
  // this. On an ABI with another layout the build stops here, before the words could be misread.
  static_assert(sizeof(Member) == 2 * sizeof(intptr_t));
  intptr_t words[2] = {};
  // The bytes are copied because the language has no cast from a member pointer to an integer.
  std::memcpy(words, &member, sizeof words);
  // A virtual operation's first word is odd, since 1 is added to an offset that is a multiple of
  // the pointer size. A plain function has its address there, normally even. The check is an
  // EXPECT because gtest's ASSERT macros need a function that returns void.
  EXPECT_EQ(words[0] & 1, 1) << "not a virtual operation";
  // With eight-byte pointers, a first word of 17 gives (17 - 1) / 8 = slot 2.
  return int64_t((words[0] - 1) / intptr_t(sizeof(void*)));
}

// One operation and its table slot. The name is there for the failure message and takes no part in
// the comparison.
struct CEntry {
  const char* name;
  int64_t slot;
};
// The name given must not be overloaded: SlotOf deduces its type from the pointer, and an overload
// set would leave it nothing to deduce. An operation the class inherits can be named through it
// too, which lets a list start with an entry of the level below.
#define QZ_ENTRY(cls, op) CEntry{#op, SlotOf(&cls::op)}

// Each row's entry follows the one above it.
void ExpectInOrder(const std::vector<CEntry>& entries) {
  // Starts at the second entry, as each one is compared with its predecessor. A list of one entry
  // or none passes without a check.
  for (size_t i = 1; i < entries.size(); ++i) {
    // Only the distance counts, not the absolute slot: after an entry in slot 60 the next must be
    // in 61, and 62 means that something was declared between them. Entries added ahead of the
    // whole list move every slot alike and go unnoticed.
    EXPECT_EQ(entries[i].slot, entries[i - 1].slot + 1) << entries[i - 1].name << " then " << entries[i].name;
  }
}

// Each list opens with the last entry of the level below it (Unused55, SetRangeOverride,
// OrganizerEmpty68), so the joins between levels are checked as well as their insides. A virtual
// operation added, removed or moved anywhere from Unused55 to MultiplyWords therefore breaks a
// list. No facade is created: the slots come from the member pointers alone, so no fixture is
// needed.
TEST(CalendarFamilyFacadeOrderTest, EachLevelsEntriesFollowInTheHostsOrder) {
  // The calendar's, after the further control operations.
  ExpectInOrder({QZ_ENTRY(CCalendarFacade, Unused55), QZ_ENTRY(CCalendarFacade, SetCalendarOptions),
                 QZ_ENTRY(CCalendarFacade, TestCalendarOptions), QZ_ENTRY(CCalendarFacade, GetTitleFormat),
                 QZ_ENTRY(CCalendarFacade, SetTitleFormat), QZ_ENTRY(CCalendarFacade, GetWeekdayLetters),
                 QZ_ENTRY(CCalendarFacade, SetWeekdayLetters), QZ_ENTRY(CCalendarFacade, GetAuxCaption),
                 QZ_ENTRY(CCalendarFacade, SetAuxCaption), QZ_ENTRY(CCalendarFacade, CalendarEmpty8),
                 QZ_ENTRY(CCalendarFacade, SetFirstDayOfWeek), QZ_ENTRY(CCalendarFacade, GetFirstDayOfWeek),
                 QZ_ENTRY(CCalendarFacade, SetTodayOverride), QZ_ENTRY(CCalendarFacade, SetDisplayedMonthOverride),
                 QZ_ENTRY(CCalendarFacade, SetRangeOverride)});
  // The organizer's, after the calendar's.
  ExpectInOrder({QZ_ENTRY(COrganizerFacade, SetRangeOverride), QZ_ENTRY(COrganizerFacade, AddAppointment),
                 QZ_ENTRY(COrganizerFacade, ClearAppointments), QZ_ENTRY(COrganizerFacade, SetOptionWordA),
                 QZ_ENTRY(COrganizerFacade, GetOptionWordA), QZ_ENTRY(COrganizerFacade, SetFlag0),
                 QZ_ENTRY(COrganizerFacade, GetFlag0), QZ_ENTRY(COrganizerFacade, SetFlag1),
                 QZ_ENTRY(COrganizerFacade, GetFlag1), QZ_ENTRY(COrganizerFacade, SetPlanningFirstDay),
                 QZ_ENTRY(COrganizerFacade, GetPlanningFirstDay), QZ_ENTRY(COrganizerFacade, SetFlag2),
                 QZ_ENTRY(COrganizerFacade, GetFlag2), QZ_ENTRY(COrganizerFacade, GetPlanningMode),
                 QZ_ENTRY(COrganizerFacade, GetPlanningOption), QZ_ENTRY(COrganizerFacade, GetPlanningRestriction),
                 QZ_ENTRY(COrganizerFacade, GetPlanningAllDayZone), QZ_ENTRY(COrganizerFacade, GetDayRangeStart),
                 QZ_ENTRY(COrganizerFacade, GetDayRangeEnd), QZ_ENTRY(COrganizerFacade, GetViewTemplate),
                 QZ_ENTRY(COrganizerFacade, GetViewTemplate2), QZ_ENTRY(COrganizerFacade, SetFlag3),
                 QZ_ENTRY(COrganizerFacade, GetFlag3), QZ_ENTRY(COrganizerFacade, SetFlag4),
                 QZ_ENTRY(COrganizerFacade, GetFlag4), QZ_ENTRY(COrganizerFacade, SetFlag5),
                 QZ_ENTRY(COrganizerFacade, GetFlag5), QZ_ENTRY(COrganizerFacade, ShowPeriodOf),
                 QZ_ENTRY(COrganizerFacade, SetAttributeItem), QZ_ENTRY(COrganizerFacade, GetAttributeItem),
                 QZ_ENTRY(COrganizerFacade, SetFillMode), QZ_ENTRY(COrganizerFacade, GetFillMode),
                 QZ_ENTRY(COrganizerFacade, SetFacadeWords), QZ_ENTRY(COrganizerFacade, GetFacadeWords),
                 QZ_ENTRY(COrganizerFacade, SetViewKind), QZ_ENTRY(COrganizerFacade, GetViewKind),
                 QZ_ENTRY(COrganizerFacade, SetFlag6), QZ_ENTRY(COrganizerFacade, GetFlag6),
                 QZ_ENTRY(COrganizerFacade, Fill), QZ_ENTRY(COrganizerFacade, HasNoAppointment),
                 QZ_ENTRY(COrganizerFacade, GetPlanningObject), QZ_ENTRY(COrganizerFacade, GetThirdPeriodWord),
                 QZ_ENTRY(COrganizerFacade, SetThirdPeriodWord), QZ_ENTRY(COrganizerFacade, QueryPainter),
                 QZ_ENTRY(COrganizerFacade, SetDayRowHeight), QZ_ENTRY(COrganizerFacade, GetDayRowHeight),
                 QZ_ENTRY(COrganizerFacade, SetTimeScaleSize), QZ_ENTRY(COrganizerFacade, GetTimeScaleSize),
                 QZ_ENTRY(COrganizerFacade, SetFlag7), QZ_ENTRY(COrganizerFacade, GetFlag7),
                 QZ_ENTRY(COrganizerFacade, SetFlag8), QZ_ENTRY(COrganizerFacade, GetFlag8),
                 QZ_ENTRY(COrganizerFacade, SetFlag9), QZ_ENTRY(COrganizerFacade, GetFlag9),
                 QZ_ENTRY(COrganizerFacade, OrganizerEmpty53), QZ_ENTRY(COrganizerFacade, OrganizerZero54),
                 QZ_ENTRY(COrganizerFacade, SetFlag11), QZ_ENTRY(COrganizerFacade, GetFlag11),
                 QZ_ENTRY(COrganizerFacade, SetFlag12), QZ_ENTRY(COrganizerFacade, GetFlag12),
                 QZ_ENTRY(COrganizerFacade, SetFlag13), QZ_ENTRY(COrganizerFacade, GetFlag13),
                 QZ_ENTRY(COrganizerFacade, SetViewRecords), QZ_ENTRY(COrganizerFacade, OrganizerEmpty62),
                 QZ_ENTRY(COrganizerFacade, OrganizerEmpty63), QZ_ENTRY(COrganizerFacade, OrganizerEmpty64),
                 QZ_ENTRY(COrganizerFacade, OrganizerEmpty65), QZ_ENTRY(COrganizerFacade, OrganizerEmpty66),
                 QZ_ENTRY(COrganizerFacade, OrganizerEmpty67), QZ_ENTRY(COrganizerFacade, OrganizerEmpty68)});
  // The scheduler's, after the organizer's.
  ExpectInOrder({QZ_ENTRY(CSchedulerFacade, OrganizerEmpty68), QZ_ENTRY(CSchedulerFacade, AddResource),
                 QZ_ENTRY(CSchedulerFacade, GetResourceCount), QZ_ENTRY(CSchedulerFacade, SchedulerZero2),
                 QZ_ENTRY(CSchedulerFacade, SchedulerEmpty3), QZ_ENTRY(CSchedulerFacade, GetSizeWord1),
                 QZ_ENTRY(CSchedulerFacade, SetSizeWord1), QZ_ENTRY(CSchedulerFacade, GetSizeWord2),
                 QZ_ENTRY(CSchedulerFacade, SetSizeWord2), QZ_ENTRY(CSchedulerFacade, GetSizeWord3),
                 QZ_ENTRY(CSchedulerFacade, SetSizeWord3), QZ_ENTRY(CSchedulerFacade, AddAppointmentOnResource),
                 QZ_ENTRY(CSchedulerFacade, GetResourceKind), QZ_ENTRY(CSchedulerFacade, GetResourceSwitch),
                 QZ_ENTRY(CSchedulerFacade, GetSizeWord4), QZ_ENTRY(CSchedulerFacade, SetSizeWord4),
                 QZ_ENTRY(CSchedulerFacade, GetResourceMode), QZ_ENTRY(CSchedulerFacade, BringResourceIntoView),
                 QZ_ENTRY(CSchedulerFacade, GetResourceName), QZ_ENTRY(CSchedulerFacade, GetResourceCaption),
                 QZ_ENTRY(CSchedulerFacade, GetConstant478), QZ_ENTRY(CSchedulerFacade, SchedulerEmpty20),
                 QZ_ENTRY(CSchedulerFacade, GetIdentity), QZ_ENTRY(CSchedulerFacade, GetPainterResources),
                 QZ_ENTRY(CSchedulerFacade, SetStartFromText), QZ_ENTRY(CSchedulerFacade, SetAppointmentRange),
                 QZ_ENTRY(CSchedulerFacade, IsVerticalTimed), QZ_ENTRY(CSchedulerFacade, GetLocaleTimeMask),
                 QZ_ENTRY(CSchedulerFacade, SetLocaleTimeMask), QZ_ENTRY(CSchedulerFacade, GetResourceList),
                 QZ_ENTRY(CSchedulerFacade, SetOptionWordC), QZ_ENTRY(CSchedulerFacade, GetOptionWordC),
                 QZ_ENTRY(CSchedulerFacade, SetOptionWordB), QZ_ENTRY(CSchedulerFacade, GetOptionWordB),
                 QZ_ENTRY(CSchedulerFacade, GetPainterResources2), QZ_ENTRY(CSchedulerFacade, MultiplyWords)});
}

// Made at the first call and never deleted, so it outlives the tests and no destructor runs at
// exit. All tests of this fixture share the one client, which is why they reset it.
standin::HostKitClient& Kit() {
  static auto* kit = new standin::HostKitClient(QZ_LIB_DIR);
  return *kit;
}

// Resets the shared client on both sides of a test, so that no state passes from one test to the
// next.
class CalendarFamilyFacadeTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    Kit().Reset();
  }
  void TearDown() override {
    // The base fixture comes down first, so anything its teardown leaves in the client is cleared
    // by the reset after it.
    AjaxFixture::TearDown();
    Kit().Reset();
  }
};

// Each call goes in through the most derived facade, and its effect is read back through the
// facade or directly on the control. The steps build on each other: the counts below depend on the
// appointments and resources added before them.
TEST_F(CalendarFamilyFacadeTest, TheSchedulersFacadeReachesItsControlAtEveryLevel) {
  auto* sch = AddKind<CSchedulerKind>(m_page, kTypeScheduler, "SCH_Salles");
  ASSERT_NE(sch, nullptr);
  // The holder owns the reference for the whole test; the typed pointer taken from it below is
  // only borrowed.
  CIfacePtr<CElementFacade> held(sch->GetFacade());
  auto* facade = dynamic_cast<CSchedulerFacade*>(held.Get());
  // An ASSERT, because everything after it goes through this pointer.
  ASSERT_NE(facade, nullptr);
  // The calendar level.
  facade->SetTitleFormat(u"MMMM");
  EXPECT_EQ(platform::Utf16ToUtf8(facade->GetTitleFormat()), "MMMM");
  facade->SetFirstDayOfWeek(0);
  EXPECT_EQ(facade->GetFirstDayOfWeek(), 0);
  // The organizer level: appointments, words and flags.
  EXPECT_EQ(facade->AddAppointment(u"202403050900", u"202403051000", u"Salle C", 0), 1);
  // The start has seven characters, one short of a date, so the call answers 0 and the control's
  // count stays at 1.
  EXPECT_EQ(facade->AddAppointment(u"2024030", u"20240305", u"", 0), 0);  // no date
  EXPECT_EQ(sch->GetCount(), 1);
  EXPECT_EQ(facade->HasNoAppointment(), 0);
  int32_t first = 0, second = 0;
  facade->GetFacadeWords(&first, &second);
  // Nothing has set these two words yet: -1 and 7 are what a new scheduler holds.
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, 7);
  facade->SetFlag13(0);
  EXPECT_EQ(facade->GetFlag13(), 0);
  // Flag 13 is bit 13 of the control's flags word, 1 << 13 = 0x2000. Reading the control itself
  // shows that the facade's write reached it.
  EXPECT_EQ(sch->GetFlags() & 0x2000u, 0u);
  EXPECT_EQ(platform::Utf16ToUtf8(facade->GetDayRangeStart()), "0800");
  // The scheduler level: the resource the appointment named was made; the words keep
  // their bounds.
  EXPECT_EQ(facade->GetResourceCount(), 1);
  EXPECT_EQ(platform::Utf16ToUtf8(facade->GetResourceName(0)), "Salle C");
  EXPECT_EQ(facade->AddResource(u"Salle D"), 1);
  EXPECT_EQ(facade->AddAppointmentOnResource(u"20240306", u"202403061", u"Salle E"), 1);
  // Three resources: Salle C from the first appointment, Salle D added by name, and Salle E made
  // by the appointment just placed on it.
  EXPECT_EQ(facade->GetResourceCount(), 3);
  facade->SetSizeWord2(-5);
  // A negative value is raised to 0 rather than refused.
  EXPECT_EQ(facade->GetSizeWord2(), 0);
  facade->SetSizeWord4(0);
  // The lower bound of this word is 1, not 0 as for the second one.
  EXPECT_EQ(facade->GetSizeWord4(), 1);
  EXPECT_EQ(facade->GetResourceMode(), 101);  // a list of kind 1
  EXPECT_FLOAT_EQ(facade->MultiplyWords(6, 7), 42.0f);
  // Compares addresses: the identity is this very facade, not another one for the same control.
  EXPECT_EQ(facade->GetIdentity(), facade);
  facade->ClearAppointments();
  EXPECT_EQ(facade->HasNoAppointment(), 1);
}

}  // namespace calendar_family_facade_test
}  // namespace qz::test
