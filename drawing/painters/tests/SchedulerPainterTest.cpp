// The scheduler's painter on the stand-in painter service: the hour-label steps and the
// visible resources as tables, and the resource rows, lines, headers and appointments
// read back pixel by pixel, horizontal and vertical.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "drawing/painters/SchedulerPainter.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "foundation/testing/TempDirectory.h"

namespace qz::test {
namespace scheduler_painter_test {

// All these are COLORREF values, 0x00BBGGRR, and all differ, so the colour of a single pixel tells
// which part of the scheduler painted it. Compare them with pixels through Argb(), which swaps red
// and blue.
constexpr uint32_t kArea = 0xFFFFFFu;   // white
constexpr uint32_t kLine = 0x000000u;   // black
constexpr uint32_t kHeader = 0x808080u;
constexpr uint32_t kBar = 0x0000FFu;    // red in COLORREF order
constexpr uint32_t kOwn = 0x00FF00u;    // green
constexpr uint32_t kOther = 0xFF0000u;  // blue
constexpr uint32_t kThird = 0x00FFFFu;  // yellow
constexpr uint32_t kPart9 = 0x404040u;
constexpr uint32_t kPart10 = 0xC0C0C0u;

// Stands in for the scheduler control the painter asks for its data. What the tests vary is a
// public field with a default, and the rest is a fixed answer. The defaults give two resources in
// rows of 20 and two days of 30 pixels, with the area starting at x 20, y 10; the coordinates in
// the tests are derived from these numbers, so changing a default shifts them.
class CSchedulerDouble final : public ISchedulerPaintedControl {
 public:
  int32_t GetInnerWidth() override { return width; }
  int32_t GetInnerHeight() override { return height; }
  bool TestState4() override { return greyed; }
  bool IsVertical() override { return vertical; }
  int32_t GetResourceCount() override { return count; }
  // -1 means that the resource has no size of its own and gets the 20 of GetMinimumResourceSize().
  // With ownIndex left at -1 this holds for both resources, as no index matches.
  int32_t GetOwnResourceSize(int32_t index) override { return index == ownIndex ? ownSize : -1; }
  int32_t GetMinimumResourceSize() override { return 20; }
  bool FitsResources() override { return false; }
  int32_t GetResourceHeaderSize() override { return headerSize; }
  int32_t GetHeaderHeight() override { return 10; }
  int32_t GetHoursPerDay() override { return 10; }
  int32_t GetUnitSize() override { return unit; }  // 3: 30 pixels a day, 3 an hour
  bool ShowsTimes() override { return showsTimes; }
  bool IsHalfDay() override { return halfDay; }
  int32_t GetDisplayedDayCount() override { return 2; }
  int32_t GetFirstResourceOffset() override { return 0; }
  uint32_t GetAreaColour() override { return kArea; }
  uint32_t GetLineColour() override { return kLine; }
  // Resource 0 gets 0xFF000000, which is no colour of its own: its header is then expected in
  // GetHeaderColour().
  uint32_t GetResourceColour(int32_t index) override { return index == 1 ? kOwn : 0xFF000000u; }
  uint32_t GetHeaderColour() override { return kHeader; }
  void ListBars(std::vector<CSchedulerBar>& out) override {
    // The order of this entry against "before" and "after" is what one test checks, so the three
    // calls write to the same list.
    calls.push_back("list");
    out = bars;
  }
  std::u16string GetResourceCaption(int32_t index) override {
    // The cast also covers a negative index, which becomes a huge number and gives the empty
    // caption.
    return size_t(index) < captions.size() ? captions[size_t(index)] : std::u16string();
  }
  void BeforeDrawingAppointments() override { calls.push_back("before"); }
  void AfterDrawingAppointments() override { calls.push_back("after"); }
  bool IsWeekLabelFlag() override { return week; }
  std::u16string GetLabelMask() override { return labelMask; }
  bool IsHeaderLevel() override { return headerLevel; }
  bool HasUpperRow() override { return upperRow; }
  int32_t GetHeaderRowHeight() override { return rowHeight; }
  int32_t GetTimeScaleSize() override { return timeScale; }
  bool HasBand() override { return band; }
  bool IsCascade() override { return cascade; }
  int32_t GetBandHeight() override { return 20; }
  int32_t GetLineHeight() override { return 6; }
  void GetWorkingDay(int32_t& startMs, int32_t& endMs) override {
    // 08:00 to 18:00 has to agree with the 10 of GetHoursPerDay() and with Bar(), which turns
    // hours into fractions of this same day. Changing one of them alone would move the bars away
    // from the expected rectangles.
    startMs = 8 * 3600000;
    endMs = 18 * 3600000;
  }
  std::u16string FormatHourLabel(int32_t msOfDay) override {
    // Two digits are built by hand and the minutes are dropped: 32400000 ms is hour 9 and gives
    // "09:00".
    const int32_t hour = msOfDay / 3600000;
    return std::u16string{char16_t(u'0' + hour / 10), char16_t(u'0' + hour % 10), u':', u'0', u'0'};
  }
  // Part 9 is expected below the control, one time scale wide, and part 10 to the right of the
  // headers. Both show only when the surface is larger than the control.
  uint32_t GetPartColour(int32_t part) override { return part == 9 ? kPart9 : kPart10; }

  int32_t width = 120;
  int32_t height = 80;
  bool vertical = false;
  int32_t count = 2;
  int32_t ownIndex = -1;
  int32_t ownSize = -1;
  int32_t headerSize = 18;  // the header value is 20
  std::vector<CSchedulerBar> bars;
  bool week = false;
  std::u16string labelMask;
  bool headerLevel = false;
  bool upperRow = false;
  // At 0 the header is the 10 of GetHeaderHeight(). A positive value makes its height follow the
  // number of rows: 20 with two rows moves the area down to y 40.
  int32_t rowHeight = 0;
  int32_t timeScale = -1;
  bool band = false;
  bool cascade = false;
  bool showsTimes = true;
  bool halfDay = false;
  int32_t unit = 3;
  bool greyed = false;
  std::vector<std::u16string> captions;
  std::vector<std::string> calls;
};

// A bar of resource `resource` on day 0 of a 08:00-18:00 day, from `from` to `to` hours.
CSchedulerBar Bar(int32_t resource, double from, double to, uint32_t colour) {
  constexpr int64_t kDay0 = 19787LL * 86400000;  // 4 March 2024
  // The fractions count from 08:00 over ten hours: 9 to 10 gives 0.1 to 0.2. Hours outside the
  // working day are not clamped here, so 19 gives 1.1 and 0 gives -0.8; a test that needs a value
  // within 0 to 1 must set it itself. The bar starts and ends on day 0.
  CSchedulerBar bar{resource, 0, (from - 8) / 10, 0, (to - 8) / 10, colour};
  bar.nStart = kDay0 + int64_t(from * 3600000);
  bar.nEnd = kDay0 + int64_t(to * 3600000);
  return bar;
}

// Paints a control into a surface of its own and hands the result back as a plain pixel array.
// PaintPixels() also remembers the width that At() needs, so At() fits the array of the latest
// call only; do not mix arrays of different widths.
class SchedulerPainterTest : public PainterFixture {
 protected:
  // The control painted on a white surface, read back as ARGB pixels.
  std::vector<uint32_t> PaintPixels(CSchedulerDouble& control, int32_t w, int32_t h) {
    IPaintSurface* surface = CreatePaintSurface(CPaintSize{w, h}, 0, 0);
    EXPECT_NE(surface, nullptr);
    std::vector<uint32_t> pixels;
    // The ASSERT macros cannot be used in a function that returns a value, so the failed check is
    // recorded by EXPECT and the function leaves by hand.
    if (!surface) return pixels;
    {
      // The block ends the painter and the context before the surface is released below, since the
      // context keeps using a surface it does not own.
      CDrawContext context;
      context.SetSurface(surface);
      CSchedulerPainter painter(&control);
      painter.Paint(context);
    }
    CTempDirectory directory;
    const std::string path = directory.NativePath("scheduler.png");
    EXPECT_TRUE(StandInPainter().WritePng(surface, path));
    surface->Release();
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    pixels.resize(size_t(w) * size_t(h));
    // Copied row by row because cairo's stride may be wider than w x 4 bytes; one copy of the
    // whole block would then skew the picture.
    for (int y = 0; y < h; ++y) std::memcpy(&pixels[size_t(y) * size_t(w)], data + y * stride, size_t(w) * 4);
    cairo_surface_destroy(png);
    m_width = w;
    return pixels;
  }
  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const { return pixels[size_t(y * m_width + x)]; }
  // Swaps the outer bytes and sets full alpha: kBar 0x0000FF becomes 0xFFFF0000 and kOther
  // 0xFF0000 becomes 0xFF0000FF, while green stays in place.
  static uint32_t Argb(uint32_t colorref) {
    return 0xFF000000u | ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
  }
  int m_width = 0;
};

TEST(SchedulerPainterRulesTest, HourLabelsThinOutWhenHoursAreShort) {
  struct CCase {
    int32_t pixelsPerHour, labelSize;
    bool halfDay;
    int32_t step;
  };
  // The step doubles until the label is narrower than its cell. At 20 pixels an hour two hours
  // give 40, too little for 50, so the step is 4, although 3 hours would do. At 50 against 50 the
  // label does not fit either and the step is 2. Half days give 12 whatever the width.
  const CCase cases[] = {
      {30, 50, false, 2}, {10, 50, false, 8}, {60, 50, false, 1}, {20, 50, false, 4},
      {50, 50, false, 2}, {60, 50, true, 12}, {5, 50, true, 12},
  };
  for (const CCase& c : cases) {
    EXPECT_EQ(CSchedulerPainter::HourLabelStep(c.pixelsPerHour, c.labelSize, c.halfDay), c.step)
        << c.pixelsPerHour << " px per hour, " << c.labelSize << " px labels";
  }
}

TEST(SchedulerPainterRulesTest, TheVisibleResourcesFollowTheOffsetAndTheExtent) {
  struct CCase {
    int32_t count, size, offset, extent;
    int32_t first, last;
  };
  // nLast is one past the last visible resource, so it may equal the count. nFirst starts one row
  // ahead of the offset: 200 / 40 would be 5, the result is 4. At offset 0 that would be -1 and is
  // held at 0, with (0 + 80 + 39) / 40 = 2 as the end. Without resources the range is empty.
  const CCase cases[] = {
      {3, 40, 50, 80, 0, 3},    // first (50 - 40) / 40 = 0, last min(3, 4)
      {10, 40, 200, 80, 4, 7},  // (200 - 40) / 40, (200 + 80 + 39) / 40
      {10, 40, 0, 80, 0, 2},
      {0, 40, 0, 80, 0, 0},
  };
  for (const CCase& c : cases) {
    const CResourceRange range = CSchedulerPainter::VisibleResources(c.count, c.size, c.offset, c.extent);
    EXPECT_EQ(range.nFirst, c.first) << c.offset;
    EXPECT_EQ(range.nLast, c.last) << c.offset;
  }
}

TEST_F(SchedulerPainterTest, AHorizontalSchedulerDrawsRowsHeadersAndAppointments) {
  // The second bar below names resource 5, although the control reports two; the painter has to
  // get through a list with such a bar in it.
  CSchedulerDouble control;
  // Resource 1, from day 0 at 50% (5 hours: 15 px) to day 1 at 0% (30 px).
  control.bars = {CSchedulerBar{1, 0, 0.5, 1, 0.0, kBar}, CSchedulerBar{5, 0, 0.0, 0, 1.0, kBar}};
  // The bar runs from 20 + 15 = 35 to 20 + 30 = 50, less 4 pixels, so x 45 is its last column and
  // 46 is area again. Downwards it begins one pixel inside its row, at y 31, which leaves y 30 in
  // the area colour.
  const std::vector<uint32_t> pixels = PaintPixels(control, 120, 80);
  // The area starts at x 20 (header value), y 10; rows of 20: resource 0 at 10..30,
  // resource 1 at 30..50, a line on each row's last line and above the first.
  const struct {
    const char* what;
    int x, y;
    uint32_t colour;
  } expected[] = {
      {"the area", 60, 20, kArea},
      {"the line above the first resource", 60, 10, kLine},
      {"the line after resource 0", 60, 29, kLine},
      {"the line after resource 1", 60, 49, kLine},
      {"below the resources: the area", 60, 60, kArea},
      {"the bar's start", 35, 35, kBar},
      {"the bar's end, 4 pixels off", 45, 35, kBar},
      {"past the bar's end", 46, 35, kArea},
      {"before the bar's start", 34, 35, kArea},
      {"the bar's top line stays the row's", 40, 30, kArea},
      {"resource 0's header: the default colour", 5, 20, kHeader},
      {"resource 1's header: its own colour", 5, 40, kOwn},
  };
  for (const auto& e : expected) EXPECT_EQ(At(pixels, e.x, e.y), Argb(e.colour)) << e.what;
}

TEST_F(SchedulerPainterTest, AVerticalSchedulerPutsResourcesAcrossAndTimeDownwards) {
  CSchedulerDouble control;
  control.vertical = true;
  control.ownIndex = 0;
  control.ownSize = 30;  // resource 0 is 30 wide, resource 1 the default 20
  control.bars = {CSchedulerBar{1, 0, 0.0, 0, 0.5, kBar}};
  // Time now runs down: half of a 30 pixel day ends the bar at 10 + 15 = 25, so y 24 is its last
  // line. Across, it starts one pixel inside the resource, and the 4 pixels come off its right
  // side, 70 - 4 = 66, not off its end in time.
  const std::vector<uint32_t> pixels = PaintPixels(control, 120, 80);
  // The area from x 20, y 10; resource 0 at x 20..50, resource 1 at 50..70; the bar
  // from y 10 to 25, x 51..66.
  const struct {
    const char* what;
    int x, y;
    uint32_t colour;
  } expected[] = {
      {"the line left of the first resource", 20, 40, kLine},
      {"the line after resource 0", 49, 40, kLine},
      {"the line after resource 1", 69, 40, kLine},
      {"the bar", 55, 15, kBar},
      {"the bar's last line", 55, 24, kBar},
      {"below the bar", 55, 26, kArea},
      {"resource 1's header above the area", 60, 5, kOwn},
      {"resource 0's header", 30, 5, kHeader},
  };
  for (const auto& e : expected) EXPECT_EQ(At(pixels, e.x, e.y), Argb(e.colour)) << e.what;
}

TEST(SchedulerPainterRulesTest, HeaderRowsAndMaskFollowTheLabelFlagsAndTheMask) {
  struct CCase {
    const char* what;
    bool vertical, week;
    const char16_t* mask;
    bool headerLevel, upperRow, times, halfDay;
    int32_t rows;
    const char16_t* headerMask;
  };
  // A horizontal header starts with the day row, gets an hour row if times are shown and days are
  // not halved, one row for each further part of the label mask, and one for the header level. So
  // "JJ|MM|AA" gives 1 + 1 + 2 = 4. With week labels the header level adds nothing to the three
  // rows, but the upper row does. A vertical header ignores the mask and both flags.
  const CCase cases[] = {
      {"days and hours", false, false, u"", false, false, true, false, 2, u"JJJJ J MMMM AAAA"},
      {"days only", false, false, u"", false, false, false, false, 1, u"JJJJ J MMMM AAAA"},
      {"half days show no hour row", false, false, u"", false, false, true, true, 1, u"JJJJ J MMMM AAAA"},
      {"a month line", false, false, u"JJ|MMMM", false, false, true, false, 3, u"JJJJ J MMMM AAAA"},
      {"a double day line keeps its row", false, false, u"JJ|MM|AA", false, false, true, false, 4, u"JJJJ J MMMM AAAA"},
      {"the header level adds the upper row", false, false, u"", true, false, true, false, 3, u"JJJJ J MMMM AAAA"},
      {"week labels: years, months, hours", false, true, u"", true, false, true, false, 3, u"MMMM"},
      {"week labels with the upper row", false, true, u"", false, true, true, false, 4, u"MMMM"},
      {"vertical: no year, no month line", true, false, u"JJ|MM", true, true, true, false, 2, u"JJJJ J MMMM AAAA"},
      {"vertical week labels", true, true, u"", false, false, false, false, 1, u"MMMM AAAA"},
  };
  for (const CCase& c : cases) {
    CSchedulerDouble control;
    control.vertical = c.vertical;
    control.week = c.week;
    control.labelMask = c.mask;
    control.headerLevel = c.headerLevel;
    control.upperRow = c.upperRow;
    control.showsTimes = c.times;
    control.halfDay = c.halfDay;
    control.rowHeight = 15;
    CSchedulerPainter painter(&control);
    EXPECT_EQ(painter.GetHeaderRowCount(), c.rows) << c.what;
    // A vertical header is one row high however many rows are counted, because the hours stand
    // beside the area there. A horizontal one grows with them: 3 rows x 15 = 45.
    EXPECT_EQ(painter.GetHeaderHeight(), c.vertical ? 15 : 15 * c.rows) << c.what;
    EXPECT_TRUE(painter.GetHeaderMask() == c.headerMask) << c.what;
  }
}

TEST(SchedulerPainterRulesTest, TheHourColumnOfAVerticalScheduler) {
  struct CCase {
    bool vertical, times, halfDay;
    int32_t timeScale, width;
  };
  // The size of 60 is given in all cases, which shows where it is ignored: without an hour scale
  // the vertical column is 144, and a horizontal scheduler uses the header value, 18 + 2 = 20.
  const CCase cases[] = {
      {true, false, false, 60, 144},  // no times: 144 pixels
      {true, true, true, 60, 144},    // half days too
      {true, true, false, 60, 60},    // the control's time-scale size
      {false, true, false, 60, 20},   // horizontal: the header value
  };
  for (const CCase& c : cases) {
    CSchedulerDouble control;
    control.vertical = c.vertical;
    control.showsTimes = c.times;
    control.halfDay = c.halfDay;
    control.timeScale = c.timeScale;
    // Made anew for each case and after the fields are set, since a painter keeps the header value
    // it has once computed.
    CSchedulerPainter painter(&control);
    EXPECT_EQ(painter.GetTimeScaleWidth(), c.width) << c.vertical << c.times << c.halfDay;
  }
}

TEST(SchedulerPainterRulesTest, BarsGetTheirColumnsBandRowsAndMilestoneSquares) {
  CSchedulerDouble control;
  control.width = 400;
  control.height = 200;
  control.unit = 30;  // 300 pixels a day, 30 an hour; the area from x 20, y 10
  // Rows of 20: resource 0 at y 10..30 (bars from 11), resource 1 at 30..50.
  CSchedulerBar allDay = Bar(0, 0, 23.99, kBar);
  allDay.bAllDay = true;
  CSchedulerBar milestone = Bar(1, 12, 12, kBar);
  milestone.bMilestone = true;
  CSchedulerBar lateMilestone = Bar(1, 19, 19, kBar);
  lateMilestone.bMilestone = true;
  // Bar() gives 1.1 for 19:00, so the fractions are set to the end of the day by hand. The times
  // stay at 19:00, after the working day's end at 18:00, and the milestone is expected to have an
  // empty rectangle.
  lateMilestone.dStartFraction = lateMilestone.dEndFraction = 1.0;
  struct CCase {
    const char* what;
    bool vertical, band, cascade;
    std::vector<CSchedulerBar> bars;
    std::vector<RECT> rects;  // one per bar, in order
  };
  // Along the time axis 9:00 is 20 + 30 = 50 and 10:00 is 80, less 4 gives 76. Across, two columns
  // share 18 pixels, 9 each: column 1 takes y 11..20 and column 0 y 20..29. When vertical, the 4
  // pixels come off each column's width instead, 21..30 becoming 21..26, and the times keep their
  // full length, 40..70. In the cascade each bar is 13 high, and the second starts 5 lower so that
  // both end within the row.
  const std::vector<CCase> cases = {
      // 9-10, 9:30-11, 10-10:30: columns 0, 1, 0 of two; column 0 at the bottom.
      {"horizontal overlap",
       false,
       false,
       false,
       {Bar(0, 9, 10, kBar), Bar(0, 9.5, 11, kBar), Bar(0, 10, 10.5, kBar)},
       {RECT{50, 20, 76, 29}, RECT{65, 11, 106, 20}, RECT{80, 20, 91, 29}}},
      {"vertical overlap side by side",
       true,
       false,
       false,
       {Bar(0, 9, 10, kBar), Bar(0, 9.5, 11, kBar)},
       {RECT{21, 40, 26, 70}, RECT{30, 55, 35, 100}}},
      {"an appointment alone keeps its row", false, false, false, {Bar(1, 9, 10, kBar)}, {RECT{50, 31, 76, 50}}},
      {"an all-day appointment without a band has none", false, false, false, {allDay}, {RECT{0, 0, 0, 0}}},
      // The band row of day 0 in resource 0: pitch 6 (the line height), 4 more at the
      // bottom, the right 4 pixels off.
      {"an all-day appointment in the band", false, true, false, {allDay, allDay}, {RECT{20, 11, 316, 21}, RECT{20, 17, 316, 27}}},
      // A square of side 2 x ((19 - 2) / 2) = 16 centred on 12:00 (x 140) in row 1.
      {"a milestone in the working day", false, false, false, {milestone}, {RECT{132, 32, 148, 48}}},
      {"a milestone after it", false, false, false, {lateMilestone}, {RECT{0, 0, 0, 0}}},
      {"cascade: 70% of the height, moved down", false, false, true, {Bar(0, 9, 10, kBar), Bar(0, 9.5, 11, kBar)},
       {RECT{50, 11, 76, 24}, RECT{65, 16, 106, 29}}},
  };
  for (const CCase& c : cases) {
    control.vertical = c.vertical;
    control.band = c.band;
    control.cascade = c.cascade;
    // A copy, because the layout writes the columns into the bars and the table is const.
    std::vector<CSchedulerBar> bars = c.bars;
    CSchedulerPainter painter(&control);
    // Must come before GetBarRect(), which places a bar by the columns found here. It needs the
    // complete list, since a bar's share of the row depends on the others it overlaps.
    painter.LayoutBars(bars, c.band);
    ASSERT_EQ(bars.size(), c.rects.size()) << c.what;
    for (size_t i = 0; i < bars.size(); ++i) {
      const RECT r = painter.GetBarRect(bars[i]);
      const RECT& e = c.rects[i];
      // RECT is a plain struct without a comparison operator, so the sides are compared one by
      // one.
      EXPECT_TRUE(r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom)
          << c.what << " #" << i << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
  }
}

TEST_F(SchedulerPainterTest, OverlappingBarsBandRowsAndMilestonesArePainted) {
  CSchedulerDouble control;
  control.width = 400;
  control.height = 200;
  control.unit = 30;
  control.band = true;
  CSchedulerBar allDay = Bar(1, 0, 23.99, kThird);
  allDay.bAllDay = true;
  CSchedulerBar milestone = Bar(1, 12, 12, kOther);
  milestone.bMilestone = true;
  // The all-day bar and the milestone lie in the same row and overlap around 12:00. The pixel at
  // 140,36 must show the milestone, so it has to be painted after the band.
  control.bars = {Bar(0, 9, 10, kBar), Bar(0, 9.5, 11, kOwn), Bar(0, 10, 10.5, kOther), allDay, milestone};
  // The surface is 60 wider and 20 higher than the control's 400 x 200, which leaves the margins
  // where the two strips are looked for.
  const std::vector<uint32_t> pixels = PaintPixels(control, 460, 220);
  const struct {
    const char* what;
    int x, y;
    uint32_t colour;
  } expected[] = {
      {"9-10 in column 0, below", 60, 25, kBar},
      {"9:30-11 in column 1, above", 70, 15, kOwn},
      {"above 9-10 before 9:30: the area", 60, 15, kArea},
      {"10-10:30 back in column 0", 85, 25, kOther},
      {"the all-day appointment's band row", 200, 33, kThird},
      {"the milestone's square over it", 140, 36, kOther},
      {"beside the milestone", 131, 36, kThird},
      {"the strip right of the control over the headers", 430, 5, kPart10},
      {"the strip below the control, one time scale wide", 10, 210, kPart9},
  };
  for (const auto& e : expected) EXPECT_EQ(At(pixels, e.x, e.y), Argb(e.colour)) << e.what;
  // The strips do not fill the margins: the right one ends with the headers at y 10, and the lower
  // one ends with the time scale at x 20. These two checks probe just outside them.
  EXPECT_NE(At(pixels, 430, 100), Argb(kPart10)) << "beside the control below the headers";
  EXPECT_NE(At(pixels, 100, 210), Argb(kPart9)) << "below the control past the time scale";
}

TEST_F(SchedulerPainterTest, ResourceCaptionsAreWrittenInTheirHeadersGreyedInState4) {
  // Headers 60 wide (x 0..60), rows of 20 from y 10: resource 0 on the default grey,
  // resource 1 on its own green; only resource 1 has a caption.
  struct CInk {
    int32_t inked = 0;  // pixels off the green
    int32_t grey = 0;   // of them, pixels with red in them (grey ink; black has none)
  };
  const auto ink = [this](const std::vector<uint32_t>& pixels, int top) {
    CInk found;
    // 19 lines and not 20, as the row's last line is the black separator and would count as ink.
    for (int y = top; y < top + 19; ++y) {
      for (int x = 0; x < 60; ++x) {
        const uint32_t p = At(pixels, x, y);
        if (p == Argb(kOwn)) continue;
        ++found.inked;
        // Black text blended into green has no red at any coverage, so smoothed edges cannot pass
        // for grey. The threshold asks for a clear amount of red.
        if (((p >> 16) & 0xFF) > 0x40) ++found.grey;
      }
    }
    return found;
  };
  for (const bool greyed : {false, true}) {
    CSchedulerDouble control;
    control.width = 200;
    // 58 + 2 gives the header value 60, the width the pixel loops go through.
    control.headerSize = 58;
    control.greyed = greyed;
    control.captions = {u"", u"Room"};
    const std::vector<uint32_t> pixels = PaintPixels(control, 200, 80);
    const CInk own = ink(pixels, 30);
    EXPECT_GT(own.inked, 10) << "the caption is written, greyed " << greyed;
    if (greyed) {
      EXPECT_GT(own.grey, 0) << "greyed ink";
    } else {
      EXPECT_EQ(own.grey, 0) << "black ink";
    }
    int32_t stray = 0;
    // Leaves out y 10 and y 29, where the lines above and below resource 0 run, so a pixel of
    // another colour here can only be stray text.
    for (int y = 11; y < 29; ++y) {
      for (int x = 0; x < 60; ++x) stray += At(pixels, x, y) != Argb(kHeader) ? 1 : 0;
    }
    EXPECT_EQ(stray, 0) << "resource 0 has no caption";
  }
}

TEST_F(SchedulerPainterTest, TheControlIsToldBeforeAndAfterTheAppointmentsAreDrawn) {
  CSchedulerDouble control;
  control.bars = {CSchedulerBar{0, 0, 0.0, 0, 0.5, kBar}};
  (void)PaintPixels(control, 120, 80);
  // The whole list is compared: the bars are fetched after the first notice, and one painting
  // makes each call once. A control may therefore prepare its appointments in
  // BeforeDrawingAppointments().
  EXPECT_EQ(control.calls, (std::vector<std::string>{"before", "list", "after"}));
}

TEST_F(SchedulerPainterTest, HourLabelsAreDrawnAtTheirStep) {
  // 20 pixels an hour: labels "HH:00" need more, so they thin out to 2 or 4 hours.
  CSchedulerDouble control;
  control.width = 460;
  control.height = 120;
  control.unit = 20;
  control.rowHeight = 20;  // two rows: days above hours; the area from y 40
  // This first surface serves only to measure the label. Its width depends on the font in use, so
  // the expected step is computed by the painter's own rule and not written as a number.
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{460, 120}, 0, 0);
  ASSERT_NE(surface, nullptr);
  int32_t step = 0;
  {
    CDrawContext context;
    context.SetSurface(surface);
    CSchedulerPainter painter(&control);
    const int32_t size = painter.GetHourLabelSize(&context);
    // Guarantees that a label is wider than an hour. Otherwise the step would be 1 and the loop
    // below would never meet an hour without a line.
    ASSERT_GT(size, 20) << "the label's width";
    step = CSchedulerPainter::HourLabelStep(20, size, false);
  }
  surface->Release();
  ASSERT_GT(step, 1);
  const std::vector<uint32_t> pixels = PaintPixels(control, 460, 120);
  // A line starts each label's cell in the hour row (y 20..40) of day 0 (x from 20).
  for (int32_t hour = 0; hour < 10; ++hour) {
    // The left edge of the hour's cell, close to the foot of the hour row. With a step of 4 the
    // lines are expected at hours 0, 4 and 8, which is x 20, 100 and 180, and plain header colour
    // at the others.
    const uint32_t at = At(pixels, 20 + hour * 20, 38);
    if (hour % step == 0) {
      EXPECT_EQ(at, Argb(kLine)) << hour;
    } else {
      EXPECT_EQ(at, Argb(kHeader)) << hour;
    }
  }
  // The first label's text lies in its cell.
  int32_t inked = 0;
  for (int y = 21; y < 39; ++y) {
    // Stays inside the first cell, clear of its left line at x 20 and of the next label's line at
    // 20 + step x 20, so what differs from the header colour is text.
    for (int x = 22; x < 20 + step * 20 - 1; ++x) inked += At(pixels, x, y) != Argb(kHeader) ? 1 : 0;
  }
  EXPECT_GT(inked, 0);
}

TEST_F(SchedulerPainterTest, ACode75NotificationRecomputesTheHeaderValue) {
  CSchedulerDouble control;
  CSchedulerPainter painter(&control);
  EXPECT_EQ(painter.GetHeaderValue(), 20);
  control.headerSize = 40;
  // The header size is now 40, but the painter still answers with the value computed at the first
  // call.
  EXPECT_EQ(painter.GetHeaderValue(), 20);  // kept
  // Drops the kept value, and the next call gives 40 + 2 = 42. A control that changes its header
  // size must send this code, or the painter goes on with the old width.
  painter.NotifyState(75, 0, 0);
  EXPECT_EQ(painter.GetHeaderValue(), 42);
}

}  // namespace scheduler_painter_test
}  // namespace qz::test
