// Organizers on the production road: made by their catalogue row on a page attached to
// the stand-in host, whose "MainModel" gives their planning object. The orders of the
// appointments as tables of cases, the properties, the saved block at its versions and
// its refusals, the week label, and appointments changed through the browser's events,
// accepted or refused by the program's event code, with the answer showing the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/HostLocale.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/organizer/AppointmentToken.h"
#include "controls/rich/scheduler/CalendarFamilyFacade.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/OrganizerPainter.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "drawing/painters/PaintService.h"
#include "drawing/styles/StyleSets.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/OrganizerKind.h"
#include "engine/kinds/SchedulerKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/host/ModuleState.h"
#include "foundation/testing/TestClock.h"
#include "foundation/values/Colour.h"
#include "platform/TextCodec.h"
#include "standins/host/HostExecutionStub.h"
#include "standins/host/HostKitStub.h"
#include "standins/host/StandInHost.h"
#include "standins/host/HostServicesStub.h"
#include "standins/host/HostStub.h"
#include "standins/host/StandinContent.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace organizer_kind_test {

constexpr uint32_t kParts = IAjaxRenderer::kWantElementParts;

CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}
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
std::string Narrow(std::u16string_view text) { return platform::Utf16ToUtf8(std::u16string(text)); }
std::string TitleOf(IPlanningAppointment* a) { return a ? Narrow(a->GetText(kPlanningTitle)) : "<none>"; }

standin::HostKitClient& Kit() {
  static auto* kit = new standin::HostKitClient(QZ_LIB_DIR);
  return *kit;
}

class OrganizerKindTest : public AjaxFixture {
 protected:
  void SetUp() override {
    clock.local = CSystemTime{2024, 3, 1, 4, 10, 0, 0, 0};  // Monday 4 March 2024
    AjaxFixture::SetUp();
    kit.Reset();
  }
  void TearDown() override {
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    AjaxFixture::TearDown();
    kit.Reset();
    exec.SetAnswer("EventResult", INTPTR_MIN);
  }
  COrganizerKind* Organizer(const char* alias = "ORG_Agenda") {
    return AddKind<COrganizerKind>(m_page, kTypeOrganizer, alias);
  }
  static IPlanningAppointment* Add(COrganizerControl* organizer, const char16_t* title, const CDateTime& start,
                                   const CDateTime& end, bool allDay = false) {
    IPlanningAppointment* a =
        organizer->GetPlanning()->Add(allDay ? 1 : 0, &start, &end, 0xFF000001u, 0, 0, 0, 0);
    a->SetText(kPlanningTitle, title);
    return a;
  }
  // The posted value through the control's handler, then the event.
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
  static std::string Ms(const CDateTime& t) { return std::to_string(t.ToUnixMilliseconds()); }

  CFixedClock clock;
  standin::HostKitClient& kit = Kit();
  standin::HostExecutionClient exec{testing::StandInHost().Handle()};
};

// ---- orders ---------------------------------------------------------------------------

TEST_F(OrganizerKindTest, TheGeneralOrderFollowsItsFlagSets) {
  COrganizerKind* org = Organizer();
  ASSERT_NE(org->GetPlanning(), nullptr);
  // Same resource, same start and sort key; "day" is all-day and ends earlier, "late"
  // ends later, its series starting earlier.
  IPlanningAppointment* day = Add(org, u"day", At(5, 9), At(5, 10), true);
  IPlanningAppointment* timed = Add(org, u"timed", At(5, 9), At(5, 12));
  IPlanningAppointment* b = Add(org, u"b", At(6, 9), At(6, 10));
  IPlanningAppointment* B = Add(org, u"B", At(6, 9), At(6, 10));
  IPlanningAppointment* keyed = Add(org, u"keyed", At(6, 9), At(6, 10));
  keyed->SetText(kPlanningResource, u"zz\x1bKALPHA\x1bK");
  IPlanningAppointment* plain = Add(org, u"plain", At(6, 9), At(6, 10));
  plain->SetText(kPlanningResource, u"alpha");
  struct CCase {
    const char* what;
    uint32_t flags;
    IPlanningAppointment* a;
    IPlanningAppointment* b;
    int32_t expected;
  };
  const CCase cases[] = {
      {"0x1: all-day first", 0x1, day, timed, -1},
      {"0x300: all-day first", 0x300, day, timed, -1},
      {"0x80: all-day first", 0x80, day, timed, -1},
      {"0x344: the later end first", 0x344, day, timed, 1},
      {"0x144: the later end first", 0x144, day, timed, 1},
      {"titles by code unit: B before b", 0x1, B, b, -1},
      {"titles by code unit: b after B", 0x1, b, B, 1},
      {"start before title", 0x1, timed, b, -1},
      {"a key section compares alone, without case", 0, keyed, plain, -1},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(org->CompareAppointments(c.flags, *c.a, *c.b), c.expected);
  }
  // Without titles the key section and the plain resource are equal.
  EXPECT_EQ(org->CompareAppointments(kOrderNoTitle, *keyed, *plain), 0);
  // The sort keys, ascending or descending, before the starts (0x80) or after them (0x100).
  b->SetWord(kPlanningSortKey, 2);
  timed->SetWord(kPlanningSortKey, 5);
  EXPECT_EQ(org->CompareAppointments(0x80, *b, *timed), -1);
  EXPECT_EQ(org->CompareAppointments(0x280, *b, *timed), 1);
  EXPECT_EQ(org->CompareAppointments(0x100, *b, *timed), 1);  // the start decides first
  // The display order: deferred marks last, then sort keys.
  timed->SetWord(kPlanningDeferred, 1);
  EXPECT_EQ(org->CompareForDisplay(*timed, *b), 1);
  std::vector<IPlanningAppointment*> list = {timed, b, B, day};
  SortAppointments(list, 0x1);
  std::vector<std::string> titles;
  for (IPlanningAppointment* a : list) titles.push_back(TitleOf(a));
  EXPECT_EQ(titles, (std::vector<std::string>{"day", "timed", "B", "b"}));
}

// An appointment as a host might hold it, with a series of its own when given one: the
// stand-in's appointments have no series.
class COrderAppointment final : public IPlanningAppointment {
 public:
  void AddRef() override {}
  void Release() override {}
  int32_t IsValid() override { return 1; }
  const char16_t* GetText(int32_t which) override { return texts[which].c_str(); }
  void SetText(int32_t which, const char16_t* text) override { texts[which] = text; }
  int32_t GetWord(int32_t which) override { return words[which]; }
  void SetWord(int32_t which, int32_t value) override { words[which] = value; }
  void* GetRowObject() override { return nullptr; }
  void SetRowObject(void*) override {}
  void GetRange(CDateTime* s, CDateTime* e) override {
    *s = start;
    *e = end;
  }
  void SetRange(const CDateTime* s, const CDateTime* e) override {
    start = *s;
    end = *e;
  }
  int32_t IsRepeated() override { return master != nullptr; }
  IPlanningAppointment* GetMaster() override { return master; }
  IPlanningAppointment* Clone() override { return nullptr; }
  void RestoreFrom(IPlanningAppointment*) override {}

  std::u16string texts[kPlanningTextCount];
  int32_t words[kPlanningWordCount] = {};
  CDateTime start;
  CDateTime end;
  COrderAppointment* master = nullptr;
};

// Sorting a list gives what a stable sort by the comparison of two appointments gives,
// for every flag set, on lists with few values per key (so that every step is reached):
// resources in several cases and with key sections, unset times, series, sort keys of
// both signs, deferred marks and lanes.
TEST_F(OrganizerKindTest, SortingAListAgreesWithTheComparisonOfTwo) {
  std::mt19937 random(1526);
  const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
  const std::u16string resources[] = {u"", u"Salle", u"salle", u"SALLE B", u"x\x1bKsalle\x1bK", u"Bureau"};
  const std::u16string titles[] = {u"b", u"B", u"", u"\u00e9t\u00e9", u"b "};
  for (int round = 0; round < 40; ++round) {
    const int size = 1 + pick(60);
    std::vector<std::unique_ptr<COrderAppointment>> made(size_t(size) + 4);
    for (auto& a : made) a = std::make_unique<COrderAppointment>();
    std::vector<IPlanningAppointment*> list;
    for (int i = 0; i < size; ++i) {
      COrderAppointment& a = *made[size_t(i)];
      a.texts[kPlanningResource] = resources[pick(6)];
      a.texts[kPlanningTitle] = titles[pick(5)];
      if (pick(8) != 0) a.start = At(4 + pick(2), 9 + pick(2));
      if (pick(8) != 0) a.end = At(5 + pick(2), 10 + pick(2));
      a.words[kPlanningAllDay] = pick(3) == 0;
      a.words[kPlanningSortKey] = pick(2) ? pick(3) - 1 : (pick(2) ? INT32_MIN : INT32_MAX);
      a.words[kPlanningDeferred] = pick(4) == 0;
      a.words[kPlanningLane] = pick(3);
      if (pick(3) == 0) {
        COrderAppointment& series = *made[size_t(size) + size_t(pick(4))];
        series.start = At(1 + pick(2), 8);
        series.end = At(9, 8 + pick(2));
        a.master = &series;
      }
      list.push_back(&a);
    }
    if (round % 5 == 0) list.insert(list.begin() + pick(size), nullptr);
    std::vector<uint32_t> flagSets(std::begin(kOrderSets), std::end(kOrderSets));
    for (uint32_t extra : {0u, 0x280u, 0x3FFu, 0x20u, 0x6u, 0x181u, uint32_t(random() % 0x400)}) flagSets.push_back(extra);
    for (int display = 0; display < 2; ++display) {
      for (uint32_t flags : flagSets) {
        SCOPED_TRACE("round " + std::to_string(round) + " flags " + std::to_string(flags) +
                     (display ? " display" : ""));
        std::vector<CAppointmentKeys> keys;
        for (IPlanningAppointment* a : list) {
          if (a) keys.push_back(ReadAppointmentKeys(*a));
        }
        std::stable_sort(keys.begin(), keys.end(), [&](const CAppointmentKeys& a, const CAppointmentKeys& b) {
          return (display ? CompareKeysForDisplay(a, b) : CompareAppointmentKeys(flags, a, b)) < 0;
        });
        std::vector<IPlanningAppointment*> expected;
        for (const CAppointmentKeys& k : keys) expected.push_back(k.pAppointment);
        std::vector<IPlanningAppointment*> sorted = list;
        SortAppointments(sorted, flags, display != 0);
        ASSERT_EQ(sorted, expected);
      }
    }
  }
}

TEST_F(OrganizerKindTest, ColoursComeFromTheAppointmentOrItsCategory) {
  COrganizerKind* org = Organizer();
  IPlanningAppointment* own = Add(org, u"own", At(5, 9), At(5, 10));
  own->SetWord(kPlanningColour, 0x123456);
  EXPECT_EQ(org->GetAppointmentColour(*own, false), 0x123456u);
  IPlanningAppointment* empty = Add(org, u"empty", At(5, 9), At(5, 10));
  const uint32_t automatic = org->GetAppointmentColour(*empty, false);
  EXPECT_EQ(automatic, GetAutoColour(ColourIndexOfText(u"", 0), 0, &Manager().GetPaletteColours()));
  empty->SetWord(kPlanningColour, -3);
  EXPECT_EQ(org->GetAppointmentColour(*empty, false), automatic);
}

// ---- properties and selection -----------------------------------------------------------

TEST_F(OrganizerKindTest, PropertiesSelectAndKeepTheirSettings) {
  COrganizerKind* org = Organizer();
  Add(org, u"one", At(5, 9), At(5, 10));
  Add(org, u"two", At(5, 11), At(5, 12));
  EXPECT_EQ(ValueText(org, 1), "0");
  org->SetPropertyByNumber(1, Int(2), 0);
  EXPECT_EQ(ValueText(org, 1), "2");
  EXPECT_EQ(TitleOf(org->GetSelectedAppointment()), "two");
  // 0 and count + 1 leave the selection.
  org->SetPropertyByNumber(1, Int(0), 0);
  org->SetPropertyByNumber(1, Int(3), 0);
  EXPECT_EQ(ValueText(org, 1), "2");
  // The flag properties.
  for (int32_t p : {92, 93, 94}) {
    EXPECT_EQ(ValueText(org, p), "1") << p;
    org->SetPropertyByNumber(p, Int(0), 0);
    EXPECT_EQ(ValueText(org, p), "0") << p;
  }
  EXPECT_EQ(ValueText(org, 95), "1");
  org->SetPropertyByNumber(95, Int(0), 0);
  EXPECT_EQ(org->GetFlags() & kOrganizerNoTitleEdit, kOrganizerNoTitleEdit);
  // The attribute names: 15 lines.
  org->SetPropertyByNumber(24, Text(u"T\r\n\r\n\r\nD\r\nF\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nX"), 0);
  EXPECT_EQ(ValueText(org, 24), "T\r\n\r\n\r\nD\r\nF\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nX");
  // The second times as "HHMM".
  org->SetPropertyByNumber(77, Text(u"0730"), 0);
  org->SetPropertyByNumber(78, Text(u"1945"), 0);
  EXPECT_EQ(ValueText(org, 77), "0730");
  EXPECT_EQ(ValueText(org, 78), "1945");
  // Fill mode 1 is refused; 0 empties.
  try {
    org->SetPropertyByNumber(67, Int(1), 0);
    ADD_FAILURE() << "fill mode 1 was taken";
  } catch (const CXError& error) {
    EXPECT_EQ(error.GetId(), errors::kErrBadParameterValue);
  }
  org->SetPropertyByNumber(67, Int(0), 0);
  EXPECT_EQ(org->GetCount(), 0);
  EXPECT_EQ(ValueText(org, 1), "0");
}

TEST_F(OrganizerKindTest, NumbersAndValuesOfAppointmentsAreChecked) {
  COrganizerKind* org = Organizer();
  Add(org, u"one", At(5, 9), At(5, 10));
  CXError error;
  EXPECT_EQ(org->GetAppointmentByNumber(2, &error), nullptr);
  EXPECT_EQ(error.GetId(), errors::kErrIndexOutOfRange);
  IPlanningValue* value = org->GetAppointmentByNumber(1, &error);
  ASSERT_NE(value, nullptr);
  CXError none;
  EXPECT_EQ(org->IndexOfValue(value, &none), 0);
  EXPECT_EQ(none.GetId(), 0);
  // A value whose appointment the planning object no longer holds: 310232.
  org->SetPropertyByNumber(67, Int(0), 0);
  CXError placed;
  EXPECT_EQ(org->IndexOfValue(value, &placed), -1);
  EXPECT_EQ(placed.GetId(), errors::kErrAppointmentUnidentified);
  value->Release();
}

// The language's indexed access through the facade: a number or an appointment value
// names an appointment, answered as a language value that names it again.
TEST_F(OrganizerKindTest, IndexedAccessAnswersAppointmentValues) {
  COrganizerKind* org = Organizer();
  Add(org, u"one", At(5, 9), At(5, 10));
  Add(org, u"two", At(6, 9), At(6, 10));
  CIfacePtr<CElementFacade> held(org->GetFacade());
  auto* facade = dynamic_cast<COrganizerFacade*>(held.Get());
  ASSERT_NE(facade, nullptr);
  struct Case {
    CValue key;
    int32_t answer, error;
  };
  const Case cases[] = {
      {Int(0), 0, errors::kErrIndexOutOfRange},
      {Int(3), 0, errors::kErrIndexOutOfRange},
      {Int(2), 1, 0},
  };
  for (const Case& c : cases) {
    CValue out;
    CXError error;
    EXPECT_EQ(facade->GetAppointmentItem(c.key, out, &error), c.answer);
    EXPECT_EQ(error.GetId(), c.error);
    EXPECT_EQ(out.GetTypeCode(), c.answer ? kTypeElementRef : 0);
  }
  CValue first, second;
  CXError error;
  ASSERT_EQ(facade->GetAppointmentItem(Int(1), first, &error), 1);
  ASSERT_EQ(facade->GetAppointmentItem(Int(2), second, &error), 1);
  // Once the first is gone, the second's value still names its appointment; the
  // first's names one the planning object cannot place.
  org->RemoveAppointment(0);
  CValue again;
  EXPECT_EQ(facade->GetAppointmentItem(second, again, &error), 1);
  EXPECT_EQ(error.GetId(), 0);
  EXPECT_EQ(facade->GetAppointmentItem(first, again, &error), 0);
  EXPECT_EQ(error.GetId(), errors::kErrAppointmentUnidentified);
}

// ---- texts -------------------------------------------------------------------------------

TEST_F(OrganizerKindTest, TheWeekLabelPutsTheNumberInPlaceOfPercentOne) {
  COrganizerKind* org = Organizer();
  CDateTime eighth;
  eighth.m_date = CDate(2024, 1, 8);
  CHostObjectHolder* holder = m_page->GetContextHolder();
  holder->Detach(true, false);
  EXPECT_EQ(org->GetWeekNumber(eighth), -1);  // no way to count it
  m_page->SetFlagsBits(0x8);
  EXPECT_EQ(org->GetWeekNumber(eighth), 2);
  kit.SetPlanningAnswer("WeekFormat", 1);
  EXPECT_EQ(Narrow(org->FormatWeekLabel(eighth)), "S2");
  // A designer's text with printf directives stays as written: only "%1" is replaced.
  kit.SetPlanningAnswer("WeekFormat", 2);
  EXPECT_EQ(Narrow(org->FormatWeekLabel(eighth)), "%s%n 2 %d%%");
  kit.SetPlanningAnswer("WeekFormat", 0);
  kit.SetPlanningAnswer("PlainWeekNumber", 1);
  EXPECT_EQ(Narrow(org->FormatWeekLabel(eighth)), "2");
}

// With the host's code context the week is the host's ISO week of the date; a host
// that fails gives -1 and one that offers no such count leaves the count from
// 1 January (page flag 3 set), as without a context.
TEST_F(OrganizerKindTest, TheWeekNumberIsTheHostsIsoWeekWhenItHasACodeContext) {
  COrganizerKind* org = Organizer();
  m_page->SetFlagsBits(0x8);
  struct Case {
    bool context;
    intptr_t hostAnswer;  // "ComputeWeekNumber": 1 computes, 0 fails, -1 not offered
    CDate date;
    int32_t week;
  };
  const Case cases[] = {
      {false, 1, CDate(2021, 1, 8), 2},   // 7 days after 1 January
      {true, 1, CDate(2021, 1, 8), 1},    // the week of the year's first Thursday
      {true, 1, CDate(2021, 1, 3), 53},   // a Sunday still in the last week of 2020
      {true, 1, CDate(2024, 12, 30), 1},  // a Monday already in the first week of 2025
      {true, 1, CDate(2024, 1, 8), 2},
      {true, 0, CDate(2021, 1, 8), -1},
      {true, -1, CDate(2021, 1, 8), 2},
  };
  CHostObjectHolder* holder = m_page->GetContextHolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.context << " " << c.hostAnswer << " " << c.date.m_nYear << "-"
                                    << int(c.date.m_nMonth) << "-" << int(c.date.m_nDay));
    holder->Detach(true, false);
    if (c.context) holder->Attach(exec.Object(), m_page);
    exec.SetAnswer("ComputeWeekNumber", c.hostAnswer);
    CDateTime date;
    date.m_date = c.date;
    EXPECT_EQ(org->GetWeekNumber(date), c.week);
  }
  kit.SetPlanningAnswer("PlainWeekNumber", 1);
  holder->Attach(exec.Object(), m_page);
  exec.SetAnswer("ComputeWeekNumber", 1);
  CDateTime third;
  third.m_date = CDate(2021, 1, 3);
  EXPECT_EQ(Narrow(org->FormatWeekLabel(third)), "53");
  holder->Detach(true, false);
}

// The month sheet's weekday header names the days once its columns are wide enough
// (3 and 10 times two thirds of the font height: 7 pixels here), in capitals when the
// day-header format writes them so; narrower columns keep the weekday letters.
TEST_F(OrganizerKindTest, TheWeekdayHeaderNamesDaysByTheDayHeaderFormat) {
  COrganizerKind* org = Organizer();
  org->SetFirstDayOfWeek(1);
  std::unique_ptr<CPainter> made(org->CreatePainter(kHelperKindPainter));
  auto* painter = dynamic_cast<CCalendarPainter*>(made.get());
  ASSERT_NE(painter, nullptr);
  CElementStyle& style = org->GetOrganizerStyles()->S(CCalendarStyleSet::kWeekdayHeader);
  style.Caption().Font().KeptLogFont().lfHeight = -11;
  struct Case {
    const char16_t* dayHeader;
    int32_t column, width;
    const char16_t* date;  // the day named (1 December 2008 is a Monday)
    const char16_t* mask;  // null: the weekday letter
  };
  const Case cases[] = {
      {u"", 0, 20, u"20081201", nullptr}, {u"", 0, 21, u"20081201", u"JJJ"},
      {u"", 6, 70, u"20081207", u"JJJ"},  {u"", 6, 71, u"20081207", u"JJJJ"},
      {u"JJj J", 2, 40, u"20081203", u"JJj"}, {u"JJj J", 2, 90, u"20081203", u"JJJj"},
      {u"JJJJ J", 2, 90, u"20081203", u"JJJJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.dayHeader) + " " + std::to_string(c.column) + " " + std::to_string(c.width));
    org->SetPropertyByNumber(79, Text(c.dayHeader), 0);
    const std::u16string expected = c.mask ? org->FormatDate(c.date, c.mask) : org->GetWeekdayName(c.column);
    EXPECT_EQ(Narrow(painter->WeekdayHeaderLabel(c.column, c.width, style)), Narrow(expected));
  }
  // The masks differ in the names' case.
  EXPECT_NE(org->FormatDate(u"20081203", u"JJJj"), org->FormatDate(u"20081203", u"JJJJ"));
}

TEST_F(OrganizerKindTest, TheTimeScaleSizeFollowsTheTimeMask) {
  COrganizerKind* org = Organizer();
  EXPECT_EQ(org->GetTimeScaleSize(), 48);  // "H:MM"
}

// ---- saved state ---------------------------------------------------------------------------

// Before output the locale's time format, when the host gives one, becomes the mask the
// organizer shows its times with: hours without their leading zero, no seconds; its
// morning marker makes the hour scale 60 pixels wide. Without a locale the control's own
// mask stands.
TEST_F(OrganizerKindTest, TheLocalesTimeFormatGivesTheTimeMask) {
  struct CCase {
    const char16_t* localeMask;  // null: no locale
    const char* mask;
    int32_t scale;
  };
  const CCase cases[] = {{nullptr, "H:MM", 48}, {u"HH:MM:SS", "H:MM", 48}, {u"HH:MM:SS AM", "H:MM AM", 60}};
  int n = 0;
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.mask);
    standin::HostServicesClient services{testing::StandInHost().Handle()};
    void* locale = nullptr;
    if (c.localeMask) {
      locale = testing::StandInHost().NewLocale(0);
      testing::StandInHost().SetLocaleText(locale, kLocaleTimeMask, c.localeMask);
      services.SetLocale(locale);
    }
    const std::string alias = "ORG_Locale" + std::to_string(n++);
    COrganizerKind* org = Organizer(alias.c_str());
    org->PrepareOutput(0);
    EXPECT_EQ(Narrow(org->GetTimeMask()), c.mask);
    EXPECT_EQ(org->GetTimeScaleSize(), c.scale);
    services.SetLocale(nullptr);
    if (locale) static_cast<IHostLocale*>(locale)->Release();
  }
}

TEST_F(OrganizerKindTest, ThePageSavesAndLoadsBackWithItsAppointments) {
  CPage* loaded = LoadedBackPage(u"PAGE_Agenda", [](CPage* page) {
    auto* org = AddKind<COrganizerKind>(page, kTypeOrganizer, "ORG_Agenda");
    Add(org, u"Réunion", At(5, 9), At(5, 10, 30));
    Add(org, u"Congé", At(6, 0), At(6, 23), true);
    org->SetPropertyByNumber(79, Text(u"JJj"), 0);
    org->SetPropertyByNumber(93, Int(0), 0);
    org->SetPropertyByNumber(91, Int(0), 0);
  });
  auto* org = dynamic_cast<COrganizerKind*>(loaded->FindElementByName("ORG_Agenda", false));
  ASSERT_NE(org, nullptr);
  ASSERT_EQ(org->GetCount(), 2);
  EXPECT_EQ(TitleOf(org->GetAt(0)), "Réunion");
  EXPECT_EQ(org->GetAt(1)->GetWord(kPlanningAllDay), 1);
  EXPECT_EQ(ValueText(org, 79), "JJj");
  EXPECT_EQ(ValueText(org, 93), "0");
  EXPECT_EQ(ValueText(org, 91), "0");
  loaded->Release();
}

std::vector<uint8_t> Block1510(int32_t cut = 0) {
  std::vector<uint8_t> block = LevelBlock(1510, [](CSerialStream& s) {
    s.WriteDword(1);  // first day
    s.WriteDword(3);  // option word A
    s.WriteDword(1);  // bit 0
    s.WriteDword(0);  // bit 1
    s.WriteTaggedUtf8(u"PI_KelpraVueRDV", true);
    for (uint32_t word : {0x07E80305u, 8u * 3600000u, 0x07E80305u, 18u * 3600000u}) s.WriteDword(int32_t(word));
    s.WriteDword(1);  // bit 2
    s.WriteDword(15);  // a
    s.WriteDword(0);   // b
    for (uint32_t word : {0x07E80305u, 6u * 3600000u, 0x07E80305u, 21u * 3600000u}) s.WriteDword(int32_t(word));
    s.WriteDword(0);  // bit 3
    s.WriteDword(0);  // ignored
    s.WriteDword(1);  // bit 4
    s.WriteDword(45);  // parameter kind 3
    s.WriteDword(1);   // bit 5
    CAttributeItemList attributes;
    attributes.Save(s);
    s.WriteTaggedUtf8(u"JJJ", true);
    s.WriteDword(1);  // view kind
  });
  block.resize(block.size() - size_t(cut));
  return block;
}

TEST_F(OrganizerKindTest, AnOldBlockLoadsItsFieldsAndBadBlocksAreRefused) {
  COrganizerKind* org = Organizer();
  ASSERT_EQ(LoadErrorOf(org, WithLastBlock(org, kOrganizerVersion, Block1510())), 0);
  EXPECT_EQ(org->GetOptionWordA(), 3);
  EXPECT_EQ(org->GetViewKind(), 1);
  EXPECT_EQ(ValueText(org, 79), "JJJ");
  EXPECT_EQ(ValueText(org, 76), "45");
  EXPECT_EQ(ValueText(org, 77), "0800");
  EXPECT_EQ(ValueText(org, 78), "1800");
  CDateTime start, end;
  org->GetPlanning()->GetDayRange(&start, &end);
  EXPECT_EQ(start.m_nMilliseconds, 6u * 3600000u);
  // Bits 0..5 from the block (bit 1 clear), 7, 8, 9 kept, 10 cleared, 11, 12, 13 set.
  EXPECT_EQ(org->GetFlags(), 0x1u | 0x4u | 0x10u | 0x20u | 0x380u | 0x3800u);

  struct CCase {
    const char* what;
    std::vector<uint8_t> block;
    int32_t error;
  };
  const CCase cases[] = {
      {"version 1499", LevelBlock(1499, [](CSerialStream&) {}), errors::kErrVersionTooOld},
      {"version 1601", LevelBlock(1601, [](CSerialStream&) {}), errors::kErrVersionTooNew},
      {"cut in its view kind", Block1510(2), errors::kErrStreamOverrun},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    COrganizerKind* other = Organizer("ORG_Autre");
    other->SetPropertyByNumber(79, Text(u"kept"), 0);
    EXPECT_EQ(LoadErrorOf(other, WithLastBlock(other, kOrganizerVersion, c.block)), c.error);
    EXPECT_EQ(ValueText(other, 79), "kept");
  }
}

// A block of 1521 carries the day-row height into the style set (later blocks leave it
// to the style set's own word); a height the style set would not keep when it loads its
// word (outside 0 ... 1000) becomes 0, so that the control saved then loads back the
// same.
TEST_F(OrganizerKindTest, TheDayRowHeightOfA1521BlockSurvivesASaveAndALoad) {
  // The planning object's bytes as a new organizer's saves them.
  std::vector<uint8_t> planning;
  {
    CPlanningBytes bytes;
    CXError error;
    IPlanning* own = Organizer("ORG_Planning")->GetPlanning();
    ASSERT_TRUE(own->Save(&bytes, &error));
    planning.assign(static_cast<const uint8_t*>(bytes.pData), static_cast<const uint8_t*>(bytes.pData) + bytes.nSize);
    own->FreeData(bytes.pData);
  }
  const auto block1521 = [&planning](int32_t height) {
    return LevelBlock(1521, [&planning, height](CSerialStream& s) {
      for (int32_t word : {1, 1, 1, 1}) s.WriteDword(word);  // first day, option word A, bits 0, 1
      s.WriteTaggedUtf8(u"PI_KelpraVueRDV", true);
      s.WriteDword(1);                                     // bit 2
      for (int32_t word : {0, 0, 1, 0}) s.WriteDword(word);  // bit 3, ignored, bit 4, bit 5
      CAttributeItemList attributes;
      attributes.Save(s);
      s.WriteTaggedUtf8(u"", true);  // day-header format
      s.WriteDword(2);               // view kind
      s.WriteDword(0);               // bit 6
      s.WriteDword(int32_t(planning.size()));
      s.Write(planning.data(), uint32_t(planning.size()));
      for (int32_t word : {0, 0, 0, 34}) s.WriteDword(word);  // 12 bytes, third period word
      s.WriteDword(height);
      for (int32_t word : {0, 1, 1, 1}) s.WriteDword(word);  // time-scale size, bits 7, 8, 9
    });
  };
  struct CCase {
    int32_t height, kept;
  };
  int n = 0;
  for (const CCase& c : {CCase{20, 20}, CCase{1000, 1000}, CCase{5120, 0}, CCase{-3, 0}}) {
    SCOPED_TRACE(c.height);
    const std::string alias = "ORG_Rows" + std::to_string(n++);
    COrganizerKind* org = Organizer(alias.c_str());
    ASSERT_EQ(LoadErrorOf(org, WithLastBlock(org, kOrganizerVersion, block1521(c.height))), 0);
    EXPECT_EQ(org->GetOrganizerStyles()->GetW(4), c.kept);
    CByteBuffer first;
    org->SaveToBuffer(first);
    COrganizerKind* again = Organizer((alias + "b").c_str());
    ASSERT_EQ(LoadErrorOf(again, std::vector<uint8_t>(first.GetData(), first.GetData() + first.GetSize())), 0);
    EXPECT_EQ(again->GetOrganizerStyles()->GetW(4), c.kept);
    CByteBuffer second;
    again->SaveToBuffer(second);
    EXPECT_EQ(std::vector<uint8_t>(first.GetData(), first.GetData() + first.GetSize()),
              std::vector<uint8_t>(second.GetData(), second.GetData() + second.GetSize()));
  }
}

// The static members the browser's script starts from: the periods its buttons lead
// to (the one shown left as it is), the styles, and the all-day zone's height.
class COrgInfoQuery final : public IHostQuery {
 public:
  explicit COrgInfoQuery(int32_t kind) : m_nKind(kind) {}
  int32_t GetKind() override { return m_nKind; }
  int32_t GetSubKind() override { return 0; }
  const char16_t* GetName() override { return u""; }

 private:
  int32_t m_nKind;
};

std::string StaticMembers(COrganizerKind* org) {
  COrgInfoQuery query(kQueryStaticMembers);
  CQueryAnswer answer;
  EXPECT_EQ(org->QueryInfo(query, answer), 1);
  return TextOf(answer.oResult);
}

TEST_F(OrganizerKindTest, TheStaticMembersCarryThePeriodsTheStylesAndTheAllDayZone) {
  COrganizerKind* org = Organizer();
  org->ShowNow();  // the week of 4 March
  Add(org, u"Salon", At(5, 0), At(7, 0), true);
  Add(org, u"Cong\u00e9", At(6, 0), At(6, 0), true);
  Add(org, u"F\u00e9rie", At(8, 0), At(8, 0), true);
  COrganizerStyleSet* styles = org->GetOrganizerStyles();
  ASSERT_NE(styles, nullptr);
  styles->O(2).SetBackColour(0x00FF00);
  ASSERT_EQ(styles->O(2).StyleNames().Assign("rdv\"</script>", 13), 0);
  styles->S(1).SetBackColour(0xFFFFFF);
  const std::string members = StaticMembers(org);
  CDateTime start, end;
  org->GetPlanning()->GetPeriod(&start, &end);
  EXPECT_TRUE(start.m_date == CDate(2024, 3, 4));  // still the week shown
  struct CCase {
    const char* what;
    std::string text;
  };
  const CCase cases[] = {
      {"the previous period", "\"m_oDateDebutPrecedente\":new Date(" + Ms(CDateTime(2024, 2, 26, 0)) + ")"},
      {"the next period", "\"m_oDateDebutSuivante\":new Date(" + Ms(At(11, 0)) + ")"},
      {"the appointment's style, its classes escaped", "\"m_oStyleRendezVous\":{\"m_cFond\":"},
      {"classes", "\"m_sClasses\":\"rdv\\\"\\u003C/script\\u003E\"}"},
      {"the buttons' frame, as transparent as the control", "\"m_oStyleBtnSuivPrec\":{\"m_cFond\":\"transparent\",\"m_bFondAssorti\":true,"},
      {"a day style: the base day's border", "\"m_oStyleSamedi\":{\"m_cFond\":\"#E7EEF8\",\"m_nBordureV\":1,"},
      {"two all-day appointments meet on the 6th: two rows of 20", "\"m_nHauteurZoneJourneeComplete\":40,"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(members.find(c.text), std::string::npos) << members;
  }
  EXPECT_EQ(members.find("</script>"), std::string::npos) << members;
}

std::string StateMembers(COrganizerKind* org) {
  COrgInfoQuery query(kQueryStateMembers);
  CQueryAnswer answer;
  EXPECT_EQ(org->QueryInfo(query, answer), 1);
  return TextOf(answer.oResult);
}

// The sizes the browser lays the view out with and, by planning mode, the days of a week
// (the time views) or the weekday names from the first day of the week (the month); an
// appointment carries its title's darker colour and both of its ends may be stretched.
TEST_F(OrganizerKindTest, TheStaticMembersCarryTheTitleSizesAndTheWeekOfTheMode) {
  COrganizerKind* org = Organizer();
  org->ShowNow();
  Add(org, u"Salon", At(5, 9), At(5, 10))->SetWord(kPlanningColour, 0x3366CC);
  org->SetFirstDayOfWeek(0);  // Sunday
  const std::string sunday = Narrow(org->FormatDate(u"20081207", u"JJJJ"));
  const std::string saturday = Narrow(org->FormatDate(u"20081206", u"JJJJ"));
  ASSERT_FALSE(sunday.empty());
  struct CCase {
    intptr_t mode;
    std::vector<std::string> present, absent;
  };
  const CCase cases[] = {
      {1,
       {"\"m_nDimensionLateralePxConteneurMin\":0,", "\"m_nHauteurTitresHorizontal\":20,\"m_nLargeurTitresVertical\":48,"
        "\"m_nNbJoursSemaine\":7,\"m_bLigneTitreSemaine\":false,\"m_bAccesAuxHeuresNonAffichees\""},
       {"m_tabNomJoursSemaine"}},
      {2,
       {"\"m_tabNomJoursSemaine\":[\"" + sunday + "\",", ",\"" + saturday + "\"],\r\n\"m_bAccesAuxHeuresNonAffichees\""},
       {"m_nNbJoursSemaine", "m_bLigneTitreSemaine"}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.mode);
    kit.SetPlanningAnswer("Mode", c.mode);
    const std::string members = StaticMembers(org);
    for (const std::string& text : c.present) EXPECT_NE(members.find(text), std::string::npos) << text << "\n" << members;
    for (const std::string& text : c.absent) EXPECT_EQ(members.find(text), std::string::npos) << text;
  }
  const std::string state = StateMembers(org);
  EXPECT_NE(state.find("\"m_cFondContenu\":\"#CC6633\",\"m_cFondTitre\":\"#"), std::string::npos) << state;
  EXPECT_NE(state.find("\"m_bJourneeEntiere\":false,\"m_bSansRedimDebut\":false,\"m_bSansRedimFin\":false,\"m_sID\""),
            std::string::npos)
      << state;
}

// The days carry the labels of the planning mode's masks; an appointment carries a
// border colour and leaves its position out as the caller asks.
TEST_F(OrganizerKindTest, TheDaysTakeTheirModesLabelsAndAppointmentsTheCallersOptions) {
  COrganizerKind* org = Organizer();
  org->ShowNow();  // the week of Monday 4 March
  Add(org, u"Salon", At(5, 9), At(5, 10))->SetWord(kPlanningColour, 0x3366CC);
  const auto label = [&](const char16_t* date, const char16_t* mask) {
    return "\"m_sLibelle\":\"" + Narrow(org->FormatDate(date, mask)) + "|";
  };
  struct CCase {
    const char* what;
    intptr_t mode;
    bool firstMonth;  // the control's option of the month on the first day
    std::vector<std::string> present, absent;
  };
  const CCase cases[] = {
      {"days of hours: the weekday and the day",
       0,
       false,
       {"\"m_bAujourdhui\":true," + label(u"20240304", u"JJJJ J"), label(u"20240305", u"JJJJ J")},
       {"\"m_sLibelle\":\"20240304", "m_bHorsPeriode"}},
      {"the first day names its month when asked", 0, true, {label(u"20240304", u"JJJJ J (MMM)"), label(u"20240305", u"JJJJ J")}, {}},
      {"days of a week: the day of the month", 1, false, {"\"m_sLibelle\":\"4|", "\"m_sLibelle\":\"5|"}, {"\"m_sLibelle\":\"04|"}},
  };
  const uint32_t flags = org->GetFlags();
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    kit.SetPlanningAnswer("Mode", c.mode);
    org->SetFlags(c.firstMonth ? flags | 0x200 : flags & ~0x200u);
    const std::string members = StaticMembers(org);
    const size_t days = members.find("\"m_tabJours\":[");
    ASSERT_NE(days, std::string::npos) << members;
    const std::string array = members.substr(days, members.find("]", days) - days);
    for (const std::string& text : c.present) EXPECT_NE(array.find(text), std::string::npos) << text << "\n" << array;
    for (const std::string& text : c.absent) EXPECT_EQ(array.find(text), std::string::npos) << text << "\n" << array;
  }
  org->SetFlags(flags);
  struct COptionCase {
    const char* what;
    uint32_t options;
    bool border, index;
  };
  const COptionCase options[] = {
      {"as it stands", 0, false, true},
      {"with borders", CAgendaClientState::kAppointmentBorders, true, true},
      {"without position", CAgendaClientState::kAppointmentNoIndex, false, false},
  };
  for (const COptionCase& c : options) {
    SCOPED_TRACE(c.what);
    org->GetClientState().SetAppointmentOptions(c.options);
    org->GetClientState().NoteAllChanged();
    const std::string state = StateMembers(org);
    const size_t title = state.find("\"m_cFondTitre\":\"");
    ASSERT_NE(title, std::string::npos) << state;
    const std::string shade = state.substr(title + 16, 7);
    EXPECT_EQ(state.find("\"m_cBord\":\"" + shade + "\",\"m_oDateDebut\"") != std::string::npos, c.border) << state;
    EXPECT_EQ(state.find("\"m_nIndice\":0,\"m_bJourneeEntiere\"") != std::string::npos, c.index) << state;
  }
}

// ---- the browser's changes -------------------------------------------------------------------

TEST_F(OrganizerKindTest, AMovedAppointmentIsAcceptedOrRefusedByItsEvent) {
  m_page->SetFlagsBits(0x5);  // events run, appointment events wanted
  COrganizerKind* org = Organizer();
  org->ShowNow();  // the week of 4 March
  IPlanningAppointment* a = Add(org, u"Revue", At(5, 9), At(5, 10));
  Add(org, u"Autre", At(5, 14), At(5, 15));
  const std::string moved = "," "," R"({"m_sID":"1","m_oDateDebut":")" + Ms(At(7, 11)) + "\"}";

  exec.SetAnswer("EventResult", 0);  // the program refuses
  EXPECT_EQ(Post(org, moved, kAgendaEventMoved), 0);
  CDateTime start, end;
  a->GetRange(&start, &end);
  EXPECT_TRUE(start == At(5, 9));
  EXPECT_TRUE(end == At(5, 10));

  exec.SetAnswer("EventResult", 1);  // the program accepts
  (void)StateAnswer(org);            // everything written once
  EXPECT_EQ(Post(org, moved, kAgendaEventMoved), 0);
  a->GetRange(&start, &end);
  EXPECT_TRUE(start == At(7, 11));
  EXPECT_TRUE(end == At(7, 12));
  // The answer carries the moved appointment only.
  const std::string answer = StateAnswer(org);
  EXPECT_NE(answer.find("&quot;m_bToutModifie&quot;:false"), std::string::npos) << answer;
  EXPECT_NE(answer.find("Revue"), std::string::npos) << answer;
  EXPECT_EQ(answer.find("Autre"), std::string::npos) << answer;
  EXPECT_NE(answer.find("new Date(" + Ms(At(7, 11)) + ")"), std::string::npos) << answer;
}

TEST_F(OrganizerKindTest, BrowserCreationsRenamesAndDeletionsGoThroughTheirEvents) {
  m_page->SetFlagsBits(0x5);
  COrganizerKind* org = Organizer();
  const std::string create = ",," R"({"m_sTitre":"Nouveau","m_oDateDebut":")" + Ms(At(5, 9)) +
                             R"(","m_oDateFin":")" + Ms(At(5, 10)) + "\"}";
  exec.SetAnswer("EventResult", 0);
  EXPECT_EQ(Post(org, create, kAgendaEventCreated), 0);
  EXPECT_EQ(org->GetCount(), 0);  // refused: removed again
  exec.SetAnswer("EventResult", 1);
  EXPECT_EQ(Post(org, create, kAgendaEventCreated), 0);
  ASSERT_EQ(org->GetCount(), 1);
  EXPECT_EQ(TitleOf(org->GetAt(0)), "Nouveau");
  EXPECT_EQ(ValueText(org, 1), "1");
  // Creating is refused when property 94 is off.
  org->SetPropertyByNumber(94, Int(0), 0);
  EXPECT_EQ(Post(org, create, kAgendaEventCreated), 1);
  EXPECT_EQ(org->GetCount(), 1);

  const std::string rename = ",," R"({"m_sID":"1","m_sTitre":"Renomm\u00e9"})";
  exec.SetAnswer("EventResult", 0);
  EXPECT_EQ(Post(org, rename, kAgendaEventTitle), 0);
  EXPECT_EQ(TitleOf(org->GetAt(0)), "Nouveau");
  exec.SetAnswer("EventResult", 1);
  EXPECT_EQ(Post(org, rename, kAgendaEventTitle), 0);
  EXPECT_EQ(TitleOf(org->GetAt(0)), "Renommé");

  const std::string remove = ",," R"({"m_sID":"1"})";
  exec.SetAnswer("EventResult", 0);
  EXPECT_EQ(Post(org, remove, kAgendaEventDelete), 0);
  EXPECT_EQ(org->GetCount(), 1);
  exec.SetAnswer("EventResult", 1);
  EXPECT_EQ(Post(org, remove, kAgendaEventDelete), 0);
  EXPECT_EQ(org->GetCount(), 0);
  EXPECT_EQ(ValueText(org, 1), "0");
}

// In AJAX exchanges the browser gets each appointment's token as its identifier and
// posts it back: the same appointment keeps its text while it does not change, a
// changed one no longer matches (310162), and a key or a forged text names nothing.
TEST_F(OrganizerKindTest, AjaxExchangesNameAppointmentsByTheirToken) {
  m_page->SetFlagsBits(0x5);
  m_page->SetPageMode(4);  // the page answers AJAX calls
  m_web.SetAnswer(m_request, "GetRequestKind", 1);
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  COrganizerKind* org = Organizer();
  org->ShowNow();
  Add(org, u"Revue", At(5, 9), At(5, 10));
  IPlanningAppointment* second = Add(org, u"Autre", At(5, 9), At(5, 10));
  const auto tokenOf = [&](IPlanningAppointment* a) { return AppointmentTokenText(*org, *a); };
  const std::string token = tokenOf(second);
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(tokenOf(second), token);             // the same text again
  EXPECT_NE(tokenOf(org->GetAt(0)), token);      // another appointment, same start
  const std::string answer = StateAnswer(org);
  EXPECT_NE(answer.find("&quot;m_sID&quot;:&quot;" + token + "&quot;"), std::string::npos) << answer;

  const auto select = [&](const std::string& id) { return ",," R"({"m_sID":")" + id + "\"}"; };
  struct CCase {
    const char* what;
    std::string id;
    int32_t errorId;
    int32_t selected;  // property 1 afterwards
  };
  const CCase cases[] = {
      {"the token names the second appointment", token, 0, 2},
      {"a key is no token", "1", errors::kErrNoAppointmentMatchesAjax, 2},
      {"a text that is no base64", "%%%", errors::kErrNoAppointmentMatchesAjax, 2},
      {"a token of another control", "", errors::kErrNoAppointmentMatchesAjax, 2},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string id = c.id;
    if (id.empty()) {  // made with another control's name as key
      CAppointmentToken other(u"ORG_Autre", RequestHolderOf(*org));
      CRefBuffer text;
      ASSERT_TRUE(other.MakeText(*second, text));
      id.assign(text.GetText(), size_t(text.GetLength()));
    }
    CXError error;
    CIfacePtr<CElementFacade> facade(org->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    ASSERT_NE(handler, nullptr);
    (void)handler->ParsePostedValue(select(id).c_str(), &error);
    handler->Release();
    EXPECT_EQ(error.GetId(), c.errorId);
    EXPECT_EQ(ValueText(org, 1), std::to_string(c.selected));
  }
  // A changed title changes the text; the old one matches nothing.
  second->SetText(kPlanningTitle, u"Autre chose");
  EXPECT_NE(tokenOf(second), token);
  CXError error;
  (void)Post(org, select(token), kAgendaEventTitle, &error);
  EXPECT_EQ(error.GetId(), errors::kErrNoAppointmentMatchesAjax);
}

TEST_F(OrganizerKindTest, BadPostsChangeNothing) {
  m_page->SetFlagsBits(0x5);
  COrganizerKind* org = Organizer();
  IPlanningAppointment* a = Add(org, u"Revue", At(5, 9), At(5, 10));
  struct CCase {
    const char* what;
    std::string posted;
    int32_t event;
    int32_t errorId;
  };
  const CCase cases[] = {
      {"an unknown appointment", ",," R"({"m_sID":"7","m_oDateDebut":"0"})", kAgendaEventMoved,
       errors::kErrNoAppointmentMatches},
      {"no date", ",," R"({"m_sID":"1","m_oDateDebut":"x"})", kAgendaEventMoved, 0},
      {"a date beyond the range", ",," R"({"m_sID":"1","m_oDateDebut":"99999999999999999999"})",
       kAgendaEventMoved, 0},
      {"no JSON", ",,{nope", kAgendaEventMoved, 0},
      {"an end before the start", ",," R"({"m_sID":"1","m_oDateDebut":"1709629200000","m_oDateFin":"1"})",
       kAgendaEventResized, 0},
      {"an event the organizer does not know", ",,{}", 16, errors::kErrEventRefused},
      {"a date that is not a whole number", ",," R"({"m_sID":"1","m_oDateDebut":")" + Ms(At(7, 11)) + ".5\"}",
       kAgendaEventMoved, 0},
  };
  // A key that is not exactly the number of an appointment is refused as 0 is.
  std::vector<CCase> all(std::begin(cases), std::end(cases));
  for (const char* key : {"0", "2", "1e308", "1.9", "-1", "2147483648", " 1", "1 ", "+1", "0x1"}) {
    all.push_back({key, ",," R"({"m_sID":")" + std::string(key) + R"(","m_oDateDebut":")" + Ms(At(7, 11)) + "\"}",
                   kAgendaEventMoved, errors::kErrNoAppointmentMatches});
  }
  for (const CCase& c : all) {
    SCOPED_TRACE(c.what);
    CXError error;
    (void)Post(org, c.posted, c.event, &error);
    if (c.errorId) {
      EXPECT_EQ(error.GetId(), c.errorId);
    }
    CDateTime start, end;
    a->GetRange(&start, &end);
    EXPECT_TRUE(start == At(5, 9));
    EXPECT_TRUE(end == At(5, 10));
  }
}

// The painter lays the organizer's appointments out in the control's own orders: two
// appointments starting together share the day, the first of the order on the left.
// With an all-day band the later end comes first; with all-day appointments mixed among
// the timed ones the sort keys decide. In the planning object's month mode the day
// sheet of the month replaces the hours: the appointment is a line in its day's cell.
TEST_F(OrganizerKindTest, ThePainterPlacesAppointmentsInTheControlsOrders) {
  struct CCase {
    const char* what;
    intptr_t mode, band;
    int32_t shortKey, longKey;
    bool shortLeft;
  };
  const CCase cases[] = {
      {"band: the longer first", 1, 1, 1, 2, false},
      {"mixed: the smaller sort key first", 1, 0, 1, 2, true},
      {"mixed, keys the other way", 1, 0, 2, 1, false},
      {"month: one line each", 2, 1, 1, 2, true},
  };
  // The module paints on the server in the designer's mode, where it lays texts out
  // itself.
  struct CHostFlags {
    uint32_t saved = Module().nHostFlags;
    ~CHostFlags() { Module().nHostFlags = saved; }
  } restored;
  Module().nHostFlags |= kHostFlag4;
  int n = 0;
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    kit.SetPlanningAnswer("AllDayZone", c.band);
    kit.SetPlanningAnswer("Mode", c.mode);
    const std::string alias = "ORG_Painted" + std::to_string(n++);
    COrganizerKind* org = Organizer(alias.c_str());
    org->SetSize(500, 400);
    org->ShowNow();
    IPlanningAppointment* shorter = Add(org, u"short", At(5, 9), At(5, 10));
    IPlanningAppointment* longer = Add(org, u"long", At(5, 9), At(5, 12));
    shorter->SetWord(kPlanningColour, 0x0000FF);
    longer->SetWord(kPlanningColour, 0x00FF00);
    shorter->SetWord(kPlanningSortKey, c.shortKey);
    longer->SetWord(kPlanningSortKey, c.longKey);
    // Appointments filled with their colours.
    CElementStyle& style = org->GetOrganizerStyles()->O(2);
    style.SetKind(CFrameStyle::kKindFilled);
    style.SetOptionBits(kStyleImposesBackColour | kStyleImposesFrame, true);
    std::unique_ptr<CPainter> painter(org->CreatePainter(kHelperKindPainter));
    ASSERT_NE(painter, nullptr);
    IPaintSurface* surface = CreatePaintSurface(CPaintSize{500, 400}, 0, 0);
    ASSERT_NE(surface, nullptr);
    {
      CDrawContext context;
      context.SetSurface(surface);
      painter->Paint(context);
    }
    std::vector<uint32_t> pixels(500u * 400u);
    ASSERT_TRUE(surface->ReadPixels(0, 0, 500, 400, pixels.data()));
    surface->Release();
    // The leftmost and topmost place of a colour, and how many rows hold it.
    const auto find = [&](uint32_t colour, int& left, int& rows) {
      left = -1;
      rows = 0;
      for (int y = 0; y < 400; ++y) {
        bool row = false;
        for (int x = 0; x < 500; ++x) {
          if ((pixels[size_t(y) * 500u + size_t(x)] & 0xFFFFFFu) != colour) continue;
          row = true;
          if (left < 0 || x < left) left = x;
        }
        rows += row ? 1 : 0;
      }
    };
    int blue = 0, green = 0, blueRows = 0, greenRows = 0;
    find(0x0000FFu, blue, blueRows);
    find(0x00FF00u, green, greenRows);
    ASSERT_GE(blue, 0);
    ASSERT_GE(green, 0);
    if (c.mode == 2) {
      // Lines of the month's day cell, one above the other, as high as each other.
      EXPECT_EQ(blueRows, greenRows);
      EXPECT_LT(blueRows, 30);
      continue;
    }
    EXPECT_EQ(blue < green, c.shortLeft) << blue << " " << green;
    EXPECT_LT(blueRows, greenRows) << "an hour against three";
  }
}

// An appointment drawn by the organizer's painter into a cairo surface: its rectangle
// filled with its colour, its title written inside, its border around it; with the
// organizer's default styles the border and the text keep the base style's colours,
// with an appointment style that asks for the appointment's own the border is the
// colour's darker shade and the text the colour that reads on it (white on a dark red).
// A rectangle 40,000 pixels wide is drawn 32,000 wide.
TEST_F(OrganizerKindTest, AnAppointmentIsDrawnAsItsRectangleTextAndBorder) {
  struct CHostFlags {
    uint32_t saved = Module().nHostFlags;
    ~CHostFlags() { Module().nHostFlags = saved; }
  } restored;
  Module().nHostFlags |= kHostFlag4;
  kit.SetPlanningAnswer("AllDayZone", 0);
  kit.SetPlanningAnswer("Mode", 1);
  constexpr uint32_t kColour = 0x0000C0u;  // a dark red
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "the appointment's own colours" : "the default styles");
    COrganizerKind* org = Organizer(own ? "ORG_Own" : "ORG_Default");
    org->SetSize(500, 400);
    org->ShowNow();
    Add(org, u"Dentiste chez le docteur", At(5, 9), At(5, 12))->SetWord(kPlanningColour, kColour);
    COrganizerStyleSet& styles = *org->GetOrganizerStyles();
    CElementStyle& base = styles.S(CCalendarStyleSet::kBaseDay);
    if (own) {
      base.Caption().SetTextColour(kStyleColourNoneAlt);
      styles.O(2).SetBorderColour(kStyleColourNoneAlt);
      styles.O(2).SetOptionBits(kStyleImposesFrame, true);
    }
    const uint32_t border = own ? COrganizerPainter::DarkenColour(kColour, 2) : base.GetBorderColour();
    const uint32_t text = own ? 0xFFFFFFu : base.Caption().GetTextColour();
    std::unique_ptr<CPainter> painter(org->CreatePainter(kHelperKindPainter));
    ASSERT_NE(painter, nullptr);
    IPaintSurface* surface = CreatePaintSurface(CPaintSize{500, 400}, 0, 0);
    ASSERT_NE(surface, nullptr);
    {
      CDrawContext context;
      context.SetSurface(surface);
      painter->Paint(context);
    }
    std::vector<uint32_t> pixels(500u * 400u);
    ASSERT_TRUE(surface->ReadPixels(0, 0, 500, 400, pixels.data()));
    surface->Release();
    const auto at = [&](int x, int y) { return pixels[size_t(y) * 500u + size_t(x)] & 0xFFFFFFu; };
    // The box of the appointment's colour.
    int left = 500, top = 400, right = -1, bottom = -1;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 500; ++x) {
        if (at(x, y) != kColour) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, 0) << "the appointment's colour is nowhere";
    EXPECT_GT(right - left, 20);
    EXPECT_GT(bottom - top, 20);
    EXPECT_GT(left, 50);
    // The title inside, the border on the box's edges.
    int written = 0, edge = 0;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) written += at(x, y) == text ? 1 : 0;
    }
    for (int y = top; y <= bottom; ++y) edge += (at(left - 1, y) == border) + (at(right + 1, y) == border);
    EXPECT_GT(written, 10) << "no title inside the appointment";
    EXPECT_GT(edge, bottom - top) << "no border around the appointment";

    // A rectangle 40,000 pixels wide is drawn 32,000 wide.
    auto* organizer = dynamic_cast<COrganizerPainter*>(painter.get());
    ASSERT_NE(organizer, nullptr);
    surface = CreatePaintSurface(CPaintSize{400, 40}, 0, 0);
    ASSERT_NE(surface, nullptr);
    StandInPainter().Reset();
    {
      CDrawContext context;
      context.SetSurface(surface);
      CPaintedAppointment wide;
      wide.sTitle = u"Long";
      wide.nColour = kColour;
      organizer->DrawAppointment(context, wide, RECT{-100, 5, 39900, 35}, kAppointmentDrawPlainLabel);
    }
    surface->Release();
    bool cut = false;
    for (const std::string& line : StandInPainter().Log()) {
      cut = cut || (line.rfind("FillRect", 0) == 0 && line.find(" -100,5,32000,30") != std::string::npos);
    }
    EXPECT_TRUE(cut);
  }
}

// ---- the bound source ------------------------------------------------------------------

using standin::data::Field;

// Organizers bound to a file of the host's database context (the stand-in's, handed to
// the page as the manager's default): the attribute map names the start, the end and
// the title items.
class OrganizerRowsTest : public OrganizerKindTest {
 protected:
  void SetUp() override {
    OrganizerKindTest::SetUp();
    ASSERT_TRUE(m_data.CreateFile(u"AGENDA", {{"ID", Field::kInteger, true},
                                              {"TITLE", Field::kText, false},
                                              {"START", Field::kText, false},
                                              {"FINISH", Field::kText, false}}));
    Record(2, "Dentist", "2024030514000000", "2024030515000000");
    Record(1, "Review", "2024030509000000", "2024030510300000");
    Record(3, "Train", "2024030707150000", "2024030708000000");
    Manager().GetSecondInterface()->SetDefaultDataContext(&m_data);
  }
  void TearDown() override {
    Manager().GetSecondInterface()->SetDefaultDataContext(nullptr);
    OrganizerKindTest::TearDown();
  }
  void Record(int64_t id, const char* title, const char* start, const char* end) {
    ASSERT_TRUE(m_data.SetBuffer(u"AGENDA", {Field::Integer(id), Field::Text(title), Field::Text(start),
                                             Field::Text(end)}));
    ASSERT_NE(m_data.Add(u"AGENDA"), 0) << m_data.Database().LastError();
  }
  // The record's start and end as stored.
  std::string Stored(int64_t id) {
    CValue key;
    key.SetInt64(id);
    if (!static_cast<IHostDataContext&>(m_data).Seek(u"AGENDA", u"ID", key, 0x201000)) return "<none>";
    const std::vector<Field> record = m_data.Buffer(u"AGENDA");
    return record[2].bytes + "-" + record[3].bytes;
  }
  // An organizer whose attribute map names the items (lines 3 and 4: start and end;
  // the last line: the title), over the file.
  COrganizerKind* Bound(const char16_t* end = u"FINISH", const char16_t* file = u"AGENDA",
                        const char* alias = "ORG_Agenda") {
    COrganizerKind* org = Organizer(alias);
    org->SetPropertyByNumber(22, Text(file), 0);
    org->SetPropertyByNumber(23, Text(u"ID"), 0);
    const std::u16string lines = u"\r\n\r\n\r\nSTART\r\n" + std::u16string(end) + u"\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nTITLE";
    org->SetPropertyByNumber(24, Text(lines.c_str()), 0);
    return org;
  }

  standin::CStandinDataContext m_data;
};

TEST_F(OrganizerRowsTest, TheSourceFillsTheAppointmentsAndAMoveWritesItsRowBack) {
  m_page->SetFlagsBits(0x5);
  COrganizerKind* org = Bound();
  org->ShowNow();
  IPlanningAppointment* manual = Add(org, u"manual", At(4, 8), At(4, 9));
  org->SelectAppointment(manual, 0, kSelectAndRedraw);
  org->SetPropertyByNumber(67, Int(2), 0);  // a fill mode: the source is read
  // The appointments of the file in the order of its browse item, each knowing its row;
  // what was there before and the selection are gone.
  ASSERT_EQ(org->GetCount(), 3);
  EXPECT_EQ(org->GetSelectedAppointment(), nullptr);
  const struct {
    const char* title;
    CDateTime start;
    CDateTime end;
  } expected[] = {{"Review", At(5, 9), At(5, 10, 30)}, {"Dentist", At(5, 14), At(5, 15)}, {"Train", At(7, 7, 15), At(7, 8)}};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    IPlanningAppointment* a = org->GetAt(i);
    EXPECT_EQ(TitleOf(a), expected[i].title);
    CDateTime start, end;
    a->GetRange(&start, &end);
    EXPECT_TRUE(start == expected[i].start);
    EXPECT_TRUE(end == expected[i].end);
    EXPECT_EQ(a->GetWord(kPlanningSourceRow), i);
    EXPECT_NE(a->GetRowObject(), nullptr);
  }

  // The second appointment moved by the browser: refused, its record stays; accepted,
  // the record takes the new times and the other records stay.
  const std::string moved = ",," R"({"m_sID":"2","m_oDateDebut":")" + Ms(At(6, 11)) + "\"}";
  exec.SetAnswer("EventResult", 0);
  (void)Post(org, moved, kAgendaEventMoved);
  EXPECT_EQ(Stored(2), "2024030514000000-2024030515000000");
  exec.SetAnswer("EventResult", 1);
  (void)Post(org, moved, kAgendaEventMoved);
  EXPECT_EQ(Stored(2), "20240306110000000-20240306120000000");
  EXPECT_EQ(Stored(1), "2024030509000000-2024030510300000");
  EXPECT_EQ(Stored(3), "2024030707150000-2024030708000000");

  // A refill reads the file again: one appointment per record, never twice.
  CXError error;
  CIfacePtr<CElementFacade> facade(org->GetFacade());
  EXPECT_EQ(dynamic_cast<COrganizerFacade&>(*facade.Get()).Fill(&error), 1);
  EXPECT_TRUE(error.IsCleared());
  ASSERT_EQ(org->GetCount(), 3);
  CDateTime start, end;
  org->GetAt(1)->GetRange(&start, &end);
  EXPECT_TRUE(start == At(6, 11));
}

TEST_F(OrganizerRowsTest, AFillWithoutTimesOrSourceIsRefused) {
  // The end item not named: 310163, nothing read.
  COrganizerKind* org = Bound(u"");
  try {
    org->SetPropertyByNumber(67, Int(2), 0);
    ADD_FAILURE() << "the fill went on without an end item";
  } catch (const CXError& error) {
    EXPECT_EQ(error.GetId(), errors::kErrAppointmentTimesUnbound);
  }
  EXPECT_EQ(org->GetCount(), 0);

  // A file the context does not know: on the open page, the context's error wrapped
  // with 310136 naming the control.
  COrganizerKind* unknown = Bound(u"FINISH", u"NOSUCHFILE", "ORG_Unknown");
  CXError error;
  CIfacePtr<CElementFacade> facade(unknown->GetFacade());
  EXPECT_EQ(dynamic_cast<COrganizerFacade&>(*facade.Get()).Fill(&error), 0);
  EXPECT_EQ(error.GetId(), errors::kErrWrappedProcedure);
  const std::string message = Narrow(error.GetMessage());
  EXPECT_NE(message.find("ORG_Unknown"), std::string::npos) << message;
  EXPECT_NE(message.find("unknown file NOSUCHFILE"), std::string::npos) << message;
  EXPECT_EQ(unknown->GetCount(), 0);
}

// A title the page's code accepts (event 137) goes into the appointment's record; an
// appointment made in the browser and accepted (event 135) becomes a record of its own,
// which its later moves then reach. Refused, the file stays as it was.
TEST_F(OrganizerRowsTest, RenamesAndCreationsReachTheFile) {
  m_page->SetFlagsBits(0x5);
  COrganizerKind* org = Bound();
  org->ShowNow();
  org->SetPropertyByNumber(67, Int(2), 0);
  ASSERT_EQ(org->GetCount(), 3);
  const auto record = [&](int64_t number) {
    if (!m_data.Read(u"AGENDA", number)) return std::string("<none>");
    const std::vector<Field> fields = m_data.Buffer(u"AGENDA");
    return fields[1].bytes + " " + fields[2].bytes + "-" + fields[3].bytes;
  };
  const std::string rename = ",," R"({"m_sID":"2","m_sTitre":"Dentiste"})";
  exec.SetAnswer("EventResult", 0);
  (void)Post(org, rename, kAgendaEventTitle);
  EXPECT_EQ(record(1), "Dentist 2024030514000000-2024030515000000");
  exec.SetAnswer("EventResult", 1);
  (void)Post(org, rename, kAgendaEventTitle);
  EXPECT_EQ(record(1), "Dentiste 20240305140000000-20240305150000000");
  EXPECT_EQ(record(2), "Review 2024030509000000-2024030510300000");

  const std::string create = ",," R"({"m_sTitre":"Lunch","m_oDateDebut":")" + Ms(At(6, 12)) +
                             R"(","m_oDateFin":")" + Ms(At(6, 13)) + "\"}";
  exec.SetAnswer("EventResult", 0);
  (void)Post(org, create, kAgendaEventCreated);
  EXPECT_EQ(org->GetCount(), 3);
  EXPECT_EQ(record(4), "<none>");
  exec.SetAnswer("EventResult", 1);
  (void)Post(org, create, kAgendaEventCreated);
  ASSERT_EQ(org->GetCount(), 4);
  EXPECT_EQ(record(4), "Lunch 20240306120000000-20240306130000000");
  IPlanningAppointment* lunch = org->GetSelectedAppointment();
  ASSERT_NE(lunch, nullptr);
  EXPECT_EQ(lunch->GetWord(kPlanningSourceRow), 3);
  ASSERT_TRUE(org->MoveAppointment(lunch, At(6, 14)));
  EXPECT_EQ(record(4), "Lunch 20240306140000000-20240306150000000");
  EXPECT_EQ(record(5), "<none>");

  // A scheduler over the same file writes its accepted moves back too, and leaves the
  // record of a refused one.
  CSchedulerKind* sch = AddKind<CSchedulerKind>(m_page, kTypeScheduler, "SCH_Agenda");
  sch->SetPropertyByNumber(22, Text(u"AGENDA"), 0);
  sch->SetPropertyByNumber(23, Text(u"ID"), 0);
  CValue lines;
  org->GetPropertyByNumber(24, lines);
  sch->SetPropertyByNumber(24, lines, 0);
  sch->SetPropertyByNumber(67, Int(2), 0);
  ASSERT_EQ(sch->GetCount(), 4);
  IPlanningAppointment* review = nullptr;
  for (int32_t i = 0; i < sch->GetCount(); ++i) {
    if (TitleOf(sch->GetAt(i)) == "Review") review = sch->GetAt(i);
  }
  ASSERT_NE(review, nullptr);
  exec.SetAnswer("EventResult", 0);
  EXPECT_FALSE(sch->MoveAppointmentTo(review, At(7, 9), nullptr));
  EXPECT_EQ(record(2), "Review 2024030509000000-2024030510300000");
  exec.SetAnswer("EventResult", 1);
  EXPECT_TRUE(sch->MoveAppointmentTo(review, At(7, 9), nullptr));
  EXPECT_EQ(record(2), "Review 20240307090000000-20240307103000000");
}

// The browser's selection puts the source on the appointment's record before the page's
// code hears of it (event 130), whether the code accepts it or not. A deletion the code
// accepts (event 134) deletes the record; so does the planning object's removal that
// says so (flag bit 0), while a plain removal keeps it.
TEST_F(OrganizerRowsTest, TheSelectionFindsTheRecordAndADeletionRemovesIt) {
  m_page->SetFlagsBits(0x5);
  COrganizerKind* org = Bound();
  org->ShowNow();
  org->SetPropertyByNumber(67, Int(2), 0);
  ASSERT_EQ(org->GetCount(), 3);
  const auto current = [&] { return m_data.Buffer(u"AGENDA")[1].bytes; };
  ASSERT_NE(Stored(3), "<none>");  // the file now stands on "Train"
  const std::string dentist = ",," R"({"m_sID":"2"})";
  exec.SetAnswer("EventResult", 0);
  (void)Post(org, dentist, kAgendaEventDelete);
  EXPECT_EQ(current(), "Dentist");
  EXPECT_EQ(org->GetSelectedAppointment(), nullptr);
  EXPECT_EQ(org->GetCount(), 3);

  ASSERT_NE(Stored(1), "<none>");
  exec.SetAnswer("EventResult", 1);
  (void)Post(org, dentist, kAgendaEventDelete);
  ASSERT_EQ(org->GetCount(), 2);
  EXPECT_EQ(Stored(2), "<none>");
  EXPECT_EQ(Stored(1), "2024030509000000-2024030510300000");
  EXPECT_EQ(Stored(3), "2024030707150000-2024030708000000");

  // The planning object removes "Review" with its record, then "Train" alone.
  org->Refresh(0, 0);  // the control now hears the planning object
  ASSERT_EQ(TitleOf(org->GetAt(0)), "Review");
  kit.NotifyPlanning("Removed", 0, 1);
  EXPECT_EQ(Stored(1), "<none>");
  ASSERT_EQ(TitleOf(org->GetAt(0)), "Train");
  kit.NotifyPlanning("Removed", 0, 0);
  EXPECT_EQ(org->GetCount(), 0);
  EXPECT_EQ(Stored(3), "2024030707150000-2024030708000000");
}

// A refill tells the data context where its read starts, in its read mode, and where it
// ends: language function 261 reads in mode 9 (the source declared with its option
// flag), the page's fill in mode 16, and only while the source is not open yet.
TEST_F(OrganizerRowsTest, ARefillTellsTheDataContextWhereItsReadStartsAndEnds) {
  COrganizerKind* org = Bound();
  m_page->AddControl(org);  // in the page's list of controls, as a loaded page's are
  const auto calls = [&](const char* prefix) {
    std::vector<std::string> found;
    for (const std::string& call : m_data.Calls()) {
      if (call.rfind("Enter", 0) == 0 || call.rfind("Leave", 0) == 0 || call.rfind(prefix, 0) == 0) {
        found.push_back(call);
      }
    }
    m_data.ClearCalls();
    return found;
  };
  // Without a fill mode nothing is read.
  m_data.ClearCalls();
  CXError error;
  EXPECT_TRUE(org->RefillAppointments(kOrganizerRefillReadMode, &error));
  EXPECT_TRUE(m_page->FillElementsFromBindings());
  EXPECT_TRUE(calls("DeclareSource").empty());

  org->Attributes().m_nFillMode = 2;
  EXPECT_TRUE(m_page->FillElementsFromBindings());
  EXPECT_EQ(org->GetCount(), 3);
  EXPECT_EQ(calls("DeclareSource"),
            (std::vector<std::string>{"Enter(,16)", "DeclareSource(AGENDA,ID,31,0,8192,128,0)", "Leave()"}));
  EXPECT_TRUE(m_page->FillElementsFromBindings());  // open already: not read again
  EXPECT_TRUE(calls("DeclareSource").empty());

  EXPECT_TRUE(org->RefillAppointments(kOrganizerRefillReadMode, &error));
  EXPECT_TRUE(error.IsCleared());
  EXPECT_EQ(org->GetCount(), 3);
  EXPECT_EQ(calls("DeclareSource"),
            (std::vector<std::string>{"Enter(,9)", "DeclareSource(AGENDA,ID,31,1,8192,128,0)", "Leave()"}));

  // A failed read is still closed, and reports its error.
  org->SetPropertyByNumber(22, Text(u"NOSUCHFILE"), 0);
  EXPECT_FALSE(org->RefillAppointments(kOrganizerRefillReadMode, &error));
  EXPECT_FALSE(error.IsCleared());
  const std::vector<std::string> failed = calls("DeclareSource");
  ASSERT_FALSE(failed.empty());
  EXPECT_EQ(failed.front(), "Enter(,9)");
  EXPECT_EQ(failed.back(), "Leave()");
}

// An organizer over a variable of the host's code (a memory content) rather than a
// file: each element becomes an appointment, an accepted move goes back into the
// element, and deleting the appointment leaves the variable as it was.
TEST_F(OrganizerRowsTest, AVariableFillsTheAppointmentsAndTakesTheirChanges) {
  standin::HostServicesClient services{testing::StandInHost().Handle()};
  ASSERT_TRUE(services.IsLoaded());
  standin::CStandinContentContext variables;
  auto* agenda = new standin::CStandinContent(4);
  const std::map<std::u16string, std::u16string> review{
      {u"TITLE", u"Review"}, {u"START", u"2024030509000000"}, {u"FINISH", u"2024030510300000"}};
  const std::map<std::u16string, std::u16string> dentist{
      {u"TITLE", u"Dentist"}, {u"START", u"2024030514000000"}, {u"FINISH", u"2024030515000000"}};
  agenda->Add(&review);
  agenda->Add(&dentist);
  variables.Define(u"AGENDA", agenda);
  agenda->Release();
  services.SetContentContext(static_cast<IHostContentContext*>(&variables));

  m_page->SetFlagsBits(0x5);
  COrganizerKind* org = Bound(u"FINISH", u":AGENDA");
  org->ShowNow();
  org->SetPropertyByNumber(67, Int(2), 0);
  ASSERT_EQ(org->GetCount(), 2);
  EXPECT_EQ(TitleOf(org->GetAt(1)), "Dentist");
  CDateTime start, end;
  org->GetAt(1)->GetRange(&start, &end);
  EXPECT_TRUE(start == At(5, 14));
  EXPECT_TRUE(end == At(5, 15));

  exec.SetAnswer("EventResult", 1);
  (void)Post(org, ",," R"({"m_sID":"2","m_oDateDebut":")" + Ms(At(6, 11)) + "\"}", kAgendaEventMoved);
  EXPECT_EQ(agenda->At(1)->Values()[u"START"], u"20240306110000000");
  EXPECT_EQ(agenda->At(1)->Values()[u"FINISH"], u"20240306120000000");
  EXPECT_EQ(agenda->At(0)->Values()[u"START"], u"2024030509000000");

  (void)Post(org, ",," R"({"m_sID":"1"})", kAgendaEventDelete);
  EXPECT_EQ(org->GetCount(), 1);
  EXPECT_EQ(agenda->Size(), 2u);
  EXPECT_EQ(variables.OpenBinders(), 0);

  // An unknown variable: the control's error names it.
  COrganizerKind* unknown = Bound(u"FINISH", u":NOSUCH", "ORG_Unknown");
  CXError error;
  CIfacePtr<CElementFacade> facade(unknown->GetFacade());
  EXPECT_EQ(dynamic_cast<COrganizerFacade&>(*facade.Get()).Fill(&error), 0);
  EXPECT_NE(Narrow(error.GetMessage()).find("NOSUCH"), std::string::npos) << Narrow(error.GetMessage());
  EXPECT_EQ(unknown->GetCount(), 0);
  services.SetContentContext(nullptr);
}

}  // namespace organizer_kind_test
}  // namespace qz::test
