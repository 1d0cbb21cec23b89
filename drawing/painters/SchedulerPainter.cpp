/*
 * Turns a scheduler control's settings and appointments into pixels: day cells per resource,
 * appointment bars, resource and time headers, and the surface left over beyond the control. The
 * geometry builds up in steps: header sizes give the area, resources divide it one way and time
 * the other, and the vertical flag swaps the two axes. Day indices go through DayColumn, so hidden
 * days take no room; the organizer painter answers which days are hidden and supplies the cell
 * styles. Bars are listed by the control, given columns by LayoutBars, then placed by GetBarRect.
 * Paint must reset the hidden days before any of this geometry is used.
 */
#include "drawing/painters/SchedulerPainter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/OrganizerPainter.h"
#include "drawing/painters/PaintService.h"
#include "drawing/styles/ElementStyle.h"
#include "drawing/styles/StyleSets.h"
#include "drawing/styles/TextFrameStyle.h"

namespace qz {

namespace {

// The notification that makes the cached header value stale; both notify methods react to this
// code alone.
constexpr int32_t kSchNotifyResourceSize = 75;
// Opaque black counts as "no colour of its own" for a resource, so its header falls back to the
// control's header colour.
constexpr uint32_t kSchDefaultResourceColour = 0xFF000000u;
// SchFill draws nothing for this value, so callers can pass an unset colour without testing it.
constexpr uint32_t kSchNoColour = 0xFFFFFFFFu;
// Captions of a greyed scheduler.
constexpr uint32_t kSchGreyedText = 0x808080u;
// The hour column of a vertical scheduler that shows no times.
constexpr int32_t kSchPlainHourColumn = 144;
constexpr int32_t kSchMsPerHour = 3600000;
// The widest time a label shows: 23:59:59.999.
constexpr int32_t kSchWidestTime = 86399999;
// The style parts whose backgrounds fill what the drawing target has beyond the control.
constexpr int32_t kSchPartAcross = 9;
constexpr int32_t kSchPartAlong = 10;
// A day that shows times is drawn in half-hour cells, at most this many.
constexpr int64_t kSchTimedCell = 1800000;
// A day's band cell starts at noon.
constexpr int64_t kSchHalfDay = 43200000;
// A bound on the cell loop only: a 24-hour day needs 48 half-hour cells.
constexpr int32_t kSchMaxCellsPerDay = 10001;

// Inverted rectangles count as empty too, which is what SchIntersect returns for two rectangles
// that do not meet.
bool SchIsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Takes the rectangle by value because it is moved from the control's coordinates to the
// surface's; the caller's copy stays in control coordinates.
void SchFill(CDrawContext& target, RECT r, uint32_t colour) {
  if (colour == kSchNoColour || SchIsEmpty(r)) return;
  target.OffsetRect(r);
  const CBrushSpec brush(colour);
  target.GetSurface()->FillRect(&brush, 0, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Does not normalise its result: without an overlap, right may be less than left or bottom less
// than top, so test it with SchIsEmpty or hand it to SchFill, which does.
RECT SchIntersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The day number of a time in milliseconds from day number 0 (floor division).
int64_t SchDayOf(int64_t time) {
  // Plain division would round negative times toward zero and put them in day 0. Here -1 ms gives
  // day -1, exactly one day before zero still gives -1, and one millisecond earlier gives -2.
  return time >= 0 ? time / kOrganizerMsPerDay : -((-time - 1) / kOrganizerMsPerDay) - 1;
}

int32_t SchBarsIn(const std::u16string& mask) { return int32_t(std::count(mask.begin(), mask.end(), u'|')); }

}  // namespace

CSchedulerPainter::CSchedulerPainter(ISchedulerPaintedControl* control) : CPainter(control), m_pScheduler(control) {
  // The day painter exists only when the control offers an organizer view. Without it m_pDays
  // stays null: no day is hidden, no day cells are drawn and resource lines use the control's own
  // line colour.
  if (IOrganizerPaintedControl* view = control ? control->GetOrganizerView() : nullptr) {
    m_pDays = std::make_unique<COrganizerPainter>(view);
  }
}

CSchedulerPainter::~CSchedulerPainter() = default;

// Hours between two labels, widened as the label outgrows an hour. With 20 pixels per hour, a
// label of 15 gives 1, of 20 or 30 gives 2, of 50 gives 4 and of 90 gives 8. A half-day scale has
// one label per 12 hours.
int32_t CSchedulerPainter::HourLabelStep(int32_t pixelsPerHour, int32_t labelSize, bool halfDay) {
  if (halfDay) return 12;
  const int32_t p = pixelsPerHour;
  const int32_t s = labelSize;
  if (p > s) return 1;
  if (s > 4 * p) return 8;
  if (s > 2 * p) return 4;
  return 2;
}

// Gives a half-open range [first, last) for resources of equal size. With size 50, offset 120 and
// extent 200 it is [1, 7): resource 1 ends at 100, so the range starts one early and the clip
// removes it, while resource 6 (300 to 350) is partly visible. A size or count of zero or less
// returns the default range.
CResourceRange CSchedulerPainter::VisibleResources(int32_t count, int32_t size, int32_t offset, int32_t extent) {
  CResourceRange range;
  if (size <= 0 || count <= 0) return range;
  range.nFirst = std::max(0, (offset - size) / size);
  range.nLast = std::min(count, (offset + extent + size - 1) / size);
  return range;
}

void CSchedulerPainter::NotifyState(int32_t code, int32_t /*argument*/, int32_t /*zero*/) {
  if (code == kSchNotifyResourceSize) m_nHeaderValue = -1;
}

void CSchedulerPainter::NotifyEx(int32_t code, int32_t /*argument*/, uint32_t /*flag*/, int32_t /*zero*/) {
  if (code == kSchNotifyResourceSize) m_nHeaderValue = -1;
}

// A negative value marks the cache as empty. It is filled on first use and kept until a resource
// size notification sets it back to -1, so a new header size is seen only after that notification.
int32_t CSchedulerPainter::GetHeaderValue() {
  if (m_nHeaderValue < 0 && m_pScheduler) m_nHeaderValue = m_pScheduler->GetResourceHeaderSize() + 2;
  return m_nHeaderValue;
}

// ---- the header rows ---------------------------------------------------------------------

int32_t CSchedulerPainter::BarLabelCount(const std::u16string& mask) const { return SchBarsIn(mask); }

// Must agree with the rows DrawHeaders stacks, since the header height is divided by this count. A
// horizontal control with times, no week flag, no bars in its mask and no header level counts 1 +
// days + hours - 1 = 2. With two bars in the mask the month row is added and nothing is taken off:
// 4.
int32_t CSchedulerPainter::GetHeaderRowCount() {
  const bool vertical = m_pScheduler->IsVertical();
  const bool week = m_pScheduler->IsWeekLabelFlag();
  const int32_t bars = BarLabelCount(m_pScheduler->GetLabelMask());
  int32_t rows = 1;
  if (!vertical && week) ++rows;                                       // years
  if (week || (!vertical && bars >= 1)) ++rows;                        // months
  if (!vertical && (week ? m_pScheduler->HasUpperRow() : m_pScheduler->IsHeaderLevel())) ++rows;  // upper row
  if (!week) ++rows;                                                   // days
  if (m_pScheduler->ShowsTimes() && !m_pScheduler->IsHalfDay()) ++rows;  // hours
  // Takes back the starting row except where the mask has exactly two bars outside week mode.
  if (week || bars != 2) --rows;
  return rows;
}

// The mask a day label starts from; DrawDayLabel lets it fall back to shorter forms when the cell
// is too narrow.
std::u16string CSchedulerPainter::GetHeaderMask() {
  if (!m_pScheduler->IsWeekLabelFlag()) return u"JJJJ J MMMM AAAA";
  return m_pScheduler->IsVertical() ? u"MMMM AAAA" : u"MMMM";
}

// A row height of zero or less means the rows do not decide the height and the control's own
// figure is used. Vertically, a row of 20 with a band of 60 gives 80; GetBandCell and
// DrawResourceHeaders rely on the band being the lowest part of that height.
int32_t CSchedulerPainter::GetHeaderHeight() {
  const int32_t row = m_pScheduler->GetHeaderRowHeight();
  if (row <= 0) return m_pScheduler->GetHeaderHeight();
  // Resources across: one row of resource headers above the area, then the band.
  if (m_pScheduler->IsVertical()) return row + (m_pScheduler->HasBand() ? m_pScheduler->GetBandHeight() : 0);
  return GetHeaderRowCount() * row;
}

// The width of the left column: resource headers when horizontal, hours when vertical. A negative
// time scale size means unset and falls back to the cached header value.
int32_t CSchedulerPainter::GetTimeScaleWidth() {
  if (!m_pScheduler->IsVertical()) return GetHeaderValue();
  if (!m_pScheduler->ShowsTimes() || m_pScheduler->IsHalfDay()) return kSchPlainHourColumn;
  const int32_t size = m_pScheduler->GetTimeScaleSize();
  return size >= 0 ? size : GetHeaderValue();
}

// ---- the geometry ------------------------------------------------------------------------

int32_t CSchedulerPainter::GetDaySize() {
  // The minimum of one hour keeps GetPixelsPerHour from dividing by zero. The control's unit is
  // one hour when times are shown, so a unit of 40 over 9 hours makes a day of 360; otherwise the
  // unit is the whole day.
  const int32_t hours = std::max(1, m_pScheduler->GetHoursPerDay());
  const int32_t unit = m_pScheduler->GetUnitSize();
  return m_pScheduler->ShowsTimes() && !m_pScheduler->IsHalfDay() ? unit * hours : unit;
}

int32_t CSchedulerPainter::GetPixelsPerHour() {
  const int32_t hours = std::max(1, m_pScheduler->GetHoursPerDay());
  // Truncates when the unit is a whole day: a day of 100 pixels over 24 hours gives 4 per hour,
  // which adds up to 96. DayCellRect allows for that at the day's end.
  return GetDaySize() / hours;
}

// In the control's coordinates and not clamped: headers larger than the control give an inverted
// rectangle, which SchFill skips.
RECT CSchedulerPainter::GetAreaRect() {
  // Right of the resource headers (horizontal) or of the hour column (vertical), below
  // the header rows.
  return RECT{GetTimeScaleWidth(), GetHeaderHeight(), m_pScheduler->GetInnerWidth(), m_pScheduler->GetInnerHeight()};
}

int32_t CSchedulerPainter::GetDefaultResourceSize() {
  const int32_t minimum = m_pScheduler->GetMinimumResourceSize();
  const int32_t count = m_pScheduler->GetResourceCount();
  // Without fitting, or with no resources to divide by, the minimum stands.
  if (!m_pScheduler->FitsResources() || count <= 0) return minimum;
  const RECT area = GetAreaRect();
  const int32_t extent = m_pScheduler->IsVertical() ? area.right - area.left : area.bottom - area.top;
  // Fitting only enlarges. An extent of 500 with a minimum of 100 gives 125 each for 4 resources,
  // but 100 each for 6, which then run past the area.
  return std::max(minimum, extent / count);
}

// The index must be that of an existing resource, because its own size is asked for without a
// check; GetBarRect tests it first. The result is scrolled but not clipped, so it can lie partly
// or wholly outside the area.
RECT CSchedulerPainter::GetResourceRect(int32_t index) {
  const RECT area = GetAreaRect();
  const int32_t size = GetDefaultResourceSize();
  int32_t start = index * size;
  int32_t own = size;
  bool owned = false;
  // An own size of -1 means none. If no resource has one, the start is simply index times the
  // default size.
  for (int32_t i = 0; i < m_pScheduler->GetResourceCount(); ++i) owned = owned || m_pScheduler->GetOwnResourceSize(i) != -1;
  if (owned) {
    // Each resource its own size when it has one: the sizes before it add up.
    start = 0;
    // With a default of 50 and own sizes -1, 80, -1, resource 2 starts at 50 + 80 = 130 and is 50
    // long.
    for (int32_t i = 0; i < index; ++i) {
      const int32_t s = m_pScheduler->GetOwnResourceSize(i);
      start += s == -1 ? size : s;
    }
    const int32_t s = m_pScheduler->GetOwnResourceSize(index);
    own = s == -1 ? size : s;
  }
  // The scroll offset comes off last, so it applies to equal and to individual sizes alike.
  start -= m_pScheduler->GetFirstResourceOffset();
  if (m_pScheduler->IsVertical()) return RECT{area.left + start, area.top, area.left + start + own, area.bottom};
  return RECT{area.left, area.top + start, area.right, area.top + start + own};
}

// The pixel distance of a time from the area's start. The fraction is of the shown hours, not of
// 24. With 10 hours at 40 pixels, day 2 and fraction 0.25 with nothing hidden give 2 * 400 + 100 =
// 900. Rounding to the nearest pixel is the same for every caller, so an end and a start at one
// time meet.
int32_t CSchedulerPainter::TimeOffset(int32_t day, double fraction) {
  const int32_t hours = std::max(1, m_pScheduler->GetHoursPerDay());
  return DayColumn(day) * GetDaySize() + int32_t(std::floor(hours * fraction * GetPixelsPerHour() + 0.5));
}

// ---- hidden days -------------------------------------------------------------------------

bool CSchedulerPainter::HidesDays() { return m_pDays && !m_pScheduler->IsWeekLabelFlag(); }

// Takes an index counted from the first displayed day and turns it into a day number for the
// organizer painter. Week mode hides no days.
bool CSchedulerPainter::IsDayHidden(int32_t day) {
  return HidesDays() && m_pDays->IsDayHidden(int64_t(m_pScheduler->GetFirstDisplayedDay()) + day);
}

// Counts hidden days from the first displayed day up to, but not including, this one. Callers pass
// the index just past the end, as in endDay + 1, to include the end day itself.
int32_t CSchedulerPainter::HiddenDaysBefore(int32_t day) {
  if (!HidesDays() || day <= 0) return 0;
  const int64_t first = m_pScheduler->GetFirstDisplayedDay();
  const int64_t last = first + std::max(1, m_pScheduler->GetDisplayedDayCount()) - 1;
  return m_pDays->CountHiddenDays(first, last, first, first + day);
}

// With days 5 and 6 hidden, day 7 gets column 5. The hidden days map to column 5 as well, so
// drawing loops must skip them with IsDayHidden or they would paint over day 7.
int32_t CSchedulerPainter::DayColumn(int32_t day) { return day - HiddenDaysBefore(day); }

// The column just past the last displayed day equals the number of days shown.
int32_t CSchedulerPainter::GetShownDayCount() { return DayColumn(std::max(1, m_pScheduler->GetDisplayedDayCount())); }

// Horizontally the cell covers the day's full width in the resource's row, under its timed cells.
// Vertically the day is ignored, as all days share one band. One pixel at the resource's leading
// edge is left out in both cases.
RECT CSchedulerPainter::GetBandCell(int32_t day, int32_t resource) {
  const RECT area = GetAreaRect();
  const RECT row = GetResourceRect(resource);
  if (m_pScheduler->IsVertical()) {
    // One band row above the area, across the resource's column.
    return RECT{row.left + 1, area.top - m_pScheduler->GetBandHeight(), row.right, area.top};
  }
  const int32_t day0 = area.left + DayColumn(day) * GetDaySize();
  return RECT{day0, row.top + 1, day0 + GetDaySize(), row.bottom};
}

// The default order for the layout: by resource, then earlier start, then later end first, so the
// longer of two bars starting together comes first. Equal bars return 0; the order argument is not
// used here.
int32_t ISchedulerPaintedControl::CompareBars(int32_t /*order*/, const CSchedulerBar& a, const CSchedulerBar& b) {
  if (a.nResource != b.nResource) return a.nResource < b.nResource ? -1 : 1;
  if (a.nStart != b.nStart) return a.nStart < b.nStart ? -1 : 1;
  if (a.nEnd != b.nEnd) return a.nEnd > b.nEnd ? -1 : 1;
  return 0;
}

// Copies the bars into the organizer's appointment records, lets LayoutAppointments assign the
// columns, and copies the columns back by index. GetBarRect depends on these results, so this has
// to run before it.
void CSchedulerPainter::LayoutBars(std::vector<CSchedulerBar>& bars, bool band) {
  // Sized once up front: the list holds pointers into this vector, and growing it would leave them
  // dangling.
  std::vector<CPaintedAppointment> painted(bars.size());
  std::vector<CPaintedAppointment*> list;
  for (size_t i = 0; i < bars.size(); ++i) {
    CPaintedAppointment& a = painted[i];
    a.nStart = bars[i].nStart;
    // An end before the start is raised to the start, so the layout sees no negative duration.
    a.nEnd = std::max(bars[i].nEnd, bars[i].nStart);
    a.bAllDay = bars[i].bAllDay;
    a.bMilestone = bars[i].bMilestone;
    // The resource index becomes a one-character key, distinct for indices up to 32767, so that
    // the layout can tell resources apart by text.
    a.sResource = std::u16string(1, char16_t(u'0' + (bars[i].nResource & 0x7FFF)));
    // Leads back from the record to its bar, for the comparison below. The bars vector must not be
    // resized while the layout runs.
    a.pKey = &bars[i];
    list.push_back(&a);
  }
  CAppointmentLayoutMode mode;
  mode.bBand = band;
  mode.bMixed = !band;
  ISchedulerPaintedControl* control = m_pScheduler;
  // Ordering goes through the control's virtual CompareBars, so a control can replace the default
  // order.
  const CAppointmentCompare compare = [control](int32_t order, const CPaintedAppointment& a,
                                                const CPaintedAppointment& b) {
    return control->CompareBars(order, *static_cast<const CSchedulerBar*>(a.pKey),
                                *static_cast<const CSchedulerBar*>(b.pKey));
  };
  LayoutAppointments(list, mode, compare);
  for (size_t i = 0; i < bars.size(); ++i) {
    bars[i].nColumn = painted[i].nColumn;
    bars[i].nLastColumn = painted[i].nLastColumn;
    bars[i].nSpan = painted[i].nSpan;
  }
}

// The place of one laid-out bar in the control's coordinates, before clipping. An empty rectangle
// at the origin means it has no place; DrawBars needs no special case, since its intersection with
// the clip stays empty. All-day bars, milestones and timed bars each take their own path.
RECT CSchedulerPainter::GetBarRect(const CSchedulerBar& bar) {
  const RECT none{0, 0, 0, 0};
  if (bar.nResource < 0 || bar.nResource >= m_pScheduler->GetResourceCount()) return none;
  // An appointment whose days are all hidden has no place.
  const int32_t endDay = std::max(bar.nEndDay, bar.nStartDay);
  // Compares the hidden days within the bar with its length. If days 5 and 6 are hidden, a bar
  // over exactly those gives 2 == 2 and is dropped; one over days 4 to 6 gives 2 against 3 and
  // stays.
  if (HidesDays() && HiddenDaysBefore(endDay + 1) - HiddenDaysBefore(bar.nStartDay) == endDay - bar.nStartDay + 1) {
    return none;
  }
  const bool vertical = m_pScheduler->IsVertical();
  const int32_t last = std::max(0, bar.nLastColumn);
  // Keeps the column within 0 to last, so a bar that was not laid out still falls inside its cell.
  const int32_t column = std::clamp(bar.nColumn, 0, last);
  RECT r{};
  if (bar.bAllDay) {
    if (!m_pScheduler->HasBand()) return none;
    // Stacked in the band: rows at column index x pitch.
    RECT cell = GetBandCell(bar.nStartDay, bar.nResource);
    // Along time the bar reaches to the end day's cell. Vertically the band cell is the same for
    // all days, so there is nothing to extend.
    if (!vertical) cell.right = GetBandCell(std::max(bar.nEndDay, bar.nStartDay), bar.nResource).right;
    const int32_t height = cell.bottom - cell.top;
    const int32_t line = m_pScheduler->GetLineHeight();
    const int32_t e = (height - line) / (last + 1);
    const int32_t pitch = e > line ? e : line;
    r = cell;
    r.top = cell.top + column * pitch;
    r.bottom = std::min(cell.bottom, r.top + std::max(line, e));
    if (!vertical) r.bottom += 4;
  } else {
    const RECT area = GetAreaRect();
    const RECT row = GetResourceRect(bar.nResource);
    const int32_t from = TimeOffset(bar.nStartDay, bar.dStartFraction);
    const int32_t to = TimeOffset(bar.nEndDay, bar.dEndFraction);
    // Timed bars leave out the first pixel of the resource, as the band cells do.
    r = vertical ? RECT{row.left + 1, area.top + from, row.right, area.top + to}
                 : RECT{area.left + from, row.top + 1, area.left + to, row.bottom};
    if (bar.bMilestone) {
      // A square centred on its start, inside the working day only.
      if (m_pScheduler->GetHoursPerDay() < 24) {
        int32_t dayStart = 0;
        int32_t dayEnd = 0;
        m_pScheduler->GetWorkingDay(dayStart, dayEnd);
        // Milliseconds since the start's own midnight; SchDayOf keeps this non-negative for times
        // before day 0 too.
        const int64_t ms = bar.nStart - SchDayOf(bar.nStart) * kOrganizerMsPerDay;
        if (ms < dayStart || ms > dayEnd) return none;
      }
      const int32_t across = vertical ? r.right - r.left : r.bottom - r.top;
      // A resource 30 across gives half = 14, a square of 28. It returns at once, so milestones
      // skip the column split and the trim at the end.
      const int32_t half = std::max(0, (across - 2) / 2);
      const int32_t cx = vertical ? (r.left + r.right) / 2 : r.left;
      const int32_t cy = vertical ? r.top : (r.top + r.bottom) / 2;
      return RECT{cx - half, cy - half, cx + half, cy + half};
    }
    // Bars with an image grow by 7 pixels at both ends along the time axis.
    if (bar.bImage) {
      if (vertical) {
        r.top -= 7;
        r.bottom += 7;
      } else {
        r.left -= 7;
        r.right += 7;
      }
    }
    if (m_pScheduler->HasBaseBorder() && !vertical) {
      r.left += 1;
      r.right -= 1;
    }
    // With one column the bar keeps the full breadth, and the cascade's division by last cannot be
    // by zero.
    if (last > 0) {
      const bool cascade = m_pScheduler->IsCascade();
      if (vertical) {
        const int32_t width = r.right - r.left;
        if (cascade) {
          // Cascaded bars are 70% wide and spread their starts over the other 30%. With width 100
          // and last = 2, columns 0, 1 and 2 start at 0, 15 and 30, and the last one ends at 100.
          r.left += column * int32_t(std::floor(0.3 * width)) / last;
          r.right = r.left + int32_t(0.7 * width);
        } else {
          // Side by side, width 100 with last = 3 makes slots of 25; column 1 with span 2 covers
          // 25 to 75. Multiplying before dividing spreads the rounding of the starts, while the
          // truncated slot width keeps a bar off its neighbour. A span below 1 counts as 1.
          r.left += column * width / (last + 1);
          r.right = r.left + width / (last + 1) * std::max(1, bar.nSpan);
        }
      } else {
        // Along the row's height, column 0 at the bottom.
        const int32_t height = r.bottom - r.top;
        if (cascade) {
          r.top += column * int32_t(std::floor(0.3 * height)) / last;
          r.bottom = r.top + int32_t(0.7 * height);
        } else {
          // Height 90 with last = 2 puts columns 0, 1 and 2 at 60, 30 and 0. The cascade above
          // runs the other way, with column 0 at the top.
          r.top += height * (last - column) / (last + 1);
          r.bottom = r.top + height / (last + 1) * std::max(1, bar.nSpan);
        }
      }
    }
  }
  // Leaves 4 pixels free at the right of all-day and timed bars. A bar narrower than that ends
  // with zero width instead of an inverted rectangle.
  r.right -= 4;
  if (r.right < r.left) r.right = r.left;
  return r;
}

// ---- drawing ----------------------------------------------------------------------------

RECT CSchedulerPainter::DayCellRect(int32_t day, int64_t start, int64_t end, const RECT& row) {
  // Start and end are milliseconds from the first hour the day shows, not from midnight.
  // TimeOffset wants a fraction of the shown day, hence the division by its length.
  const RECT area = GetAreaRect();
  const double length = double(std::max(1, m_pScheduler->GetHoursPerDay())) * kSchMsPerHour;
  const int32_t from = TimeOffset(day, double(start) / length);
  // A cell that reaches the day's end takes the next column's start instead of the rounded hours.
  // For a 100-pixel day of 24 hours TimeOffset would stop at 96 and leave a gap of 4 pixels.
  const int32_t to =
      end >= int64_t(length) ? (DayColumn(day) + 1) * GetDaySize() : TimeOffset(day, double(end) / length);
  if (m_pScheduler->IsVertical()) return RECT{row.left, area.top + from, row.right, area.top + to};
  return RECT{area.left + from, row.top, area.left + to, row.bottom};
}

// Draws one resource's days: for each shown day its band cell, its time cells with their hour
// lines, then the separator. Without organizer styles it draws nothing, and the area colour
// DrawBody has already filled stays visible.
void CSchedulerPainter::DrawResourceDays(CDrawContext& target, int32_t resource, const RECT& area) {
  IOrganizerPaintedControl* view = m_pDays ? m_pScheduler->GetOrganizerView() : nullptr;
  COrganizerStyleSet* styles = view ? view->GetOrganizerStyles() : nullptr;
  if (!styles) return;
  IPlanningDayColours* colours = view->GetPlanningColours();
  // The resource has to be set before the first TimeCellStyle call below, which receives this same
  // colours object.
  if (colours) colours->SetResource(m_pScheduler->GetResourceName(resource));
  const RECT row = GetResourceRect(resource);
  const bool vertical = m_pScheduler->IsVertical();
  const bool times = m_pScheduler->ShowsTimes() && !m_pScheduler->IsHalfDay();
  const bool week = m_pScheduler->IsWeekLabelFlag();
  const bool band = times && m_pScheduler->HasBand();
  const int32_t hours = std::max(1, m_pScheduler->GetHoursPerDay());
  // A day shows its hours from the working day's first (whole day: from midnight) to
  // its end, in half-hour cells; a day without times is one cell.
  int32_t workStart = 0;
  int32_t workEnd = 0;
  m_pScheduler->GetWorkingDay(workStart, workEnd);
  // Cut down to the full hour, so a working day from 8:30 starts its cells at 8:00, like the
  // labels in DrawHourLabels.
  const int64_t first = hours < 24 ? workStart / kSchMsPerHour * kSchMsPerHour : 0;
  const int64_t dayEnd = hours < 24 ? int64_t(workEnd) : kOrganizerDayEnd;
  const int64_t shown = int64_t(hours) * kSchMsPerHour;
  // Working hours of 8:30 to 17:00 with 9 hours shown give 17:00 - 8:00 = 9 hours, or 18 half-hour
  // cells. The clamp keeps the cells within the shown hours and turns an end before the start into
  // none.
  const int64_t last = times ? std::clamp<int64_t>(dayEnd - first, 0, shown) : shown;
  const int64_t step = times ? kSchTimedCell : shown;
  const int64_t today = SchDayOf(view->GetNow());
  const int32_t firstDay = m_pScheduler->GetFirstDisplayedDay();
  const int32_t extentStart = vertical ? area.top : area.left;
  const int32_t extentEnd = vertical ? area.bottom : area.right;
  bool firstShown = true;
  for (int32_t d = 0; d < m_pScheduler->GetDisplayedDayCount(); ++d) {
    if (IsDayHidden(d)) continue;
    const RECT whole = DayCellRect(d, 0, shown, row);
    // Columns only grow with the day, so the first day past the area ends the loop; days before
    // the area are merely skipped.
    if ((vertical ? whole.top : whole.left) >= extentEnd) break;
    if ((vertical ? whole.bottom : whole.right) <= extentStart) continue;
    const int64_t dayStart = (int64_t(firstDay) + d) * kOrganizerMsPerDay + first;
    // Marks today's cells. In week mode no day is marked.
    const bool marked = !week && SchDayOf(dayStart) == today;
    // The organizer's day column: the day's band cell first. Across time the band is one
    // row above the area that every day shares: the first day shown draws it, marked as
    // no day's. Along time it lies under the day's own cells.
    if (band && (!vertical || firstShown)) {
      // The vertical band lies above the area, so it needs a clip of its own; horizontally it is
      // inside the area.
      const int32_t pushed = target.PushClip(
          vertical ? RECT{area.left, area.top - m_pScheduler->GetBandHeight(), area.right, area.top} : area);
      // dayStart - first is the day's midnight, so the style is asked for at noon of that day
      // whatever the working hours are.
      const CComposedStyle style =
          m_pDays->TimeCellStyle(*styles, dayStart - first + kSchHalfDay, kOrganizerBand, marked && !vertical, colours);
      style->SetRect(GetBandCell(d, resource));
      (void)style->Draw(target, u"", false);
      (void)target.PopClip(pushed);
    }
    const int32_t pushed = target.PushClip(area);
    int32_t n = 0;
    for (int64_t t = 0; t < last && n < kSchMaxCellsPerDay; t += step, ++n) {
      // The last cell is cut at the end of the shown time, so an end that is not on the half hour
      // gives a shorter cell.
      const RECT cell = DayCellRect(d, t, std::min(t + step, last), row);
      if (SchIsEmpty(cell)) continue;
      const CComposedStyle style = m_pDays->TimeCellStyle(*styles, dayStart + t, kOrganizerBody, marked, colours);
      style->SetRect(cell);
      (void)style->Draw(target, u"", false);
      if (times) m_pDays->DrawHourLine(target, *styles, cell, dayStart + t, !vertical);
    }
    // Then its separator at the day's end (and at its start for the first day).
    if (times) m_pDays->DrawColumnSeparator(target, *styles, whole, firstShown, vertical);
    (void)target.PopClip(pushed);
    // Set only after a day was really drawn, so hidden or scrolled-out days do not use up the
    // shared band and the leading separator.
    firstShown = false;
  }
}

// Gives the pen for the lines between resources; false means no lines are drawn. The organizer's
// separator pen wins when styles exist, so resource lines match the day separators.
bool CSchedulerPainter::GetResourceLinePen(uint32_t& colour, int32_t& width) {
  IOrganizerPaintedControl* view = m_pDays ? m_pScheduler->GetOrganizerView() : nullptr;
  if (COrganizerStyleSet* styles = view ? view->GetOrganizerStyles() : nullptr) {
    return COrganizerPainter::GetSeparatorPen(*styles, colour, width);
  }
  // A control without the organizer's styles: its line colour, one pixel wide.
  colour = m_pScheduler->GetLineColour();
  width = 1;
  return colour != kSchNoColour;
}

void CSchedulerPainter::DrawBody(CDrawContext& target) {
  const RECT area = GetAreaRect();
  SchFill(target, area, m_pScheduler->GetAreaColour());
  // Limits the work to resources that can be seen; anything extra in the range is cut off by the
  // clips.
  const CResourceRange visible = VisibleResources(m_pScheduler->GetResourceCount(), GetDefaultResourceSize(),
                                                  m_pScheduler->GetFirstResourceOffset(),
                                                  m_pScheduler->IsVertical() ? area.right - area.left
                                                                             : area.bottom - area.top);
  uint32_t line = 0;
  int32_t width = 0;
  const bool lines = GetResourceLinePen(line, width);
  for (int32_t i = visible.nFirst; i < visible.nLast; ++i) {
    // The resource's days, in its own colours, then its lines.
    DrawResourceDays(target, i, area);
    // Pushed after the days are drawn, because DrawResourceDays pushes and pops its own clips.
    const int32_t pushed = target.PushClip(area);
    const RECT r = GetResourceRect(i);
    // A line before the first resource and after every resource, inside the resource.
    if (lines && m_pScheduler->IsVertical()) {
      // Only the first resource gets a leading line; the others are separated by the trailing line
      // of the one before, so no line is doubled.
      if (i == visible.nFirst) SchFill(target, RECT{r.left, r.top, r.left + width, r.bottom}, line);
      SchFill(target, RECT{r.right - width, r.top, r.right, r.bottom}, line);
    } else if (lines) {
      if (i == visible.nFirst) SchFill(target, RECT{r.left, r.top, r.right, r.top + width}, line);
      SchFill(target, RECT{r.left, r.bottom - width, r.right, r.bottom}, line);
    }
    (void)target.PopClip(pushed);
  }
}

// Draws the header of each resource: background, then frame, then caption. The cell takes its
// place along the resource axis from GetResourceRect, so headers scroll with their resources.
void CSchedulerPainter::DrawResourceHeaders(CDrawContext& target) {
  const RECT area = GetAreaRect();
  const bool greyed = m_pScheduler->TestState4();
  CElementStyle* shared = m_pScheduler->GetResourceHeaderStyle();
  for (int32_t i = 0; i < m_pScheduler->GetResourceCount(); ++i) {
    RECT cell = GetResourceRect(i);
    if (m_pScheduler->IsVertical()) {
      cell.top = 0;
      // Stops above the band, which belongs to the all-day appointments.
      cell.bottom = area.top - (m_pScheduler->HasBand() ? m_pScheduler->GetBandHeight() : 0);
    } else {
      cell.left = 0;
      cell.right = area.left;
    }
    if (SchIsEmpty(cell)) continue;
    const uint32_t own = m_pScheduler->GetResourceColour(i);
    const bool hasOwn = own != kSchDefaultResourceColour && own != kSchNoColour;
    const std::u16string caption = m_pScheduler->GetResourceCaption(i);
    // The frame first, with the resource's own colour behind it and its caption.
    SchFill(target, cell, hasOwn ? own : m_pScheduler->GetHeaderColour());
    // A fresh copy for each resource: setting its own back colour on the shared style would carry
    // over to the next header.
    CElementStyle style;
    if (shared) {
      style.CopyFrom(*shared);
      if (hasOwn) style.SetBackColour(own);
      // The frame is drawn without a caption because the text follows separately, with its own
      // clip and colour.
      style.SetHasCaption(0);
      style.SetRect(cell);
      (void)style.Draw(target, u"", greyed);
    } else {
      style.Caption().SetAlignment(1, 1);
    }
    if (caption.empty()) continue;
    CTextStyle& text = style.Caption();
    text.SetMultiLine(1);
    if (hasOwn) text.SetBackColour(own);
    const uint32_t colour = text.GetTextColour();
    const int32_t pushed = target.PushClip(cell);
    // A text colour above 0xFFFFFF is not a plain RGB value and is replaced by black; a greyed
    // control overrides both.
    text.DrawTextPlain(target, caption.c_str(), &cell, greyed ? kSchGreyedText : (colour <= 0xFFFFFFu ? colour : 0u));
    (void)target.PopClip(pushed);
  }
}

// Lists, lays out and fills the bars, in that order. The control is asked for its bars at every
// paint, so nothing is kept between paints.
void CSchedulerPainter::DrawBars(CDrawContext& target) {
  std::vector<CSchedulerBar> bars;
  m_pScheduler->ListBars(bars);
  LayoutBars(bars, m_pScheduler->HasBand());
  const RECT area = GetAreaRect();
  // Timed bars clipped to the area and, along time, to the displayed days; band rows to
  // the band.
  RECT clip = area;
  // Shown days only: with 7 displayed days, 2 of them hidden, bars are clipped after five day
  // sizes even if the area goes on.
  const int32_t days = GetShownDayCount() * GetDaySize();
  if (m_pScheduler->IsVertical()) {
    clip.bottom = std::min(clip.bottom, area.top + days);
  } else {
    clip.right = std::min(clip.right, area.left + days);
  }
  RECT band = clip;
  // Vertically all-day bars sit above the area and the plain clip would remove them. Horizontally
  // their band is inside the resource rows, so the clip stays as it is.
  if (m_pScheduler->IsVertical()) band.top = area.top - m_pScheduler->GetBandHeight();
  for (const CSchedulerBar& bar : bars) {
    const RECT r = SchIntersect(GetBarRect(bar), bar.bAllDay ? band : clip);
    SchFill(target, r, bar.nColour);
  }
}

// The room a label needs along the time axis: its height when vertical, its width when horizontal,
// plus the border on both sides. HourLabelStep compares it with the pixels per hour.
int32_t CSchedulerPainter::GetHourLabelSize(CDrawContext* target) {
  const std::u16string widest = m_pScheduler->FormatHourLabel(kSchWidestTime);
  CElementStyle* style = m_pScheduler->GetHourLabelStyle();
  const CTextStyle own;
  const CTextStyle& text = style ? style->Caption() : own;
  // The large limits let the text be measured at its full size; an empty label measures as zero.
  const CTextExtent extent = widest.empty() ? CTextExtent{} : text.MeasureText(target, widest.c_str(), CTextExtent{100000, 100000}, 0);
  const int32_t border = style ? style->GetBorderWidth() : 0;
  return (m_pScheduler->IsVertical() ? extent.height : extent.width) + 2 * border;
}

// Leaves the label's defaults in place when the control has no hour label style.
void CSchedulerPainter::GetLabelStyle(CTextStyle& label) {
  if (CElementStyle* style = m_pScheduler->GetHourLabelStyle()) label.CopyFrom(style->Caption());
}

void CSchedulerPainter::DrawDayLabel(CDrawContext& target, const RECT& cell, int32_t day, const std::u16string& mask) {
  if (SchIsEmpty(cell)) return;
  CTextStyle label;
  GetLabelStyle(label);
  // A label wider than its cell falls back to a shorter form of it, never to a cut one.
  DrawLabel(target, cell,
            FitHeaderLabel(
                mask, [&](const std::u16string& candidate) { return m_pScheduler->FormatDayLabel(day, candidate); },
                [&](const std::u16string& text) {
                  // An empty form counts as fitting; DrawLabel then draws nothing for it.
                  return text.empty() ||
                         label.MeasureText(&target, text.c_str(), CTextExtent{100000, 100000}, 0).width <=
                             cell.right - cell.left;
                }));
}

void CSchedulerPainter::DrawLabel(CDrawContext& target, const RECT& cell, const std::u16string& text) {
  if (text.empty() || SchIsEmpty(cell)) return;
  CTextStyle label;
  GetLabelStyle(label);
  // Centred in its cell; a text wider than its cell starts at the cell's left, so that
  // its beginning reads.
  const CTextExtent extent = label.MeasureText(&target, text.c_str(), CTextExtent{100000, 100000}, 0);
  // Alignment 0 is used for text wider than its cell, 1 for centring; measuring first is what
  // decides between them.
  label.SetAlignment(1, extent.width > cell.right - cell.left ? 0 : 1);
  const uint32_t colour = label.GetTextColour();
  label.DrawTextPlain(target, text.c_str(), &cell, colour <= 0xFFFFFFu ? colour : 0u);
}

// Draws one day's hour lines and labels into a row already clipped by DrawHeaders. The taken
// argument is the height the day's own label uses at the top of a vertical day; the horizontal
// caller leaves it at its default.
void CSchedulerPainter::DrawHourLabels(CDrawContext& target, int32_t /*day*/, const RECT& row, int32_t taken) {
  if (!m_pScheduler->ShowsTimes() || m_pScheduler->IsHalfDay()) return;
  const bool vertical = m_pScheduler->IsVertical();
  const int32_t hours = std::max(1, m_pScheduler->GetHoursPerDay());
  const int32_t p = GetPixelsPerHour();
  const int32_t s = GetHourLabelSize(&target);
  const int32_t step = HourLabelStep(p, s, false);
  const bool centred = m_pScheduler->CentresHourLabels();
  // The first hour a day shows: the working day's, truncated to the hour.
  int32_t firstMs = 0;
  if (hours < 24) {
    int32_t dayEnd = 0;
    m_pScheduler->GetWorkingDay(firstMs, dayEnd);
    firstMs = firstMs / kSchMsPerHour * kSchMsPerHour;
  }
  const int32_t dayStart = vertical ? row.top : row.left;
  const int32_t dayEnd = vertical ? row.bottom : row.right;
  const uint32_t line = m_pScheduler->GetLineColour();
  // Centred labels over several hours: the first cell ends one hour after the day's
  // start and stays empty; the labels start one hour later.
  const int32_t first = centred && step > 1 ? 1 : 0;
  for (int32_t hour = first; hour < hours; hour += step) {
    const int32_t from = dayStart + hour * p;
    // The last cell of a day may cover fewer hours than the step and ends at the day's end.
    const int32_t to = std::min(dayEnd, from + step * p);
    if (from >= dayEnd) break;
    SchFill(target, vertical ? RECT{row.left, from, row.right, from + 1} : RECT{from, row.top, from + 1, row.bottom},
            line);
    // The line above is still drawn; only the label is left out.
    if (vertical && hour != first && dayEnd - from < s) continue;  // no room left for a label
    const std::u16string label = m_pScheduler->FormatHourLabel(firstMs + hour * kSchMsPerHour);
    const int32_t free = dayStart + taken;  // below the day's own label
    if (!centred) {
      // With the day's top at 100, 20 taken and 30 pixels per hour, hour 0 has 120 to 130 left. A
      // label of 14 does not fit there and is skipped, while hour 1 gets its full 130 to 160.
      const int32_t start = vertical ? std::max(from, free) : from;
      if (vertical && to - start < s) continue;
      DrawLabel(target, vertical ? RECT{row.left, start, row.right, to} : RECT{from, row.top, to, row.bottom}, label);
      continue;
    }
    // Centred on the cell's line; the day's first line has none.
    const int32_t half = std::max(s, 1) / 2;
    // Half the label lies before its line, so it must not reach into the day's own label: with
    // size 14 and 120 as the first free pixel, a line at 130 starts its label at 123 and is drawn.
    if (from <= dayStart || (vertical && from - half < free)) continue;
    DrawLabel(target,
              vertical ? RECT{row.left, from - half, row.right, from + half} : RECT{from - half, row.top, from + half, row.bottom},
              label);
  }
}

// Vertically it fills the left column with one block per day; horizontally it stacks rows from the
// bottom of the header upwards. Hidden days are skipped and take no room in either form.
void CSchedulerPainter::DrawHeaders(CDrawContext& target) {
  const RECT area = GetAreaRect();
  const int32_t days = std::max(1, m_pScheduler->GetDisplayedDayCount());
  const int32_t daySize = GetDaySize();
  const uint32_t header = m_pScheduler->GetHeaderColour();
  const uint32_t line = m_pScheduler->GetLineColour();
  const bool times = m_pScheduler->ShowsTimes() && !m_pScheduler->IsHalfDay();
  const bool week = m_pScheduler->IsWeekLabelFlag();
  const std::u16string mask = GetHeaderMask();
  if (m_pScheduler->IsVertical()) {
    // Along time in the hour column: each day's label cell, then its hours.
    const int32_t width = GetTimeScaleWidth();
    const RECT column{0, area.top, width, area.bottom};
    SchFill(target, column, header);
    const int32_t pushed = target.PushClip(column);
    // A day's label at its top; its hour labels below it.
    const int32_t row = std::max(1, m_pScheduler->GetHeaderRowHeight());
    for (int32_t day = 0; day < days; ++day) {
      if (IsDayHidden(day)) continue;
      const int32_t top = area.top + DayColumn(day) * daySize;
      if (top >= area.bottom) break;
      SchFill(target, RECT{0, top, width, top + 1}, line);
      if (!week) DrawDayLabel(target, SchIntersect(RECT{0, top, width, top + row}, column), day, mask);
      // In week mode no day label was drawn, so the hours may start at the very top of the day.
      DrawHourLabels(target, day, SchIntersect(RECT{0, top, width, top + daySize}, column), week ? 0 : row);
    }
    (void)target.PopClip(pushed);
    return;
  }
  // Across the top, from the bottom up: the hour row, the day row, then the upper,
  // month and year rows as the control has them.
  const int32_t rows = std::max(1, GetHeaderRowCount());
  const int32_t height = area.top;
  // At least one pixel, so each row moves the bottom edge up. A header of 60 with 3 rows puts
  // hours at 40 to 60, days at 20 to 40 and months at 0 to 20.
  const int32_t rowHeight = std::max(1, height / rows);
  const RECT headers{area.left, 0, area.right, height};
  SchFill(target, headers, header);
  const int32_t pushed = target.PushClip(headers);
  // The lower edge of the next row. Each row drawn moves it up, and a row that is absent leaves it
  // alone, so the rows above close the gap.
  int32_t bottom = height;
  if (times) {
    const int32_t top = bottom - rowHeight;
    for (int32_t day = 0; day < days; ++day) {
      if (IsDayHidden(day)) continue;
      const int32_t left = area.left + DayColumn(day) * daySize;
      if (left >= area.right) break;
      DrawHourLabels(target, day, SchIntersect(RECT{left, top, left + daySize, bottom}, headers));
    }
    bottom = top;
  }
  if (!week && bottom > 0) {
    const int32_t top = std::max(0, bottom - rowHeight);
    for (int32_t day = 0; day < days; ++day) {
      if (IsDayHidden(day)) continue;
      const int32_t left = area.left + DayColumn(day) * daySize;
      if (left >= area.right) break;
      const RECT cell = SchIntersect(RECT{left, top, left + daySize, bottom}, headers);
      SchFill(target, RECT{cell.left, cell.top, cell.left + 1, cell.bottom}, line);
      DrawDayLabel(target, cell, day, mask);
    }
    bottom = top;
  }
  // The rows above group the days: a cell per month (per year in the top row).
  for (const std::u16string& groupMask : {std::u16string(u"MMMM AAAA"), std::u16string(u"AAAA")}) {
    // Stops when the header's height is used up; in the 60-pixel example no room is left for the
    // years.
    if (bottom <= 0) break;
    const int32_t top = std::max(0, bottom - rowHeight);
    int32_t groupStart = 0;
    std::u16string label = m_pScheduler->FormatDayLabel(0, groupMask);
    for (int32_t day = 1; day <= days; ++day) {
      // The newline stands in for a label past the last day, so the final group is closed by the
      // same code as the others.
      const std::u16string next = day < days ? m_pScheduler->FormatDayLabel(day, groupMask) : std::u16string(u"\n");
      if (next == label && day < days) continue;
      // Labels Jan, Jan, Feb, Feb, Feb over 5 days give a cell for days 0 to 1, closed at day 2,
      // and one for days 2 to 4, closed at day 5. A group whose days are all hidden starts and
      // ends at the same column and is skipped as empty.
      const RECT cell = SchIntersect(
          RECT{area.left + DayColumn(groupStart) * daySize, top, area.left + DayColumn(day) * daySize, bottom},
          headers);
      if (!SchIsEmpty(cell)) {
        SchFill(target, RECT{cell.left, cell.top, cell.left + 1, cell.bottom}, line);
        DrawDayLabel(target, cell, groupStart, groupMask);
      }
      groupStart = day;
      label = next;
    }
    bottom = top;
  }
  (void)target.PopClip(pushed);
}

// Fills the parts of the surface beyond the control's inner size: to the right only as high as the
// header, below only as wide as the left column. The part colours swap with the orientation, since
// the time axis does.
void CSchedulerPainter::DrawOverhang(CDrawContext& target) {
  IPaintSurface* surface = target.GetSurface();
  int32_t width = 0;
  int32_t height = 0;
  surface->GetSurfaceSize(&width, &height);
  // In the control's coordinates.
  width -= target.GetX();
  // Removing the target's origin makes the surface size comparable with the control's, as SchFill
  // adds the origin again.
  height -= target.GetY();
  const int32_t controlWidth = m_pScheduler->GetInnerWidth();
  const int32_t controlHeight = m_pScheduler->GetInnerHeight();
  const bool vertical = m_pScheduler->IsVertical();
  if (width > controlWidth) {
    SchFill(target, RECT{controlWidth, 0, width, GetHeaderHeight()},
            m_pScheduler->GetPartColour(vertical ? kSchPartAcross : kSchPartAlong));
  }
  if (height > controlHeight) {
    SchFill(target, RECT{0, controlHeight, GetTimeScaleWidth(), height},
            m_pScheduler->GetPartColour(vertical ? kSchPartAlong : kSchPartAcross));
  }
}

// The order matters: bars go over the day cells, and both header passes come after the bars and
// cover whatever reaches into them. Without a control or a surface it does nothing.
void CSchedulerPainter::Paint(CDrawContext& target) {
  if (!m_pScheduler || !target.GetSurface()) return;
  const CServerDrawingScope drawing;  // the captions are placed here, on the server
  // The planning object may hide other days than at the last paint.
  if (m_pDays) m_pDays->ResetHiddenDays();
  DrawBody(target);
  // The control hears of the appointments' drawing before and after it.
  {
    m_pScheduler->BeforeDrawingAppointments();
    // The destructor sends the closing notification when the block ends, even if DrawBars leaves
    // by an exception, so each start the control hears of is matched by an end, before the headers
    // are drawn.
    struct CSchAfterBars {
      ISchedulerPaintedControl* control;
      ~CSchAfterBars() { control->AfterDrawingAppointments(); }
    } after{m_pScheduler};
    DrawBars(target);
  }
  DrawResourceHeaders(target);
  DrawHeaders(target);
  DrawOverhang(target);
}

}  // namespace qz
