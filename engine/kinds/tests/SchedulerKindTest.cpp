// Schedulers on the production road: made by their catalogue row on a page attached to
// the stand-in host, whose "MainModel" gives their planning object and its resource
// list. The displayed range and hours and the place of a time in it as tables of cases,
// resources made on first use, moves posted through the browser's handler (accepted,
// or refused by event 139 or 131 and taken back), the client state, and the saved block
// at its versions and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/facades/ElementFacade.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/SchedulerKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/testing/TestClock.h"
#include "platform/TextCodec.h"
#include "standins/host/HostExecutionStub.h"
#include "standins/host/HostKitStub.h"
#include "standins/host/StandInHost.h"

namespace qz::test {
namespace scheduler_kind_test {

constexpr uint32_t kParts = IAjaxRenderer::kWantElementParts;
constexpr intptr_t kEventWord = 0xD0000;
constexpr intptr_t kNoEventResult = INTPTR_MIN;

CValue Int(int32_t n) {
  CValue value;
  value.SetInt(n);
  return value;
}
CDateTime At(int day, int hour, int minute = 0) {
  CDateTime t;
  t.m_date = CDate(2024, 3, day);
  t.m_nMilliseconds = uint32_t((hour * 60 + minute) * 60000);
  return t;
}
CDateTime Time(int hour, int minute = 0) {
  CDateTime t;
  t.m_nMilliseconds = uint32_t((hour * 60 + minute) * 60000);
  return t;
}
std::string Narrow(std::u16string_view text) { return platform::Utf16ToUtf8(std::u16string(text)); }
std::string ResourceOf(IPlanningAppointment* a) { return Narrow(a->GetText(kPlanningResource)); }

standin::HostKitClient& Kit() {
  static auto* kit = new standin::HostKitClient(QZ_LIB_DIR);
  return *kit;
}

// The event code of the test: refuses the events named, accepts the others.
struct CEventCode {
  standin::HostExecutionClient* pExec = nullptr;
  std::vector<intptr_t> refused;
  static void Hook(void* argument, int32_t event) {
    auto* self = static_cast<CEventCode*>(argument);
    const bool refuse = std::find(self->refused.begin(), self->refused.end(), event - kEventWord) != self->refused.end();
    self->pExec->SetAnswer("EventResult", refuse ? 0 : 1);
  }
};

class SchedulerKindTest : public AjaxFixture {
 protected:
  void SetUp() override {
    clock.local = CSystemTime{2024, 3, 1, 4, 10, 0, 0, 0};  // Monday 4 March 2024
    AjaxFixture::SetUp();
    kit.Reset();
  }
  void TearDown() override {
    exec.SetEventHook(nullptr, nullptr);
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    AjaxFixture::TearDown();
    kit.Reset();
    exec.SetAnswer("EventResult", kNoEventResult);
  }
  CSchedulerKind* Scheduler(const char* alias = "SCH_Salles") {
    CSchedulerKind* made = AddKind<CSchedulerKind>(m_page, kTypeScheduler, alias);
    if (made) made->SetFirstDate(At(4, 0), 1);  // the week of 4 March
    return made;
  }
  static IPlanningAppointment* Add(CSchedulerControl* scheduler, const char16_t* title, const char16_t* resource,
                                   const CDateTime& start, const CDateTime& end) {
    IPlanningAppointment* a = scheduler->GetPlanning()->Add(0, &start, &end, 0xFF000001u, 0, 0, 0, 0);
    a->SetText(kPlanningTitle, title);
    a->SetText(kPlanningResource, resource);
    return a;
  }
  int32_t Post(CElement* control, const std::string& posted, int32_t event, CXError* error = nullptr) {
    Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
    CIfacePtr<CElementFacade> facade(control->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    if (!handler) return -1;
    CXError own;
    (void)handler->ParsePostedValue(posted.c_str(), error ? error : &own);
    const int32_t answer = handler->HandlePosted(event, nullptr, error ? error : &own);
    handler->Release();
    return answer;
  }
  std::string StateAnswer(CElement* element) {
    CTestRenderer renderer(kParts);
    return Body(Answer({{element, -1}}, renderer));
  }
  // The events run since the first `from` were recorded.
  static std::vector<intptr_t> EventsRun(size_t from = 0) {
    std::vector<intptr_t> ran;
    const std::vector<HostStubCall> calls = testing::StandInHost().CallsNamed("Exec.RunEventCode");
    for (size_t i = from; i < calls.size(); ++i) ran.push_back(calls[i].anArgs[2] - kEventWord);
    return ran;
  }
  static std::string Ms(const CDateTime& t) { return std::to_string(t.ToUnixMilliseconds()); }

  CFixedClock clock;
  standin::HostKitClient& kit = Kit();
  standin::HostExecutionClient exec{testing::StandInHost().Handle()};
};

// ---- the displayed range and its hours ------------------------------------------------

TEST_F(SchedulerKindTest, TheDisplayedRangeAndHoursFollowThePlanningMode) {
  CSchedulerKind* sch = Scheduler();
  ASSERT_NE(sch, nullptr);
  ASSERT_NE(sch->GetResources(), nullptr);
  struct CCase {
    const char* what;
    int32_t mode;
    CDateTime dayStart, dayEnd;
    double hours;
    uint32_t startMs, endMs;  // the range's start and end times
  };
  const CCase cases[] = {
      {"a working day 08:00 to 18:00", 1, Time(8), Time(18), 10.0, 8u * 3600000u, 86399000u},
      {"08:30 to 17:15 widens to 08:00 to 18:00", 1, Time(8, 30), Time(17, 15), 10.0, 8u * 3600000u + 1800000u,
       86399000u},
      {"full day", 2, Time(8), Time(18), 24.0, 0u, 86399000u},
      {"half day", 3, Time(8), Time(18), 24.0, 0u, 86399000u},
      {"an empty day still shows an hour", 1, Time(9), Time(9), 1.0, 9u * 3600000u, 86399000u},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    kit.SetPlanningAnswer("Mode", c.mode);
    sch->GetPlanning()->SetDayRange(&c.dayStart, &c.dayEnd);
    sch->SetFirstDayOfWeek(1);  // drops the kept range
    EXPECT_DOUBLE_EQ(sch->GetDisplayedHours(), c.hours);
    CDateTime start, end;
    sch->GetDisplayedRange(start, end);
    EXPECT_EQ(start.m_date.Word(), CDate(2024, 3, 4).Word());
    EXPECT_EQ(end.m_date.Word(), CDate(2024, 3, 10).Word());
    EXPECT_EQ(start.m_nMilliseconds, c.startMs);
    EXPECT_EQ(end.m_nMilliseconds, c.endMs);
  }
  // The range is read once and kept until the control is redrawn.
  kit.SetPlanningAnswer("Mode", 1);
  CDateTime start, end;
  sch->GetDisplayedRange(start, end);
  kit.SetPlanningAnswer("Mode", 2);
  CDateTime kept, keptEnd;
  sch->GetDisplayedRange(kept, keptEnd);
  EXPECT_EQ(kept.m_nMilliseconds, start.m_nMilliseconds);
  sch->SetDisplayMode(1);  // redraws
  sch->GetDisplayedRange(kept, keptEnd);
  EXPECT_EQ(kept.m_nMilliseconds, 0u);
}

TEST_F(SchedulerKindTest, ATimeIsPlacedByDayAndFractionOfTheDisplayedHours) {
  CSchedulerKind* sch = Scheduler();
  const CDateTime from = Time(8);
  const CDateTime to = Time(18);
  sch->GetPlanning()->SetDayRange(&from, &to);
  const CDateTime rangeStart = At(4, 8);
  const CDateTime rangeEnd = At(10, 23, 59);
  struct CCase {
    const char* what;
    CDateTime at;
    uint32_t flags;
    int32_t option;  // the planning object's option query
    bool placed;
    int32_t day;
    double fraction;
  };
  const CCase cases[] = {
      {"the middle of the first day", At(4, 13), 0, 1, true, 0, 0.5},
      {"the start of the third day", At(6, 8), 0, 1, true, 2, 0.0},
      {"17:55 with the option: the end of its day", At(5, 17, 55), 0, 1, true, 1, 9.9166666666666667 / 10.0},
      {"17:55 without the option: the next day", At(5, 17, 55), 0, 0, true, 2, 0.0},
      {"before the range: clamped to its start", At(3, 12), 0, 1, true, 0, 0.0},
      {"before the range with 0x80: not placed", At(3, 12), kTimeBeforeRangeFails, 1, false, 0, 0.0},
      {"after the range: clamped to its end", At(11, 9), 0, 1, true, 6, 1.0},
      {"after the range with a flag: not placed", At(11, 9), 0x1, 1, false, 0, 0.0},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    kit.SetPlanningAnswer("Option", c.option);
    int32_t day = -9;
    double fraction = -1.0;
    EXPECT_EQ(sch->GetTimePosition(&rangeStart, &rangeEnd, c.at, c.flags, day, fraction), c.placed);
    if (!c.placed) continue;
    EXPECT_EQ(day, c.day);
    EXPECT_NEAR(fraction, c.fraction, 1e-9);
  }
}

TEST_F(SchedulerKindTest, TheProjectionIsKeptWithTheRangeAndPlacesTimesAsAFreshReadingDoes) {
  CSchedulerKind* sch = Scheduler();
  ASSERT_NE(sch, nullptr);
  sch->Refresh(0, 0);  // the planning object's notices reach the control
  kit.SetPlanningAnswer("Mode", 1);
  kit.SetPlanningAnswer("Option", 0);
  const auto dayRange = [&](int from, int to) {
    const CDateTime a = Time(from);
    const CDateTime b = Time(to);
    sch->GetPlanning()->SetDayRange(&a, &b);
  };
  dayRange(8, 18);
  sch->SetFirstDayOfWeek(1);
  // Every time placed through the projection as through a range read afresh.
  const CDateTime times[] = {At(4, 13), At(5, 17, 55), At(6, 8), At(3, 12), At(11, 9), At(10, 23)};
  const auto placesAsFresh = [&](const char* when) {
    SCOPED_TRACE(when);
    CDateTime start, end;
    sch->GetDisplayedRange(start, end);
    for (const CDateTime& t : times) {
      for (const uint32_t flags : {0u, kTimeBeforeRangeFails}) {
        int32_t kept = -9, fresh = -9;
        double keptFraction = -1.0, freshFraction = -1.0;
        const bool placed = sch->GetTimePosition(nullptr, nullptr, t, flags, kept, keptFraction);
        EXPECT_EQ(placed, sch->GetTimePosition(&start, &end, t, flags, fresh, freshFraction)) << Ms(t);
        if (!placed) continue;
        EXPECT_EQ(kept, fresh) << Ms(t);
        EXPECT_DOUBLE_EQ(keptFraction, freshFraction) << Ms(t);
      }
    }
    EXPECT_TRUE(sch->HasProjection());
  };
  const auto fractionOf = [&](const CDateTime& t) {
    int32_t day = 0;
    double fraction = -1.0;
    EXPECT_TRUE(sch->GetTimePosition(nullptr, nullptr, t, 0, day, fraction));
    return fraction;
  };
  placesAsFresh("08:00 to 18:00");
  EXPECT_DOUBLE_EQ(fractionOf(At(4, 13)), 0.5);

  // A new day range is not read while the projection is kept; the planning object's
  // redraw drops it, and the next answer reads the new range.
  dayRange(10, 18);
  EXPECT_DOUBLE_EQ(fractionOf(At(4, 13)), 0.5);
  kit.NotifyPlanning("Redraw");
  EXPECT_FALSE(sch->HasProjection());
  EXPECT_DOUBLE_EQ(fractionOf(At(4, 13)), 3.0 / 8.0);
  placesAsFresh("10:00 to 18:00");

  // The other changes that drop the range drop it too: the first day of the week, a
  // displayed start applied, a period change of the planning object, full-day mode.
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"first day of the week", [&] { sch->SetFirstDayOfWeek(1); }},
      {"displayed start", [&] { sch->SetDisplayedStart(At(4, 8), 1); }},
      {"period change", [&] { kit.NotifyPlanning("Period", 1, 0); }},
  };
  for (const auto& c : changes) {
    (void)sch->GetProjection();
    c.change();
    EXPECT_FALSE(sch->HasProjection()) << c.what;
  }
  kit.SetPlanningAnswer("Mode", 2);
  sch->SetFirstDayOfWeek(1);
  EXPECT_NEAR(fractionOf(At(4, 13)), 13.0 / 24.0, 1e-12);
  placesAsFresh("full day");

  // While the appointments are drawn the projection the drawing began with stays; the
  // change is taken when the drawing ends.
  sch->BeginAppointmentDrawing();
  kit.SetPlanningAnswer("Mode", 1);
  kit.NotifyPlanning("Redraw");
  EXPECT_TRUE(sch->HasProjection());
  EXPECT_NEAR(fractionOf(At(4, 13)), 13.0 / 24.0, 1e-12);
  sch->EndAppointmentDrawing();
  EXPECT_FALSE(sch->HasProjection());
  EXPECT_DOUBLE_EQ(fractionOf(At(4, 13)), 3.0 / 8.0);
}

// ---- resources ----------------------------------------------------------------------------

TEST_F(SchedulerKindTest, AResourceNoListKnowsIsAddedAtItsEnd) {
  CSchedulerKind* sch = Scheduler();
  ASSERT_EQ(sch->AddResource(u"Salle A"), 0);
  // An appointment from texts, completed to 17 digits, on a resource the list lacks.
  IPlanningAppointment* made = sch->AddAppointmentFromTexts(u"202403051", u"20240305110000000", u"Salle B");
  ASSERT_NE(made, nullptr);
  CDateTime start, end;
  made->GetRange(&start, &end);
  EXPECT_TRUE(start == At(5, 10));
  ASSERT_EQ(sch->GetResourceCount(), 2);
  EXPECT_EQ(Narrow(sch->GetResourceText(1, 0)), "Salle B");
  // A resource with a key section is named by it; a known one is not added again.
  EXPECT_NE(sch->AddAppointmentFromTexts(u"20240306", u"20240306", u"x\x1bKSalle A\x1bK"), nullptr);
  EXPECT_EQ(sch->GetResourceCount(), 2);
  EXPECT_EQ(sch->FindResource(u"Salle B"), 1);
  EXPECT_EQ(sch->FindResource(u"Salle C"), -1);
  // Texts that are no date-time add nothing.
  EXPECT_EQ(sch->AddAppointmentFromTexts(u"2024AB05", u"20240305", u"Salle C"), nullptr);
  EXPECT_EQ(sch->GetResourceCount(), 2);
  // A browser creation on a resource index the list has.
  m_page->SetFlagsBits(0x5);
  const std::string create = ",," R"({"m_sTitre":"Cours","m_nRessource":"1","m_oDateDebut":")" + Ms(At(7, 9)) +
                             R"(","m_oDateFin":")" + Ms(At(7, 10)) + "\"}";
  EXPECT_EQ(Post(sch, create, kAgendaEventCreated), 0);
  ASSERT_EQ(sch->GetCount(), 3);
  EXPECT_EQ(ResourceOf(sch->GetAt(2)), "Salle B");
  // Properties 74 and 75: the list's kind 1 and its language value.
  EXPECT_EQ(ValueText(sch, 74), "1");
  CValue list;
  sch->GetPropertyByNumber(75, list);
  EXPECT_FALSE(list.IsEmpty());
}

// ---- moves ------------------------------------------------------------------------------------

TEST_F(SchedulerKindTest, AMovePostedThroughTheHandlerIsAppliedOrTakenBackByItsEvents) {
  m_page->SetFlagsBits(0x5);  // events run, appointment events wanted
  CSchedulerKind* sch = Scheduler();
  sch->AddResource(u"Salle A");
  sch->AddResource(u"Salle B");
  CEventCode code{&exec, {}};
  exec.SetEventHook(&CEventCode::Hook, &code);
  struct CCase {
    const char* what;
    std::string resource;  // the posted "m_nRessource" ("" for none)
    int hour;              // the posted start on 6 March
    std::vector<intptr_t> refused;
    int32_t answer;
    std::vector<intptr_t> events;  // the events that ran after the selection
    std::string endResource;
    int endHour;
  };
  const CCase cases[] = {
      {"same resource, later: event 131 accepts", "0", 11, {}, 0, {131}, "Salle A", 11},
      {"same resource: event 131 refuses", "0", 12, {131}, 0, {131}, "Salle A", 9},
      {"another resource: 139 then 131 accept", "1", 14, {}, 0, {139, 131}, "Salle B", 14},
      {"another resource: 139 refuses, 131 does not run", "1", 15, {139}, 0, {139}, "Salle A", 9},
      {"another resource: 131 refuses after 139", "1", 15, {131}, 0, {139, 131}, "Salle A", 9},
      {"nothing changes: no event", "0", 9, {}, 0, {}, "Salle A", 9},
      {"a resource the list lacks: refused", "7", 15, {}, 1, {}, "Salle A", 9},
      {"no resource: refused", "", 15, {}, 1, {}, "Salle A", 9},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    sch->SetPropertyByNumber(67, Int(0), 0);  // no appointment
    Add(sch, u"Revue", u"Salle A", At(6, 9), At(6, 10));
    std::string posted = "," "," R"({"m_sID":"1","m_oDateDebut":")" + Ms(At(6, c.hour)) + "\"";
    if (!c.resource.empty()) posted += R"(,"m_nRessource":")" + c.resource + "\"";
    posted += "}";
    code.refused = c.refused;
    // Selecting the appointment runs event 130 first, accepted.
    const size_t before = testing::StandInHost().CallsNamed("Exec.RunEventCode").size();
    EXPECT_EQ(Post(sch, posted, kAgendaEventMoved), c.answer);
    std::vector<intptr_t> ran = EventsRun(before);
    ran.erase(std::remove(ran.begin(), ran.end(), intptr_t(kEventAppointmentSelected)), ran.end());
    EXPECT_EQ(ran, c.events);
    IPlanningAppointment* a = sch->GetAt(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ResourceOf(a), c.endResource);
    CDateTime start, end;
    a->GetRange(&start, &end);
    EXPECT_TRUE(start == At(6, c.endHour));
    EXPECT_TRUE(end == At(6, c.endHour + 1));
  }
}

// ---- client state ---------------------------------------------------------------------------

TEST_F(SchedulerKindTest, TheClientStateListsResourcesAndSkipsAppointmentsOfNone) {
  CSchedulerKind* sch = Scheduler();
  sch->AddResource(u"Salle <A>");
  Add(sch, u"Rangé", u"Salle <A>", At(5, 9), At(5, 10));
  Add(sch, u"Perdu", u"Nulle part", At(5, 11), At(5, 12));
  sch->SetFirstVisibleResource(3);
  const std::string first = StateAnswer(sch);
  EXPECT_NE(first.find("m_tabRessources"), std::string::npos) << first;
  EXPECT_NE(first.find("m_sNomAffiche&quot;:&quot;Salle \\u003CA\\u003E"), std::string::npos) << first;
  EXPECT_NE(first.find("&quot;m_nRessource&quot;:0,&quot;m_sTitre&quot;:&quot;Rang"), std::string::npos) << first;
  EXPECT_EQ(first.find("Perdu"), std::string::npos) << first;
  EXPECT_NE(first.find("&quot;m_n1erRessourceVisible&quot;:3"), std::string::npos) << first;
  EXPECT_NE(first.find("&quot;m_eModeAffichage&quot;:9"), std::string::npos) << first;
  // The first visible resource is written once.
  sch->SetDisplayMode(1);
  const std::string second = StateAnswer(sch);
  EXPECT_EQ(second.find("m_n1erRessourceVisible"), std::string::npos) << second;
  EXPECT_NE(second.find("&quot;m_eModeAffichage&quot;:1"), std::string::npos) << second;
}

TEST_F(SchedulerKindTest, TheDisplayModeIsTheModeTheAppointmentsAreListedIn) {
  CSchedulerKind* sch = Scheduler();
  ASSERT_NE(sch, nullptr);
  struct CCase {
    int32_t displayMode;
    bool restricted;  // the planning object's option on, the restricted view not switched off
    intptr_t listed;
  };
  const CCase cases[] = {{1, false, 1}, {9, false, 9}, {1, true, 3}, {9, true, 11}};
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.displayMode * 10 + c.restricted);
    sch->SetFlags(c.restricted ? kOrganizerDefaultFlags & ~kOrganizerRestrictedOff : kOrganizerDefaultFlags);
    sch->SetDisplayMode(c.displayMode);
    const size_t before = testing::StandInHost().CallsNamed("Plan.ListRange").size();
    (void)StateAnswer(sch);
    const std::vector<HostStubCall> listed = testing::StandInHost().CallsNamed("Plan.ListRange");
    ASSERT_GT(listed.size(), before);
    for (size_t i = before; i < listed.size(); ++i) EXPECT_EQ(listed[i].anArgs[3], c.listed);
  }
}

TEST_F(SchedulerKindTest, OlderPageDescriptionsTakeResourcesWithEveryStateAndTheirIndexAndSize) {
  struct CCase {
    uint32_t format;
    bool everyState;  // the resources come with a state that changed nothing
    bool indexed;     // each resource carries its index, and the resource size is written
  };
  const CCase cases[] = {{7115, true, true}, {7116, false, true}, {7117, false, false}, {7158, false, false}};
  kit.SetPlanningAnswer("ResourceKind", 2);  // resources down the side: the header size is written
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.format);
    m_page->SetFormat(c.format);
    CSchedulerKind* sch = Scheduler(("SCH_F" + std::to_string(c.format)).c_str());
    ASSERT_NE(sch, nullptr);
    sch->AddResource(u"Salle A");
    sch->SetSizeWord(1, 111);
    // Within a request: the first answer has everything changed, the second nothing.
    m_page->BeginRequestTracking();
    const std::string first = StateAnswer(sch);
    const std::string second = StateAnswer(sch);
    m_page->EndRequestTracking();
    EXPECT_NE(first.find("m_tabRessources"), std::string::npos) << first;
    EXPECT_EQ(second.find("m_tabRessources") != std::string::npos, c.everyState) << second;
    EXPECT_EQ(first.find("{&quot;m_nRessource&quot;:0,&quot;m_sNomAffiche&quot;:&quot;Salle A") != std::string::npos,
              c.indexed)
        << first;
    EXPECT_EQ(first.find("&quot;m_nDimensionLateralePxRessource&quot;:111,") != std::string::npos, c.indexed) << first;
    // The first visible time goes with every state only outside a request (or once asked).
    EXPECT_EQ(second.find("m_oDateDateHeure1erLigneVisible"), std::string::npos) << second;
    EXPECT_NE(StateAnswer(sch).find("m_oDateDateHeure1erLigneVisible"), std::string::npos);
  }
  m_page->SetFormat(CPage::kDefaultFormat);
}

// ---- saved state ------------------------------------------------------------------------------

TEST_F(SchedulerKindTest, ThePageSavesAndLoadsBackWithItsResources) {
  CPage* loaded = LoadedBackPage(u"PAGE_Salles", [](CPage* page) {
    auto* sch = AddKind<CSchedulerKind>(page, kTypeScheduler, "SCH_Salles");
    sch->AddResource(u"Salle A");
    sch->AddResource(u"Salle B");
    Add(sch, u"Réunion", u"Salle B", At(5, 9), At(5, 10, 30));
    sch->SetSizeWord(1, 120);
    sch->SetSizeWord(4, 0);  // becomes 1
    sch->SetOptionWordB(5);
    sch->SetOptionWordC(6);
  });
  auto* sch = dynamic_cast<CSchedulerKind*>(loaded->FindElementByName("SCH_Salles", false));
  ASSERT_NE(sch, nullptr);
  ASSERT_EQ(sch->GetResourceCount(), 2);
  EXPECT_EQ(Narrow(sch->GetResourceText(1, 0)), "Salle B");
  ASSERT_EQ(sch->GetCount(), 1);
  EXPECT_EQ(ResourceOf(sch->GetAt(0)), "Salle B");
  EXPECT_EQ(sch->GetSizeWord(1), 120);
  EXPECT_EQ(sch->GetSizeWord(2), 20);
  EXPECT_EQ(sch->GetSizeWord(4), 1);
  EXPECT_EQ(sch->GetOptionWordB(), 5);
  EXPECT_EQ(sch->GetOptionWordC(), 6);
  loaded->Release();
}

// A block of an older version: the fields each version carries.
std::vector<uint8_t> OldBlock(int32_t v, int32_t cut = 0) {
  std::vector<uint8_t> block = LevelBlock(v, [v](CSerialStream& s) {
    if (v < 16009) s.WriteDword(11);  // old value 1
    s.WriteDword(0);
    for (int32_t word : {90, 21, 70, 15}) s.WriteDword(word);
    s.WriteDword(478);
    if (v >= 16006 && v <= 16008) s.WriteDword(22);  // old value 2
    if (v >= 16007 && v <= 16008) s.WriteDword(33);  // old range
    if (v >= 16008) s.WriteTaggedUtf8(u"HH:MM", true);
    if (v >= 16010) s.WriteDword(4);  // option word C
    if (v >= 16011) s.WriteDword(3);  // option word B
  });
  block.resize(block.size() - size_t(cut));
  return block;
}

TEST_F(SchedulerKindTest, OlderBlocksLoadTheirFieldsAndBadBlocksAreRefused) {
  struct CCase {
    const char* what;
    int32_t version;
    std::vector<const char*> oldCalls;
    int32_t optionB, optionC;
    std::string mask;
  };
  const CCase cases[] = {
      {"16005: the first old value", 16005, {"Plan.Resources.SetOldValue1"}, 1, 1, "H:MM"},
      {"16007: the old values and range", 16007,
       {"Plan.Resources.SetOldValue1", "Plan.Resources.SetOldValue2", "Plan.Resources.SetOldRange"}, 1, 1, "H:MM"},
      {"16008: with the time mask", 16008,
       {"Plan.Resources.SetOldValue1", "Plan.Resources.SetOldValue2", "Plan.Resources.SetOldRange"}, 1, 1, "HH:MM"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    CSchedulerKind* sch = Scheduler(("SCH_V" + std::to_string(c.version)).c_str());
    testing::StandInHost().Reset();
    ASSERT_EQ(LoadErrorOf(sch, WithLastBlock(sch, kSchedulerVersion, OldBlock(c.version))), 0);
    for (const char* name : c.oldCalls) EXPECT_EQ(testing::StandInHost().CallsNamed(name).size(), 1u) << name;
    EXPECT_EQ(testing::StandInHost().CallsNamed("Plan.Resources.Load").size(), 0u);
    EXPECT_EQ(sch->GetSizeWord(1), 90);
    EXPECT_EQ(sch->GetSizeWord(4), 15);
    EXPECT_EQ(sch->GetOptionWordB(), c.optionB);
    EXPECT_EQ(sch->GetOptionWordC(), c.optionC);
    EXPECT_EQ(Narrow(sch->GetTimeMask()), c.mask);
  }

  struct CBad {
    const char* what;
    std::vector<uint8_t> block;
    int32_t error;
  };
  const CBad bad[] = {
      {"version 16004", LevelBlock(16004, [](CSerialStream&) {}), errors::kErrVersionTooOld},
      {"version 16100", LevelBlock(16100, [](CSerialStream&) {}), errors::kErrVersionTooNew},
      {"cut in its size words", OldBlock(16005, 12), errors::kErrStreamOverrun},
      {"a resource buffer longer than the block", LevelBlock(16012, [](CSerialStream& s) {
         s.WriteDword(0);
         for (int i = 0; i < 5; ++i) s.WriteDword(0);
         s.WriteTaggedUtf8(u"", true);
         s.WriteDword(1000);
       }),
       errors::kErrStreamOverrun},
  };
  for (const CBad& c : bad) {
    SCOPED_TRACE(c.what);
    CSchedulerKind* other = Scheduler(("SCH_Bad" + std::to_string(&c - bad)).c_str());
    other->SetSizeWord(1, 55);
    EXPECT_EQ(LoadErrorOf(other, WithLastBlock(other, kSchedulerVersion, c.block)), c.error);
    EXPECT_EQ(other->GetSizeWord(1), 55);
  }
}

// ---- the painter over the scheduler itself ---------------------------------------------------

TEST_F(SchedulerKindTest, ThePainterPlacesTheSchedulersOwnAppointments) {
  kit.SetPlanningAnswer("ResourceKind", 2);  // resources down the side, time across
  CSchedulerKind* sch = Scheduler();
  ASSERT_NE(sch, nullptr);
  sch->SetSize(400, 200);
  sch->SetSizeWord(1, 80);  // resource headers 82 wide: the area from x 82
  sch->SetSizeWord(3, 10);  // 10 pixels an hour: a day of 08:00-18:00 is 100 wide
  sch->AddResource(u"Salle A");
  sch->AddResource(u"Salle B");
  // Tuesday 5 March: two overlapping appointments in Salle A, a milestone in Salle B.
  const auto add = [&](const char16_t* resource, const CDateTime& start, const CDateTime& end, uint32_t colour) {
    IPlanningAppointment* a = sch->GetPlanning()->Add(0, &start, &end, colour, 0, 0, 0, 0);
    a->SetText(kPlanningResource, resource);
    return sch->GetAppointmentColour(*a, false) & 0xFFFFFFu;
  };
  const uint32_t first = add(u"Salle A", At(5, 9), At(5, 10), 0x0000FFu);
  const uint32_t second = add(u"Salle A", At(5, 9, 30), At(5, 11), 0x00FF00u);
  const uint32_t milestone = add(u"Salle B", At(5, 12), At(5, 12), 0xFF0000u);
  ASSERT_NE(first, second);
  std::unique_ptr<CPainter> painter(sch->CreatePainter(kHelperKindPainter));
  ASSERT_NE(painter, nullptr);
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{400, 200}, 0, 0);
  ASSERT_NE(surface, nullptr);
  {
    CDrawContext context;
    context.SetSurface(surface);
    painter->Paint(context);
  }
  std::vector<uint32_t> pixels(400u * 200u);
  ASSERT_TRUE(surface->ReadPixels(0, 0, 400, 200, pixels.data()));
  surface->Release();
  const auto at = [&](int x, int y) { return pixels[size_t(y) * 400u + size_t(x)] & 0xFFFFFFu; };
  // Two header rows of 20 (days, hours): the area from y 40, two rows of 80. Tuesday
  // starts at x 182; 09:00 at 192, 09:30 at 197, 10:00 at 202.
  EXPECT_EQ(at(194, 100), first) << "09:00-10:00 in overlap column 0, at the row's bottom";
  EXPECT_EQ(at(200, 60), second) << "09:30-11:00 in column 1, above it";
  EXPECT_NE(at(194, 60), second) << "above 09:00 before 09:30 nothing";
  EXPECT_EQ(at(222, 160), milestone) << "the milestone's square at 12:00 in Salle B";
  EXPECT_NE(at(262, 160), milestone) << "past the square";
  // Each resource header carries its name.
  for (const int top : {40, 120}) {
    int32_t inked = 0;
    for (int y = top + 2; y < top + 78; ++y) {
      for (int x = 2; x < 80; ++x) inked += at(x, y) != at(2, top + 2) ? 1 : 0;
    }
    EXPECT_GT(inked, 10) << "the header from y " << top;
  }
}

TEST_F(SchedulerKindTest, ThePainterLaysOverlappingAppointmentsOutInTheControlsOrder) {
  struct CCase {
    const char* what;
    intptr_t band;  // all-day appointments in a band of their own, else mixed
    int32_t shortKey, longKey;
    bool shortAtBottom;  // in overlap column 0
  };
  const CCase cases[] = {
      {"mixed: the smaller sort key first", 0, 1, 2, true},
      {"mixed, keys the other way", 0, 2, 1, false},
      {"mixed, equal keys: the later end first", 0, 1, 1, false},
      {"band: the later end first, whatever the keys", 1, 1, 2, false},
  };
  kit.SetPlanningAnswer("ResourceKind", 2);  // resources down the side, time across
  int n = 0;
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    kit.SetPlanningAnswer("AllDayZone", c.band);
    const std::string alias = "SCH_Ordered" + std::to_string(n++);
    CSchedulerKind* sch = Scheduler(alias.c_str());
    ASSERT_NE(sch, nullptr);
    sch->SetSize(400, 200);
    sch->SetSizeWord(1, 80);
    sch->SetSizeWord(3, 10);
    sch->AddResource(u"Salle A");
    sch->AddResource(u"Salle B");
    // Tuesday 5 March, both from 09:00 in Salle A; one in Salle B between them in time.
    IPlanningAppointment* shorter = Add(sch, u"short", u"Salle A", At(5, 9), At(5, 10));
    IPlanningAppointment* other = Add(sch, u"other", u"Salle B", At(5, 9), At(5, 11));
    IPlanningAppointment* longer = Add(sch, u"long", u"Salle A", At(5, 9), At(5, 12));
    shorter->SetWord(kPlanningColour, 0x0000FF);
    other->SetWord(kPlanningColour, 0xFF0000);
    longer->SetWord(kPlanningColour, 0x00FF00);
    shorter->SetWord(kPlanningSortKey, c.shortKey);
    longer->SetWord(kPlanningSortKey, c.longKey);
    other->SetWord(kPlanningSortKey, 0);
    const uint32_t blue = sch->GetAppointmentColour(*shorter, false) & 0xFFFFFFu;
    const uint32_t green = sch->GetAppointmentColour(*longer, false) & 0xFFFFFFu;
    std::unique_ptr<CPainter> painter(sch->CreatePainter(kHelperKindPainter));
    ASSERT_NE(painter, nullptr);
    IPaintSurface* surface = CreatePaintSurface(CPaintSize{400, 200}, 0, 0);
    ASSERT_NE(surface, nullptr);
    {
      CDrawContext context;
      context.SetSurface(surface);
      painter->Paint(context);
    }
    std::vector<uint32_t> pixels(400u * 200u);
    ASSERT_TRUE(surface->ReadPixels(0, 0, 400, 200, pixels.data()));
    surface->Release();
    const auto at = [&](int x, int y) { return pixels[size_t(y) * 400u + size_t(x)] & 0xFFFFFFu; };
    // Salle A's row from y 40 to 120: column 0 in its lower half, column 1 above.
    EXPECT_EQ(at(194, 100), c.shortAtBottom ? blue : green);
    EXPECT_EQ(at(194, 60), c.shortAtBottom ? green : blue);
  }
}

// The control's planning mode comes from its resources' kind; the planning object's own
// mode says whether the days show hours.
TEST_F(SchedulerKindTest, ThePlanningModeIsTheResourcesAndTheObjectsModeTheHours) {
  struct CCase {
    intptr_t resourceKind, objectMode;
    int32_t planningMode;
    bool hours;
  };
  const CCase cases[] = {
      {2, 1, 101, true},
      {2, 2, 101, false},  // the planning object's full-day mode: no month view
      {3, 1, 102, true},
      {4, 3, 100, false},  // half days
      {5, 2, 100, false},
  };
  int n = 0;
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.resourceKind * 10 + c.objectMode);
    kit.SetPlanningAnswer("ResourceKind", c.resourceKind);
    kit.SetPlanningAnswer("Mode", c.objectMode);
    const std::string alias = "SCH_Mode" + std::to_string(n++);
    CSchedulerKind* sch = Scheduler(alias.c_str());
    ASSERT_NE(sch, nullptr);
    EXPECT_EQ(sch->GetPlanningMode(), c.planningMode);
    if (!c.hours) {
      EXPECT_EQ(sch->GetDisplayedHours(), 24.0);
    }
    const std::string state = StateAnswer(sch);
    EXPECT_NE(state.find("&quot;m_eModeZoom&quot;:" + std::to_string(c.planningMode)), std::string::npos) << state;
    EXPECT_NE(state.find(std::string("&quot;m_bLigneTitreHeure&quot;:") + (c.hours ? "true" : "false")),
              std::string::npos)
        << state;
    for (const char* absent : {"m_tabNomJoursSemaine", "m_bHorsPeriode", "m_nNbJoursSemaine"}) {
      EXPECT_EQ(state.find(absent), std::string::npos) << absent;
    }
  }
}

}  // namespace scheduler_kind_test
}  // namespace qz::test
