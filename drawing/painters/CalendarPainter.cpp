/*
 * Paints a month calendar as a title bar with two navigation buttons, a weekday header, a grid of
 * six weeks and an optional footer. All rectangles derive from the control's inner size, its paint
 * options and the presence of grid lines, so the geometry methods depend on one another and must
 * change together. Paint goes from back to front: background colour, background image, title,
 * header, days, footer. Each part is drawn with a composed copy of the styles, while button and
 * background images are loaded on first need and kept between paints.
 */
#include "drawing/painters/CalendarPainter.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "drawing/styles/TextFrameStyle.h"
#include "drawing/styles/FrameStyle.h"
#include "drawing/styles/ImageStyle.h"
#include "drawing/styles/StyleSets.h"
#include "foundation/host/ModuleState.h"

namespace qz {
namespace {

// Which columns (rows) take one more pixel, by the remainder of the grid's width / 7
// (height / 6).
constexpr uint8_t kCalendarExtraColumn[7][7] = {
    {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 1, 0, 0}, {0, 1, 0, 1, 0, 1, 0},
    {1, 0, 1, 0, 1, 0, 1}, {1, 1, 0, 1, 0, 1, 1}, {1, 1, 1, 0, 1, 1, 1},
};
// In both tables row n holds exactly n ones, so the widened cells fill the grid without a gap. A
// grid 703 wide gives 7 columns of 100 and remainder 3: columns 1, 3 and 5 become 101 wide, and 4
// * 100 + 3 * 101 = 703.
constexpr uint8_t kCalendarExtraRow[6][6] = {
    {0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 1, 0, 1, 0, 0},
    {1, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 1}, {1, 1, 0, 1, 1, 1},
};
constexpr int32_t kCalendarButtonSide = 10;
constexpr int32_t kCalendarNarrowFooter = 80;
constexpr int32_t kCalendarFooterShift = 15;
constexpr uint32_t kCalendarNoColour = 0xFF000000u;
constexpr std::u16string_view kCalendarTitleMask = u"MMMM AAAA";
// The text colour of the footer and of the days while theirs is unset.
constexpr uint32_t kCalendarTextColour = 0xCC0000u;
// Wide enough for any caption the footer measures.
constexpr int32_t kCalendarMeasureWidth = 1 << 20;
// Part kinds of GetPartState beyond the two buttons.
constexpr int32_t kCalendarFooterPart = 4;

// Any value with a non-zero top byte counts as an unset colour, and the callers then put in a
// default.
bool IsPlainColour(uint32_t colour) { return (colour & 0xFF000000u) == 0; }

// The remainder of a negative number is negative in C++, so a second step brings it into 0 to 6:
// -3 gives 4.
int32_t CellMod7(int32_t n) { return ((n % 7) + 7) % 7; }
int32_t RectWidthOf(const RECT& r) { return r.right - r.left; }
int32_t RectHeightOf(const RECT& r) { return r.bottom - r.top; }

// Which day flags merge which style, in order (after the row's parity).
struct CCalendarDayMerge {
  // One common bit with the day's flags is enough, which lets two kinds of holiday share a style.
  uint32_t nFlags;
  int32_t nStyle;
};
// DayStyle walks this table from top to bottom, so a selected Sunday that is also today takes
// three merges: Sunday, today, selection. The selection's entry must stay in the table even if its
// style is empty, because the day's own style is merged when the walk reaches it.
constexpr CCalendarDayMerge kCalendarDayMerges[] = {
    {kDaySunday, CCalendarStyleSet::kSunday},         {kDaySaturday, CCalendarStyleSet::kSaturday},
    {kDayHoliday | kDayOtherHoliday, CCalendarStyleSet::kHoliday},
    {kDayOutOfRange, CCalendarStyleSet::kOutOfRangeDay}, {kDayOtherMonth, CCalendarStyleSet::kOtherMonthDay},
    {kDayToday, CCalendarStyleSet::kToday},           {kDaySelected, CCalendarStyleSet::kSelectedDay},
};

}  // namespace

CCalendarPainter::CCalendarPainter(ICalendarPaintedControl* control) : CPainter(control), m_pCalendar(control) {}

CCalendarPainter::~CCalendarPainter() {
  ReleaseButtonImages();
  if (m_pBackground) m_pBackground->Release();
}

// Clearing the loaded flag as well makes the next LoadButtonImages read the image names from the
// styles again. Until that happens, GetPartRect falls back to the small buttons without images.
void CCalendarPainter::ReleaseButtonImages() {
  for (CButtonImage* button : {&m_previous, &m_next}) {
    if (button->pImage) button->pImage->Release();
    *button = CButtonImage{};
  }
  m_bButtonsLoaded = false;
}

void CCalendarPainter::LoadButtonImages(CCalendarStyleSet& styles) {
  if (m_bButtonsLoaded) return;
  ReleaseButtonImages();
  // Set before loading, so an empty name or a failed load is not tried again at each paint.
  m_bButtonsLoaded = true;
  const struct {
    CButtonImage* button;
    const COwnedString* name;
  } buttons[] = {{&m_previous, &styles.GetPreviousImage()}, {&m_next, &styles.GetNextImage()}};
  for (const auto& b : buttons) {
    const char16_t* name = b.name->Get();
    if (!name || !*name) continue;
    int32_t width = 0, height = 0;
    b.button->pImage = m_pCalendar->LoadPaintImage(name, width, height);
    // An image 1 to 5 times as wide as high holds that many frames side by side.
    if (b.button->pImage && height > 0 && width % height == 0 && width / height >= 1 && width / height <= 5) {
      // An image of 60 x 20 holds 3 frames; one of 50 x 20 is no whole multiple and keeps the
      // default count.
      b.button->nFrames = width / height;
    }
  }
}

bool CCalendarPainter::DrawButtonImage(CDrawContext& target, CCalendarStyleSet& styles, const CButtonImage& button,
                                       const RECT& part) {
  IPaintSurface* surface = target.GetSurface();
  if (!button.pImage || !surface) return false;
  // The frame settings go into a local copy, so the style set's own image style stays as it was
  // for both buttons.
  CImageStyle style;
  style.CopyFrom(styles.ButtonImageStyle());
  style.SetDisplayKind(6);
  style.SetSize(button.nFrames, 1);
  (void)style.StepFrame(m_pCalendar->TestState4() && button.nFrames > 1 ? 3 : 1);
  RECT destination = part;
  target.OffsetRect(destination);
  surface->DrawImage(button.pImage, &style, &destination, nullptr);
  return true;
}

void CCalendarPainter::DrawBackgroundImage(CDrawContext& target, CCalendarStyleSet& styles) {
  const std::u16string name = m_pCalendar->GetBackgroundImageName();
  // The name is remembered even when the load fails, so a missing image is asked for again only
  // after the name changes.
  if (name != m_sBackgroundName) {
    if (m_pBackground) m_pBackground->Release();
    m_pBackground = nullptr;
    m_sBackgroundName = name;
    int32_t width = 0, height = 0;
    if (!name.empty()) m_pBackground = m_pCalendar->LoadPaintImage(name, width, height);
  }
  IPaintSurface* surface = target.GetSurface();
  if (!m_pBackground || !surface) return;
  CImageStyle style;
  style.CopyFrom(styles.BackgroundImageStyle());
  RECT box{0, 0, m_pCalendar->GetInnerWidth(), m_pCalendar->GetInnerHeight()};
  target.OffsetRect(box);
  surface->DrawImage(m_pBackground, &style, &box, nullptr);
}

bool CCalendarPainter::HasGridLines() {
  CCalendarStyleSet* styles = m_pCalendar->GetCalendarStyles();
  return styles && styles->GetGridLines() != 0;
}

// The height is shared by the title, the weekday header and six weeks, plus the footer with option
// 0x2. The division's remainder is left to the grid: 185 pixels with a footer give rows of 20, and
// a grid from 40 to 165, which is 125 high instead of 120.
int32_t CCalendarPainter::GetRowHeight() {
  const int32_t h = m_pCalendar->GetInnerHeight();
  return (m_pCalendar->GetPaintOptions() & 0x2) ? h / 9 : h / 8;
}

RECT CCalendarPainter::GetTitleRect() { return RECT{0, 0, m_pCalendar->GetInnerWidth(), GetRowHeight()}; }

RECT CCalendarPainter::GetGridRect() {
  const int32_t r = GetRowHeight();
  RECT grid{0, 2 * r, m_pCalendar->GetInnerWidth(), m_pCalendar->GetInnerHeight()};
  // Leaves one pixel for the line under the title. With rows of 20 that line lies at y = 20 and
  // the weekday header, placed from the grid's top, begins at 21.
  if (HasGridLines()) grid.top += 1;
  if (m_pCalendar->GetPaintOptions() & 0x2) grid.bottom -= r;
  return grid;
}

RECT CCalendarPainter::GetWeekdayHeaderRect() {
  const RECT grid = GetGridRect();
  return RECT{grid.left, grid.top - GetRowHeight(), grid.right, grid.top};
}

// Kind 2 is the previous button at the left, kind 3 the next button at the right; other kinds get
// an empty rectangle. The answer depends on whether the button's image is loaded. In a title 20
// high, an image button is 18 square from y = 1 to 19, and one without an image runs from y = 5 to
// 15.
RECT CCalendarPainter::GetPartRect(int32_t kind) {
  const RECT title = GetTitleRect();
  const RECT grid = GetGridRect();
  // With an image, a square button of the title's height less 2; else 10 x 10.
  const CButtonImage& button = kind == 2 ? m_previous : m_next;
  if (button.pImage && (kind == 2 || kind == 3)) {
    const int32_t side = std::max(RectHeightOf(title) - 2, 0);
    if (kind == 2) return RECT{grid.left, title.top + 1, grid.left + side, title.bottom - 1};
    return RECT{grid.right - side, title.top + 1, grid.right, title.bottom - 1};
  }
  const int32_t top = (title.top + title.bottom - kCalendarButtonSide) / 2;
  if (kind == 2) return RECT{grid.left, top, grid.left + kCalendarButtonSide, top + kCalendarButtonSide};
  if (kind == 3) return RECT{grid.right - kCalendarButtonSide, top, grid.right, top + kCalendarButtonSide};
  return RECT{0, 0, 0, 0};
}

RECT CCalendarPainter::GetTitleTextRect() {
  const RECT title = GetTitleRect();
  // Both edges move right by one pixel, so the text keeps the full width between the buttons: in a
  // calendar 200 wide with 10-pixel buttons it runs from 11 to 191.
  return RECT{GetPartRect(2).right + 1, title.top, GetPartRect(3).left + 1, title.bottom};
}

RECT CCalendarPainter::GetFooterRect(int32_t captionWidth) {
  const RECT grid = GetGridRect();
  RECT footer{0, grid.bottom, m_pCalendar->GetInnerWidth(), grid.bottom + GetRowHeight()};
  // The footer grows only for captions wider than 72 pixels, by half the excess on each side. A
  // caption of 100 adds 14 at both ends, so the left edge becomes -14, outside the inner box.
  if (captionWidth + 8 > kCalendarNarrowFooter) {
    const int32_t out = (captionWidth - 72) / 2;
    footer.left -= out;
    footer.right += out;
  }
  if (m_pCalendar->GetPaintOptions() & 0x40) footer.right += kCalendarFooterShift;
  return footer;
}

// Adds up the widths and heights of the cells before this one, since they may differ by a pixel.
// The row must be 0 to 5 and the column 0 to 6, because both index the tables of extra pixels.
RECT CCalendarPainter::GetCellRect(int32_t row, int32_t column) {
  const RECT grid = GetGridRect();
  const int32_t w = std::max(RectWidthOf(grid) / 7, 1);
  const int32_t h = std::max(RectHeightOf(grid) / 6, 1);
  const bool extra = AddsRemainderPixels();
  // The clamp keeps the table index valid when the grid is narrower than nothing: a width of -3
  // has remainder -3, which becomes 0.
  const int32_t wr = extra ? std::clamp(RectWidthOf(grid) % 7, 0, 6) : 0;
  const int32_t hr = extra ? std::clamp(RectHeightOf(grid) % 6, 0, 5) : 0;
  int32_t left = grid.left, top = grid.top;
  for (int32_t c = 0; c < column; ++c) left += w + kCalendarExtraColumn[wr][c];
  for (int32_t r = 0; r < row; ++r) top += h + kCalendarExtraRow[hr][r];
  return RECT{left, top, left + w + kCalendarExtraColumn[wr][column], top + h + kCalendarExtraRow[hr][row]};
}

// Counts the days shown before the displayed month's date. A month starting on a Wednesday in
// weeks from Monday has 2; one starting on the first weekday gets 7 instead of 0, so a full week
// of the previous month leads it. Even then 7 + 31 = 38 days fit into the 42 cells.
int32_t CCalendarPainter::Lead() {
  const int32_t d = CellMod7(DateDayOfWeek(m_pCalendar->GetDisplayedMonth()) - m_pCalendar->GetFirstDayOfWeek());
  return d == 0 ? 7 : d;
}

// Index 1 is the displayed month's own date and index 0 the day before it. The text comes back
// empty when that date is invalid or the addition fails, so callers test its first character.
void CCalendarPainter::GetCellDate(int32_t index, char16_t (&out)[kDateTextChars]) {
  DateCopy(out, m_pCalendar->GetDisplayedMonth());
  if (!IsValidDateText(TerminatedView(out))) {
    out[0] = 0;
    return;
  }
  if (!DateAddDays(out, index - 1)) out[0] = 0;
}

bool CCalendarPainter::GetDateCellRect(std::u16string_view date, int32_t mode, RECT& out) {
  int year = 0, month = 0, day = 0;
  if (date.size() != 8 || !ValidateDateText(date, year, month, day) || !IsValidDateText(date)) return false;
  const std::u16string_view shown = m_pCalendar->GetDisplayedMonth();
  int sy = 0, sm = 0, sd = 0;
  if (!ValidateDateText(shown, sy, sm, sd)) return false;
  // Counting in months works across a year's end: December 2023 against January 2024 is -12 + 11 =
  // -1.
  const int32_t monthDelta = (year - sy) * 12 + (month - sm);
  int32_t shift = 0;
  if (monthDelta == -1 && mode == 2) {
    // Numbers the date as if it belonged to the displayed month. 31 December becomes day 0 of
    // January; with a lead of 7 its row is (31 + 7 - 31 - 1) / 7 = 0. A date in the next month is
    // moved on by the length of the displayed one instead.
    shift = -DaysInMonth(month, year);
  } else if (monthDelta == 1 && mode == 2) {
    shift = DaysInMonth(sm, sy);
  } else if (monthDelta != 0) {
    return false;
  }
  const int32_t column = CellMod7(DateDayOfWeek(date) - m_pCalendar->GetFirstDayOfWeek());
  const int32_t row = (day + Lead() + shift - 1) / 7;
  if (row < 0 || row > 5) return false;
  const RECT grid = GetGridRect();
  const int32_t w = std::max(RectWidthOf(grid) / 7, 1);
  const int32_t h = std::max(RectHeightOf(grid) / 6, 1);
  out = RECT{grid.left + w * column, grid.top + h * row, grid.left + w * column + w, grid.top + h * row + h};
  return true;
}

// Starts from an owned copy of the base day style, so nothing merged here reaches the style set or
// the next cell.
CComposedStyle CCalendarPainter::DayStyle(CCalendarStyleSet& styles, int32_t row, uint32_t flags,
                                          const CElementStyle* special) {
  CComposedStyle style(CElementStyle::MakeOwnedCopy(&styles.S(CCalendarStyleSet::kBaseDay), nullptr));
  AdjustDayStyle(*style);
  auto merge = [&](int32_t n) { CElementStyle::MergeOverride(*style, styles.S(n)); };
  merge(row % 2 ? CCalendarStyleSet::kOddRowDay : CCalendarStyleSet::kEvenRowDay);
  const uint32_t options = m_pCalendar->GetPaintOptions();
  if ((options & 0x20) && (flags & kDayOtherMonth)) {
    // Starting over from the base style drops the row's parity and what AdjustDayStyle changed, so
    // hidden days of other months look alike on all rows.
    style->CopyFrom(styles.S(CCalendarStyleSet::kBaseDay));
    merge(CCalendarStyleSet::kOtherMonthDay);
  } else {
    for (const CCalendarDayMerge& step : kCalendarDayMerges) {
      // The day's own style comes after today's, before the selection's.
      if (step.nStyle == CCalendarStyleSet::kSelectedDay && special &&
          (!(flags & kDayOtherMonth) || (options & 0x10))) {
        CElementStyle::MergeOverride(*style, *special);
      }
      if (flags & step.nFlags) merge(step.nStyle);
    }
  }
  // Runs after all merges, so that a plain text colour from any of them wins over the default.
  if (!IsPlainColour(style->Caption().GetTextColour())) {
    style->Caption().SetTextColour((flags & kDayOutOfRange) ? uint32_t(Module().nDefaultTextColour)
                                                            : kCalendarTextColour);
  }
  return style;
}

// The title, header and footer also build on the base day style, so a change to that style can
// show in them too.
CComposedStyle CCalendarPainter::PartStyle(CCalendarStyleSet& styles, int32_t member) {
  CComposedStyle style(CElementStyle::MakeOwnedCopy(&styles.S(CCalendarStyleSet::kBaseDay), nullptr));
  CElementStyle::MergeOverride(*style, styles.S(member));
  return style;
}

// Changes the style it is given: caption switch, alignment, text colour and rectangle. Callers
// therefore pass a copy from PartStyle or DayStyle, not a member of the style set.
void CCalendarPainter::DrawPart(CDrawContext& target, CElementStyle& style, const RECT& rect,
                                const std::u16string& text, bool greyed, bool centre) {
  style.SetHasCaption(text.empty() ? 0 : 1);
  if (centre) style.SetTextAlignment(1, 1);
  if (!IsPlainColour(style.Caption().GetTextColour())) style.Caption().SetTextColour(Module().nDefaultTextColour);
  style.SetRect(rect);
  (void)style.Draw(target, text.c_str(), greyed);
}

int32_t CCalendarPainter::GetPartState(int32_t /*kind*/) { return m_pCalendar->TestState4() ? 2 : 0; }

void CCalendarPainter::DrawCellBorder(CDrawContext& target, const RECT& cell, bool lastColumn, bool lastRow,
                                      uint32_t colour) {
  IPaintSurface* surface = target.GetSurface();
  if (!surface) return;
  // Neighbouring cells share one line. A cell from 0 to 100 is widened to 101 and has its right
  // line at x = 100, where the next cell draws its left line. The last column and row are not
  // widened, which keeps their lines inside the grid.
  RECT r{cell.left, cell.top, cell.right + (lastColumn ? 0 : 1), cell.bottom + (lastRow ? 0 : 1)};
  target.OffsetRect(r);
  const CBrushSpec brush(colour);
  const int32_t w = RectWidthOf(r), h = RectHeightOf(r);
  surface->FillRect(&brush, 0, r.left, r.top, w, 1);
  surface->FillRect(&brush, 0, r.left, r.bottom - 1, w, 1);
  surface->FillRect(&brush, 0, r.left, r.top, 1, h);
  surface->FillRect(&brush, 0, r.right - 1, r.top, 1, h);
}

void CCalendarPainter::DrawTitle(CDrawContext& target, CCalendarStyleSet& styles) {
  const bool greyed = m_pCalendar->TestState4();
  DrawPart(target, *PartStyle(styles, CCalendarStyleSet::kTitle), GetTitleRect(), u"", greyed);
  // Must come before GetPartRect is asked, because a loaded image changes the size and place of
  // its button.
  LoadButtonImages(styles);
  // The buttons: the frame F over each part (greyed with its part), the button's image
  // or a chevron inside (greyed when blocked).
  for (int32_t kind : {2, 3}) {
    CTextFrameStyle& frame = styles.Buttons();
    const RECT part = GetPartRect(kind);
    // The frame is the style set's own object, moved to each part in turn. DrawChevron gets the
    // same frame afterwards, so the rectangle has to be set first.
    frame.SetRect(part);
    (void)frame.Draw(target, u"", GetPartState(kind) == 2);
    // An image takes the place of the chevron, so the grey for blocked navigation appears only on
    // buttons without an image.
    if (DrawButtonImage(target, styles, kind == 2 ? m_previous : m_next, part)) continue;
    const bool blocked = m_pCalendar->IsNavigationBlocked(kind == 2 ? kNavigatePrevious : kNavigateNext);
    const uint32_t colour = blocked || greyed ? 0x808080u : 0u;
    DrawChevron(frame, target, kind == 2 ? 1 : 0, colour);  // the previous month's points left
  }
  // The month in the control's title mask, over the title bar just drawn: a copy of its
  // style that draws no frame.
  const std::u16string mask = m_pCalendar->GetTitleFormat();
  const std::u16string text =
      m_pCalendar->FormatDate(m_pCalendar->GetDisplayedMonth(), mask.empty() ? kCalendarTitleMask : mask);
  const CComposedStyle caption = PartStyle(styles, CCalendarStyleSet::kTitle);
  caption->SetKind(0);
  DrawPart(target, *caption, GetTitleTextRect(), text, greyed);
  if (HasGridLines()) {
    RECT border = GetTitleRect();
    // Puts the bottom line into the pixel that GetGridRect leaves free below the title.
    border.bottom += 1;
    DrawCellBorder(target, border, true, true, styles.GetGridColour());
  }
}

std::u16string CCalendarPainter::WeekdayHeaderLabel(int32_t column, int32_t width, CElementStyle& style) {
  // Takes two thirds of the font height as a rough character width; abs is needed because lfHeight
  // may be negative. With a height of -12 the unit is 8: below 24 pixels the control's own weekday
  // name is used, and above 80 the wider format is asked for.
  const int32_t unit = std::abs(style.Caption().Font().KeptLogFont().lfHeight) * 2 / 3;
  if (!NamesWeekdaysByMask() || width < 3 * unit) return m_pCalendar->GetWeekdayName(column);
  // 1 December 2008 is a Monday: day w of that month (7 for Sunday) is weekday w.
  const int32_t weekday = (column + m_pCalendar->GetFirstDayOfWeek()) % 7;
  std::u16string date = u"2008120";
  // With weeks from Monday (first day 1), column 6 gives weekday 0, hence the date 20081207, a
  // Sunday.
  date += static_cast<char16_t>(u'0' + (weekday == 0 ? 7 : weekday));
  return m_pCalendar->FormatDate(date, m_pCalendar->GetWeekdayNameFormat(width > 10 * unit));
}

void CCalendarPainter::DrawWeekdayHeader(CDrawContext& target, CCalendarStyleSet& styles) {
  const RECT header = GetWeekdayHeaderRect();
  for (int32_t c = 0; c < kCalendarColumns; ++c) {
    // The horizontal edges come from the first row of day cells, so the header follows the columns
    // that are a pixel wider.
    const RECT cell = GetCellRect(0, c);
    const RECT rect{cell.left, header.top, cell.right, header.bottom};
    const CComposedStyle style = PartStyle(styles, CCalendarStyleSet::kWeekdayHeader);
    DrawPart(target, *style, rect, WeekdayHeaderLabel(c, rect.right - rect.left, *style), m_pCalendar->TestState4());
    if (HasGridLines()) DrawCellBorder(target, rect, c == kCalendarColumns - 1, true, styles.GetGridColour());
  }
}

void CCalendarPainter::DrawDays(CDrawContext& target, CCalendarStyleSet& styles) {
  const bool hidden = (m_pCalendar->GetPaintOptions() & 0x20) != 0;
  const int32_t lead = Lead();
  ICalendarDayColours* colours = GetDayColourProvider();
  for (int32_t r = 0; r < kCalendarRows; ++r) {
    for (int32_t c = 0; c < kCalendarColumns; ++c) {
      char16_t date[kDateTextChars] = {};
      // With a lead of 7 the first cell has index -6, seven days before the displayed date; the
      // index then grows by one per cell.
      GetCellDate(1 - lead + 7 * r + c, date);
      CCalendarDay day;
      // A cell without a valid date keeps the default day record and is still drawn, only without
      // a label.
      if (date[0]) m_pCalendar->GetDayInfo(day, TerminatedView(date));
      const CComposedStyle style = DayStyle(styles, r, day.nFlags, m_pCalendar->GetSpecialDateStyle(day));
      if (colours && date[0]) {
        const uint32_t back = colours->GetDayColour(TerminatedView(date));
        if (back != kCalendarNoColour && back != 0xFFFFFFFFu) style->SetBackColour(back);
      }
      std::u16string label;
      // The date text is year, month and day in 8 digits, so position 6 starts the day. The label
      // loses its leading zero below, and the comparison with "1" after that relies on it.
      if (date[0] && !(hidden && (day.nFlags & kDayOtherMonth))) label = std::u16string(TerminatedView(date).substr(6));
      if (label.size() == 2 && label[0] == u'0') label.erase(0, 1);
      // The organizer's month view names the month on its first day.
      if (!KeepsDayNumbersPlain() && !(day.nFlags & kDayOtherMonth) && label == u"1") {
        label = m_pCalendar->FormatDate(TerminatedView(date), u"(MMM. AAAA) J");
      }
      const RECT cell = GetCellRect(r, c);
      DrawPart(target, *style, cell, label, m_pCalendar->TestState4(), CentresDayNumbers());
      if (HasGridLines()) {
        DrawCellBorder(target, cell, c == kCalendarColumns - 1, r == kCalendarRows - 1, styles.GetGridColour());
      }
    }
  }
}

void CCalendarPainter::DrawFooter(CDrawContext& target, CCalendarStyleSet& styles) {
  const std::u16string caption = m_pCalendar->GetFooterText();
  const CComposedStyle style = PartStyle(styles, CCalendarStyleSet::kFooter);
  // The caption is underlined, and in the footer's colour while its own is unset; the
  // footer widens for a caption wider than its room.
  CTextStyle& text = style->Caption();
  if (!IsPlainColour(text.GetTextColour())) text.SetTextColour(kCalendarTextColour);
  // Set before measuring and on this paint's copy only, so the footer style in the set is not
  // underlined for good.
  text.Font().KeptLogFont().lfUnderline = 1;
  const CTextExtent room{kCalendarMeasureWidth, kCalendarMeasureWidth};
  const int32_t width = caption.empty() ? 0 : text.MeasureText(&target, caption.c_str(), room, 0).width;
  // The measured width decides the rectangle, so measuring has to precede the drawing; an empty
  // caption counts as 0 and never widens the footer.
  const RECT footer = GetFooterRect(width);
  const bool greyed = m_pCalendar->TestState1Or5() || GetPartState(kCalendarFooterPart) == 2;
  DrawPart(target, *style, footer, caption, greyed);
  if (HasGridLines()) DrawCellBorder(target, footer, true, true, styles.GetGridColour());
}

void CCalendarPainter::Paint(CDrawContext& target) {
  if (!m_pCalendar || !target.GetSurface()) return;
  const CServerDrawingScope drawing;  // the captions are placed here, on the server
  CCalendarStyleSet* styles = m_pCalendar->GetCalendarStyles();
  if (!styles) return;
  const uint32_t back = m_pCalendar->GetBackgroundColour();
  if (back != kCalendarNoColour && back != 0xFFFFFFFFu) {
    RECT box{0, 0, m_pCalendar->GetInnerWidth(), m_pCalendar->GetInnerHeight()};
    target.OffsetRect(box);
    const CBrushSpec brush(back);
    target.GetSurface()->FillRect(&brush, 0, box.left, box.top, RectWidthOf(box), RectHeightOf(box));
  }
  DrawBackgroundImage(target, *styles);
  // Suppressing the grid leaves out the title and the weekday header too, but not the background
  // or the footer.
  if (!IsGridSuppressed()) {
    DrawTitle(target, *styles);
    DrawWeekdayHeader(target, *styles);
    DrawDays(target, *styles);
  }
  // The same option makes GetRowHeight divide by 9 and GetGridRect end one row earlier; the three
  // tests must agree, or the footer would cover the last week or leave a gap.
  if (m_pCalendar->GetPaintOptions() & 0x2) DrawFooter(target, *styles);
}

}  // namespace qz
