// The pictures of organizers and schedulers on the production road, drawn on the server
// for a host that leaves its pages to the browser (as the HTTP host does): the kinds made
// by their catalogue row on a page attached to the stand-in host, whose "MainModel" gives
// their planning object and its day colours, painted into a cairo surface and read back
// by their pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/OrganizerPainter.h"
#include "drawing/painters/PaintService.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "drawing/styles/StyleSets.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/OrganizerKind.h"
#include "engine/kinds/SchedulerKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/host/ModuleState.h"
#include "foundation/testing/TestClock.h"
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
    const std::string alias = "ORG_Picture" + std::to_string(n++);
    COrganizerKind* org = AddKind<COrganizerKind>(m_page, kTypeOrganizer, alias.c_str());
    ASSERT_NE(org, nullptr);
    org->SetSize(490, 400);
    org->ShowNow();
    const CDateTime start = At(5, 9), end = At(5, 11);
    IPlanningAppointment* meeting = org->GetPlanning()->Add(0, &start, &end, 0xFF000001u, 0, 0, 0, 0);
    meeting->SetText(kPlanningTitle, u"Revue");
    meeting->SetWord(kPlanningColour, int32_t(kRed));
    std::unique_ptr<CPainter> made(org->CreatePainter(kHelperKindPainter));
    auto* painter = dynamic_cast<COrganizerPainter*>(made.get());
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
  CSchedulerKind* sch = AddKind<CSchedulerKind>(m_page, kTypeScheduler, "SCH_Salles");
  ASSERT_NE(sch, nullptr);
  sch->SetFirstDate(At(4, 0), 1);
  sch->SetSize(400, 200);
  sch->SetSizeWord(1, 80);  // resource headers 82 wide: the area from x 82
  sch->SetSizeWord(3, 10);  // 10 pixels an hour: a day of 08:00-18:00 is 100 wide
  sch->AddResource(u"Salle A");
  sch->AddResource(u"Salle B");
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
  CSchedulerKind* sch = AddKind<CSchedulerKind>(m_page, kTypeScheduler, "SCH_Vertical");
  ASSERT_NE(sch, nullptr);
  sch->SetFirstDate(At(4, 0), 1);
  sch->SetSize(320, 400);
  sch->SetSizeWord(3, 6);  // 6 pixels an hour: a day of 08:00-18:00 is 60 high
  sch->AddResource(u"Salle A");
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

}  // namespace planning_pictures_test
}  // namespace qz::test
