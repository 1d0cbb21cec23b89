// The organizer painter on the stand-in painter service (cairo): the overlap layout,
// the geometry of the time views and of the band, the hour scale and cell steps, the
// appointment colours, and a day drawn into a surface and read back by pixels. The
// organizer is a small double of the interface the organizer kind implements.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/OrganizerPainter.h"
#include "drawing/palette/tests/PaletteTestSupport.h"
#include "drawing/styles/StyleSets.h"
#include "foundation/testing/TempDirectory.h"
#include "foundation/time/Date.h"

namespace qz {
namespace organizer_painter_test {

using OrganizerPainterTest = test::DrawingServicesFixture;

// A time of a date: "20240304" at hh:mm.
int64_t At(std::u16string_view date, int hours, int minutes = 0) {
  return int64_t(DateDayNumber(date)) * kOrganizerMsPerDay + (int64_t(hours) * 60 + minutes) * 60000;
}

class COrganizerDouble final : public IOrganizerPaintedControl {
 public:
  COrganizerDouble() {
    styles.SetW(3, 20);
    styles.O(2).SetHasCaption(0);  // line height 0 + 4
  }
  int32_t GetInnerWidth() override { return width; }
  int32_t GetInnerHeight() override { return height; }
  bool TestState4() override { return false; }
  uint32_t GetPaintOptions() override { return 0; }
  int32_t GetFirstDayOfWeek() const override { return 1; }
  std::u16string_view GetDisplayedMonth() override { return u"20240301"; }
  std::u16string_view GetToday() override { return u"20240304"; }
  bool IsNavigationBlocked(int32_t) override { return false; }
  void GetDayInfo(CCalendarDay& day, std::u16string_view) override { day = CCalendarDay{}; }
  std::u16string GetWeekdayName(int32_t column) override { return std::u16string(1, u"LMMJVSD"[column]); }
  std::u16string FormatDate(std::u16string_view date, std::u16string_view) override { return std::u16string(date); }
  std::u16string GetFooterText() override { return u""; }
  std::u16string GetWeekdayNameFormat(bool full) override { return full ? u"JJJJ" : u"JJJ"; }
  CCalendarStyleSet* GetCalendarStyles() override { return &styles; }
  uint32_t GetBackgroundColour() override { return 0xFF000000u; }

  int32_t GetViewMode() override { return mode; }
  void GetVisibleRange(int64_t& start, int64_t& end) override {
    start = visibleStart;
    end = visibleEnd;
  }
  int32_t GetDisplayedDays() override { return days; }
  bool IsDayHidden(int32_t) override { return false; }
  int64_t GetCellDuration() override { return cell; }
  int32_t GetTimeScaleSize() override { return scale; }
  bool HasBand() override { return band; }
  bool IsMixed() override { return !band; }
  int32_t GetBandHeight() override { return bandHeight; }
  int32_t GetBandLineCount() override { return 1; }
  bool IsNavigationShown() override { return false; }
  int32_t GetNavigationMode() override { return 0; }
  bool CheckPlanningLevel() override { return false; }
  bool IsWeekLabelFlag() override { return false; }
  bool IsCascade() override { return cascade; }
  bool ShowsTitles() override { return true; }
  bool ExpandsOccurrences() override { return false; }
  uint32_t GetOrganizerOptions() override { return 0; }
  std::u16string FormatTime(int32_t ms) override { return std::u16string(1, char16_t(u'0' + ms / 3600000 % 10)); }
  std::u16string FormatWeekLabel(int32_t) override { return u"1"; }
  std::u16string GetHeaderMask() override { return u""; }
  bool IsWorkingTime(int64_t) override { return true; }
  bool IsInMarkedRange(int64_t, int32_t) override { return false; }
  int64_t GetNow() override { return 0; }
  COrganizerStyleSet* GetOrganizerStyles() override { return &styles; }
  void ListAppointments(int64_t, int64_t, int32_t, std::vector<CPaintedAppointment>& out) override {
    out = appointments;
  }
  int32_t CompareAppointments(int32_t, const CPaintedAppointment& a, const CPaintedAppointment& b) override {
    return a.nStart < b.nStart ? -1 : a.nStart > b.nStart ? 1 : 0;
  }
  uint32_t ResolveColour(uint32_t colour) override { return colour; }
  bool MayGoOnDrawing() override { return true; }

  // One day, 08:00 to 18:00, under a header row of 20: the body from y 20 to 220 is 20
  // pixels an hour; the column runs from x 50 to 152 (102 wide).
  int32_t width = 152;
  int32_t height = 220;
  int32_t mode = kOrganizerDayView;
  int64_t visibleStart = At(u"20240304", 8);
  int64_t visibleEnd = At(u"20240304", 18);
  int32_t days = 1;
  int64_t cell = 1800000;
  int32_t scale = 50;
  bool band = false;
  int32_t bandHeight = 40;
  bool cascade = false;
  std::vector<CPaintedAppointment> appointments;
  COrganizerStyleSet styles;
};

CPaintedAppointment Appointment(int64_t start, int64_t end, bool allDay = false, const char16_t* resource = u"") {
  CPaintedAppointment a;
  a.nStart = start;
  a.nEnd = end;
  a.bAllDay = allDay;
  a.sResource = resource;
  return a;
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Each appointment's column / last column / span (or rank in the month view).
std::string Placed(const std::vector<CPaintedAppointment>& list) {
  std::string text;
  for (const CPaintedAppointment& a : list) {
    if (!text.empty()) text += " ";
    text += std::to_string(a.nColumn) + "/" + std::to_string(a.nLastColumn) + "/" + std::to_string(a.nSpan);
    if (a.nRank) text += "r" + std::to_string(a.nRank);
  }
  return text;
}

TEST(OrganizerLayoutTest, OverlapsShareColumnsWithinTheirGroup) {
  const auto d = [](int h, int m = 0) { return At(u"20240304", h, m); };
  const auto e = [](int h, int m = 0) { return At(u"20240305", h, m); };
  struct CCase {
    const char* what;
    std::vector<CPaintedAppointment> list;
    CAppointmentLayoutMode mode;
    const char* placed;
  };
  CAppointmentLayoutMode timed;
  timed.bBand = true;
  CAppointmentLayoutMode mixed;
  mixed.bMixed = true;
  CAppointmentLayoutMode month;
  month.bMonth = true;
  month.bMixed = true;
  const CCase cases[] = {
      {"alone", {Appointment(d(9), d(10))}, timed, "0/0/1"},
      // The third starts when the first ends: back to column 0, in the same group.
      {"three", {Appointment(d(9), d(10)), Appointment(d(9, 30), d(11)), Appointment(d(10), d(10, 30))}, timed,
       "0/1/1 1/1/1 0/1/1"},
      {"apart", {Appointment(d(9), d(10)), Appointment(d(11), d(12))}, timed, "0/0/1 0/0/1"},
      // The widest group sets the count; a column closed while others stay open spans
      // what is left of it.
      {"span",
       {Appointment(d(9), d(12)), Appointment(d(9), d(10)), Appointment(d(9), d(10)), Appointment(d(10), d(11))},
       timed, "0/2/1 1/2/1 2/2/1 1/2/2"},
      // Another resource starts a group of its own.
      {"resources", {Appointment(d(9), d(10), false, u"A"), Appointment(d(9), d(10), false, u"B")}, timed,
       "0/0/1 0/0/1"},
      // With a band, all-day and timed appointments are laid out apart.
      {"band", {Appointment(d(0), d(23, 59), true), Appointment(d(9), d(10)), Appointment(d(0), d(23, 59), true)},
       timed, "0/1/1 0/0/1 1/1/1"},
      // Mixed, they share the columns (an all-day one lasting until 23:59:59).
      {"mixed", {Appointment(d(0), d(0), true), Appointment(d(9), d(10))}, mixed, "0/1/1 1/1/1"},
      // The month view ranks the appointments of one day; a milestone ends the walk.
      {"month",
       {Appointment(d(9), d(10)), Appointment(d(11), d(12)), Appointment(d(13), d(14)), Appointment(e(9), e(10))},
       month, "0/2/1 0/2/1r1 0/2/1r2 0/0/1"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CPaintedAppointment> list = c.list;
    std::vector<CPaintedAppointment*> pointers;
    for (CPaintedAppointment& a : list) pointers.push_back(&a);
    LayoutAppointments(pointers, c.mode, nullptr);
    EXPECT_EQ(Placed(list), c.placed);
  }
}

TEST_F(OrganizerPainterTest, AppointmentsArePlacedInTheirColumnsAndBand) {
  struct CCase {
    const char* what;
    bool cascade;
    int32_t column, last, span;
    const char* rect;
  };
  // 09:00 to 10:00 in the column from 50 to 152: narrowed to 51..151 (100 wide), then
  // 4 pixels off the right.
  const CCase cases[] = {
      {"alone", false, 0, 0, 1, "51,40,147,60"},
      {"cascade 0", true, 0, 2, 1, "51,40,117,60"},
      {"cascade 1", true, 1, 2, 1, "66,40,132,60"},
      {"cascade 2", true, 2, 2, 1, "81,40,147,60"},
      {"third of three", false, 1, 2, 1, "84,40,113,60"},
      {"two spanned", false, 0, 2, 2, "51,40,113,60"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    COrganizerDouble organizer;
    organizer.cascade = c.cascade;
    COrganizerPainter painter(&organizer);
    CPaintedAppointment a = Appointment(At(u"20240304", 9), At(u"20240304", 10));
    a.nColumn = c.column;
    a.nLastColumn = c.last;
    a.nSpan = c.span;
    RECT r{};
    ASSERT_TRUE(painter.GetAppointmentRect(a, r, 0));
    EXPECT_EQ(RectText(r), c.rect);
    // Handles enlarge by 3; without columns the appointment takes the whole width.
    ASSERT_TRUE(painter.GetAppointmentRect(a, r, kAppointmentRectNoColumns));
    EXPECT_EQ(RectText(r), "51,40,147,60");
  }
  COrganizerDouble organizer;
  COrganizerPainter painter(&organizer);
  RECT r{};
  // A range over two columns has no rectangle, an all-day one without band neither
  // (mixed, it is placed); an end at midnight belongs to its day.
  EXPECT_FALSE(painter.GetAppointmentRect(Appointment(At(u"20240304", 9), At(u"20240305", 9)), r, 0));
  EXPECT_TRUE(painter.GetAppointmentRect(Appointment(At(u"20240304", 17), At(u"20240305", 0)), r, 0));
  // The band: 40 high under the header, rows of (40 - 4) / 2 = 18 for two columns.
  organizer.band = true;
  EXPECT_EQ(RectText(painter.GetAreaRect(kOrganizerBand)), "50,20,152,60");
  EXPECT_EQ(RectText(painter.GetAreaRect(kOrganizerBody)), "50,60,152,220");
  CPaintedAppointment allDay = Appointment(At(u"20240304", 0), At(u"20240304", 23, 59) + 59000, true);
  allDay.nColumn = 1;
  allDay.nLastColumn = 1;
  ASSERT_TRUE(painter.GetAppointmentRect(allDay, r, 0));
  EXPECT_EQ(RectText(r), "51,38,147,56");
  organizer.bandHeight = -1;  // max(2 x 4, 4 x 1 + 10)
  EXPECT_EQ(painter.GetBandHeight(), 14);
}

TEST(OrganizerScaleTest, CellStepsAndHourLabelsFollowTheirRules) {
  struct CStep {
    int64_t duration, step;
  };
  const CStep steps[] = {{60000, 300000}, {7200000, 3600000}, {-1, 300000}, {900000, 900000}};
  for (const CStep& s : steps) EXPECT_EQ(COrganizerPainter::ClampCellDuration(s.duration), s.step) << s.duration;

  const auto labels = [](int64_t start, int64_t end) {
    std::string text;
    for (int64_t t : COrganizerPainter::HourLabelTimes(start, end)) {
      const int64_t minutes = (t % kOrganizerMsPerDay) / 60000;
      if (!text.empty()) text += " ";
      text += std::to_string((t / kOrganizerMsPerDay) - DateDayNumber(u"20240304")) + "@" +
              std::to_string(minutes / 60) + ":" + std::to_string(minutes % 60);
    }
    return text;
  };
  EXPECT_EQ(labels(At(u"20240304", 7, 30), At(u"20240304", 12)), "0@7:0 0@8:0 0@9:0 0@10:0 0@11:0");
  // A scale starting at 06:56 restarts each day at 06:56; on the second day 22:56 is
  // followed by 23:56, later than 23:55:55.999, so the next label is 06:56 of the day
  // after.
  const std::string days = labels(At(u"20240304", 6, 56), At(u"20240306", 8));
  EXPECT_EQ(days.substr(0, 14), "0@6:0 0@7:0 0@");
  EXPECT_NE(days.find("0@23:0 1@6:56 1@7:56"), std::string::npos) << days;
  EXPECT_EQ(days.substr(days.size() - 21), "1@22:56 2@6:56 2@7:56") << days;
}

// A header tries shorter forms of its mask until one fits: short names, no month
// suffix, then the short weekday with the day number and the day number alone (a
// month's header: the short month alone).
TEST(OrganizerHeaderTest, ALabelFallsBackToShorterFormsOfItsMask) {
  const struct {
    std::u16string mask;
    std::vector<std::u16string> masks;
  } cases[] = {
      {u"JJJJ J (MMM)", {u"JJJJ J (MMM)", u"JJJ J (MMM)", u"JJJ J", u"J"}},
      {u"JJJJ J MMMM AAAA", {u"JJJJ J MMMM AAAA", u"JJJ J MMM AAAA", u"JJJ J", u"J"}},
      {u"JJ/MM", {u"JJ/MM", u"JJJ J", u"J"}},
      {u"MMMM AAAA", {u"MMMM AAAA", u"MMM AAAA", u"MMM"}},
      {u"AAAA", {u"AAAA"}},
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderLabelMasks(c.mask), c.masks);
  // The first form whose text fits; none that fits leaves the label out.
  const auto format = [](const std::u16string& mask) { return mask; };
  const auto upTo = [](size_t n) { return [n](const std::u16string& text) { return text.size() <= n; }; };
  EXPECT_EQ(FitHeaderLabel(u"JJJJ J (MMM)", format, upTo(12)), u"JJJJ J (MMM)");
  EXPECT_EQ(FitHeaderLabel(u"JJJJ J (MMM)", format, upTo(5)), u"JJJ J");
  EXPECT_EQ(FitHeaderLabel(u"JJJJ J (MMM)", format, upTo(0)), u"");
}

TEST(OrganizerColourTest, BordersDarkenAndTextsContrast) {
  // Blue 255, green 204, red 153: lightness 80 becomes 80 x 0.7569; the text is black.
  EXPECT_EQ(COrganizerPainter::DarkenColour(0xFFCC99u, 2), 0xFF9A36u);
  EXPECT_EQ(COrganizerPainter::TextColourOn(0xFFCC99u), 0x000000u);
  EXPECT_EQ(COrganizerPainter::TextColourOn(0x800000u), 0xFFFFFFu);
  EXPECT_EQ(COrganizerPainter::DarkenColour(0x000000u, 2), 0x000000u);
  EXPECT_EQ(COrganizerPainter::DarkenColour(0xFF000005u, 2), kStyleColourUnset);
}

uint32_t PixelAt(cairo_surface_t* png, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  uint32_t pixel = 0;
  std::memcpy(&pixel, data + y * stride + x * 4, 4);
  return pixel;
}

void Solid(CElementStyle& style, uint32_t colour) {
  style.SetKind(CFrameStyle::kKindFilled);
  style.SetBackColour(colour);
  style.SetOptionBits(kStyleImposesBackColour | kStyleImposesFrame, true);
}

TEST_F(OrganizerPainterTest, ADayIsDrawnWithItsAppointmentsSideBySide) {
  Module().nHostFlags |= kHostFlag4;
  COrganizerDouble organizer;
  COrganizerStyleSet& s = organizer.styles;
  Solid(s.S(CCalendarStyleSet::kBaseDay), 0xFFFFFFu);
  Solid(s.S(CCalendarStyleSet::kEvenRowDay), 0xFFFFFFu);
  s.S(CCalendarStyleSet::kBaseDay).SetBorderColour(0x808080u);
  Solid(s.S(CCalendarStyleSet::kWeekdayHeader), 0x00FFFFu);
  Solid(s.O(1), 0xFF00FFu);
  s.O(2).SetKind(CFrameStyle::kKindFilled);
  s.O(2).SetBorderColour(0xFF000001u);
  organizer.appointments = {Appointment(At(u"20240304", 9), At(u"20240304", 11)),
                            Appointment(At(u"20240304", 10), At(u"20240304", 12)),
                            Appointment(At(u"20240304", 14), At(u"20240304", 15))};
  organizer.appointments[0].nColour = 0x0000FFu;
  organizer.appointments[1].nColour = 0x00FF00u;
  organizer.appointments[2].nColour = 0xFF0000u;
  COrganizerPainter painter(&organizer);
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{152, 220}, 0, 0);
  ASSERT_NE(surface, nullptr);
  {
    CDrawContext context;
    context.SetSurface(surface);
    painter.Paint(context);
  }
  test::CTempDirectory directory;
  const std::string path = directory.NativePath("organizer.png");
  ASSERT_TRUE(test::StandInPainter().WritePng(surface, path));
  surface->Release();
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  // The first two overlap: red in the left half (51..97), green in the right (101..147);
  // the third (14:00 to 15:00, y 140 to 160) is alone and blue over the whole width; the
  // scale on the left, the header on top, empty cells white with grey lines between
  // them.
  const struct {
    int x, y;
    uint32_t pixel;
  } pixels[] = {
      {60, 50, 0xFFFF0000u},  {60, 70, 0xFFFF0000u},  {110, 70, 0xFF00FF00u}, {110, 85, 0xFF00FF00u},
      {110, 45, 0xFFFFFFFFu}, {60, 95, 0xFFFFFFFFu},  {140, 150, 0xFF0000FFu}, {149, 145, 0xFFFFFFFFu},
      {20, 100, 0xFFFF00FFu}, {100, 10, 0xFFFFFF00u}, {100, 160, 0xFF808080u}, {100, 175, 0xFFFFFFFFu},
  };
  for (const auto& p : pixels) EXPECT_EQ(PixelAt(png, p.x, p.y), p.pixel) << p.x << "," << p.y;
  cairo_surface_destroy(png);
}

// The month view keeps the alignment its style gives the day numbers (top left here),
// where the calendar centres them.
TEST_F(OrganizerPainterTest, TheMonthViewKeepsItsDayNumbersAlignment) {
  Module().nHostFlags |= kHostFlag4;
  COrganizerDouble organizer;
  organizer.mode = kOrganizerMonthView;
  organizer.width = 350;
  organizer.height = 220;
  COrganizerStyleSet& s = organizer.styles;
  s.S(CCalendarStyleSet::kBaseDay).Caption().Font().KeptLogFont().lfHeight = -8;
  s.O(12).Caption().SetAlignment(0, 0);
  COrganizerPainter painter(&organizer);
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{350, 220}, 0, 0);
  ASSERT_NE(surface, nullptr);
  {
    CDrawContext context;
    context.SetSurface(surface);
    painter.Paint(context);
  }
  surface->Release();
  RECT cell{};
  ASSERT_TRUE(painter.GetDateCellRect(u"20240315", 1, cell));
  int left = -1, top = -1;
  for (const std::string& line : Log()) {
    if (line.rfind("DrawText", 0) != 0 || line.find("\"15\"") == std::string::npos) continue;
    ASSERT_EQ(std::sscanf(line.c_str() + line.find("\"15\" ") + 5, "%d,%d", &left, &top), 2) << line;
  }
  ASSERT_GE(left, 0) << "the 15th is not written";
  EXPECT_LE(left, cell.left + 3) << RectText(cell);
  EXPECT_LE(top, cell.top + 3) << RectText(cell);
}

}  // namespace organizer_painter_test
}  // namespace qz
