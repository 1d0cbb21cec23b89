// The calendar painter on the stand-in painter service (cairo): its layout by the
// rules of the month sheet, and the pixels of a sheet drawn into a surface and read
// back from the PNG the service writes. The calendar is a small double of the
// interface the calendar kind implements.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/painters/CalendarPainter.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/palette/tests/PaletteTestSupport.h"
#include "drawing/styles/StyleSets.h"
#include "foundation/host/ModuleState.h"
#include "foundation/testing/TempDirectory.h"

namespace qz {
namespace calendar_painter_test {

using CalendarPainterTest = test::DrawingServicesFixture;

// The control option that shows the footer.
constexpr uint32_t kCalendarFooterBit = 0x2;

class CCalendarDouble final : public ICalendarPaintedControl {
 public:
  int32_t GetInnerWidth() override { return width; }
  int32_t GetInnerHeight() override { return height; }
  bool TestState4() override { return greyed; }
  uint32_t GetPaintOptions() override { return options; }
  int32_t GetFirstDayOfWeek() const override { return firstDay; }
  std::u16string_view GetDisplayedMonth() override { return month; }
  std::u16string_view GetToday() override { return u"20240229"; }
  bool IsNavigationBlocked(int32_t) override { return false; }
  void GetDayInfo(CCalendarDay& day, std::u16string_view date) override {
    day = CCalendarDay{};
    day.nDay = (date[6] - u'0') * 10 + (date[7] - u'0');
    if (date == outOfRange) day.nFlags |= kDayOutOfRange;
    if (date.substr(0, 6) != month.substr(0, 6)) day.nFlags |= kDayOtherMonth;
    if (date == u"20240229") day.nFlags |= kDayToday;
    if (date == selected) day.nFlags |= kDaySelected;
    const int weekday = DateDayOfWeek(date);
    if (weekday == 0) day.nFlags |= kDaySunday;
    if (weekday == 6) day.nFlags |= kDaySaturday;
  }
  std::u16string GetWeekdayName(int32_t column) override { return std::u16string(1, u"LMMJVSD"[column]); }
  std::u16string FormatDate(std::u16string_view, std::u16string_view mask) override {
    masks.emplace_back(mask);
    return u"mars 2024";
  }
  std::u16string GetFooterText() override { return footer; }
  std::u16string GetTitleFormat() override { return titleFormat; }
  bool TestState1Or5() override { return state1Or5; }
  bool SuppressesGrid() override { return suppressed; }
  const CElementStyle* GetSpecialDateStyle(const CCalendarDay& day) override {
    return day.nFlags & kDayOtherMonth ? (specialOther ? &special : nullptr)
                                       : (day.nDay == 14 ? &special : nullptr);
  }
  std::u16string GetWeekdayNameFormat(bool full) override { return full ? u"JJJJ" : u"JJJ"; }
  CCalendarStyleSet* GetCalendarStyles() override { return &styles; }
  uint32_t GetBackgroundColour() override { return 0xFF000000u; }

  int32_t width = 74;
  int32_t height = 81;
  uint32_t options = 0;
  int32_t firstDay = 1;
  std::u16string month = u"20240301";
  std::u16string selected = u"20240315";
  std::u16string outOfRange;
  std::u16string footer = u"Total";
  std::u16string titleFormat;
  bool greyed = false;
  bool state1Or5 = false;
  bool suppressed = false;
  bool specialOther = false;  // the last day of February has its own style too
  CElementStyle special;      // 14 March's own style
  std::vector<std::u16string> masks;
  CCalendarStyleSet styles;
};

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST_F(CalendarPainterTest, TheSheetIsLaidOutByItsRules) {
  struct CCase {
    const char* what;
    int32_t width, height;
    uint32_t options;
    int32_t gridLines;
    const char* grid;
    const char* cell;  // row 2, column 2
    const char* previous;
  };
  const CCase cases[] = {
      // 70 x 81 without footer: rows of 10, the grid from 20 (21 with grid lines) to 81;
      // 61 = 6 x 10 + 1 gives row 2 one more pixel.
      {"no lines", 70, 81, 0, 0, "0,20,70,81", "20,40,30,51", "0,0,10,10"},
      {"lines", 70, 81, 0, 1, "0,21,70,81", "20,41,30,51", "0,0,10,10"},
      // 74 wide: remainder 4 widens columns 0, 2, 4, 6; a footer takes the last ninth.
      {"footer", 74, 90, kCalendarFooterBit, 0, "0,20,74,80", "21,40,32,50", "0,0,10,10"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    CCalendarDouble calendar;
    calendar.width = c.width;
    calendar.height = c.height;
    calendar.options = c.options;
    calendar.styles.SetGrid(c.gridLines, 0x808080u);
    CCalendarPainter painter(&calendar);
    EXPECT_EQ(RectText(painter.GetGridRect()), c.grid);
    EXPECT_EQ(RectText(painter.GetCellRect(2, 2)), c.cell);
    EXPECT_EQ(RectText(painter.GetPartRect(2)), c.previous);
  }
  // Cells of dates: mode 1 the month shown only, mode 2 also the months around it.
  CCalendarDouble calendar;
  calendar.styles.SetGrid(0, 0);
  CCalendarPainter painter(&calendar);
  RECT rect{};
  ASSERT_TRUE(painter.GetDateCellRect(u"20240315", 1, rect));
  EXPECT_EQ(RectText(rect), "40,40,50,50");  // row 2, column 4, without remainder pixels
  EXPECT_FALSE(painter.GetDateCellRect(u"20240226", 1, rect));
  ASSERT_TRUE(painter.GetDateCellRect(u"20240226", 2, rect));
  EXPECT_EQ(RectText(rect), "0,20,10,30");
  EXPECT_TRUE(painter.GetDateCellRect(u"20240407", 2, rect));
  EXPECT_EQ(RectText(rect), "60,70,70,80");
  EXPECT_FALSE(painter.GetDateCellRect(u"20240408", 2, rect));  // row 6
  EXPECT_FALSE(painter.GetDateCellRect(u"20240230", 2, rect));
  // A footer caption wider than 80 widens the footer on both sides.
  calendar.options = kCalendarFooterBit;
  EXPECT_EQ(RectText(painter.GetFooterRect(100)), "-14,72,88,81");
}

uint32_t PixelAt(cairo_surface_t* png, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  uint32_t pixel = 0;
  std::memcpy(&pixel, data + y * stride + x * 4, 4);
  return pixel;
}

// One solid colour imposed by a style.
void Solid(CElementStyle& style, uint32_t colour) {
  style.SetKind(CFrameStyle::kKindFilled);
  style.SetBackColour(colour);
  style.SetOptionBits(kStyleImposesBackColour | kStyleImposesFrame, true);
}

TEST_F(CalendarPainterTest, TheSheetIsDrawnInItsStylesColours) {
  constexpr uint32_t kRed = 0x0000FFu, kGreen = 0x00FF00u, kBlue = 0xFF0000u, kWhite = 0xFFFFFFu;
  // The module paints on the server in the designer's mode, where it lays texts out itself.
  Module().nHostFlags |= kHostFlag4;
  for (int32_t lines : {0, 1}) {
    SCOPED_TRACE(lines);
    CCalendarDouble calendar;
    CCalendarStyleSet& s = calendar.styles;
    s.SetGrid(lines, 0x808080u);
    Solid(s.S(CCalendarStyleSet::kBaseDay), kWhite);
    s.S(CCalendarStyleSet::kBaseDay).Caption().Font().KeptLogFont().lfHeight = -4;  // day numbers stay small
    for (int32_t n : {CCalendarStyleSet::kOddRowDay, CCalendarStyleSet::kEvenRowDay, CCalendarStyleSet::kSaturday}) {
      Solid(s.S(n), kWhite);
    }
    Solid(s.S(CCalendarStyleSet::kTitle), kRed);
    Solid(s.S(CCalendarStyleSet::kToday), kGreen);
    Solid(s.S(CCalendarStyleSet::kSelectedDay), kBlue);
    CCalendarPainter painter(&calendar);
    IPaintSurface* surface = CreatePaintSurface(CPaintSize{74, 81}, 0, 0);
    ASSERT_NE(surface, nullptr);
    {
      CDrawContext context;
      context.SetSurface(surface);
      painter.Paint(context);
    }
    test::CTempDirectory directory;
    const std::string path = directory.NativePath("calendar.png");
    ASSERT_TRUE(test::StandInPainter().WritePng(surface, path));
    surface->Release();
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    // Without grid lines: the title row red, today (29 February, row 0 column 3) green,
    // the selected 15 March (row 2, column 4: 11 x 11 with the remainder pixels) blue,
    // its neighbours white. Grid lines move the grid down one pixel and draw grey
    // borders over the cells' edges.
    const uint32_t top = lines ? 1 : 0;
    const struct {
      int x, y;
      uint32_t pixel;
    } pixels[] = {
        {12, 2, 0xFFFF0000u},
        {33, int(22 + top), 0xFF00FF00u},
        {44, int(42 + top), 0xFF0000FFu},
        {52, 50, 0xFF0000FFu},
        {54, int(42 + top), 0xFFFFFFFFu},
        {44, int(53 + top), 0xFFFFFFFFu},
        {12, int(31 + top), 0xFFFFFFFFu},
    };
    for (const auto& p : pixels) EXPECT_EQ(PixelAt(png, p.x, p.y), p.pixel) << p.x << "," << p.y;
    if (lines) {
      EXPECT_EQ(PixelAt(png, 5, 21), 0xFF808080u);   // the top border of the first cell
      EXPECT_EQ(PixelAt(png, 42, 45), 0xFF808080u);  // the border between columns 3 and 4
    } else {
      EXPECT_EQ(PixelAt(png, 42, 41), 0xFF0000FFu);  // the selected cell's first column
    }
    cairo_surface_destroy(png);
  }
}

// A site image of one colour per frame, frames side by side (the double's site).
IPaintImage* MakeFramesImage(const std::vector<uint32_t>& frames, int32_t side) {
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{side * int32_t(frames.size()), side}, 0, 0);
  if (!surface) return nullptr;
  for (size_t i = 0; i < frames.size(); ++i) {
    const CBrushSpec brush(frames[i]);
    surface->FillRect(&brush, 0, side * int32_t(i), 0, side, side);
  }
  IPaintImage* image = CreatePaintImage(surface, 0);
  surface->Release();
  return image;
}

class CCalendarWithImages final : public ICalendarPaintedControl {
 public:
  int32_t GetInnerWidth() override { return base.width; }
  int32_t GetInnerHeight() override { return base.height; }
  bool TestState4() override { return greyed; }
  uint32_t GetPaintOptions() override { return 0; }
  int32_t GetFirstDayOfWeek() const override { return 1; }
  std::u16string_view GetDisplayedMonth() override { return base.month; }
  std::u16string_view GetToday() override { return u"20240229"; }
  bool IsNavigationBlocked(int32_t) override { return false; }
  void GetDayInfo(CCalendarDay& day, std::u16string_view date) override { day = CCalendarDay{}; (void)date; }
  std::u16string GetWeekdayName(int32_t) override { return u""; }
  std::u16string FormatDate(std::u16string_view, std::u16string_view) override { return u""; }
  std::u16string GetFooterText() override { return u""; }
  std::u16string GetWeekdayNameFormat(bool full) override { return full ? u"JJJJ" : u"JJJ"; }
  CCalendarStyleSet* GetCalendarStyles() override { return &base.styles; }
  uint32_t GetBackgroundColour() override { return 0xFF000000u; }
  std::u16string GetBackgroundImageName() override { return background; }
  IPaintImage* LoadPaintImage(const std::u16string& name, int32_t& width, int32_t& height) override {
    loads.push_back(name);
    // Three frames (red, green, blue) for the previous month, one blue frame for the
    // next, a yellow background; any other name is no image of the site.
    std::vector<uint32_t> frames;
    if (name == u"prev.png") frames = {0x0000FFu, 0x00FF00u, 0xFF0000u};
    if (name == u"next.png") frames = {0xFF0000u};
    if (name == u"back.png") frames = {0x00FFFFu};
    if (frames.empty()) return nullptr;
    width = 10 * int32_t(frames.size());
    height = 10;
    return MakeFramesImage(frames, 10);
  }

  CCalendarDouble base;
  bool greyed = false;
  std::u16string background = u"back.png";
  std::vector<std::u16string> loads;
};

TEST_F(CalendarPainterTest, ButtonAndBackgroundImagesComeFromTheSite) {
  Module().nHostFlags |= kHostFlag4;
  CCalendarWithImages calendar;
  calendar.base.styles.S(CCalendarStyleSet::kBaseDay).Caption().Font().KeptLogFont().lfHeight = -4;
  calendar.base.styles.SetGrid(0, 0);
  calendar.base.styles.SetButtonImages(u"next.png", u"prev.png");
  CCalendarPainter painter(&calendar);
  const auto paint = [&](const char* name) {
    IPaintSurface* surface = CreatePaintSurface(CPaintSize{74, 81}, 0, 0);
    EXPECT_NE(surface, nullptr);
    {
      CDrawContext context;
      context.SetSurface(surface);
      painter.Paint(context);
    }
    test::CTempDirectory directory;
    const std::string path = directory.NativePath(name);
    EXPECT_TRUE(test::StandInPainter().WritePng(surface, path));
    surface->Release();
    return cairo_image_surface_create_from_png(path.c_str());
  };
  cairo_surface_t* png = paint("images.png");
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  // Buttons with images are squares of the title's height less 2 (10 - 2) at the
  // grid's edges: the previous one shows its first frame (red), the next one its only
  // frame (blue); the weekday row, drawn without a background, shows the yellow one.
  EXPECT_EQ(PixelAt(png, 4, 5), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(png, 69, 5), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(png, 40, 15), 0xFFFFFF00u);
  cairo_surface_destroy(png);
  RECT part = painter.GetPartRect(2);
  EXPECT_EQ(RectText(part), "0,1,8,9");
  // A greyed calendar shows the third frame; the images stay loaded between paints
  // until the painter is reset, and the background follows its name.
  calendar.greyed = true;
  png = paint("greyed.png");
  EXPECT_EQ(PixelAt(png, 4, 5), 0xFF0000FFu);
  cairo_surface_destroy(png);
  EXPECT_EQ(calendar.loads.size(), 3u);
  painter.Reset();
  calendar.background = u"";
  calendar.base.styles.SetButtonImages(u"missing.png", u"");
  png = paint("reset.png");
  // No image: the chevron buttons of 10 x 10 again, and no background.
  EXPECT_EQ(RectText(painter.GetPartRect(2)), "0,0,10,10");
  EXPECT_NE(PixelAt(png, 40, 15), 0xFFFFFF00u);
  cairo_surface_destroy(png);
  EXPECT_EQ(calendar.loads.size(), 4u);
}

// The sheet drawn into a surface of that size with the control at (x, 0), read back.
cairo_surface_t* PaintSheet(CCalendarPainter& painter, int32_t width, int32_t height, int32_t x = 0) {
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{width, height}, 0, 0);
  if (!surface) return nullptr;
  {
    CDrawContext context;
    context.SetSurface(surface);
    context.SetOffset(x, 0);
    painter.Paint(context);
  }
  test::CTempDirectory directory;
  const std::string path = directory.NativePath("sheet.png");
  const bool written = test::StandInPainter().WritePng(surface, path);
  surface->Release();
  return written ? cairo_image_surface_create_from_png(path.c_str()) : nullptr;
}

// The drawing calls that write a text (the text in quotes).
std::vector<std::string> TextCalls(const std::vector<std::string>& log, const std::string& call,
                                   const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& line : log) {
    if (line.rfind(call, 0) == 0 && line.find("\"" + text + "\"") != std::string::npos) found.push_back(line);
  }
  return found;
}

// The title in the control's own mask ("MMMM AAAA" only without one); the footer's
// caption measured, the footer widened for it, drawn underlined, in 0xCC0000 while its
// colour is unset, and greyed in states 1 and 5.
TEST_F(CalendarPainterTest, TheTitleTakesTheControlsMaskAndTheFooterItsCaptionsWidth) {
  constexpr uint32_t kRed = 0x0000FFu, kWhite = 0xFFFFFFu;
  Module().nHostFlags |= kHostFlag4;
  CCalendarDouble calendar;
  calendar.height = 90;
  calendar.options = kCalendarFooterBit;
  calendar.titleFormat = u"MMMM";
  calendar.footer = u"Aujourd'hui : le jeudi 29 f\u00E9vrier 2024, jour de la semaine";
  CCalendarStyleSet& s = calendar.styles;
  s.SetGrid(0, 0);
  Solid(s.S(CCalendarStyleSet::kBaseDay), kWhite);
  s.S(CCalendarStyleSet::kBaseDay).Caption().Font().KeptLogFont().lfHeight = -8;
  s.S(CCalendarStyleSet::kBaseDay).Caption().SetTextColour(kStyleColourUnset);
  Solid(s.S(CCalendarStyleSet::kFooter), kRed);
  CCalendarPainter painter(&calendar);
  cairo_surface_t* png = PaintSheet(painter, 300, 90, 100);
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  ASSERT_FALSE(calendar.masks.empty());
  EXPECT_EQ(calendar.masks.front(), u"MMMM");
  // The caption's width as the service measured it gives the footer's sides.
  const std::string caption = "Aujourd'hui : le jeudi 29 f\xC3\xA9vrier 2024, jour de la semaine";
  const std::vector<std::string> measured = TextCalls(Log(), "MeasureText", caption);
  ASSERT_FALSE(measured.empty());
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(measured.front().c_str() + measured.front().rfind("-> ") + 3, "%d,%d,%d,%d", &left, &top,
                        &right, &bottom),
            4);
  const RECT footer = painter.GetFooterRect(right - left);
  ASSERT_LT(footer.left, -10) << measured.front();
  EXPECT_EQ(footer.right, 74 - footer.left);
  EXPECT_EQ(PixelAt(png, 100 + footer.left + 1, footer.top + 2), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(png, 100 + footer.right - 2, footer.top + 2), 0xFFFF0000u);
  EXPECT_NE(PixelAt(png, 100 + footer.left - 2, footer.top + 2), 0xFFFF0000u);
  cairo_surface_destroy(png);
  const std::vector<std::string> drawn = TextCalls(Log(), "DrawText", caption);
  ASSERT_FALSE(drawn.empty());
  for (const std::string& line : drawn) {
    EXPECT_NE(line.find(",underline)"), std::string::npos) << line;
    EXPECT_NE(line.find(",0xCC0000)"), std::string::npos) << line;
  }
  // Without a mask of its own: "MMMM AAAA". Greyed in state 1 or 5: the caption is no
  // longer drawn in its colour alone.
  calendar.titleFormat.clear();
  calendar.masks.clear();
  calendar.state1Or5 = true;
  test::StandInPainter().Reset();
  png = PaintSheet(painter, 300, 90, 100);
  cairo_surface_destroy(png);
  ASSERT_FALSE(calendar.masks.empty());
  EXPECT_EQ(calendar.masks.front(), u"MMMM AAAA");
  bool other = false;
  for (const std::string& line : TextCalls(Log(), "DrawText", caption)) {
    other = other || line.find(",0xCC0000)") == std::string::npos;
  }
  EXPECT_TRUE(other) << "greyed";
}

// The day's own style comes after today's and before the selection's (not on a day of
// another month unless option bit 4 says so); a day colour of the painter's provider
// becomes its background; unset text colours take the day defaults; a control that
// suppresses its grid draws no title, header or day.
class CColouredDays final : public ICalendarDayColours {
 public:
  uint32_t GetDayColour(std::u16string_view date) override { return date == u"20240320" ? 0x00FF00u : 0xFF000000u; }
};
class CPainterWithDayColours final : public CCalendarPainter {
 public:
  using CCalendarPainter::CCalendarPainter;
  ICalendarDayColours* GetDayColourProvider() override { return &colours; }
  CColouredDays colours;
};

TEST_F(CalendarPainterTest, ADaysOwnStyleAndColourAndTheTextDefaultsAreMerged) {
  constexpr uint32_t kRed = 0x0000FFu, kBlue = 0xFF0000u, kWhite = 0xFFFFFFu;
  Module().nHostFlags |= kHostFlag4;
  struct CDefaultTextColour {
    ~CDefaultTextColour() { Module().nDefaultTextColour = 0; }
  } restored;
  Module().nDefaultTextColour = 0x123456u;
  CCalendarDouble calendar;
  calendar.outOfRange = u"20240319";
  CCalendarStyleSet& s = calendar.styles;
  s.SetGrid(0, 0);
  Solid(s.S(CCalendarStyleSet::kBaseDay), kWhite);
  s.S(CCalendarStyleSet::kBaseDay).Caption().Font().KeptLogFont().lfHeight = -4;
  s.S(CCalendarStyleSet::kBaseDay).Caption().SetTextColour(kStyleColourUnset);
  Solid(s.S(CCalendarStyleSet::kSelectedDay), kBlue);
  s.S(CCalendarStyleSet::kOutOfRangeDay).Caption().SetTextColour(kStyleColourUnset);
  calendar.special.SetBackColour(kRed);
  calendar.specialOther = true;
  CPainterWithDayColours painter(&calendar);
  cairo_surface_t* png = PaintSheet(painter, 74, 81);
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  // 14 March (row 2, column 3) red; 20 March (row 3, column 2) green from the provider;
  // 15 March selected stays blue; the last days of February keep their style.
  EXPECT_EQ(PixelAt(png, 35, 42), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(png, 24, 52), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(png, 44, 42), 0xFF0000FFu);
  EXPECT_NE(PixelAt(png, 2, 22), 0xFFFF0000u);
  cairo_surface_destroy(png);
  // Day numbers whose colour is unset: 0xCC0000, the out-of-range day the default text
  // colour.
  const auto colourOf = [&](const char* label) {
    const std::vector<std::string> calls = TextCalls(Log(), "DrawText", label);
    return calls.empty() ? std::string() : calls.front();
  };
  EXPECT_NE(colourOf("18").find(",0xCC0000)"), std::string::npos) << colourOf("18");
  EXPECT_NE(colourOf("19").find(",0x123456)"), std::string::npos) << colourOf("19");
  // With option bit 4 the other month's days take their own style too.
  calendar.options = 0x10;
  png = PaintSheet(painter, 74, 81);
  EXPECT_EQ(PixelAt(png, 2, 22), 0xFFFF0000u);
  cairo_surface_destroy(png);
  // A suppressed grid: the background alone.
  calendar.suppressed = true;
  test::StandInPainter().Reset();
  png = PaintSheet(painter, 74, 81);
  cairo_surface_destroy(png);
  EXPECT_TRUE(TextCalls(Log(), "DrawText", "15").empty());
  EXPECT_TRUE(TextCalls(Log(), "DrawText", "mars 2024").empty());
  // The buttons' part state follows the control's greyed state.
  EXPECT_EQ(painter.GetPartState(2), 0);
  calendar.greyed = true;
  EXPECT_EQ(painter.GetPartState(2), 2);
}

// The pixels of a rectangle of a drawn sheet that are not the colour given.
struct CInk {
  int nCount = 0;
  int nLeft = 1 << 20, nTop = 1 << 20, nRight = -1, nBottom = -1;
};
CInk InkIn(cairo_surface_t* png, const RECT& r, uint32_t background) {
  CInk ink;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (PixelAt(png, x, y) == background) continue;
      ++ink.nCount;
      ink.nLeft = std::min(ink.nLeft, x);
      ink.nRight = std::max(ink.nRight, x + 1);
      ink.nTop = std::min(ink.nTop, y);
      ink.nBottom = std::max(ink.nBottom, y + 1);
    }
  }
  return ink;
}
// How many pixels of the rectangle have that colour.
int CountIn(cairo_surface_t* png, const RECT& r, uint32_t pixel) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += PixelAt(png, x, y) == pixel ? 1 : 0;
  }
  return n;
}

// How many pixels of the rectangle are of the texts' default colour (0xCC0000, blue)
// rather than grey (a text's edges blended with the background included).
int DefaultTextIn(cairo_surface_t* png, const RECT& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t p = PixelAt(png, x, y);
      n += int(p & 0xFF) > int((p >> 16) & 0xFF) + 60 ? 1 : 0;
    }
  }
  return n;
}

// Drawn on the server for any host (not only one that draws its pages itself): a day's
// number is centred in its cell whatever the base day style's alignment; the previous
// month's button points left and the next month's right, black; a greyed control (its
// parts in state 2) draws them grey, and its footer's caption no longer in its colour.
TEST_F(CalendarPainterTest, DayNumbersAreCentredAndAGreyedControlGreysItsButtonsAndFooter) {
  constexpr uint32_t kWhite = 0xFFFFFFu, kWhitePixel = 0xFFFFFFFFu;
  CCalendarDouble calendar;
  calendar.width = 140;   // columns of 20 pixels
  calendar.height = 180;  // rows of 20: title, header, six weeks, footer
  calendar.options = kCalendarFooterBit;
  calendar.selected.clear();
  CCalendarStyleSet& s = calendar.styles;
  s.SetGrid(0, 0);
  Solid(s.S(CCalendarStyleSet::kBaseDay), kWhite);
  s.S(CCalendarStyleSet::kBaseDay).SetTextAlignment(0, 0);
  // Texts without a colour of their own: the days' and the footer's default colour.
  s.S(CCalendarStyleSet::kBaseDay).Caption().SetTextColour(kStyleColourUnset);
  Solid(s.S(CCalendarStyleSet::kFooter), kWhite);
  s.Buttons().SetKind(CFrameStyle::kKindFilled);
  s.Buttons().SetBackColour(kWhite);
  CCalendarPainter painter(&calendar);
  struct CSheet {
    cairo_surface_t* png;
    ~CSheet() { cairo_surface_destroy(png); }
  };
  const CSheet plain{PaintSheet(painter, 140, 180)};
  ASSERT_EQ(cairo_surface_status(plain.png), CAIRO_STATUS_SUCCESS);
  RECT cell{};
  ASSERT_TRUE(painter.GetDateCellRect(u"20240320", 1, cell));
  const CInk number = InkIn(plain.png, cell, kWhitePixel);
  ASSERT_GT(number.nCount, 0);
  EXPECT_LE(std::abs((number.nLeft - cell.left) - (cell.right - number.nRight)), 2)
      << number.nLeft << ".." << number.nRight << " in " << cell.left << ".." << cell.right;
  EXPECT_LE(std::abs((number.nTop - cell.top) - (cell.bottom - number.nBottom)), 4)
      << number.nTop << ".." << number.nBottom << " in " << cell.top << ".." << cell.bottom;
  // The chevrons: the previous one's point (its leftmost ink) half-way down, the next
  // one's at its right.
  const RECT previous = painter.GetPartRect(2), next = painter.GetPartRect(3);
  const auto pointsLeft = [&](cairo_surface_t* png, const RECT& button) {
    const CInk all = InkIn(png, button, kWhitePixel);
    const int middle = (all.nTop + all.nBottom) / 2;
    const CInk centre = InkIn(png, RECT{button.left, middle, button.right, middle + 1}, kWhitePixel);
    return centre.nLeft == all.nLeft && centre.nRight < all.nRight;
  };
  EXPECT_TRUE(pointsLeft(plain.png, previous));
  EXPECT_FALSE(pointsLeft(plain.png, next));
  EXPECT_GT(CountIn(plain.png, previous, 0xFF000000u), 0);
  EXPECT_EQ(CountIn(plain.png, previous, 0xFF808080u), 0);
  const RECT footer = painter.GetFooterRect(0);
  EXPECT_GT(DefaultTextIn(plain.png, footer), 0);

  calendar.greyed = true;
  ASSERT_EQ(painter.GetPartState(2), 2);
  const CSheet greyed{PaintSheet(painter, 140, 180)};
  ASSERT_EQ(cairo_surface_status(greyed.png), CAIRO_STATUS_SUCCESS);
  for (const RECT& button : {previous, next}) {
    EXPECT_EQ(CountIn(greyed.png, button, 0xFF000000u), 0);
    EXPECT_GT(CountIn(greyed.png, button, 0xFF808080u), 0);
  }
  EXPECT_EQ(DefaultTextIn(greyed.png, footer), 0);
  EXPECT_GT(InkIn(greyed.png, footer, kWhitePixel).nCount, 0) << "the caption is still drawn";
}

}  // namespace calendar_painter_test
}  // namespace qz
