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

constexpr uint32_t kArea = 0xFFFFFFu;   // white
constexpr uint32_t kLine = 0x000000u;   // black
constexpr uint32_t kHeader = 0x808080u;
constexpr uint32_t kBar = 0x0000FFu;    // red in COLORREF order
constexpr uint32_t kOwn = 0x00FF00u;    // green

class CSchedulerDouble final : public ISchedulerPaintedControl {
 public:
  int32_t GetInnerWidth() override { return width; }
  int32_t GetInnerHeight() override { return height; }
  bool TestState4() override { return false; }
  bool IsVertical() override { return vertical; }
  int32_t GetResourceCount() override { return count; }
  int32_t GetOwnResourceSize(int32_t index) override { return index == ownIndex ? ownSize : -1; }
  int32_t GetMinimumResourceSize() override { return 20; }
  bool FitsResources() override { return false; }
  int32_t GetResourceHeaderSize() override { return headerSize; }
  int32_t GetHeaderHeight() override { return 10; }
  int32_t GetHoursPerDay() override { return 10; }
  int32_t GetUnitSize() override { return 3; }  // 30 pixels a day, 3 an hour
  bool ShowsTimes() override { return true; }
  bool IsHalfDay() override { return false; }
  int32_t GetDisplayedDayCount() override { return 2; }
  int32_t GetFirstResourceOffset() override { return 0; }
  uint32_t GetAreaColour() override { return kArea; }
  uint32_t GetLineColour() override { return kLine; }
  uint32_t GetResourceColour(int32_t index) override { return index == 1 ? kOwn : 0xFF000000u; }
  uint32_t GetHeaderColour() override { return kHeader; }
  void ListBars(std::vector<CSchedulerBar>& out) override { out = bars; }

  int32_t width = 120;
  int32_t height = 80;
  bool vertical = false;
  int32_t count = 2;
  int32_t ownIndex = -1;
  int32_t ownSize = -1;
  int32_t headerSize = 18;  // the header value is 20
  std::vector<CSchedulerBar> bars;
};

class SchedulerPainterTest : public PainterFixture {
 protected:
  // The control painted on a white surface, read back as ARGB pixels.
  std::vector<uint32_t> PaintPixels(CSchedulerDouble& control, int32_t w, int32_t h) {
    IPaintSurface* surface = CreatePaintSurface(CPaintSize{w, h}, 0, 0);
    EXPECT_NE(surface, nullptr);
    std::vector<uint32_t> pixels;
    if (!surface) return pixels;
    {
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
    for (int y = 0; y < h; ++y) std::memcpy(&pixels[size_t(y) * size_t(w)], data + y * stride, size_t(w) * 4);
    cairo_surface_destroy(png);
    m_width = w;
    return pixels;
  }
  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const { return pixels[size_t(y * m_width + x)]; }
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
  CSchedulerDouble control;
  // Resource 1, from day 0 at 50% (5 hours: 15 px) to day 1 at 0% (30 px).
  control.bars = {CSchedulerBar{1, 0, 0.5, 1, 0.0, kBar}, CSchedulerBar{5, 0, 0.0, 0, 1.0, kBar}};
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

TEST_F(SchedulerPainterTest, ACode75NotificationRecomputesTheHeaderValue) {
  CSchedulerDouble control;
  CSchedulerPainter painter(&control);
  EXPECT_EQ(painter.GetHeaderValue(), 20);
  control.headerSize = 40;
  EXPECT_EQ(painter.GetHeaderValue(), 20);  // kept
  painter.NotifyState(75, 0, 0);
  EXPECT_EQ(painter.GetHeaderValue(), 42);
}

}  // namespace scheduler_painter_test
}  // namespace qz::test
