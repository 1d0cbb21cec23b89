// The pictures of organizers and schedulers on the production road, drawn on the server
// for a host that leaves its pages to the browser (as the HTTP host does): the kinds made
// by their catalogue row on a page attached to the stand-in host, whose "MainModel" gives
// their planning object and its day colours, painted into a cairo surface and read back
// by their pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/OrganizerPainter.h"
#include "drawing/painters/PaintService.h"
#include "drawing/painters/SchedulerPainter.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "drawing/styles/StyleSets.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/OrganizerKind.h"
#include "engine/kinds/SchedulerKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/host/ModuleState.h"
#include "foundation/testing/TestClock.h"
#include "platform/TextCodec.h"
#include "standins/host/HostKitStub.h"

namespace qz::test {
namespace planning_pictures_test {

CDateTime At(int day, int hour, int minute = 0) {
  CDateTime t;
  t.m_date = CDate(2024, 3, day);
  t.m_nMilliseconds = uint32_t((hour * 60 + minute) * 60000);
  return t;
}
int64_t PaintTime(int day, int hour, int minute = 0) {
  return int64_t(At(day, hour, minute).GetDayNumber()) * kOrganizerMsPerDay + (hour * 60 + minute) * 60000;
}

standin::HostKitClient& Kit() {
  static auto* kit = new standin::HostKitClient(QZ_LIB_DIR);
  return *kit;
}

// Colours as the planning object gives them and the surface reads them back (0x00BBGGRR).
constexpr uint32_t kGreen = 0x00FF00u;
constexpr uint32_t kRed = 0x0000FFu;
constexpr uint32_t kBlue = 0xFF0000u;
constexpr uint32_t kYellow = 0x00FFFFu;
constexpr uint32_t kMagenta = 0xFF00FFu;
constexpr uint32_t kCyan = 0xFFFF00u;
// The organizer's base day style's border colour: its hour lines.
constexpr uint32_t kHourLine = 0xE0BFA5u;

// What a painter drew: the pixels (0x00BBGGRR) and the stand-in painter's log.
struct CPicture {
  int32_t nWidth = 0;
  std::vector<uint32_t> pixels;
  std::vector<std::string> log;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(nWidth) + size_t(x)] & 0xFFFFFFu; }
};

CPicture Paint(CPainter& painter, int32_t width, int32_t height) {
  CPicture picture;
  picture.nWidth = width;
  picture.pixels.resize(size_t(width) * size_t(height));
  StandInPainter().Reset();
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{width, height}, 0, 0);
  EXPECT_NE(surface, nullptr);
  if (!surface) return picture;
  {
    CDrawContext context;
    context.SetSurface(surface);
    painter.Paint(context);
  }
  EXPECT_TRUE(surface->ReadPixels(0, 0, width, height, picture.pixels.data()));
  surface->Release();
  picture.log = StandInPainter().Log();
  return picture;
}

// The rectangles of the texts drawn (the log's "DrawText ... \"text\" l,t,r,b").
struct CDrawnText {
  std::string sText;
  RECT rect{};
};
std::vector<CDrawnText> DrawnTexts(const std::vector<std::string>& log) {
  std::vector<CDrawnText> texts;
  for (const std::string& line : log) {
    if (line.rfind("DrawText", 0) != 0) continue;
    const size_t open = line.find('"'), close = line.rfind('"');
    if (open == std::string::npos || close <= open) continue;
    CDrawnText text;
    text.sText = line.substr(open + 1, close - open - 1);
    if (std::sscanf(line.c_str() + close + 1, " %d,%d,%d,%d", &text.rect.left, &text.rect.top, &text.rect.right,
                    &text.rect.bottom) == 4) {
      texts.push_back(text);
    }
  }
  return texts;
}

// The texts drawn within a row [top, bottom], each with the width it was last measured
// at before (-1: never measured).
struct CHeaderLabel {
  std::string sText;
  RECT rect{};
  int32_t nMeasured = -1;
};
std::vector<CHeaderLabel> LabelsIn(const std::vector<std::string>& log, int32_t top, int32_t bottom) {
  std::vector<CHeaderLabel> labels;
  std::vector<std::pair<std::string, int32_t>> measured;
  for (const std::string& line : log) {
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open) continue;
    const std::string text = line.substr(open + 1, close - open - 1);
    RECT r{};
    if (line.rfind("MeasureText", 0) == 0 &&
        std::sscanf(line.c_str() + close + 1, " -> %d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4) {
      measured.emplace_back(text, r.right - r.left);
    }
    if (line.rfind("DrawText", 0) != 0 || text.empty() ||
        std::sscanf(line.c_str() + close + 1, " %d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4 ||
        r.top < top || r.bottom > bottom) {
      continue;
    }
    CHeaderLabel label{text, r, -1};
    for (auto it = measured.rbegin(); it != measured.rend() && label.nMeasured < 0; ++it) {
      if (it->first == text) label.nMeasured = it->second;
    }
    labels.push_back(label);
  }
  return labels;
}

// The painter a control makes (kind 1) as the painter class it is; null when it is
// another.
template <class TPainter, class TKind>
std::unique_ptr<TPainter> MakePainter(TKind& kind) {
  std::unique_ptr<CPainter> made(kind.CreatePainter(kHelperKindPainter));
  auto* painter = dynamic_cast<TPainter*>(made.get());
  if (painter) (void)made.release();
  return std::unique_ptr<TPainter>(painter);
}

class PlanningPicturesTest : public AjaxFixture {
 protected:
  void SetUp() override {
    clock.local = CSystemTime{2024, 3, 1, 4, 10, 0, 0, 0};  // Monday 4 March 2024
    AjaxFixture::SetUp();
    kit.Reset();
    // The host draws no page itself: the painters place their captions all the same.
    Module().nHostFlags &= ~kHostFlag4;
  }
  void TearDown() override {
    Module().nHostFlags = m_nHostFlags;
    AjaxFixture::TearDown();
    kit.Reset();
  }

  // An organizer showing the current week.
  COrganizerKind* AddOrganizer(const std::string& alias, int32_t width, int32_t height) {
    COrganizerKind* org = AddKind<COrganizerKind>(m_page, kTypeOrganizer, alias.c_str());
    if (!org) return nullptr;
    org->SetSize(width, height);
    org->ShowNow();
    return org;
  }
  // An appointment of 09:00 to 11:00 on a day of March 2024, in its colour.
  static IPlanningAppointment* AddMeeting(COrganizerKind& org, int day, uint32_t colour) {
    const CDateTime start = At(day, 9), end = At(day, 11);
    IPlanningAppointment* meeting = org.GetPlanning()->Add(0, &start, &end, 0xFF000001u, 0, 0, 0, 0);
    if (meeting) meeting->SetWord(kPlanningColour, int32_t(colour));
    return meeting;
  }

  // A scheduler from Monday 4 March 2024, `unit` pixels an hour (a day of 08:00-18:00
  // is ten of them long), its resource headers 82 wide when they stand left of the days,
  // a row (or a column) for each resource.
  CSchedulerKind* AddScheduler(const std::string& alias, int32_t width, int32_t height, int32_t unit,
                               std::initializer_list<const char16_t*> resources) {
    CSchedulerKind* sch = AddKind<CSchedulerKind>(m_page, kTypeScheduler, alias.c_str());
    if (!sch) return nullptr;
    sch->SetFirstDate(At(4, 0), 1);
    sch->SetSize(width, height);
    sch->SetSizeWord(1, 80);
    sch->SetSizeWord(3, unit);
    for (const char16_t* name : resources) sch->AddResource(name);
    return sch;
  }

  CFixedClock clock;
  standin::HostKitClient& kit = Kit();
  uint32_t m_nHostFlags = Module().nHostFlags;
};

// An organizer's week: its appointment drawn in its colour, each day's header written
// inside its own column, and the planning object's own colour of a date (not a
// resource's) behind that day's time cells; in the month view behind the date's cell.
TEST_F(PlanningPicturesTest, TheOrganizersPictureShowsItsAppointmentsHeadersAndDayColours) {
  kit.SetPlanningDayColour("", 2024, 3, 6, kGreen);
  kit.SetPlanningDayColour("Salle A", 2024, 3, 7, kBlue);
  int n = 0;
  for (const intptr_t mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "the week" : "the month");
    kit.SetPlanningAnswer("Mode", mode);
    kit.SetPlanningAnswer("AllDayZone", 0);
    COrganizerKind* org = AddOrganizer("ORG_Picture" + std::to_string(n++), 490, 400);
    ASSERT_NE(org, nullptr);
    IPlanningAppointment* meeting = AddMeeting(*org, 5, kRed);
    ASSERT_NE(meeting, nullptr);
    meeting->SetText(kPlanningTitle, u"Revue");
    const auto painter = MakePainter<COrganizerPainter>(*org);
    ASSERT_NE(painter, nullptr);
    const CPicture picture = Paint(*painter, 490, 400);
    int32_t red = 0;
    for (const uint32_t pixel : picture.pixels) red += (pixel & 0xFFFFFFu) == kRed ? 1 : 0;
    EXPECT_GT(red, 50) << "the appointment";
    if (mode == 2) {
      RECT coloured{}, plain{};
      ASSERT_TRUE(painter->GetDateCellRect(u"20240306", 1, coloured));
      ASSERT_TRUE(painter->GetDateCellRect(u"20240307", 1, plain));
      EXPECT_EQ(picture.At(coloured.right - 8, coloured.bottom - 4), kGreen);
      EXPECT_NE(picture.At(plain.right - 8, plain.bottom - 4), kBlue);
      continue;
    }
    // The cells of 6 March green between their lines; 7 March's not blue.
    RECT coloured{}, plain{};
    ASSERT_TRUE(painter->GetRangeRect(PaintTime(6, 14), PaintTime(6, 14, 30), kOrganizerBody, coloured));
    ASSERT_TRUE(painter->GetRangeRect(PaintTime(7, 14), PaintTime(7, 14, 30), kOrganizerBody, plain));
    EXPECT_EQ(picture.At((coloured.left + coloured.right) / 2, (coloured.top + coloured.bottom) / 2), kGreen);
    EXPECT_NE(picture.At((plain.left + plain.right) / 2, (plain.top + plain.bottom) / 2), kBlue);
    // Each day header inside its day's column, in the header row.
    const RECT header = painter->GetWeekdayHeaderRect();
    const int32_t column = painter->GetColumnWidth();
    int32_t headers = 0;
    for (const CDrawnText& text : DrawnTexts(picture.log)) {
      if (text.sText.empty() || text.rect.top < header.top || text.rect.bottom > header.bottom + 1) continue;
      ++headers;
      const int32_t day = (text.rect.left - header.left) / column;
      EXPECT_GE(text.rect.left, header.left) << text.sText;
      EXPECT_LE(text.rect.right, header.left + (day + 1) * column + 1) << text.sText;
    }
    EXPECT_EQ(headers, 7);
  }
}

// A scheduler draws a cell for each displayed day of each resource (their hour lines
// show them), each resource's days in that resource's colours from the planning object,
// not the planning object's own.
TEST_F(PlanningPicturesTest, ASchedulerDrawsEachDayOfEachResourceInTheResourcesColours) {
  kit.SetPlanningAnswer("ResourceKind", 2);  // resources down the side, time across
  kit.SetPlanningDayColour("Salle A", 2024, 3, 5, kGreen);
  kit.SetPlanningDayColour("Salle B", 2024, 3, 6, kBlue);
  kit.SetPlanningDayColour("", 2024, 3, 4, kRed);
  // Resource headers 82 wide: the area from x 82; 10 pixels an hour: a day is 100 wide.
  CSchedulerKind* sch = AddScheduler("SCH_Salles", 400, 200, 10, {u"Salle A", u"Salle B"});
  ASSERT_NE(sch, nullptr);
  std::unique_ptr<CPainter> painter(sch->CreatePainter(kHelperKindPainter));
  ASSERT_NE(painter, nullptr);
  const CPicture picture = Paint(*painter, 400, 200);
  // Two header rows of 20: Salle A's row from y 40, Salle B's from 120; Monday from x 82,
  // Tuesday from 182, Wednesday from 282. 09:00's line 10 pixels into a day; 12:48
  // between two lines.
  for (const int32_t middle : {80, 160}) {
    for (const int32_t day : {82, 182, 282}) {
      EXPECT_EQ(picture.At(day + 10, middle), kHourLine) << "the day from x " << day << ", y " << middle;
    }
  }
  EXPECT_EQ(picture.At(229, 80), kGreen) << "Salle A on Tuesday";
  EXPECT_NE(picture.At(229, 160), kGreen) << "Salle B on Tuesday";
  EXPECT_EQ(picture.At(329, 160), kBlue) << "Salle B on Wednesday";
  EXPECT_NE(picture.At(329, 80), kBlue) << "Salle A on Wednesday";
  EXPECT_NE(picture.At(129, 80), kRed) << "the planning object's own colour is not a resource's";
}

// A vertical scheduler (resources across, time downwards) writes each day's label at the
// day's top in its hour column and the day's hour labels below it, never over it.
TEST_F(PlanningPicturesTest, AVerticalSchedulersHourLabelsKeepClearOfItsDayLabels) {
  kit.SetPlanningAnswer("ResourceKind", 1);
  CSchedulerKind* sch = AddScheduler("SCH_Vertical", 320, 400, 6, {u"Salle A"});  // a day 60 high
  ASSERT_NE(sch, nullptr);
  std::unique_ptr<CPainter> painter(sch->CreatePainter(kHelperKindPainter));
  ASSERT_NE(painter, nullptr);
  const CPicture picture = Paint(*painter, 320, 400);
  std::vector<RECT> days, hours;
  for (const CDrawnText& text : DrawnTexts(picture.log)) {
    if (text.sText.empty() || text.sText == "Salle A") continue;
    (text.sText.find(':') != std::string::npos ? hours : days).push_back(text.rect);
  }
  EXPECT_GE(days.size(), 3u);
  EXPECT_GE(hours.size(), 3u);
  for (const RECT& day : days) {
    for (const RECT& hour : hours) {
      const bool apart = hour.bottom <= day.top || hour.top >= day.bottom || hour.right <= day.left ||
                         hour.left >= day.right;
      EXPECT_TRUE(apart) << "day label " << day.top << ".." << day.bottom << ", hour label " << hour.top << ".."
                         << hour.bottom;
    }
  }
}


// A week whose planning object hides Wednesdays: six columns share the organizer's width,
// Wednesday has no header, and Thursday's appointment sits in the third column (the
// fourth when no day is hidden). The hidden days are counted once for the whole paint.
TEST_F(PlanningPicturesTest, AnOrganizersHiddenDayTakesNoColumn) {
  const struct {
    intptr_t hidden;  // weekdays, bit 0 Monday
    int32_t columns;
    int32_t thursday;
  } cases[] = {{0, 7, 3}, {1 << 2, 6, 2}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hidden);
    kit.SetPlanningAnswer("Mode", 1);
    kit.SetPlanningAnswer("AllDayZone", 0);
    kit.SetPlanningAnswer("HiddenWeekdays", c.hidden);
    COrganizerKind* org = AddOrganizer("ORG_Hidden" + std::to_string(n++), 490, 400);
    ASSERT_NE(org, nullptr);
    ASSERT_NE(AddMeeting(*org, 7, kRed), nullptr);
    const auto painter = MakePainter<COrganizerPainter>(*org);
    ASSERT_NE(painter, nullptr);
    const CPicture picture = Paint(*painter, 490, 400);
    EXPECT_EQ(painter->HiddenDayCounts().GetRebuildCount(), 1);
    const RECT area = painter->GetAreaRect(kOrganizerBody);
    const int32_t column = painter->GetColumnWidth();
    EXPECT_EQ(column, (area.right - area.left) / c.columns);
    RECT thursday{};
    ASSERT_TRUE(painter->GetRangeRect(PaintTime(7, 14), PaintTime(7, 14, 30), kOrganizerBody, thursday));
    EXPECT_EQ(thursday.left, area.left + c.thursday * column);
    // Every red pixel in Thursday's column.
    int32_t inside = 0, outside = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (picture.At(x, y) != kRed) continue;
        (x >= thursday.left && x < thursday.left + column ? inside : outside) += 1;
      }
    }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
    // One header per shown day, none of them Wednesday's.
    const RECT header = painter->GetWeekdayHeaderRect();
    const std::vector<CHeaderLabel> labels = LabelsIn(picture.log, header.top, header.bottom + 1);
    EXPECT_EQ(labels.size(), size_t(c.columns));
    if (c.hidden) {
      for (const std::u16string& mask : HeaderLabelMasks(u"JJJJ J")) {
        const std::string wednesday = platform::Utf16ToUtf8(org->PaintView().FormatDate(u"20240306", mask).c_str());
        for (const CHeaderLabel& label : labels) EXPECT_NE(label.sText, wednesday);
      }
    }
    m_page->RemoveChild(org);
  }
}

// A scheduler whose planning object hides Wednesdays draws Thursday's cells where
// Wednesday's stood and marks today; with the week-label flag it draws Wednesday and
// marks no day as today.
TEST_F(PlanningPicturesTest, ASchedulersWalkSkipsHiddenDaysUnlessTheWeekLabelFlagIsSet) {
  kit.SetPlanningAnswer("ResourceKind", 2);
  kit.SetPlanningAnswer("HiddenWeekdays", 1 << 2);
  kit.SetPlanningDayColour("Salle A", 2024, 3, 6, kBlue);
  kit.SetPlanningDayColour("Salle A", 2024, 3, 7, kGreen);
  int n = 0;
  for (const bool week : {false, true}) {
    SCOPED_TRACE(week ? "week-label flag" : "no flag");
    kit.SetPlanningAnswer("WeekLabelFlag", week ? 1 : 0);
    CSchedulerKind* sch = AddScheduler("SCH_Hidden" + std::to_string(n++), 500, 200, 10, {u"Salle A"});
    ASSERT_NE(sch, nullptr);
    sch->GetOrganizerStyles()->S(CCalendarStyleSet::kToday).SetBackColour(kYellow);
    const auto painter = MakePainter<CSchedulerPainter>(*sch);
    ASSERT_NE(painter, nullptr);
    const CPicture picture = Paint(*painter, 500, 200);
    const RECT area = painter->GetAreaRect();
    const RECT row = painter->GetResourceRect(0);
    const int32_t y = (row.top + row.bottom) / 2;
    // Between two lines of Monday's and of the third column's day (12:42).
    const uint32_t monday = picture.At(area.left + 47, y), third = picture.At(area.left + 247, y);
    EXPECT_EQ(third, week ? kBlue : kGreen);
    EXPECT_EQ(monday == kYellow, !week);
    // No cell of Wednesday's without the flag.
    int32_t wednesday = 0;
    for (int x = area.left; x < area.right; ++x) wednesday += picture.At(x, y) == kBlue ? 1 : 0;
    EXPECT_EQ(wednesday > 0, week);
    EXPECT_EQ(painter->IsDayHidden(2), !week);
  }
}

// The lines between resources and between days take S1's border colour and width, and
// go when the width is 0; a vertical scheduler's band, above its days, is drawn in O7.
TEST_F(PlanningPicturesTest, ASchedulersLinesTakeTheBaseBorderAndItsBandCellsTheirStyle) {
  kit.SetPlanningAnswer("ResourceKind", 2);
  int n = 0;
  for (const int32_t width : {3, 0}) {
    SCOPED_TRACE(width);
    CSchedulerKind* sch = AddScheduler("SCH_Lines" + std::to_string(n++), 400, 200, 10, {u"Salle A", u"Salle B"});
    ASSERT_NE(sch, nullptr);
    CElementStyle& base = sch->GetOrganizerStyles()->S(CCalendarStyleSet::kBaseDay);
    base.SetBorderColour(kMagenta);
    base.SetBorderWidth(width);
    const auto painter = MakePainter<CSchedulerPainter>(*sch);
    ASSERT_NE(painter, nullptr);
    const CPicture picture = Paint(*painter, 400, 200);
    const RECT area = painter->GetAreaRect();
    const RECT a = painter->GetResourceRect(0);
    const int32_t x = area.left + 47, y = (a.top + a.bottom) / 2;  // inside Monday's 12:30 cell
    // Salle A's last pixel rows, and the last column but one of Monday.
    for (const int32_t row : {a.bottom - 1, a.bottom - 3}) {
      EXPECT_EQ(picture.At(x, row) == kMagenta, width > 0) << "row " << row;
    }
    EXPECT_NE(picture.At(x, a.bottom - 4), kMagenta);
    EXPECT_EQ(picture.At(area.left + 98, y) == kMagenta, width > 0) << "Monday's end";
  }
  kit.SetPlanningAnswer("ResourceKind", 1);
  CSchedulerKind* sch = AddScheduler("SCH_Band", 320, 400, 6, {u"Salle A"});
  ASSERT_NE(sch, nullptr);
  sch->GetOrganizerStyles()->O(7).SetBackColour(kCyan);
  const auto painter = MakePainter<CSchedulerPainter>(*sch);
  ASSERT_NE(painter, nullptr);
  const CPicture picture = Paint(*painter, 320, 400);
  const RECT band = painter->GetBandCell(0, 0);
  ASSERT_LT(band.top, band.bottom);
  EXPECT_EQ(picture.At((band.left + band.right) / 2, (band.top + band.bottom) / 2), kCyan);
}

// A day header too narrow for its label shows a shorter form of it, down to the day
// number, each whole within its cell: the organizer's and the scheduler's.
TEST_F(PlanningPicturesTest, ANarrowDayHeaderShowsAShorterWholeLabel) {
  kit.SetPlanningAnswer("Mode", 1);
  kit.SetPlanningAnswer("ResourceKind", 2);
  COrganizerKind* org = AddOrganizer("ORG_Narrow", 330, 300);
  ASSERT_NE(org, nullptr);
  const auto agenda = MakePainter<COrganizerPainter>(*org);
  ASSERT_NE(agenda, nullptr);
  const RECT header = agenda->GetWeekdayHeaderRect();
  CSchedulerKind* sch = AddScheduler("SCH_Narrow", 400, 200, 5, {u"Salle A"});  // days 50 wide
  ASSERT_NE(sch, nullptr);
  const auto planner = MakePainter<CSchedulerPainter>(*sch);
  ASSERT_NE(planner, nullptr);
  const struct {
    const char* what;
    CPainter* painter;
    int32_t width, height;
    RECT row;
    std::u16string full;  // Monday's whole label
  } cases[] = {
      {"organizer", agenda.get(), 330, 300, header, org->PaintView().FormatDate(u"20240304", u"JJJJ J (MMM)")},
      {"scheduler", planner.get(), 400, 200, RECT{0, 0, 400, planner->GetAreaRect().top},
       sch->PaintView().FormatDate(u"20240304", u"JJJJ J MMMM AAAA")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CPicture picture = Paint(*c.painter, c.width, c.height);
    int32_t days = 0;
    for (const CHeaderLabel& label : LabelsIn(picture.log, c.row.top, c.row.bottom + 1)) {
      if (label.sText.find(':') != std::string::npos) continue;  // an hour
      ++days;
      EXPECT_NE(label.sText, platform::Utf16ToUtf8(c.full.c_str()));
      ASSERT_GE(label.nMeasured, 0) << label.sText;
      EXPECT_LE(label.nMeasured, label.rect.right - label.rect.left) << label.sText;
    }
    EXPECT_GE(days, 7);
  }
}

}  // namespace planning_pictures_test
}  // namespace qz::test
