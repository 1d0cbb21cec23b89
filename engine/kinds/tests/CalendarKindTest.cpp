// Calendars and their day cells on the production road: made by their catalogue rows on
// a page attached to the stand-in host with a fixed clock, the month grid, the limits
// and the cells against their rules, the saved block at every version and its
// refusals, the browser's events through the facade's handler, the answer's month grid
// and the edit field's popup round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/framework/element/HostLocale.h"
#include "controls/basic/edit/EditFacade.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/calendar/CalendarCellElement.h"
#include "controls/rich/calendar/CalendarEventHelper.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "drawing/styles/FrameStyle.h"
#include "drawing/styles/StyleSets.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/CalendarKind.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/EditKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/PostedNumbers.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "engine/page/Page.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/testing/TestClock.h"
#include "platform/TextCodec.h"
#include "standins/host/HostServicesStub.h"
#include "standins/host/HostStub.h"

namespace qz::test {
namespace calendar_kind_test {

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
std::string Narrow(std::u16string_view text) { return platform::Utf16ToUtf8(std::u16string(text)); }

// The calendar level's block of a version: the fields that version holds.
std::vector<uint8_t> CalendarBlock(int32_t version, int32_t firstDay = 0, int32_t cut = 0) {
  CSerialStream s(0, 0);
  s.WriteDword(version);
  const uint32_t at = s.BeginBlock();
  s.WriteDword(0x21 | kCalendarTransient);
  s.WriteTaggedUtf8(u"20240105", true);
  s.WriteTaggedUtf8(u"20241220", true);
  s.WriteTaggedUtf8(u"MMMM", true);
  s.WriteTaggedUtf8(u"abcdefg", true);
  s.WriteTaggedUtf8(u"Aujourd'hui", true);
  if (version >= 13003) s.WriteDword(firstDay);
  if (version >= 13004) s.WriteTaggedUtf8(u"JJ/MM/AAAA", true);
  if (version >= 13005) s.WriteTaggedUtf8(u"fond.png", true);
  s.EndBlock(at);
  std::vector<uint8_t> bytes(s.GetData(), s.GetData() + s.GetLength());
  bytes.resize(bytes.size() - size_t(cut));
  return bytes;
}

class CalendarKindTest : public AjaxFixture {
 protected:
  void SetUp() override {
    clock.local = CSystemTime{2024, 2, 4, 29, 10, 0, 0, 0};  // Thursday 29 February 2024
    AjaxFixture::SetUp();
  }
  void TearDown() override {
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    AjaxFixture::TearDown();
  }
  CCalendarKind* Calendar(const char* alias = "CAL_Date") {
    return AddKind<CCalendarKind>(m_page, kTypeCalendar, alias);
  }
  // The event through the control's handler, with the posted parameters set in the
  // current request first.
  int32_t Event(CElement* control, int32_t event, const std::vector<std::pair<std::string, std::string>>& posted,
                CXError* error = nullptr) {
    for (const auto& [name, value] : posted) m_web.SetParameter(m_request, name.c_str(), value.c_str());
    Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
    CIfacePtr<CElementFacade> facade(control->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    if (!handler) return -1;
    CXError own;
    const int32_t answer = handler->HandlePosted(event, nullptr, error ? error : &own);
    handler->Release();
    return answer;
  }
  // The day cell of a date, through the calendar's facade.
  static CIfacePtr<CElementFacade> CellOf(CCalendarKind* calendar, const char16_t* date) {
    CIfacePtr<CElementFacade> facade(calendar->GetFacade());
    CXError error;
    return CIfacePtr<CElementFacade>(facade->GetItemByKey(Text(date), &error));
  }
  std::string WholeAnswer(CElement* element) {
    CTestRenderer renderer(kParts);
    return Body(Answer({{element, -1}}, renderer));
  }

  CFixedClock clock;
};

// ---- the month grid --------------------------------------------------------------------

struct CCellCase {
  int32_t nCell;
  int32_t nDay;
  uint32_t nFlags;
  const char* szDate;
};
struct CGridCase {
  const char* what;
  const char16_t* month;
  int32_t firstDay;
  uint32_t options;
  const char16_t* selected;
  const char16_t* minimum;
  const char16_t* maximum;
  std::vector<CCellCase> cells;
};

TEST_F(CalendarKindTest, TheMonthGridFollowsItsRules) {
  constexpr uint32_t E = kDayEvenRow, O = kDayOddRow, X = kDayOtherMonth, R = kDayOutOfRange, SU = kDaySunday,
                     SA = kDaySaturday, T = kDayToday, S = kDaySelected;
  const CGridCase cases[] = {
      // March 2024 begins on a Friday: with Monday first, four days of February lead;
      // Sunday is column 6, Saturday column 5; today (29 February) is a leading day.
      {"Monday first",
       u"20240301",
       1,
       kCalendarDefaultOptions,
       u"20240315",
       u"",
       u"",
       {{0, 26, E | X, "20240226"},
        {3, 29, E | X | T, "20240229"},
        {4, 1, E, "20240301"},
        {5, 2, E | SA, "20240302"},
        {6, 3, E | SU, "20240303"},
        {18, 15, E | S, "20240315"},
        {34, 31, E | SU, "20240331"},
        {35, 1, O | X, "20240401"},
        {41, 7, O | X | SU, "20240407"}}},
      // September 2024 begins on a Sunday, the first day: the month starts in row 1.
      {"month on the first day",
       u"20240901",
       0,
       kCalendarDefaultOptions,
       u"20240902",
       u"",
       u"",
       {{0, 25, E | X | SU, "20240825"}, {6, 31, E | X | SA, "20240831"}, {7, 1, O | SU, "20240901"},
        {8, 2, O | S, "20240902"}}},
      {"other months hidden",
       u"20240901",
       0,
       kCalendarHideOtherMonth | kCalendarOtherMonthDates,
       u"20240902",
       u"",
       u"",
       {{0, -1, E | X | SU, ""}, {40, -1, O | X, ""}, {41, -1, O | X | SA, ""}, {7, 1, O | SU, "20240901"}}},
      {"other months without their dates",
       u"20240301",
       1,
       kCalendarFooter,
       u"20240315",
       u"",
       u"",
       {{0, 26, E | X, ""}, {35, 1, O | X, ""}, {4, 1, E, "20240301"}}},
      // A minimum after the maximum: every day is outside the range.
      {"minimum after maximum",
       u"20240301",
       1,
       kCalendarDefaultOptions,
       u"",
       u"20240320",
       u"20240310",
       {{8, 5, O | R, ""}, {13, 10, O | SU | R, ""}, {23, 20, O | R, ""}, {30, 27, E | R, ""}}},
      {"limits inside the month",
       u"20240301",
       1,
       kCalendarDefaultOptions,
       u"",
       u"20240305",
       u"20240308",
       {{7, 4, O | R, ""}, {8, 5, O, "20240305"}, {11, 8, O, "20240308"}, {12, 9, O | SA | R, ""}}},
      // A selected day of the next month flags its trailing cell; one beyond the grid
      // flags none.
      {"selected trailing day",
       u"20240301",
       1,
       kCalendarDefaultOptions,
       u"20240402",
       u"",
       u"",
       {{36, 2, O | X | S, "20240402"}}},
      {"selected beyond the grid",
       u"20240301",
       1,
       kCalendarDefaultOptions,
       u"20240615",
       u"",
       u"",
       {{36, 2, O | X, "20240402"}, {18, 15, E, "20240315"}}},
  };
  for (const CGridCase& c : cases) {
    SCOPED_TRACE(c.what);
    CCalendarKind* calendar = Calendar();
    calendar->SetOptions(c.options);
    calendar->SetFirstDayOfWeek(c.firstDay);
    calendar->SetRangeOverride(c.minimum, c.maximum);
    calendar->StoreDisplayedMonth(c.month);
    calendar->SetSelectedDate(c.selected);
    CCalendarDay days[kCalendarCells];
    ASSERT_EQ(calendar->BuildMonthGrid(days), 6);
    for (const CCellCase& cell : c.cells) {
      EXPECT_EQ(days[cell.nCell].nDay, cell.nDay) << "cell " << cell.nCell;
      EXPECT_EQ(days[cell.nCell].nFlags, cell.nFlags) << "cell " << cell.nCell;
      EXPECT_EQ(Narrow(TerminatedView(days[cell.nCell].szDate)), cell.szDate) << "cell " << cell.nCell;
    }
    // The day information of one date agrees with its cell.
    CCalendarDay info;
    calendar->GetDayInfo(info, u"20240303");
    if (c.firstDay == 1 && c.month == std::u16string_view(u"20240301")) {
      EXPECT_EQ(info.nFlags & ~kDayOutOfRange, days[6].nFlags & ~kDayOutOfRange);
    }
  }
}

TEST_F(CalendarKindTest, HolidaysAndInactiveStatesMarkTheGrid) {
  Manager().AddHolidayLines(u"0314\r\n20240308");
  CCalendarKind* calendar = Calendar();
  calendar->StoreDisplayedMonth(u"20240301");
  CCalendarDay days[kCalendarCells];
  (void)calendar->BuildMonthGrid(days);
  EXPECT_TRUE(days[17].nFlags & kDayHoliday);  // 14 March
  EXPECT_TRUE(days[11].nFlags & kDayHoliday);  // 8 March
  EXPECT_FALSE(days[18].nFlags & kDayHoliday);
  CCalendarDay info;
  calendar->GetDayInfo(info, u"20250314");
  EXPECT_TRUE(info.nFlags & kDayHoliday);
  // A greyed calendar offers no day to choose.
  calendar->SetPropertyByNumber(12, Int(4), 0);
  (void)calendar->BuildMonthGrid(days);
  EXPECT_EQ(Narrow(TerminatedView(days[18].szDate)), "");
  EXPECT_EQ(days[18].nDay, 15);
}

// ---- limits, value and first day ------------------------------------------------------

TEST_F(CalendarKindTest, LimitsHoldTheSelectionAndTheMonth) {
  CCalendarKind* calendar = Calendar();
  EXPECT_EQ(ValueText(calendar, 1), "20240229");  // today, from the fixed clock
  EXPECT_EQ(Narrow(calendar->GetDisplayedMonth()), "20240201");
  calendar->SetPropertyByNumber(1, Text(u"20240315"), 0);
  EXPECT_EQ(ValueText(calendar, 1), "20240315");
  EXPECT_EQ(Narrow(calendar->GetDisplayedMonth()), "20240301");
  // A minimum after the selection pulls it up and moves the month.
  calendar->SetPropertyByNumber(64, Text(u"20240410"), 0);
  EXPECT_EQ(ValueText(calendar, 64), "20240410");
  EXPECT_EQ(ValueText(calendar, 1), "20240410");
  EXPECT_EQ(Narrow(calendar->GetDisplayedMonth()), "20240401");
  calendar->SetPropertyByNumber(65, Text(u"20240420"), 0);
  calendar->SetPropertyByNumber(1, Text(u"20240501"), 0);
  EXPECT_EQ(ValueText(calendar, 1), "20240420");
  EXPECT_TRUE(calendar->IsNavigationBlocked(kNavigatePrevious));
  EXPECT_TRUE(calendar->IsNavigationBlocked(kNavigateNext));
  // Refused values leave the control as it was.
  for (const char16_t* bad : {u"pas une date", u"20241332"}) {
    try {
      calendar->SetPropertyByNumber(64, Text(bad), 0);
      ADD_FAILURE() << "no error";
    } catch (const CXError& error) {
      EXPECT_EQ(error.GetId(), errors::kErrBadParameter);
    }
    calendar->SetPropertyByNumber(1, Text(bad), 0);
  }
  EXPECT_EQ(ValueText(calendar, 64), "20240410");
  EXPECT_EQ(ValueText(calendar, 1), "20240420");
  // An empty limit lifts it.
  calendar->SetPropertyByNumber(64, Text(u""), 0);
  EXPECT_FALSE(calendar->IsNavigationBlocked(kNavigatePrevious));
  // The first day: 0..6, others ignored; the weekday letters turn with it.
  const std::u16string mondayFirst = calendar->GetWeekdayName(0);
  for (int32_t bad : {-1, 7, 99}) calendar->SetPropertyByNumber(91, Int(bad), 0);
  EXPECT_EQ(ValueText(calendar, 91), "1");
  calendar->SetPropertyByNumber(91, Int(0), 0);
  EXPECT_EQ(calendar->GetWeekdayName(1), mondayFirst);
  // A value format reads and writes the value through its mask.
  calendar->SetPropertyByNumber(32, Text(u"JJ/MM/AAAA"), 0);
  calendar->SetPropertyByNumber(1, Text(u"12/04/2024"), 0);
  EXPECT_EQ(ValueText(calendar, 1), "12/04/2024");
  EXPECT_EQ(Narrow(calendar->GetSelectedDate()), "20240412");
}

TEST_F(CalendarKindTest, TheLocaleDecidesTheWeekdayLettersAndNames) {
  struct Case {
    int32_t profile;  // 0 English, 1 French
    int32_t kind;
    bool keepsCase;
    std::u16string letters;   // columns 0..6, Monday first
    std::u16string column0;   // the name over the first column
  };
  const std::u16string hebrew = u"\u05D1\u05D2\u05D3\u05D4\u05D5\u05E9\u05D0";
  for (const Case& c : {Case{1, 0, false, u"LMMJVSD", u"L"}, Case{1, 0, true, u"lmmjvsd", u"l"},
                        Case{1, 40, false, hebrew, hebrew.substr(0, 1)}, Case{0, 34, false, u"MTWTFSS", u"Monday"},
                        Case{1, 35, false, u"LMMJVSD", u"lundi"}}) {
    SCOPED_TRACE(std::to_string(c.profile) + " kind " + std::to_string(c.kind));
    void* locale = testing::StandInHost().NewLocale(c.profile);
    testing::StandInHost().SetLocaleFlag(locale, kLocaleKind, c.kind);
    testing::StandInHost().SetLocaleFlag(locale, kLocaleKeepsCase, c.keepsCase ? 1 : 0);
    standin::HostServicesClient services{testing::StandInHost().Handle()};
    services.SetLocale(locale);
    const std::string alias = "CAL_Locale" + std::to_string(c.kind) + (c.keepsCase ? "k" : "");
    CCalendarKind* calendar = Calendar(alias.c_str());
    calendar->PrepareOutput(0);
    std::u16string letters;
    for (const char16_t letter : calendar->GetWeekdayLetters()) letters.push_back(letter);
    EXPECT_EQ(Narrow(letters), Narrow(c.letters));
    EXPECT_EQ(Narrow(calendar->GetWeekdayName(0)), Narrow(c.column0));
    // The names are kept from the refresh before output: the host is not asked again.
    services.SetLocale(nullptr);
    EXPECT_EQ(Narrow(calendar->GetWeekdayName(0)), Narrow(c.column0));
    static_cast<IHostLocale*>(locale)->Release();
  }
}

TEST_F(CalendarKindTest, TodayComesFromTheClockAndIsKeptTenSeconds) {
  CCalendarKind* calendar = Calendar();
  EXPECT_EQ(Narrow(calendar->GetToday()), "20240229");
  clock.local.wMonth = 3;
  clock.local.wDay = 1;
  clock.tick += 9999;
  EXPECT_EQ(Narrow(calendar->GetToday()), "20240229");
  clock.tick += 1;
  EXPECT_EQ(Narrow(calendar->GetToday()), "20240301");
  calendar->SetTodayOverride(u"20200101");
  EXPECT_EQ(Narrow(calendar->GetToday()), "20200101");
}

// ---- in the rows of a table ------------------------------------------------------------

// A column whose cells are shown through the calendar: it notes the month the calendar
// shows while a row's date is on it.
class CCalendarRowColumn final : public CTableColumn {
 public:
  CCalendarRowColumn(CElement* owner, CCalendarControl* calendar)
      : CTableColumn(owner, u"JOUR", kTypeStatic), m_pCalendar(calendar) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElement* GetCellAttributeControl() override { return m_pCalendar; }
  int32_t GetOwnValueProperty() override { return 1; }
  bool ConvertForDisplay(const CValue& stored, CValue& out) override {
    months.push_back(Narrow(std::u16string(m_pCalendar->GetDisplayedMonth())));
    out = stored;
    return true;
  }
  std::vector<std::string> months;

 private:
  CCalendarControl* m_pCalendar;
};

TEST_F(CalendarKindTest, ARowsDateIsShownWithoutLosingTheMonthTheBrowserShows) {
  CCalendarKind* calendar = Calendar();
  calendar->SetPropertyByNumber(1, Text(u"20240229"), 0);
  calendar->StoreDisplayedMonth(u"20240601");  // the user went on to June
  TablePtr table = MakeTable({u"A"});
  auto* column = new CCalendarRowColumn(table.get(), calendar);
  const int32_t index = table->InsertColumn(column, -1);
  column->Release();
  ASSERT_GE(index, 0);
  table->AddRowFromText(u"a\t20240510", 0);
  table->AddRowFromText(u"b\t20241105", 0);
  table->MarkCellAttributes();
  table->SelectRow(0, false, false);
  ASSERT_EQ(table->GetCurrentRow(), 0);
  CValue out;
  // Another row shows its own month, and June is back after it.
  table->GetCellValue(out, 1, index);
  // The current row keeps the month the browser shows.
  table->GetCellValue(out, 0, index);
  EXPECT_EQ(column->months, (std::vector<std::string>{"20241101", "20240601"}));
  EXPECT_EQ(Narrow(std::u16string(calendar->GetDisplayedMonth())), "20240601");
  EXPECT_EQ(Narrow(std::u16string(calendar->GetSelectedDate())), "20240229");
}

// The month the browser posts for the calendar in an AJAX exchange is applied to the
// current row before its value is shown; another row never takes it.
TEST_F(CalendarKindTest, TheMonthPostedForTheCalendarIsAppliedToTheCurrentRowOnly) {
  CCalendarKind* calendar = Calendar();
  calendar->SetPropertyByNumber(1, Text(u"20240229"), 0);
  calendar->StoreDisplayedMonth(u"20240601");
  m_web.SetAnswer(m_request, "GetRequestKind", 1);  // an AJAX exchange
  m_web.SetParameter(m_request, "CAL_Date_MOIS", "20240815");
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  calendar->CreateHelpers(0);
  ASSERT_NE(dynamic_cast<CCalendarEventHelper*>(calendar->GetEventHelper()), nullptr);
  TablePtr table = MakeTable({u"A"});
  auto* column = new CCalendarRowColumn(table.get(), calendar);
  const int32_t index = table->InsertColumn(column, -1);
  column->Release();
  ASSERT_GE(index, 0);
  table->AddRowFromText(u"a\t20240510", 0);
  table->AddRowFromText(u"b\t20241105", 0);
  table->MarkCellAttributes();
  table->SelectRow(0, false, false);
  CValue out;
  table->GetCellValue(out, 1, index);
  table->GetCellValue(out, 0, index);
  EXPECT_EQ(column->months, (std::vector<std::string>{"20241101", "20240801"}));
  EXPECT_EQ(Narrow(std::u16string(calendar->GetDisplayedMonth())), "20240801");
  EXPECT_EQ(Narrow(std::u16string(calendar->GetSelectedDate())), "20240229");
}

// ---- day cells --------------------------------------------------------------------------

TEST_F(CalendarKindTest, DayCellsAreOnePerDateAndKeepWhatIsSetOnThem) {
  CCalendarKind* calendar = Calendar();
  CIfacePtr<CElementFacade> facade(calendar->GetFacade());
  CXError error;
  CIfacePtr<CElementFacade> first(facade->GetItemByKey(Text(u"20240315"), &error));
  CIfacePtr<CElementFacade> again(facade->GetItemByKey(Text(u"20240315"), &error));
  ASSERT_TRUE(first && again);
  EXPECT_EQ(&first->GetElement(), &again->GetElement());
  CElement* cell = &first->GetElement();
  EXPECT_EQ(cell->GetTypeCode(), kTypeCalendarElement);
  EXPECT_EQ(ValueText(cell, 0), "CAL_Date[20240315]");
  EXPECT_EQ(ValueText(cell, 1), "20240315");
  // Messages name the day as its name does: the host's full name and a refusal.
  COwnedString calendarName, cellName;
  facade->GetFullName(calendarName);
  first->GetFullName(cellName);
  EXPECT_EQ(Narrow(cellName.GetText()), Narrow(calendarName.GetText()) + "[20240315]");
  CXError notOnCell;
  EXPECT_EQ(first->SetProperty(kPropValue, Text(u"20240316"), &notOnCell), 0);
  EXPECT_NE(Narrow(notOnCell.GetMessage()).find("CAL_Date[20240315]"), std::string::npos) << Narrow(notOnCell.GetMessage());
  for (const char16_t* bad : {u"", u"20240230", u"demain"}) {
    CXError refused;
    EXPECT_EQ(facade->GetItemByKey(Text(bad), &refused), nullptr);
    EXPECT_EQ(refused.GetId(), errors::kErrBadDate);
  }
  for (auto [set, read] : {std::pair{150, "100"}, std::pair{-5, "0"}, std::pair{40, "40"}}) {
    cell->SetPropertyByNumber(52, Int(set), 0);
    EXPECT_EQ(ValueText(cell, 52), read);
  }
  cell->SetPropertyByNumber(11, Int(0x0000FF), 0);
  EXPECT_EQ(ValueText(cell, 11), std::to_string(0x0000FF));
  cell->SetPropertyByNumber(10, Int(-2), 0);
  EXPECT_EQ(static_cast<CCalendarCellElement*>(cell)->GetCellTextColour(), kCellColourUnset);
  // Fonts: the same font adds no flag; a new face adds only the face's.
  auto* day = static_cast<CCalendarCellElement*>(cell);
  LOGFONTW font{};
  day->GetFont(font, nullptr, nullptr);
  day->SetFont(font, nullptr, nullptr, kCellColourUnset);
  EXPECT_EQ(day->GetChangeFlags(), 0u);
  std::memcpy(font.lfFaceName, u"Arial", sizeof(u"Arial"));
  day->SetFont(font, nullptr, nullptr, kCellColourUnset);
  EXPECT_EQ(day->GetChangeFlags(), kCellFaceChanged);
  cell->SetPropertyByNumber(53, Int(2), 0);
  EXPECT_EQ(day->GetChangeFlags(), kCellFaceChanged | kCellHAlignSet);
  // The grid shows the cell of its date; applying the pending value drops the cells.
  calendar->StoreDisplayedMonth(u"20240301");
  CCalendarDay days[kCalendarCells];
  (void)calendar->BuildMonthGrid(days);
  EXPECT_EQ(days[18].pCell, cell);
  EXPECT_EQ(calendar->GetCellCount(), 1);
  (void)calendar->ApplyPendingValue(0);
  EXPECT_EQ(calendar->GetCellCount(), 0);
  EXPECT_EQ(cell->GetOwner(), nullptr);

  // The registry's own cell has no calendar: no name, and its changes go nowhere.
  CElement* made = nullptr;
  ASSERT_EQ(CreateControl(kTypeCalendarElement, m_page, false, made), 1);
  EXPECT_EQ(ValueText(made, 0), "");
  EXPECT_EQ(ValueText(made, 1), "20240229");
  made->SetPropertyByNumber(39, Text(u"Férié"), 0);
  EXPECT_EQ(ValueText(made, 39), "F\xC3\xA9ri\xC3\xA9");
  made->Release();
}

// ---- saved state -------------------------------------------------------------------------

TEST_F(CalendarKindTest, ThePageSavesAndLoadsBack) {
  CPage* loaded = LoadedBackPage(u"PAGE_Agenda", [](CPage* page) {
    auto* calendar = AddKind<CCalendarKind>(page, kTypeCalendar, "CAL_Date");
    calendar->SetPropertyByNumber(64, Text(u"20240105"), 0);
    calendar->SetPropertyByNumber(65, Text(u"20241220"), 0);
    calendar->SetPropertyByNumber(91, Int(0), 0);
    calendar->SetPropertyByNumber(34, Text(u"fond.png"), 0);
    calendar->SetCaption(u"Aujourd'hui");
    calendar->SetWeekdayLettersText(u"DLMMJVS");
    calendar->SetOptions(kCalendarFooter | kCalendarHideOtherMonth);
  });
  auto* calendar = dynamic_cast<CCalendarKind*>(loaded->FindElementByName("CAL_Date", false));
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(ValueText(calendar, 64), "20240105");
  EXPECT_EQ(ValueText(calendar, 65), "20241220");
  EXPECT_EQ(ValueText(calendar, 91), "0");
  EXPECT_EQ(ValueText(calendar, 34), "fond.png");
  EXPECT_EQ(calendar->GetCaption(), u"Aujourd'hui");
  EXPECT_EQ(calendar->GetWeekdayName(1), u"L");
  EXPECT_EQ(calendar->GetOptions(), kCalendarFooter | kCalendarHideOtherMonth);
  loaded->Release();
}

TEST_F(CalendarKindTest, EveryVersionLoadsAndBadBlocksAreRefused) {
  for (int32_t version = kCalendarOldestVersion; version <= kCalendarVersion; ++version) {
    SCOPED_TRACE(version);
    CCalendarKind* calendar = Calendar();
    ASSERT_EQ(LoadErrorOf(calendar, WithLastBlock(calendar, kCalendarVersion, CalendarBlock(version, 0))), 0);
    EXPECT_EQ(calendar->GetOptions(), 0x20u);  // bit 0 is transient
    EXPECT_EQ(Narrow(calendar->GetMinimum()), "20240105");
    EXPECT_EQ(calendar->GetTitleFormat(), u"MMMM");
    EXPECT_EQ(calendar->GetWeekdayName(0), version >= 13003 ? u"a" : u"b");  // first day 0, or 1 kept
    EXPECT_EQ(ValueText(calendar, 91), version >= 13003 ? "0" : "1");
    EXPECT_EQ(calendar->GetValueFormat(), version >= 13004 ? u"JJ/MM/AAAA" : u"AAAAMMJJ");
    EXPECT_EQ(calendar->GetImage(), version >= 13005 ? u"fond.png" : u"");
  }
  // A first day out of the table is held to it.
  CCalendarKind* held = Calendar();
  ASSERT_EQ(LoadErrorOf(held, WithLastBlock(held, kCalendarVersion, CalendarBlock(13005, 99))), 0);
  EXPECT_EQ(ValueText(held, 91), "6");
  EXPECT_EQ(held->GetWeekdayName(0), u"g");

  struct CCase {
    const char* what;
    std::vector<uint8_t> block;
    int32_t error;
  };
  const CCase cases[] = {
      {"version 13000", CalendarBlock(13000), errors::kErrVersionTooOld},
      {"version 13100", CalendarBlock(13100), errors::kErrVersionTooNew},
      {"cut in its image", CalendarBlock(13005, 0, 20), errors::kErrStreamOverrun},
      {"cut in its first day", CalendarBlock(13003, 0, 2), errors::kErrStreamOverrun},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    CCalendarKind* calendar = Calendar();
    calendar->SetPropertyByNumber(64, Text(u"20230101"), 0);
    EXPECT_EQ(LoadErrorOf(calendar, WithLastBlock(calendar, kCalendarVersion, c.block)), c.error);
    EXPECT_EQ(ValueText(calendar, 64), "20230101");
    EXPECT_EQ(calendar->GetTitleFormat(), u"MMMM AAAA");
  }
}

// ---- browser events and the answer --------------------------------------------------------

TEST_F(CalendarKindTest, BrowserEventsSelectTheDayAndMoveTheMonth) {
  CCalendarKind* calendar = Calendar();
  calendar->SetPropertyByNumber(1, Text(u"20240315"), 0);
  // 30 February is no date: nothing changes.
  EXPECT_EQ(Event(calendar, kCalendarEventDay, {{"CAL_Date_JOUR", "20240230"}}), 1);
  EXPECT_EQ(ValueText(calendar, 1), "20240315");
  EXPECT_EQ(Event(calendar, kCalendarEventDay, {{"CAL_Date_JOUR", "20240422"}}), 0);
  EXPECT_EQ(ValueText(calendar, 1), "20240422");
  EXPECT_EQ(Narrow(calendar->GetDisplayedMonth()), "20240401");
  EXPECT_EQ(Event(calendar, kCalendarEventPrevious, {}), 0);
  EXPECT_EQ(Narrow(calendar->GetDisplayedMonth()), "20240301");
  EXPECT_EQ(Event(calendar, kCalendarEventNext, {}), 0);
  EXPECT_EQ(Event(calendar, kCalendarEventNext, {}), 0);
  EXPECT_EQ(Narrow(calendar->GetDisplayedMonth()), "20240501");
  EXPECT_EQ(Event(calendar, kCalendarEventToday, {}), 0);
  EXPECT_EQ(ValueText(calendar, 1), "20240229");
  EXPECT_EQ(Narrow(calendar->GetDisplayedMonth()), "20240201");
  // Without the posted parameter the click is refused.
  CCalendarKind* other = Calendar("CAL_Autre");
  EXPECT_EQ(Event(other, kCalendarEventDay, {}), 1);
}

// A posted day or month that is not exactly a date of eight digits is refused with
// 310129: the selected date and the month shown stay as they were.
TEST_F(CalendarKindTest, ALooseDateIsRefusedAndChangesNothing) {
  CCalendarKind* calendar = Calendar();
  calendar->SetPropertyByNumber(1, Text(u"20240315"), 0);
  std::vector<std::string> dates(std::begin(kLooseNumbers), std::end(kLooseNumbers));
  dates.insert(dates.end(), {"20240230", "2024031", "+2024031", " 2024031", "20240315 ", "2024-3-1", ""});
  m_web.SetAnswer(m_request, "GetRequestKind", 1);  // an AJAX exchange: the month is posted too
  for (const std::string& date : dates) {
    for (const auto& [event, name] :
         {std::pair{kCalendarEventDay, "CAL_Date_JOUR"}, std::pair{kCalendarEventNext, "CAL_Date_MOIS"}}) {
      SCOPED_TRACE(std::string(name) + "=" + date);
      CXError error;
      EXPECT_EQ(Event(calendar, event, {{name, date}}, &error), 1);
      EXPECT_EQ(error.GetId(), errors::kErrBadDate);
      EXPECT_EQ(ValueText(calendar, 1), "20240315");
      EXPECT_EQ(Narrow(calendar->GetDisplayedMonth()), "20240301");
    }
  }
  m_web.SetAnswer(m_request, "GetRequestKind", 0);
}

TEST_F(CalendarKindTest, TheAnswerCarriesTheMonthGridWithItsCells) {
  CCalendarKind* calendar = Calendar();
  calendar->SetPropertyByNumber(1, Text(u"20240315"), 0);
  CIfacePtr<CElementFacade> cell = CellOf(calendar, u"20240314");
  ASSERT_TRUE(cell);
  cell->GetElement().SetPropertyByNumber(11, Int(0x0000FF), 0);  // red
  cell->GetElement().SetPropertyByNumber(39, Text(u"<Réunion>"), 0);
  // The day's colours as the request writes them (its CSS texts of kinds 11 and 10).
  m_web.SetText(m_request, "Css11", u"#F00");
  const std::string answer = WholeAnswer(calendar);
  EXPECT_NE(answer.find("<CHAMP ALIAS=\"CAL_Date\" TYPE=\"47\"><PROP NUM=\"-1\">&lt;tr style="), std::string::npos)
      << answer;
  // Six weeks, the styled day with its tooltip escaped twice (HTML, then XML) and its
  // colour, and the value last.
  size_t rows = 0;
  for (size_t at = answer.find("&lt;tr "); at != std::string::npos; at = answer.find("&lt;tr ", at + 1)) ++rows;
  EXPECT_EQ(rows, 6u);
  EXPECT_NE(answer.find("title=&quot;&amp;lt;R\xC3\xA9union&amp;gt;&quot;"), std::string::npos) << answer;
  // The cursor as the request writes the calendar's.
  EXPECT_NE(
      answer.find("background-color:#F00;cursor:css-43;&quot; onclick=&quot;oGetObjetChamp(&apos;CAL_Date&apos;)"
                  ".OnJourClick(event, &apos;20240314&apos;);&quot;&gt;&lt;span style=&quot;cursor:css-43;&quot;&gt;14"
                  "&lt;/span&gt;"),
      std::string::npos)
      << answer;
  EXPECT_NE(answer.find("</PROP><PROP NUM=\"1\">20240315</PROP>"), std::string::npos) << answer;

  // The client state's other value queries.
  CCalendarClientState& state = calendar->GetClientState();
  auto query = [&](int32_t kind, const char16_t* argument = nullptr) {
    CClientStateKindQuery asked(kind, argument);
    CHostValueAnswer written;
    EXPECT_EQ(AnswerValueQuery(state, asked, written), 1);
    return TextOf(written.oValue);
  };
  EXPECT_EQ(query(kQueryCalendarMonth), "20240301");
  EXPECT_EQ(query(kQueryCalendarArrow, u"0"), "1");
  // The arrow's answer carries both low bits of the flags word.
  {
    CClientStateKindQuery asked(kQueryCalendarArrow, u"0");
    CHostValueAnswer written;
    ASSERT_EQ(AnswerValueQuery(state, asked, written), 1);
    EXPECT_EQ(written.nFlags & 3u, 3u);
  }
  calendar->SetPropertyByNumber(65, Text(u"20240320"), 0);
  EXPECT_EQ(query(kQueryCalendarArrow, u"1"), "0");
  EXPECT_EQ(query(kQueryCalendarWeekday, u"0"), Narrow(calendar->GetWeekdayName(0)));
  EXPECT_EQ(query(kQueryCalendarWeekday, u"9"), "");
  EXPECT_FALSE(query(kQueryCalendarTitle).empty());
}

// The day of 14 March in the month grid, from its cell's style to its end.
std::string DayOfGrid(const std::string& grid) {
  const size_t click = grid.find("OnJourClick(event, '20240314')");
  if (click == std::string::npos) return grid;
  const size_t from = grid.rfind("style=\"vertical-align", click);
  return grid.substr(from, grid.find("</td>", click) - from);
}

// The object the page's scripts know the calendar by (by the page's generation), the
// border in the calendar's border colour, its own cursor and the link form of a day,
// each CSS text as the current request writes it.
TEST_F(CalendarKindTest, TheGridNamesTheCalendarAndWritesItsBorderCursorAndLinks) {
  CCalendarKind* calendar = Calendar();
  calendar->SetPropertyByNumber(1, Text(u"20240315"), 0);
  CCalendarClientState& state = calendar->GetClientState();
  struct CCase {
    const char* what;
    uint32_t format;  // the page's description format: its generation
    uint32_t border;
    const char16_t* cursor;  // the request's CSS text of the calendar's cursor
    bool links;
    const char* day;
  };
  const CCase cases[] = {
      {"default cursor", CPage::kDefaultFormat, kDefaultBorderColour, u"auto", false,
       "style=\"vertical-align:middle;cursor:pointer;\" onclick=\"oGetObjetChamp('CAL_Date')"
       ".OnJourClick(event, '20240314');\"><span style=\"\">14</span>"},
      {"generation 20", 7121, kDefaultBorderColour, u"auto", false,
       "style=\"vertical-align:middle;cursor:pointer;\" onclick=\"clCAL_Date.OnJourClick(event, '20240314');\">"
       "<span style=\"\">14</span>"},
      {"generation 21", 7122, kDefaultBorderColour, u"auto", false,
       "onclick=\"oGetObjetChamp('CAL_Date').OnJourClick(event, '20240314');\""},
      {"border and cursor", CPage::kDefaultFormat, 0x0000FFu, u"crosshair", false,
       "style=\"vertical-align:middle;border:1px solid css-11;cursor:crosshair;\" onclick=\"oGetObjetChamp"
       "('CAL_Date').OnJourClick(event, '20240314');\"><span style=\"cursor:crosshair;\">14</span>"},
      {"no cursor text", CPage::kDefaultFormat, kDefaultBorderColour, u"", false,
       "style=\"vertical-align:middle;cursor:pointer;\" onclick=\"oGetObjetChamp('CAL_Date')"
       ".OnJourClick(event, '20240314');\"><span style=\"\">14</span>"},
      {"links", CPage::kDefaultFormat, kDefaultBorderColour, u"auto", true,
       "onclick=\"oGetObjetChamp('CAL_Date').OnJourClick(event, '20240314');\"><a href=\"javascript:{oGetObjetChamp"
       "('CAL_Date').OnJour(undefined, '20240314')}\" style=\"text-decoration:inherit;color:inherit;\">14</a>"},
      {"links and cursor", 7121, kDefaultBorderColour, u"help", true,
       "cursor:help;\" onclick=\"clCAL_Date.OnJourClick(event, '20240314');\"><a href=\"javascript:{clCAL_Date"
       ".OnJour(undefined, '20240314')}\" style=\"text-decoration:inherit;color:inherit;cursor:help;\">14</a>"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_page->SetFormat(c.format);
    calendar->GetCalendarStyles()->Frame().SetBorderColour(c.border);
    m_web.SetText(m_request, "Css43", c.cursor);
    state.SetDayLinks(c.links);
    const std::string day = DayOfGrid(state.WriteMonthGrid());
    EXPECT_NE(day.find(c.day), std::string::npos) << day;
  }
  m_page->SetFormat(CPage::kDefaultFormat);
}

TEST_F(CalendarKindTest, ADaysFontAndAlignmentGoIntoItsCellsStyleEscaped) {
  CCalendarKind* calendar = Calendar();
  calendar->SetPropertyByNumber(1, Text(u"20240315"), 0);
  CIfacePtr<CElementFacade> cell = CellOf(calendar, u"20240314");
  ASSERT_TRUE(cell);
  LOGFONTW font{};
  font.lfHeight = -16;  // 12 points
  font.lfWeight = 700;
  font.lfItalic = 1;
  const std::u16string face = u"A\";}</x>";  // a face that tries to leave its string
  std::copy(face.begin(), face.end(), font.lfFaceName);
  cell->GetElement().SetFont(font, nullptr, face.c_str(), kCellColourUnset);
  cell->GetElement().SetPropertyByNumber(54, Int(1), 0);
  cell->GetElement().SetPropertyByNumber(10, Int(0x008000), 0);
  // The alignment's and the colour's CSS texts come from the request, escaped like the rest.
  m_web.SetText(m_request, "Css10", u"green\"");
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  const std::string answer = WholeAnswer(calendar);
  // Escaped as a CSS string, then for the attribute, then for the XML answer.
  EXPECT_NE(answer.find("font-family:&amp;quot;A\\22 ;}\\3C /x&amp;gt;&amp;quot;;font-weight:700;font-style:italic;"
                        "font-size:12pt;vertical-align:css-54;color:green&amp;quot;;cursor:css-43;"),
            std::string::npos)
      << answer;
  // A day whose font was never set gets no font declarations.
  EXPECT_EQ(answer.find("font-family", answer.find("font-family") + 1), std::string::npos);
  // A size given as a text goes as it stands when it is a whole CSS value, never else.
  for (const char16_t* size : {u"1.5em", u"1em;color:red"}) {
    cell->GetElement().SetFont(font, size, face.c_str(), kCellColourUnset);
    const std::string again = WholeAnswer(calendar);
    EXPECT_EQ(again.find("font-size:1.5em;") != std::string::npos, size == std::u16string(u"1.5em")) << again;
    EXPECT_EQ(again.find("color:red"), std::string::npos);
  }
}

TEST_F(CalendarKindTest, AnEditFieldsPopupTakesItsValueAndGivesBackThePickedDate) {
  CEditKind* edit = AddKind<CEditKind>(m_page, kTypeEdit, "SAI_Date");
  ASSERT_NE(edit, nullptr);
  edit->SetOptions(edit->GetOptions() | kEditCalendarPopup);
  CIfacePtr<CElementFacade> editFacade(edit->GetFacade());
  CIfacePtr<CElementFacade> popupFacade(static_cast<CEditFacade*>(editFacade.Get())->GetCalendarFacade());
  ASSERT_TRUE(popupFacade);
  auto* popup = dynamic_cast<CCalendarKind*>(&popupFacade->GetElement());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetOwner(), edit);
  // The field's value goes in.
  edit->SetPropertyByNumber(1, Text(u"20240315"), 0);
  EXPECT_EQ(Narrow(popup->GetSelectedDate()), "20240315");
  EXPECT_EQ(Narrow(popup->GetDisplayedMonth()), "20240301");
  // A date picked in the popup (posted under its alias, the field's and "_CAL") comes back.
  const std::string day = std::string(popup->GetAlias()) + "_JOUR";
  EXPECT_EQ(day, "SAI_DATE_CAL_JOUR");
  EXPECT_EQ(Event(popup, kCalendarEventDay, {{day, "20240320"}}), 0);
  EXPECT_EQ(ValueText(edit, 1), "20240320");
  EXPECT_EQ(Narrow(popup->GetSelectedDate()), "20240320");
  // A posted text that is no date is refused: the picker and the field keep the date.
  CXError error;
  EXPECT_EQ(Event(popup, kCalendarEventDay, {{day, "2024"}}, &error), 1);
  EXPECT_EQ(error.GetId(), errors::kErrBadDate);
  EXPECT_EQ(Narrow(popup->GetSelectedDate()), "20240320");
  EXPECT_EQ(ValueText(edit, 1), "20240320");
  // The popup has no row of its own.
  int32_t pair[2] = {0, 0};
  EXPECT_EQ(popup->GetClientState().GetCurrentRow(pair), nullptr);
  EXPECT_EQ(pair[0], -1);
}

}  // namespace calendar_kind_test
}  // namespace qz::test
