/*
 * Lays out and draws an organizer: day cells, appointments, headers and the hour scale, with times
 * held as milliseconds that split into a day number and a time of day. The geometry builds up in
 * steps, from the visible range to areas, column width, a time's position, a range's rectangle and
 * at last an appointment's rectangle. LayoutAppointments has to run before that last step, because
 * it fills in the columns and ranks the rectangle is computed from. Paint works from back to
 * front, so the headers, the scale and the corner cover whatever reaches under them.
 */
#include "drawing/painters/OrganizerPainter.h"

#include <algorithm>
#include <cmath>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "drawing/styles/TextFrameStyle.h"
#include "drawing/styles/FrameStyle.h"
#include "drawing/styles/StyleSets.h"
#include "foundation/time/Date.h"

namespace qz {
namespace {

constexpr int64_t kOrgFiveMinutes = 300000;
// Noon. The band cell of a day starts here, and a band position in the first twelve hours after
// the visible start maps to the band's top, a later one to its bottom.
constexpr int64_t kOrgHalfDay = 43200000;
// The hour scale restarts each day once a label passes this time of day.
constexpr int64_t kOrgScaleDayEnd = 86155999;  // 23:55:55.999
// Limits the cell loop of one day column, whatever range the control reports.
constexpr int32_t kOrgMaxCellsPerColumn = 10001;
constexpr int32_t kOrgMaxAppointmentWidth = 32000;
// An appointment's rectangle may reach this far beyond the clip on the left and right. Its side
// borders then stay out of sight while the coordinates handed to the surface remain small.
constexpr int32_t kOrgDrawMargin = 4000;
constexpr int32_t kOrganizerButtonSide = 10;
constexpr int32_t kOrgDottedLine = 64;
// Stands in a style for a colour derived from the appointment's own: DrawAppointment replaces it
// with a darkened border colour or a contrasting text colour.
constexpr uint32_t kOrgColourFromStyle = 0xFF000001u;
constexpr uint32_t kOrgNoColour = 0xFF000000u;
// Wide enough for any label a header measures.
constexpr int32_t kOrgMeasureRoom = 1 << 20;
// The month the first day header adds (control option 0x200).
constexpr std::u16string_view kOrgMonthSuffix = u" (MMM)";

// Rounds towards the earlier day, which plain division would not do for negative times: one
// millisecond before day 0 gives -((1 - 1) / day) - 1 = -1, not 0.
int64_t OrgDayOf(int64_t time) { return time >= 0 ? time / kOrganizerMsPerDay : -((-time - 1) / kOrganizerMsPerDay) - 1; }
// Because the day is rounded down, the result lies from 0 up to one millisecond less than a day
// for negative times too.
int64_t OrgTimeOfDay(int64_t time) { return time - OrgDayOf(time) * kOrganizerMsPerDay; }
int32_t OrgWidthOf(const RECT& r) { return r.right - r.left; }
int32_t OrgHeightOf(const RECT& r) { return r.bottom - r.top; }
bool OrgIsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The date text of a day number ("" outside the years 1..9999).
std::u16string OrgDateTextOf(int64_t day) {
  CDate date;
  if (!DateFromDayNumber(day, date)) return std::u16string();
  char16_t text[kDateTextChars] = {};
  DateFromCDate(text, date);
  return std::u16string(TerminatedView(text));
}

// A day's end moved to the next midnight.
int64_t OrgDayEndToMidnight(int64_t time) {
  // A day's end belongs to that day's column, but the band needs the right edge of the column.
  // Moving it to midnight makes GetTimePosition answer the start of the next column, which is that
  // edge.
  return OrgTimeOfDay(time) >= kOrganizerDayEnd ? (OrgDayOf(time) + 1) * kOrganizerMsPerDay : time;
}

// A colour usable as a line's.
bool OrgIsLineColour(uint32_t colour) {
  return colour != kStyleColourUnset && colour != kOrgNoColour && colour != kOrgColourFromStyle && colour != 0xFFFFFFFFu;
}

void OrgDrawLine(CDrawContext& target, POINT a, POINT b, uint32_t colour, int32_t width, int32_t kind, int32_t alpha) {
  IPaintSurface* surface = target.GetSurface();
  if (!surface) return;
  CPenSpec pen(colour, width);
  // A pen that its constructor made lineless must stay so; setting the kind regardless would make
  // it draw.
  if (pen.nKind != CPenSpec::kNoLine) pen.nKind = kind;
  pen.nAlpha = alpha;
  POINT points[2] = {{a.x + target.GetX(), a.y + target.GetY()}, {b.x + target.GetX(), b.y + target.GetY()}};
  surface->Polyline(&pen, points, 2);
}

// One layout pass over the appointments that `takes` accepts.
struct COrgLayoutColumn {
  int64_t nStart;
  int64_t nEnd;
  bool bAllDay;
  std::vector<CPaintedAppointment*> items;
};

// Puts overlapping appointments side by side. Columns stay open while later appointments may still
// overlap them, and the results are written into the appointments only when a column is closed.
// The appointments should arrive by rising start, since a column is judged free by its latest end
// alone.
class COrgLayoutPass {
 public:
  explicit COrgLayoutPass(bool mixed) : m_bMixed(mixed) {}

  void Add(CPaintedAppointment& a, int64_t start, int64_t end) {
    // One past the rightmost column still busy at this start. An end equal to the start does not
    // count as busy, so appointments that merely touch can share a column.
    int32_t d = 0;
    for (int32_t k = int32_t(m_columns.size()) - 1; k >= 0; --k) {
      const COrgLayoutColumn& column = m_columns[size_t(k)];
      if (column.nEnd > start && (m_bMixed || column.bAllDay == a.bAllDay)) {
        d = k + 1;
        break;
      }
    }
    int32_t c = d;
    // Looks for a free column to the left of the busy ones. With A 9-10 in column 0 and B 9-12 in
    // column 1, C 10-11 gives d = 2 and goes back into column 0.
    for (int32_t k = d - 1; k >= 0; --k) {
      if (m_columns[size_t(k)].nEnd <= start) {
        c = k;
        break;
      }
    }
    // Without such a gap, the columns from d on have ended and are closed before the new
    // appointment takes place d. With a gap they stay open, because the appointment joins an
    // existing column.
    if (c + 1 >= d) Close(d);
    if (c >= int32_t(m_columns.size())) {
      m_columns.push_back(COrgLayoutColumn{start, end, a.bAllDay, {}});
      c = int32_t(m_columns.size()) - 1;
      m_nMaximum = std::max(m_nMaximum, c + 1);
    }
    COrgLayoutColumn& column = m_columns[size_t(c)];
    column.nStart = std::min(column.nStart, start);
    column.nEnd = std::max(column.nEnd, end);
    column.items.push_back(&a);
  }

  // Writes the results for the columns from `from` on and drops them. The last open column widens
  // over places freed earlier: with A 9-12, B 9-10 and C 9-10 the maximum is 3; D 10-11 then takes
  // column 1, and at the end 2 columns are open, so D gets a span of 3 - 2 + 1 = 2.
  void Close(int32_t from) {
    const int32_t open = int32_t(m_columns.size());
    for (int32_t i = open - 1; i >= from; --i) {
      for (CPaintedAppointment* a : m_columns[size_t(i)].items) {
        a->nColumn = i;
        a->nLastColumn = m_nMaximum - 1;
        a->nSpan = (i == open - 1 && m_nMaximum > open) ? m_nMaximum - open + 1 : 1;
      }
    }
    if (from < open) m_columns.resize(size_t(std::max(from, 0)));
    // Only closing every column ends a group of overlapping appointments. A partial close keeps
    // the maximum, so that the ones still open go on sharing the same division of the width.
    if (from == 0) m_nMaximum = 0;
  }

 private:
  bool m_bMixed;
  std::vector<COrgLayoutColumn> m_columns;
  // The most columns open at once since the last complete close.
  int32_t m_nMaximum = 0;
};

}  // namespace

void LayoutAppointments(std::vector<CPaintedAppointment*>& list, const CAppointmentLayoutMode& mode,
                        const CAppointmentCompare& compare) {
  // A list of one or none returns untouched, so a lone appointment keeps the column, span and rank
  // it came with. Callers must therefore hand over appointments whose fields already hold usable
  // defaults.
  if (list.size() < 2) return;
  if (compare) {
    const int32_t order = mode.bMixed ? mode.nMixedOrder : 1;
    // Reorders the caller's list itself. The stable sort leaves appointments that compare equal in
    // the order the control listed them, so the same data gives the same columns at each paint.
    std::stable_sort(list.begin(), list.end(), [&](const CPaintedAppointment* a, const CPaintedAppointment* b) {
      return compare(order, *a, *b) < 0;
    });
  }
  for (CPaintedAppointment* a : list) {
    a->nColumn = 0;
    a->nLastColumn = 0;
    a->nSpan = 1;
    a->nRank = 0;
  }
  // A month cell stacks its appointments instead of dividing its width. They are ranked within
  // runs of the same start day, and the whole run receives the highest rank so far: three on one
  // day get ranks 0, 1, 2 and all end with nLastColumn 2. The ranking stops at the first milestone
  // in the list.
  if (mode.bMonth) {
    size_t runStart = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->bMilestone) break;
      if (OrgDayOf(list[i]->nStart) != OrgDayOf(list[runStart]->nStart)) runStart = i;
      list[i]->nRank = int32_t(i - runStart);
      for (size_t k = runStart; k <= i; ++k) list[k]->nLastColumn = list[i]->nRank;
    }
    return;
  }
  auto pass = [&](int32_t which) {  // 0 all, 1 all-day only, 2 timed only
    COrgLayoutPass columns(mode.bMixed);
    const std::u16string* resource = nullptr;
    for (CPaintedAppointment* a : list) {
      if (a->bMilestone || (which == 1 && !a->bAllDay) || (which == 2 && a->bAllDay)) continue;
      // A change of resource ends the group, so appointments of different resources do not narrow
      // each other. This relies on the order keeping those of one resource together.
      if (resource && *resource != a->sResource) columns.Close(0);
      resource = &a->sResource;
      int64_t end = a->nEnd;
      // In the mixed layout an all-day appointment occupies its last day to the end, so a timed
      // one later that day counts as overlapping and gets a column of its own.
      if (mode.bMixed && a->bAllDay) end = OrgDayOf(end) * kOrganizerMsPerDay + kOrganizerDayEnd;
      columns.Add(*a, a->nStart, end);
    }
    // Columns still open have not yet written their results; without this close the last group
    // would keep the reset values.
    columns.Close(0);
  };
  // With a band, all-day and timed appointments are drawn in separate areas, so each kind is
  // divided by itself and a busy band does not narrow the timed ones below it.
  if (mode.bBand && !mode.bMixed) {
    pass(1);
    pass(2);
  } else {
    pass(0);
  }
}

// Compares the text's width with the room in the caption's text rectangle, so the style must have
// been given its cell beforehand. The measuring extent is made very large so that it does not
// limit the result itself.
bool FitsCaption(CDrawContext& target, const CTextStyle& caption, const RECT& cell, const std::u16string& text) {
  if (text.empty()) return true;
  // The room its frame leaves the text (the cell without a margin when the frame lays
  // out no text rectangle).
  const RECT& room = caption.GetTextRect();
  const int32_t available =
      room.right > room.left ? room.right - room.left - caption.GetTextInset() : OrgWidthOf(cell) - 4;
  return caption.MeasureText(&target, text.c_str(), CTextExtent{kOrgMeasureRoom, kOrgMeasureRoom}, 0).width <=
         available;
}

// Lists the masks from the longest to the shortest, without repeats. "JJJJ J (MMM)" yields itself,
// then "JJJ J (MMM)", "JJJ J" and "J"; the generic "JJJ J" is already there and is not added
// twice.
std::vector<std::u16string> HeaderLabelMasks(std::u16string_view mask) {
  std::vector<std::u16string> masks;
  const auto add = [&masks](std::u16string candidate) {
    if (std::find(masks.begin(), masks.end(), candidate) == masks.end()) masks.push_back(std::move(candidate));
  };
  const auto shorten = [](std::u16string text, std::u16string_view from, std::u16string_view to) {
    // The search goes on behind the replacement, so each match is shortened just once: "JJJJJ"
    // becomes "JJJJ" and is not taken down further to "JJJ".
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  const std::u16string whole(mask);
  add(whole);
  const std::u16string shortNames = shorten(shorten(whole, u"JJJJ", u"JJJ"), u"MMMM", u"MMM");
  add(shortNames);
  add(shorten(shortNames, kOrgMonthSuffix, u""));
  if (whole.find(u'J') != std::u16string::npos) {
    add(u"JJJ J");
    add(u"J");
  } else if (whole.find(u'M') != std::u16string::npos) {
    add(u"MMM");
  }
  return masks;
}

// Formats one candidate at a time and stops at the first that fits, so the shorter forms cost
// nothing when the full label has room. When none fits, the answer is empty and the header is
// drawn without a caption.
std::u16string FitHeaderLabel(std::u16string_view mask,
                              const std::function<std::u16string(const std::u16string& mask)>& format,
                              const std::function<bool(const std::u16string& label)>& fits) {
  for (const std::u16string& candidate : HeaderLabelMasks(mask)) {
    std::u16string label = format(candidate);
    if (fits(label)) return label;
  }
  return std::u16string();
}

COrganizerPainter::COrganizerPainter(IOrganizerPaintedControl* control)
    : CCalendarPainter(control), m_pOrganizer(control) {}

// The day-count cache calls back through here while it rebuilds, so its counts reflect IsDayHidden
// as it was at that moment; they have to be reset when the hidden days change.
int32_t COrganizerPainter::CHiddenDayTest::TestDay(const CDate& day) {
  return m_painter.IsDayHidden(DayNumberOrZero(day)) ? 1 : 0;
}

bool COrganizerPainter::IsDayHidden(int64_t day) {
  // Only the several-days view hides days; in the other views the control is not even asked.
  return m_pOrganizer->GetViewMode() == kOrganizerDaysView && m_pOrganizer->IsDayHidden(int32_t(day));
}

// Counts the hidden days from `from` up to but not including `to`, both first limited to the given
// range. It subtracts two running counts: in days 100 to 106 with 102 and 103 hidden, from 101 to
// 104 gives 2 before day 104 minus 0 before day 101, so 2. Days that cannot be turned into dates
// give 0.
int32_t COrganizerPainter::CountHiddenDays(int64_t firstDay, int64_t lastDay, int64_t from, int64_t to) {
  if (lastDay < firstDay) return 0;
  from = std::clamp(from, firstDay, lastDay + 1);
  to = std::clamp(to, firstDay, lastDay + 1);
  CDate start, end, a, b;
  if (to <= from || !DateFromDayNumber(firstDay, start) || !DateFromDayNumber(lastDay, end) ||
      !DateFromDayNumber(from, a) || !DateFromDayNumber(to, b)) {
    return 0;
  }
  return m_hiddenDays.Count(start, end, b, false) - m_hiddenDays.Count(start, end, a, false);
}

COrganizerPainter::~COrganizerPainter() = default;

bool COrganizerPainter::IsTimeView() {
  const int32_t mode = m_pOrganizer->GetViewMode();
  return mode == kOrganizerDayView || mode == kOrganizerDaysView || mode == kOrganizerWeekView;
}

// Month mode has no band, whatever the control says, and counts as mixed in the next method. That
// makes the layout sort by the mixed order and lets all-day appointments through in
// GetAppointmentRect.
bool COrganizerPainter::HasBand() { return !IsMonthMode() && m_pOrganizer->HasBand(); }
bool COrganizerPainter::IsMixed() { return IsMonthMode() || m_pOrganizer->IsMixed(); }

int32_t COrganizerPainter::GetTimeScaleWidth() { return IsTimeView() ? m_pOrganizer->GetTimeScaleSize() : 0; }

int32_t COrganizerPainter::GetHeaderRowHeight() {
  COrganizerStyleSet* styles = m_pOrganizer->GetOrganizerStyles();
  const int32_t w3 = styles ? styles->GetW(3) : 0;
  return w3 > 0 ? w3 : 20;
}

bool COrganizerPainter::KeepsDayNumbersPlain() {
  return m_pOrganizer->IsNavigationShown() && IsMonthMode() && m_pOrganizer->GetNavigationMode() == 2;
}

// Up to three rows of equal height: the title row, the week row and the day headers. With 20
// pixels a row, all three together make 60.
int32_t COrganizerPainter::GetHeaderHeight() {
  const int32_t h = GetHeaderRowHeight();
  return h + (m_pOrganizer->CheckPlanningLevel() ? h : 0) + (KeepsDayNumbersPlain() ? h : 0);
}

int32_t COrganizerPainter::GetLineHeight() {
  COrganizerStyleSet* styles = m_pOrganizer->GetOrganizerStyles();
  return (styles ? styles->O(2).GetLineHeight() : 0) + 4;
}

int32_t COrganizerPainter::GetBandHeight() {
  if (!HasBand()) return 0;
  const int32_t configured = m_pOrganizer->GetBandHeight();
  // A configured height of -1 asks for an automatic one: with lines of 20 pixels, 3 lines give
  // max(40, 70) = 70, while 0 lines still give two lines' height, 40.
  if (configured != -1) return configured;
  const int32_t line = GetLineHeight();
  return std::max(2 * line, line * m_pOrganizer->GetBandLineCount() + 10);
}

// Band and body meet at the same y, so together they fill the area without a gap. The band is cut
// at the control's bottom, which can leave an empty body; without a band, each kind answers the
// whole area.
RECT COrganizerPainter::GetAreaRect(int32_t kind) {
  RECT area{GetTimeScaleWidth(), GetHeaderHeight(), m_pOrganizer->GetInnerWidth(), m_pOrganizer->GetInnerHeight()};
  if (kind == kOrganizerAllAreas || !HasBand()) return area;
  const int32_t bandBottom = std::min(area.top + GetBandHeight(), area.bottom);
  if (kind == kOrganizerBand) area.bottom = bandBottom;
  else area.top = bandBottom;
  return area;
}

int32_t COrganizerPainter::HiddenDaysBetween(int64_t from, int64_t to) {
  if (m_pOrganizer->GetViewMode() != kOrganizerDaysView) return 0;
  int64_t start = 0, end = 0;
  m_pOrganizer->GetVisibleRange(start, end);
  return CountHiddenDays(OrgDayOf(start), OrgDayOf(end), from, to);
}

int32_t COrganizerPainter::GetColumnWidth() {
  const int32_t width = m_pOrganizer->GetInnerWidth() - GetTimeScaleWidth();
  switch (m_pOrganizer->GetViewMode()) {
    case kOrganizerDaysView:
    case kOrganizerWeekView: {
      int64_t start = 0, end = 0;
      m_pOrganizer->GetVisibleRange(start, end);
      const int32_t days = m_pOrganizer->GetDisplayedDays();
      const int64_t first = OrgDayOf(start);
      // Hidden days give their room to the others: 1000 pixels for 7 days of which 2 are hidden
      // makes 1000 / 5 = 200 each. The lower limit of 1 prevents a division by zero when all days
      // are hidden, and the pixels lost in the division stay unused at the right.
      return width / std::max(1, days - HiddenDaysBetween(first, first + std::clamp(days, 0, 366)));
    }
    case kOrganizerMonthView:
      return width / 7;
    case kOrganizerYearView:
      return width / 12;
    default:
      return width;
  }
}

double COrganizerPainter::GetPixelsPerHour(int32_t extent) {
  int64_t start = 0, end = 0;
  m_pOrganizer->GetVisibleRange(start, end);
  const double from = double(OrgTimeOfDay(start)) / double(kOrganizerMsPerHour);
  const double to = double(OrgTimeOfDay(end)) / double(kOrganizerMsPerHour);
  // The scale uses only the times of day, since every day column shows the same hours: 600 pixels
  // for 8:00 to 18:00 give 60 an hour. An end that is not later in the day than the start gives 0,
  // which the callers take as having no scale.
  return to > from ? double(extent) / (to - from) : 0.0;
}

int32_t COrganizerPainter::GetHourRowHeight() {
  return int32_t(std::floor(GetPixelsPerHour(OrgHeightOf(GetAreaRect(kOrganizerBody)))));
}

// Turns a time into the point where its column and row start; in month mode that is the corner of
// its day's cell. The point is not limited to the area: a day before the visible range gives a
// column to the left, and an hour before the start gives a y above the area. Failure leaves (-1,
// -1).
bool COrganizerPainter::GetTimePosition(int64_t time, int32_t areaKind, POINT& out) {
  out = POINT{-1, -1};
  if (IsMonthMode()) {
    RECT cell{};
    if (!GetDateCellRect(OrgDateTextOf(OrgDayOf(time)), 1, cell)) return false;
    out = POINT{cell.left, cell.top};
    return true;
  }
  if (!IsTimeView()) return false;
  const int32_t hourRow = GetHourRowHeight();
  if (hourRow == 0) return false;
  int64_t start = 0, end = 0;
  m_pOrganizer->GetVisibleRange(start, end);
  if (areaKind == kOrganizerBand) {
    start = OrgDayEndToMidnight(start);
    time = OrgDayEndToMidnight(time);
  }
  const RECT area = GetAreaRect(areaKind);
  const int32_t firstDay = int32_t(OrgDayOf(start)), day = int32_t(OrgDayOf(time));
  // Hidden days before this one take no column, so they come off the distance: the fifth day, with
  // two hidden ahead of it, gets column 4 - 2 = 2.
  const int32_t column = (day - firstDay) - HiddenDaysBetween(firstDay, day);
  out.x = area.left + column * GetColumnWidth();
  const int64_t sinceStart = OrgTimeOfDay(time) - OrgTimeOfDay(start);
  if (areaKind == kOrganizerBand) {
    out.y = sinceStart < kOrgHalfDay ? area.top : area.bottom;
  } else {
    // Uses the whole-pixel row height, as the hour scale does, so cells and labels line up: with
    // 60 pixels an hour and a start at 8:00, 9:30 lies 90 pixels below the top.
    out.y = area.top + int32_t(std::floor(hourRow * (double(sinceStart) / double(kOrganizerMsPerHour)) + 0.5));
  }
  return true;
}

bool COrganizerPainter::GetRangeRect(int64_t start, int64_t end, int32_t areaKind, RECT& out) {
  out = RECT{0, 0, 0, 0};
  POINT a{}, b{};
  if (!GetTimePosition(start, areaKind, a) || !GetTimePosition(end, areaKind, b)) return false;
  // In the band only the columns count: the rectangle runs from the start's column to the end's
  // and takes the full band height, so it may span several days.
  if (areaKind == kOrganizerBand && HasBand()) {
    const RECT band = GetAreaRect(kOrganizerBand);
    out = RECT{a.x, band.top, b.x, band.bottom};
    return true;
  }
  // An end at midnight falls at the top of the next column. It is moved back to the end of the day
  // before, so that 22:00 to 24:00 keeps its place in one column.
  if (a.x != b.x && OrgTimeOfDay(end) == 0) {
    if (!GetTimePosition(end - kOrganizerMsPerDay + kOrganizerDayEnd, areaKind, b)) return false;
  }
  // A body rectangle covers a single column; a range that still spans two has none. A range of no
  // length succeeds with zero height, which DrawCurrentTime uses to find its line.
  if (a.x != b.x) return false;
  out = RECT{a.x, a.y, a.x + GetColumnWidth(), b.y};
  return true;
}

// Answers the place of an appointment from its time and from the column, span and rank set by
// LayoutAppointments. False means there is nothing to draw: no styles, an all-day appointment with
// neither band nor mixed layout, only hidden days, or an empty rectangle.
bool COrganizerPainter::GetAppointmentRect(const CPaintedAppointment& appointment, RECT& out, uint32_t flags) {
  out = RECT{0, 0, 0, 0};
  COrganizerStyleSet* styles = m_pOrganizer->GetOrganizerStyles();
  if (!styles) return false;
  const bool band = HasBand();
  if (appointment.bAllDay && !band && !IsMixed()) return false;
  if (appointment.bExpanded && !(flags & kAppointmentRectFirstOccurrence)) return false;
  if (IsMonthMode()) {
    RECT cell{};
    if (!GetDateCellRect(OrgDateTextOf(OrgDayOf(appointment.nStart)), 2, cell)) return false;
    // With vertical alignment 0, one line of the base day style is kept free above the first
    // appointment; with another alignment the stack begins at the top of the cell.
    const int32_t first = styles->O(12).Caption().GetVAlign() != 0
                              ? cell.top
                              : cell.top + styles->S(CCalendarStyleSet::kBaseDay).GetLineHeight();
    const int32_t line = GetLineHeight();
    out = RECT{cell.left, first + appointment.nRank * line, cell.right - 4, first + (appointment.nRank + 1) * line};
    // When more appointments exist than fit, the last rank stretches towards the cell's bottom.
    // The limit below is applied after the handles are added, so neither of them can leave the
    // cell downwards.
    if (appointment.nMoreThanFit && appointment.nRank == appointment.nLastColumn) out.bottom = cell.bottom - 4;
    if (flags & kAppointmentRectHandles) out = RECT{out.left - 3, out.top - 3, out.right + 3, out.bottom + 3};
    out.bottom = std::min(out.bottom, cell.bottom);
    return !OrgIsEmptyRect(out);
  }
  if (m_pOrganizer->GetViewMode() == kOrganizerDaysView) {
    // An appointment whose days in view are all hidden has no place.
    int64_t start = 0, end = 0;
    m_pOrganizer->GetVisibleRange(start, end);
    const int64_t from = std::max(OrgDayOf(appointment.nStart), OrgDayOf(start));
    const int64_t to = std::min(OrgDayOf(appointment.nEnd), OrgDayOf(end)) + 1;
    if (from < to && CountHiddenDays(OrgDayOf(start), OrgDayOf(end), from, to) == to - from) return false;
  }
  const bool inBand = band && appointment.bAllDay;
  RECT r{};
  if (!GetRangeRect(appointment.nStart, appointment.nEnd, inBand ? kOrganizerBand : kOrganizerBody, r)) return false;
  r.left += 1;
  r.right -= 1;
  const int32_t last = appointment.nLastColumn, column = appointment.nColumn;
  if (inBand) {
    const RECT area = GetAreaRect(kOrganizerBand);
    const int32_t bandHeight = OrgHeightOf(area), line = GetLineHeight();
    // One line's height of the band stays free and the rest is shared out: a band of 70 with lines
    // of 20 and two rows gives (70 - 20) / 2 = 25 a row, so row 1 runs from 25 to 50.
    const int32_t e = (bandHeight - line) / (last + 1);
    const int32_t g = line + ((flags & kAppointmentRectTallBandRows) ? 4 : 0);
    const int32_t p = std::max(e > g ? e : line, 1);
    // With `last` at 0 this holds in any case, because the right side is at least 1; the division
    // by `last` in the other branch therefore cannot be by zero.
    if (last < std::max(1, bandHeight / p)) {
      r.top = area.top + column * p;
      r.bottom = std::min(r.top + std::max(g, e), area.bottom);
    } else {
      r.top = area.top + column * p / last;
      r.bottom = r.top + p;
    }
  } else if (last > 0 && !(flags & kAppointmentRectNoColumns)) {
    const int32_t width = OrgWidthOf(r);
    if (m_pOrganizer->IsCascade()) {
      // Cascaded appointments overlap: each is 70 % of the width, and the starts spread over the
      // other 30 %. In 100 pixels with three columns they start at 0, 15 and 30, the last one
      // ending at the right edge.
      r.left += column * int32_t(std::floor(0.3 * width)) / last;
      r.right = r.left + int32_t(0.7 * width);
    } else {
      r.left += column * width / (last + 1);
      // The span widens an appointment over free columns on its right: in 100 pixels with three
      // columns, column 1 starts at 33 and a span of 2 makes it 66 wide.
      r.right = r.left + width / (last + 1) * appointment.nSpan;
    }
  }
  r.right -= 4;
  if (flags & kAppointmentRectHandles) r = RECT{r.left - 3, r.top - 3, r.right + 3, r.bottom + 3};
  out = r;
  return !OrgIsEmptyRect(out);
}

// The result lies between five minutes and one hour. It is the step of the cell loop in
// DrawDayColumn, which could not advance with a duration of 0.
int64_t COrganizerPainter::ClampCellDuration(int64_t duration) {
  if (duration < 0) return kOrgFiveMinutes;
  return std::clamp<int64_t>(duration, kOrgFiveMinutes, kOrganizerMsPerHour);
}

// Starts at the full hour at or before the start, so a range from 8:30 to 11:00 gives labels at
// 8:00, 9:00 and 10:00. The end itself gets no label.
std::vector<int64_t> COrganizerPainter::HourLabelTimes(int64_t start, int64_t end) {
  std::vector<int64_t> times;
  const int64_t startOfDay = OrgTimeOfDay(start);
  int64_t t = start - OrgTimeOfDay(start) % kOrganizerMsPerHour;
  // A scale of more than a year of hours is no scale.
  for (int32_t n = 0; t < end && n < 24 * 366; ++n) {
    times.push_back(t);
    // The day is taken before the hour is added, because 23:00 plus one hour already belongs to
    // the next day. The comparison then sees the label leave its day and continues at the next
    // day's start time.
    const int64_t labelDay = OrgDayOf(t);
    t += kOrganizerMsPerHour;
    if (t > labelDay * kOrganizerMsPerDay + kOrgScaleDayEnd) t = (labelDay + 1) * kOrganizerMsPerDay + startOfDay;
  }
  return times;
}

// Lowers the lightness by the factor 0.87 for each step of k and keeps hue and saturation. Red is
// in the lowest byte. White with k = 2 has lightness 1 × 0.7569, which gives 193 in each channel.
// A value with anything in its top byte is not a plain colour and answers unset.
uint32_t COrganizerPainter::DarkenColour(uint32_t colour, int32_t k) {
  if (colour & 0xFF000000u) return kStyleColourUnset;
  const double r = double(colour & 0xFF) / 255.0, g = double((colour >> 8) & 0xFF) / 255.0,
               b = double((colour >> 16) & 0xFF) / 255.0;
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  double hue = 0, saturation = 0, lightness = (high + low) / 2;
  const double delta = high - low;
  // Greys have no difference between their channels. They skip this block and keep a saturation of
  // 0, which also avoids dividing by zero.
  if (delta > 0) {
    saturation = lightness > 0.5 ? delta / (2 - high - low) : delta / (high + low);
    // Green less than blue makes the quotient negative; adding 6 before the remainder brings the
    // hue back into the range from 0 to 6.
    if (high == r) hue = std::fmod((g - b) / delta + 6, 6);
    else if (high == g) hue = (b - r) / delta + 2;
    else hue = (r - g) / delta + 4;
    hue *= 60;
  }
  const float factor = float(std::pow(double(0.87f), double(k)));
  lightness = lightness * 100 * double(factor) / 100;
  const double chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
  const double h = hue / 60;
  const double x = chroma * (1 - std::fabs(std::fmod(h, 2) - 1));
  double r1 = 0, g1 = 0, b1 = 0;
  if (h < 1) r1 = chroma, g1 = x;
  else if (h < 2) r1 = x, g1 = chroma;
  else if (h < 3) g1 = chroma, b1 = x;
  else if (h < 4) g1 = x, b1 = chroma;
  else if (h < 5) r1 = x, b1 = chroma;
  else r1 = chroma, b1 = x;
  const double m = lightness - chroma / 2;
  auto byte = [](double v) { return uint32_t(std::clamp(std::lround(v * 255), 0L, 255L)); };
  return byte(r1 + m) | (byte(g1 + m) << 8) | (byte(b1 + m) << 16);
}

uint32_t COrganizerPainter::TextColourOn(uint32_t background) {
  const double r = background & 0xFF, g = (background >> 8) & 0xFF, b = (background >> 16) & 0xFF;
  // White text is chosen when the weighted brightness is below 190. A grey of 128 leaves 127, more
  // than 65, and gets white; a grey of 200 leaves 55 and gets black.
  return 255 - (0.587 * g + 0.299 * r + 0.114 * b) > 65 ? 0xFFFFFFu : 0x000000u;
}

// --- the calendar's layout ---

RECT COrganizerPainter::GetGridRect() { return GetAreaRect(kOrganizerAllAreas); }

int32_t COrganizerPainter::GetRowHeight() { return KeepsDayNumbersPlain() ? GetHeaderHeight() : 0; }

RECT COrganizerPainter::GetTitleRect() {
  if (!KeepsDayNumbersPlain()) return RECT{0, 0, 0, 0};
  return RECT{0, 0, m_pOrganizer->GetInnerWidth(), GetHeaderRowHeight()};
}

RECT COrganizerPainter::GetTitleTextRect() { return RECT{0, 0, 0, 0}; }

RECT COrganizerPainter::GetWeekdayHeaderRect() {
  const int32_t h = GetHeaderRowHeight();
  // The day headers form the lowest header row, below the title row and the week row when these
  // exist.
  const int32_t top = (KeepsDayNumbersPlain() ? h : 0) + (m_pOrganizer->CheckPlanningLevel() ? h : 0);
  return RECT{GetTimeScaleWidth(), top, m_pOrganizer->GetInnerWidth(), top + h};
}

RECT COrganizerPainter::GetPartRect(int32_t kind) {
  if (kind != 13 && kind != 14) return CCalendarPainter::GetPartRect(kind);
  const int32_t width = GetTimeScaleWidth(), height = GetHeaderHeight();
  // Divides the room beside the two buttons into four equal margins: a corner 60 wide and 20 high
  // gives (60 - 20) / 4 = 10, so part 14 starts at x 10, part 13 at x 40, and both at y 5.
  const int32_t inset = (width - 2 * kOrganizerButtonSide) / 4;
  const int32_t top = (height - kOrganizerButtonSide) / 2;
  const int32_t left = kind == 14 ? inset : width - inset - kOrganizerButtonSide;
  return RECT{left, top, left + kOrganizerButtonSide, top + kOrganizerButtonSide};
}

void COrganizerPainter::AdjustDayStyle(CElementStyle& style) {
  COrganizerStyleSet* styles = m_pOrganizer->GetOrganizerStyles();
  if (!styles) return;
  const CTextStyle& o12 = styles->O(12).Caption();
  style.Caption().SetAlignment(o12.GetVAlign(), o12.GetHAlign());
}

// --- drawing ---

void COrganizerPainter::DrawStyled(CDrawContext& target, COrganizerStyleSet& styles, const CElementStyle& member,
                                   const RECT& rect, const std::u16string& text) {
  // Works on its own copy of the base day style, so merging the member and setting the rectangle
  // leave the shared style set unchanged.
  const CComposedStyle style(CElementStyle::MakeOwnedCopy(&styles.S(CCalendarStyleSet::kBaseDay), nullptr));
  CElementStyle::MergeOverride(*style, member);
  style->SetHasCaption(text.empty() ? 0 : 1);
  style->SetRect(rect);
  (void)style->Draw(target, text.c_str(), m_pOrganizer->TestState4());
}

ICalendarDayColours* COrganizerPainter::GetDayColourProvider() {
  IPlanningDayColours* colours = m_pOrganizer->GetPlanningColours();
  if (colours) colours->SetResource(u"");
  return colours;
}

// Builds the look of one cell in layers, later ones overriding earlier: the day's style, the
// date's own colour, the look outside working time, the band's style and last today's background.
// The order decides conflicts and must be kept.
CComposedStyle COrganizerPainter::TimeCellStyle(COrganizerStyleSet& styles, int64_t start, int32_t areaKind, bool today,
                                                ICalendarDayColours* colours) {
  const std::u16string date = OrgDateTextOf(OrgDayOf(start));
  CCalendarDay day;
  if (!date.empty()) m_pOrganizer->GetDayInfo(day, date);
  // The day's own selection does not count here, since a time cell is chosen by time: the flag is
  // set again only when the marked range contains the cell's start.
  uint32_t flags = day.nFlags & ~(kDaySelected | kDayOtherMonth);
  if (m_pOrganizer->IsInMarkedRange(start, areaKind)) flags |= kDaySelected;
  if (m_pOrganizer->IsWeekLabelFlag()) flags &= ~(kDaySunday | kDaySaturday | kDayHoliday);
  // Today's look only where the walk of the days marks today.
  if (!today) flags &= ~kDayToday;
  CComposedStyle style = DayStyle(styles, 0, flags);
  // The date's own colour, unless the cell is chosen or in the band.
  if (colours && !date.empty() && !(flags & kDaySelected) && areaKind != kOrganizerBand) {
    const uint32_t back = colours->GetDayColour(date);
    if (back != kOrgNoColour && back != 0xFFFFFFFFu) style->SetBackColour(back);
  }
  // Chosen cells, days off and today keep their own look even outside working time.
  if (!(flags & (kDaySelected | kDayNotWorking | kDayToday)) && !m_pOrganizer->IsWorkingTime(start)) {
    CElementStyle::MergeOverride(*style, styles.S(CCalendarStyleSet::kOutOfRangeDay));
  }
  if (areaKind == kOrganizerBand) CElementStyle::MergeOverride(*style, styles.O(7));
  const uint32_t todayBack = styles.S(CCalendarStyleSet::kToday).GetBackColour();
  if (today && !(todayBack & 0xFF000000u)) style->SetBackColour(todayBack);
  // The cell is only a filled area. Its lines are drawn separately by DrawHourLine and
  // DrawColumnSeparator, so that neighbouring cells do not double their borders.
  style->SetKind(CFrameStyle::kKindFilled);
  style->SetHasCaption(0);
  return style;
}

void COrganizerPainter::DrawTimeCell(CDrawContext& target, COrganizerStyleSet& styles, int64_t start, int64_t end,
                                     int32_t areaKind, bool today, ICalendarDayColours* colours) {
  RECT rect{};
  if (!GetRangeRect(start, end, areaKind, rect) || OrgIsEmptyRect(rect)) return;
  const CComposedStyle style = TimeCellStyle(styles, start, areaKind, today, colours);
  style->SetRect(rect);
  (void)style->Draw(target, u"", false);
  if (areaKind == kOrganizerBody) DrawHourLine(target, styles, rect, start);
}

void COrganizerPainter::DrawHourLine(CDrawContext& target, COrganizerStyleSet& styles, const RECT& cell, int64_t start,
                                     bool across) {
  const uint32_t colour = styles.S(CCalendarStyleSet::kBaseDay).GetBorderColour();
  if (!OrgIsLineColour(colour)) return;
  // A cell starting in the first minute of an hour gets a solid line, the others a dotted one:
  // with half-hour cells, 9:00 is solid and 9:30 dotted.
  const bool onTheHour = OrgTimeOfDay(start) % kOrganizerMsPerHour < 60000;
  const POINT end = across ? POINT{cell.left, cell.bottom - 1} : POINT{cell.right - 1, cell.top};
  OrgDrawLine(target, POINT{cell.left, cell.top}, end, colour, styles.GetW(1) ? 2 : 1, onTheHour ? 0 : kOrgDottedLine,
              255);
}

// Gives the pen for the lines between days and answers false when the base style has no border to
// repeat, is merely filled or has no usable colour.
bool COrganizerPainter::GetSeparatorPen(COrganizerStyleSet& styles, uint32_t& colour, int32_t& width) {
  const CElementStyle& base = styles.S(CCalendarStyleSet::kBaseDay);
  width = base.GetKeptBorderWidth();
  colour = base.GetBorderColour();
  return width > 0 && base.GetKind() != CFrameStyle::kKindFilled && OrgIsLineColour(colour);
}

void COrganizerPainter::DrawColumnSeparator(CDrawContext& target, COrganizerStyleSet& styles, const RECT& column,
                                            bool first, bool across) {
  uint32_t colour = 0;
  int32_t width = 0;
  if (!GetSeparatorPen(styles, colour, width)) return;
  // A line of one pixel lies on the last pixel inside the edge; a wider one is centred on it, so
  // width 4 is shifted by -2.
  const int32_t shift = width == 1 ? -1 : -width / 2;
  // Along the column's end edge (and its start edge for the first day).
  const auto line = [&](int32_t edge) {
    const POINT a = across ? POINT{column.left, edge + shift} : POINT{edge + shift, column.top};
    const POINT b = across ? POINT{column.right, edge + shift} : POINT{edge + shift, column.bottom};
    OrgDrawLine(target, a, b, colour, width, 0, 255);
  };
  line(across ? column.bottom : column.right);
  if (first) line(across ? column.top : column.left);
}

void COrganizerPainter::DrawDayColumn(CDrawContext& target, COrganizerStyleSet& styles, int64_t start, int64_t end,
                                      bool today, ICalendarDayColours* colours) {
  const int64_t day = OrgDayOf(start);
  if (HasBand()) {
    // From noon to the day's end is enough to cover the column: the noon position gives the
    // column's left edge, and the day's end, moved to midnight, gives its right edge.
    DrawTimeCell(target, styles, day * kOrganizerMsPerDay + kOrgHalfDay, day * kOrganizerMsPerDay + kOrganizerDayEnd,
                 kOrganizerBand, today, colours);
  }
  RECT column{};
  if (!GetRangeRect(start, end, kOrganizerBody, column)) return;
  const RECT body = GetAreaRect(kOrganizerBody);
  // Stretches the column over the whole body, so that the clip and the separator do not depend on
  // how the last hour was rounded to pixels.
  column.top = body.top;
  column.bottom = body.bottom;
  const int32_t pushed = target.PushClip(column);
  const int64_t step = ClampCellDuration(m_pOrganizer->GetCellDuration());
  // Cells are counted from the full hour, so they match the hour scale. With a start at 8:30 the
  // first cell begins at 8:00, above the body, and the clip cuts off the part that is too early.
  int64_t t = start - OrgTimeOfDay(start) % kOrganizerMsPerHour;
  for (int32_t n = 0; t < end && n < kOrgMaxCellsPerColumn; ++n) {
    int64_t next = t + step;
    // The last cell is cut at the end of the day's range; this also makes the loop finish exactly
    // there.
    if (next > end) next = end;
    DrawTimeCell(target, styles, t, next, kOrganizerBody, today, colours);
    t = next;
  }
  (void)target.PopClip(pushed);
  if (m_pOrganizer->GetViewMode() != kOrganizerDayView) {
    int64_t visibleStart = 0, visibleEnd = 0;
    m_pOrganizer->GetVisibleRange(visibleStart, visibleEnd);
    DrawColumnSeparator(target, styles, column, OrgDayOf(visibleStart) == day);
  }
}

void COrganizerPainter::DrawTimeBody(CDrawContext& target, COrganizerStyleSet& styles) {
  int64_t start = 0, end = 0;
  m_pOrganizer->GetVisibleRange(start, end);
  const int64_t firstDay = OrgDayOf(start);
  const int64_t days = std::min<int64_t>(std::max<int64_t>(OrgDayOf(end) - firstDay + 1, 0), 7);
  // The single-day view does not set today apart, as there are no other days beside it.
  const bool todayCounts = m_pOrganizer->GetViewMode() != kOrganizerDayView;
  const int64_t todayNumber = OrgDayOf(m_pOrganizer->GetNow());
  ICalendarDayColours* colours = GetDayColourProvider();
  for (int64_t i = 0; i < days; ++i) {
    const int64_t day = firstDay + i;
    if (IsDayHidden(day)) continue;
    const int64_t dayStart = day * kOrganizerMsPerDay + OrgTimeOfDay(start);
    int64_t dayEnd = day * kOrganizerMsPerDay + OrgTimeOfDay(end);
    // A visible end at midnight has time of day 0, which would put the day's end before its start;
    // the end of the same day is used in its place.
    if (OrgTimeOfDay(end) == 0) dayEnd = day * kOrganizerMsPerDay + kOrganizerDayEnd;
    DrawDayColumn(target, styles, dayStart, dayEnd, todayCounts && day == todayNumber, colours);
  }
}

void COrganizerPainter::DrawCurrentTime(CDrawContext& target, COrganizerStyleSet& styles) {
  const int64_t now = m_pOrganizer->GetNow();
  int64_t start = 0, end = 0;
  m_pOrganizer->GetVisibleRange(start, end);
  if (OrgDayOf(now) < OrgDayOf(start) || OrgDayOf(now) > OrgDayOf(end)) return;
  // A hidden day has the same column number as the next visible day, so the line would appear
  // under the wrong date.
  if (IsDayHidden(OrgDayOf(now))) return;
  const CElementStyle& today = styles.S(CCalendarStyleSet::kToday);
  const int32_t width = today.GetKeptBorderWidth();
  const uint32_t colour = today.GetBorderColour();
  if (width == 0 || styles.S(CCalendarStyleSet::kBaseDay).GetKind() == CFrameStyle::kKindFilled ||
      colour == kStyleColourUnset) {
    return;
  }
  RECT row{};
  // The empty range from now to now gives a rectangle of no height whose top is the line's y and
  // whose sides are the column's.
  if (!GetRangeRect(now, now, kOrganizerBody, row)) return;
  const RECT body = GetAreaRect(kOrganizerBody);
  if (row.top < body.top || row.top >= body.bottom) return;
  OrgDrawLine(target, POINT{row.left, row.top}, POINT{row.right - width, row.top}, colour, width, 0, 160);
}

void COrganizerPainter::DrawWeekRow(CDrawContext& target, COrganizerStyleSet& styles) {
  int64_t start = 0, end = 0;
  m_pOrganizer->GetVisibleRange(start, end);
  const int64_t firstDay = OrgDayOf(start);
  // Back to the Monday of the first week (weekday 0 is a Sunday).
  int64_t monday = firstDay - (DateDayOfWeek(OrgDateTextOf(firstDay)) + 6) % 7;
  const RECT area = GetAreaRect(kOrganizerAllAreas);
  const int32_t h = GetHeaderRowHeight(), top = KeepsDayNumbersPlain() ? h : 0;
  const int32_t weekWidth = 7 * GetColumnWidth();
  for (int32_t n = 0; monday <= OrgDayOf(end) && n < 60; ++n, monday += 7) {
    RECT cell{area.left + int32_t(monday - firstDay) * GetColumnWidth(), top, 0, top + h};
    // The right edge comes from the untrimmed left one and must be set first. When the range
    // starts on a Wednesday with columns of 100, the week begins 200 pixels before the area, ends
    // 500 inside it, and only then loses its hidden part.
    cell.right = cell.left + weekWidth;
    cell.left = std::max(cell.left, area.left);
    if (OrgIsEmptyRect(cell)) continue;
    DrawStyled(target, styles, styles.O(8), cell, m_pOrganizer->FormatWeekLabel(int32_t(monday)));
  }
}

void COrganizerPainter::DrawDayHeaders(CDrawContext& target, COrganizerStyleSet& styles) {
  m_sHeaderMask = m_pOrganizer->GetHeaderMask();
  // Without a configured mask, the week-label setting asks for month and year and otherwise for
  // the weekday name and day number.
  if (m_sHeaderMask.empty()) m_sHeaderMask = m_pOrganizer->IsWeekLabelFlag() ? u"MMMM AAAA" : u"JJJJ J";
  int64_t start = 0, end = 0;
  m_pOrganizer->GetVisibleRange(start, end);
  const RECT row = GetWeekdayHeaderRect();
  const int64_t firstDay = OrgDayOf(start), lastDay = std::min(OrgDayOf(end), firstDay + 366);
  for (int64_t day = firstDay; day <= lastDay; ++day) {
    if (IsDayHidden(day)) continue;
    POINT at{};
    // Only the x of this position is used; the row comes from the header rectangle. It fails when
    // the body has no hour scale, and then no day headers are drawn.
    if (!GetTimePosition(day * kOrganizerMsPerDay + OrgTimeOfDay(start), kOrganizerBody, at)) return;
    RECT cell{at.x, row.top, at.x + GetColumnWidth(), row.bottom};
    const bool last = day == lastDay;
    if (last) {
      cell.right += 1;
      cell.bottom += 1;
    }
    std::u16string mask = m_sHeaderMask;
    const size_t bar = mask.find(u'|');
    // Of a mask in two parts only the part behind the first bar is used, so "A|JJJ" formats as
    // "JJJ".
    if (bar != std::u16string::npos) mask = mask.substr(bar + 1);
    const bool suffixed =
        day == firstDay && (m_pOrganizer->GetOrganizerOptions() & 0x200) && mask.find(u'M') == std::u16string::npos;
    if (suffixed) mask += kOrgMonthSuffix;
    const std::u16string date = OrgDateTextOf(day);
    const CComposedStyle style(CElementStyle::MakeOwnedCopy(&styles.S(CCalendarStyleSet::kBaseDay), nullptr));
    CElementStyle::MergeOverride(*style, styles.S(CCalendarStyleSet::kWeekdayHeader));
    // A caption and the cell are set before the label is chosen, because FitsCaption reads the
    // text rectangle from this style. The caption is switched off again afterwards if no label
    // fitted.
    style->SetHasCaption(1);
    style->SetRect(cell);
    // A label wider than its cell falls back to a shorter form of it, down to the day
    // number, never to a cut one.
    const std::u16string label = FitHeaderLabel(
        mask, [&](const std::u16string& candidate) { return m_pOrganizer->FormatDate(date, candidate); },
        [&](const std::u16string& candidate) { return FitsCaption(target, style->Caption(), cell, candidate); });
    style->SetHasCaption(label.empty() ? 0 : 1);
    (void)style->Draw(target, label.c_str(), m_pOrganizer->TestState4());
  }
}

void COrganizerPainter::DrawTimeScale(CDrawContext& target, COrganizerStyleSet& styles) {
  const int32_t width = GetTimeScaleWidth();
  if (width <= 0) return;
  if (HasBand()) {
    const RECT band = GetAreaRect(kOrganizerBand);
    DrawStyled(target, styles, styles.O(1), RECT{0, band.top, width, band.bottom}, u"");
  }
  const int32_t hourRow = GetHourRowHeight();
  if (hourRow <= 0) return;
  const RECT body = GetAreaRect(kOrganizerBody);
  const RECT scale{0, body.top, width, body.bottom};
  const int32_t pushed = target.PushClip(scale);
  int64_t start = 0, end = 0;
  m_pOrganizer->GetVisibleRange(start, end);
  // Labels are either drawn inside their hour's row or centred on the line where the hour starts.
  // The second way draws the empty row first and then the text over the border of two rows.
  const bool centred = styles.GetW(6) != 0;
  for (int64_t t : HourLabelTimes(start, end)) {
    POINT at{};
    if (!GetTimePosition(t, kOrganizerBody, at)) break;
    const RECT row{0, at.y, width, at.y + hourRow};
    const std::u16string label = m_pOrganizer->FormatTime(int32_t(OrgTimeOfDay(t)));
    if (!centred) {
      DrawStyled(target, styles, styles.O(1), row, label);
      continue;
    }
    DrawStyled(target, styles, styles.O(1), row, u"");
    // A centred label at the very top would lose its upper half to the clip, so it is left out.
    if (at.y <= body.top) continue;
    const CComposedStyle text(CElementStyle::MakeOwnedCopy(&styles.S(CCalendarStyleSet::kBaseDay), nullptr));
    CElementStyle::MergeOverride(*text, styles.O(1));
    text->SetKind(0);
    text->SetHasCaption(1);
    // Moves the row up by half its height and keeps the full height for odd values too: 61 pixels
    // run from 30 above the line to 31 below it.
    text->SetRect(RECT{0, at.y - hourRow / 2, width, at.y + hourRow - hourRow / 2});
    (void)text->Draw(target, label.c_str(), m_pOrganizer->TestState4());
  }
  (void)target.PopClip(pushed);
}

void COrganizerPainter::DrawCorner(CDrawContext& target, COrganizerStyleSet& styles) {
  const int32_t width = GetTimeScaleWidth(), height = GetHeaderHeight();
  if (width <= 0 || height <= 0) return;
  const uint32_t back = styles.Buttons().GetBackColour();
  CElementStyle corner;
  corner.SetBackColour((back & 0xFF000000u) ? kOrgNoColour : back);
  corner.SetOptionBits(kStyleImposesBackColour, true);
  DrawStyled(target, styles, corner, RECT{0, 0, width / 2, height}, u"");
  DrawStyled(target, styles, corner, RECT{width / 2, 0, width, height}, u"");
  for (int32_t kind : {14, 13}) {
    // This is the style set's own frame, not a copy, so each button must set its rectangle before
    // it draws. Afterwards the frame stays at the place of part 13.
    CTextFrameStyle& frame = styles.Buttons();
    frame.SetRect(GetPartRect(kind));
    (void)frame.Draw(target, u"", false);
    const bool blocked = m_pOrganizer->IsNavigationBlocked(kind == 14 ? kNavigatePrevious : kNavigateNext);
    DrawChevron(frame, target, kind == 14 ? 1 : 0, blocked || m_pOrganizer->TestState4() ? 0x808080u : 0u);
  }
}

// All-day appointments show dates when a band or the mixed layout gives them a place, others show
// times of day. A milestone shows just its start, and equal first and last dates are written once.
std::u16string COrganizerPainter::FormatAppointmentTimes(const CPaintedAppointment& appointment) {
  const bool mixedOrBand = HasBand() || IsMixed();
  const auto text = [&](int64_t t) {
    if (appointment.bAllDay && mixedOrBand) return m_pOrganizer->FormatDate(OrgDateTextOf(OrgDayOf(t)), u"UseSystemMask");
    return m_pOrganizer->FormatTime(int32_t(OrgTimeOfDay(t)));
  };
  const std::u16string first = text(appointment.nStart);
  if (appointment.bMilestone) return first;
  const std::u16string second = text(appointment.nEnd);
  if (appointment.bAllDay && mixedOrBand && first == second) return first;
  return first + u" " + second;
}

void COrganizerPainter::DrawAppointment(CDrawContext& target, CPaintedAppointment& appointment, RECT rect,
                                        uint32_t flags) {
  COrganizerStyleSet* styles = m_pOrganizer->GetOrganizerStyles();
  if (!styles || appointment.bMilestone) return;
  // The flags overrule the appointment's own state, and the selected flag wins if both are given.
  const bool selected = (flags & kAppointmentDrawSelected)      ? true
                        : (flags & kAppointmentDrawNotSelected) ? false
                                                                : appointment.bSelected;
  if (OrgWidthOf(rect) > kOrgMaxAppointmentWidth) rect.right = rect.left + kOrgMaxAppointmentWidth;
  int32_t pushed = 0;
  if (HasBand() && !(flags & kAppointmentDrawNoBandClip)) {
    // Keeps an appointment inside its own area, so a long timed one does not run up into the band.
    // Without a band nothing is pushed, and the flag of 0 makes the closing PopClip restore
    // nothing.
    pushed = target.PushClip(GetAreaRect(appointment.bAllDay ? kOrganizerBand : kOrganizerBody));
  }
  const CComposedStyle style(CElementStyle::MakeOwnedCopy(&styles->S(CCalendarStyleSet::kBaseDay), nullptr));
  CElementStyle o2;
  // The option bits are changed on a copy; the member of the shared style set would otherwise
  // carry them into later draws.
  o2.CopyFrom(styles->O(2));
  o2.SetOptionBits(o2.GetOptionBits() | 0x10000300u, true);
  o2.SetOptionBits(0x30000u, false);
  CElementStyle::MergeOverride(*style, o2);
  if (selected) CElementStyle::MergeOverride(*style, styles->O(3));
  const bool month = IsMonthMode();
  if (month) style->Caption().Font().KeptLogFont().lfWeight = 400;
  // The background has to be settled first, since the border and text colours below may be derived
  // from it.
  const uint32_t back = m_pOrganizer->ResolveColour(appointment.nColour);
  style->SetBackColour(back);
  if (style->GetBorderColour() == kOrgColourFromStyle) style->SetBorderColour(DarkenColour(back, 2));
  std::u16string label = m_pOrganizer->ShowsTitles() ? appointment.sTitle : appointment.sContent;
  if (month) label = FormatAppointmentTimes(appointment) + u" " + label;
  if (style->Caption().GetTextColour() == kOrgColourFromStyle) style->Caption().SetTextColour(TextColourOn(back));
  style->SetHasCaption(label.empty() ? 0 : 1);
  style->SetRect(rect);
  if (month || (flags & kAppointmentDrawPlainLabel)) {
    (void)style->Draw(target, label.c_str(), false);
  } else {
    const int32_t kind = style->GetKind();
    // Drawn in two steps: the first paints the background and label with only a top and left line,
    // the second puts the real frame over them. The kind must be put back before DrawFrame, which
    // otherwise would repeat the partial one.
    style->SetKind(CFrameStyle::kKindTopLeftLine);
    (void)style->Draw(target, label.c_str(), false);
    style->SetKind(kind);
    style->DrawFrame(target);
  }
  (void)target.PopClip(pushed);
}

void COrganizerPainter::DrawAppointments(CDrawContext& target, const RECT* area) {
  int64_t start = 0, end = 0;
  m_pOrganizer->GetVisibleRange(start, end);
  const bool band = HasBand();
  if (band) {
    // The band shows whole days, so the query is widened to them; all-day appointments outside the
    // visible hours would be missed otherwise.
    start = OrgDayOf(start) * kOrganizerMsPerDay;
    end = OrgDayOf(end) * kOrganizerMsPerDay + kOrganizerDayEnd;
  }
  int32_t query = m_pOrganizer->ExpandsOccurrences() ? 3 : 1;
  if (band && !IsMonthMode()) query |= 8;
  std::vector<CPaintedAppointment> appointments;
  m_pOrganizer->ListAppointments(start, end, query, appointments);
  if (appointments.empty()) return;
  const RECT clip = area ? *area : GetAreaRect(kOrganizerAllAreas);
  const int32_t pushed = target.PushClip(clip);
  std::vector<CPaintedAppointment*> list;
  // The list points into `appointments`, so that vector must not grow or be reordered from here
  // on. Both sorts move only the pointers.
  for (CPaintedAppointment& a : appointments) list.push_back(&a);
  CAppointmentLayoutMode mode;
  mode.bMonth = IsMonthMode();
  mode.bBand = band;
  mode.bMixed = IsMixed();
  IOrganizerPaintedControl* control = m_pOrganizer;
  const CAppointmentCompare compare = [control](int32_t order, const CPaintedAppointment& a,
                                                const CPaintedAppointment& b) {
    return control->CompareAppointments(order, a, b);
  };
  LayoutAppointments(list, mode, compare);
  // A second sort for painting, possible because the columns are already stored in the
  // appointments. Selected ones come last and so lie on top of those they overlap.
  std::stable_sort(list.begin(), list.end(), [&](const CPaintedAppointment* a, const CPaintedAppointment* b) {
    if (a->bSelected != b->bSelected) return !a->bSelected;
    return compare(4, *a, *b) < 0;
  });
  for (CPaintedAppointment* a : list) {
    RECT rect{};
    if (!a->bShown || !GetAppointmentRect(*a, rect, 0)) continue;
    // Trims only what lies far outside: with a clip starting at 50, the left edge goes no further
    // than -3950. An appointment entirely beyond the margin becomes empty and is skipped.
    rect.left = std::max(rect.left, clip.left - kOrgDrawMargin);
    rect.right = std::min(rect.right, clip.right + kOrgDrawMargin);
    if (OrgIsEmptyRect(rect)) continue;
    DrawAppointment(target, *a, rect, 0);
    // Leaves the loop rather than the method, so the clip is still popped.
    if (!m_pOrganizer->MayGoOnDrawing()) break;
  }
  (void)target.PopClip(pushed);
}

void COrganizerPainter::Paint(CDrawContext& target) {
  if (!m_pOrganizer || !target.GetSurface()) return;
  const CServerDrawingScope drawing;  // the captions are placed here, on the server
  COrganizerStyleSet* styles = m_pOrganizer->GetOrganizerStyles();
  if (!styles) return;
  // The planning object may hide other days than at the last paint.
  ResetHiddenDays();
  const bool month = IsMonthMode();
  {
    // The clip lasts only for the cells; DrawAppointments sets its own, and the headers lie
    // outside this area.
    const int32_t pushed = target.PushClip(GetAreaRect(kOrganizerAllAreas));
    if (month) DrawDays(target, *styles);
    else if (IsTimeView()) DrawTimeBody(target, *styles);
    (void)target.PopClip(pushed);
  }
  // Appointments go over the finished cells, and the line for the current time goes over the
  // appointments, which it partly lets through.
  DrawAppointments(target);
  if (IsTimeView()) DrawCurrentTime(target, *styles);
  if (month) {
    DrawWeekdayHeader(target, *styles);
  } else {
    if (m_pOrganizer->CheckPlanningLevel()) DrawWeekRow(target, *styles);
    DrawDayHeaders(target, *styles);
    DrawTimeScale(target, *styles);
  }
  // Comes last because the day headers and the scale must not cover the two navigation buttons.
  if (m_pOrganizer->IsNavigationShown() && IsTimeView()) DrawCorner(target, *styles);
}

}  // namespace qz
