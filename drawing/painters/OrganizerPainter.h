#pragma once
// The organizer painter: the organizer's agenda drawn on the server. In the time views
// a grid of day columns under header rows, an hour scale on the left, an optional band
// of all-day appointments, the appointments placed side by side where they overlap, a
// line at the current time and the navigation buttons in the top-left corner; in the
// month view the calendar's month sheet with the appointments stacked in the day cells.
//
// Times are wall-clock milliseconds counted from day number 0 (foundation/time/Date.h):
// day number = time / kOrganizerMsPerDay, time of day = time % kOrganizerMsPerDay.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drawing/painters/CalendarPainter.h"
#include "drawing/painters/DayCountCache.h"

namespace qz {

class COrganizerStyleSet;
class CElementStyle;
class CTextStyle;

inline constexpr int64_t kOrganizerMsPerDay = 86400000;
inline constexpr int64_t kOrganizerMsPerHour = 3600000;
inline constexpr int64_t kOrganizerDayEnd = 86399000;  // 23:59:59.000

// View modes of the planning object.
inline constexpr int32_t kOrganizerDayView = 0;
inline constexpr int32_t kOrganizerDaysView = 1;
inline constexpr int32_t kOrganizerMonthView = 2;
inline constexpr int32_t kOrganizerYearView = 3;  // twelve columns
inline constexpr int32_t kOrganizerWeekView = 4;

// Area kinds.
inline constexpr int32_t kOrganizerBody = 1;
inline constexpr int32_t kOrganizerBand = 2;
inline constexpr int32_t kOrganizerAllAreas = 3;

// Flags of GetAppointmentRect.
inline constexpr uint32_t kAppointmentRectHandles = 0x2;
inline constexpr uint32_t kAppointmentRectNoColumns = 0x4;
inline constexpr uint32_t kAppointmentRectFirstOccurrence = 0x8;
inline constexpr uint32_t kAppointmentRectTallBandRows = 0x10;

// Flags of DrawAppointment.
inline constexpr uint32_t kAppointmentDrawPlainLabel = 0x1;
inline constexpr uint32_t kAppointmentDrawNotSelected = 0x4;
inline constexpr uint32_t kAppointmentDrawSelected = 0x8;
inline constexpr uint32_t kAppointmentDrawNoBandClip = 0x10;

// An appointment as the painter places and draws it.
struct CPaintedAppointment {
  int64_t nStart = 0;  // its display range
  int64_t nEnd = 0;
  bool bAllDay = false;
  bool bMilestone = false;
  bool bExpanded = false;  // the control shows it as occurrences
  bool bSelected = false;
  bool bShown = true;
  int32_t nMoreThanFit = 0;  // month view: the day holds more than its cell shows
  std::u16string sResource;
  std::u16string sTitle;
  std::u16string sContent;
  uint32_t nColour = 0xFFFFFFu;  // a colour word, or a special colour
  // Written by the layout.
  int32_t nColumn = 0;
  int32_t nLastColumn = 0;
  int32_t nSpan = 1;
  int32_t nRank = 0;
  void* pKey = nullptr;  // the control's
};

// The appointment orders of the control: 1 the general order, 2 and 3 the orders when
// all-day appointments are mixed, 4 the drawing order.
using CAppointmentCompare = std::function<int32_t(int32_t order, const CPaintedAppointment&, const CPaintedAppointment&)>;

struct CAppointmentLayoutMode {
  bool bMonth = false;
  bool bBand = false;   // all-day appointments have a band of their own
  bool bMixed = false;  // all-day appointments share the columns of the timed ones
  int32_t nMixedOrder = 2;
};

// Gives every appointment its column within its overlap group (or its rank within its
// day in the month view). The list is sorted first.
void LayoutAppointments(std::vector<CPaintedAppointment*>& list, const CAppointmentLayoutMode& mode,
                        const CAppointmentCompare& compare);

// The masks a day header tries in turn until its label fits its cell, longest first:
// the mask; the mask with short weekday and month names; the same without the month
// suffix " (MMM)"; then, for a mask that names the day, the short weekday with the day
// number and the day number alone, for a mask of months the short month alone. A label
// that none of them fits is left out: a header never shows a cut label.
std::vector<std::u16string> HeaderLabelMasks(std::u16string_view mask);
// The label of the first of those masks whose text fits (empty when none does).
std::u16string FitHeaderLabel(std::u16string_view mask,
                              const std::function<std::u16string(const std::u16string& mask)>& format,
                              const std::function<bool(const std::u16string& label)>& fits);

// Whether a caption's text fits the text rectangle its frame laid out in the cell.
bool FitsCaption(CDrawContext& target, const CTextStyle& caption, const RECT& cell, const std::u16string& text);

// The planning object's colour provider: a background colour per date, the planning
// object's own or one of its resources'.
class IPlanningDayColours : public ICalendarDayColours {
 public:
  // Whose colours follow: a resource's (by its name), or the planning object's own ("").
  virtual void SetResource(std::u16string_view resource) = 0;

 protected:
  ~IPlanningDayColours() = default;
};

// What the organizer painter reads of its control.
class IOrganizerPaintedControl : public ICalendarPaintedControl {
 public:
  virtual int32_t GetViewMode() = 0;
  virtual void GetVisibleRange(int64_t& start, int64_t& end) = 0;
  virtual int32_t GetDisplayedDays() = 0;
  virtual bool IsDayHidden(int32_t dayNumber) = 0;
  // Milliseconds; the painter clamps it.
  virtual int64_t GetCellDuration() = 0;
  virtual int32_t GetTimeScaleSize() = 0;
  virtual bool HasBand() = 0;
  virtual bool IsMixed() = 0;
  // -1: from the line count.
  virtual int32_t GetBandHeight() = 0;
  virtual int32_t GetBandLineCount() = 0;
  virtual bool IsNavigationShown() = 0;
  virtual int32_t GetNavigationMode() = 0;
  // Whether the week row is shown.
  virtual bool CheckPlanningLevel() = 0;
  virtual bool IsWeekLabelFlag() = 0;
  virtual bool IsCascade() = 0;
  virtual bool ShowsTitles() = 0;
  virtual bool ExpandsOccurrences() = 0;
  virtual uint32_t GetOrganizerOptions() = 0;
  // An hour label of the scale (time of day in ms).
  virtual std::u16string FormatTime(int32_t msOfDay) = 0;
  virtual std::u16string FormatWeekLabel(int32_t dayNumber) = 0;
  // "" when the control has no mask of its own.
  virtual std::u16string GetHeaderMask() = 0;
  virtual bool IsWorkingTime(int64_t time) = 0;
  virtual bool IsInMarkedRange(int64_t time, int32_t areaKind) = 0;
  virtual int64_t GetNow() = 0;
  virtual COrganizerStyleSet* GetOrganizerStyles() = 0;
  // The appointments that meet [start, end] (query flags: 2 occurrences, 8 band).
  virtual void ListAppointments(int64_t start, int64_t end, int32_t flags, std::vector<CPaintedAppointment>& out) = 0;
  virtual int32_t CompareAppointments(int32_t order, const CPaintedAppointment& a, const CPaintedAppointment& b) = 0;
  // A special colour word made RGB.
  virtual uint32_t ResolveColour(uint32_t colour) = 0;
  // Whether drawing may go on (the page's flag test).
  virtual bool MayGoOnDrawing() = 0;
  // The planning object's colour provider; null when there is none.
  virtual IPlanningDayColours* GetPlanningColours() { return nullptr; }

 protected:
  ~IOrganizerPaintedControl() = default;
};

class COrganizerPainter : public CCalendarPainter {
 public:
  explicit COrganizerPainter(IOrganizerPaintedControl* control);
  ~COrganizerPainter() override;

  // --- geometry ---
  int32_t GetTimeScaleWidth();
  int32_t GetHeaderRowHeight();
  int32_t GetHeaderHeight();
  // The line height of the appointments' text plus 4.
  int32_t GetLineHeight();
  int32_t GetBandHeight();
  RECT GetAreaRect(int32_t kind);
  int32_t GetColumnWidth();
  double GetPixelsPerHour(int32_t extent);
  int32_t GetHourRowHeight();
  // False (-1, -1) when the time has no place.
  bool GetTimePosition(int64_t time, int32_t areaKind, POINT& out);
  // False (an empty rectangle) when a timed range spans several columns.
  bool GetRangeRect(int64_t start, int64_t end, int32_t areaKind, RECT& out);
  bool GetAppointmentRect(const CPaintedAppointment& appointment, RECT& out, uint32_t flags);
  // The cell step: the duration within 5 minutes and 1 hour (a negative one: 5 minutes).
  static int64_t ClampCellDuration(int64_t duration);
  // The times the hour scale labels from start to end.
  static std::vector<int64_t> HourLabelTimes(int64_t start, int64_t end);
  static uint32_t DarkenColour(uint32_t colour, int32_t k);
  // White on dark backgrounds, black on light ones.
  static uint32_t TextColourOn(uint32_t background);

  // --- the calendar's layout, the organizer's way ---
  RECT GetGridRect() override;
  int32_t GetRowHeight() override;
  RECT GetTitleRect() override;
  RECT GetTitleTextRect() override;
  RECT GetWeekdayHeaderRect() override;
  RECT GetPartRect(int32_t kind) override;
  // The planning object's colour provider, set back to the planning object's own colours.
  ICalendarDayColours* GetDayColourProvider() override;

  // The style a time cell starting at that time is drawn with in its area (kind 1 or
  // 2): its day's flags and styles, the provider's colour of its date (none when null),
  // the working time's and the band's styles, and today's look when `today` says so.
  CComposedStyle TimeCellStyle(COrganizerStyleSet& styles, int64_t start, int32_t areaKind, bool today,
                               ICalendarDayColours* colours);
  // The hour line along the top of a cell (across it when `across`: a line down its
  // left side), solid at the start of an hour, dotted otherwise.
  void DrawHourLine(CDrawContext& target, COrganizerStyleSet& styles, const RECT& cell, int64_t start,
                    bool across = false);
  // The pen of the lines between days and between resources: S1's border colour and
  // width; false (no line) when the width is 0, the border kind is 1 or the colour is
  // not one a line takes.
  static bool GetSeparatorPen(COrganizerStyleSet& styles, uint32_t& colour, int32_t& width);
  // The separator at the end of a day's column (its right edge; its bottom when
  // `across`: days running downwards), and for the first day also at its start.
  void DrawColumnSeparator(CDrawContext& target, COrganizerStyleSet& styles, const RECT& column, bool first,
                           bool across = false);

  // --- hidden days ---
  // Whether the view leaves the day out (the time views of several days only).
  bool IsDayHidden(int64_t day);
  // The hidden days among [from, to) within the days firstDay..lastDay of a view (days
  // outside it count as shown), read from the day-count cache kept from firstDay. The
  // cache is built again at each paint.
  int32_t CountHiddenDays(int64_t firstDay, int64_t lastDay, int64_t from, int64_t to);
  const CDayCountCache& HiddenDayCounts() const { return m_hiddenDays; }
  void ResetHiddenDays() { m_hiddenDays.Invalidate(); }

  void Paint(CDrawContext& target) override;
  void DrawAppointments(CDrawContext& target, const RECT* area = nullptr);
  void DrawAppointment(CDrawContext& target, CPaintedAppointment& appointment, RECT rect, uint32_t flags);
  std::u16string FormatAppointmentTimes(const CPaintedAppointment& appointment);

 protected:
  bool AddsRemainderPixels() override { return false; }
  bool CentresDayNumbers() override { return false; }
  bool KeepsDayNumbersPlain() override;
  bool NamesWeekdaysByMask() override { return true; }
  void AdjustDayStyle(CElementStyle& style) override;

 private:
  bool IsMonthMode() { return m_pOrganizer->GetViewMode() == kOrganizerMonthView; }
  bool IsTimeView();
  bool HasBand();
  bool IsMixed();
  // The hidden days of the visible range among [from, to).
  int32_t HiddenDaysBetween(int64_t from, int64_t to);
  void DrawTimeBody(CDrawContext& target, COrganizerStyleSet& styles);
  void DrawDayColumn(CDrawContext& target, COrganizerStyleSet& styles, int64_t start, int64_t end, bool today,
                     ICalendarDayColours* colours);
  void DrawTimeCell(CDrawContext& target, COrganizerStyleSet& styles, int64_t start, int64_t end, int32_t areaKind,
                    bool today, ICalendarDayColours* colours);
  void DrawCurrentTime(CDrawContext& target, COrganizerStyleSet& styles);
  void DrawWeekRow(CDrawContext& target, COrganizerStyleSet& styles);
  void DrawDayHeaders(CDrawContext& target, COrganizerStyleSet& styles);
  void DrawTimeScale(CDrawContext& target, COrganizerStyleSet& styles);
  void DrawCorner(CDrawContext& target, COrganizerStyleSet& styles);
  // S1 overridden by `member`, drawn over the rectangle with the text.
  void DrawStyled(CDrawContext& target, COrganizerStyleSet& styles, const CElementStyle& member, const RECT& rect,
                  const std::u16string& text);

  // The day test the cache asks: the control's hidden days.
  class CHiddenDayTest final : public IDayTest {
   public:
    explicit CHiddenDayTest(COrganizerPainter& painter) : m_painter(painter) {}
    int32_t TestDay(const CDate& day) override;

   private:
    COrganizerPainter& m_painter;
  };

  IOrganizerPaintedControl* m_pOrganizer;
  std::u16string m_sHeaderMask = u"JJJJ J";
  CHiddenDayTest m_hiddenDayTest{*this};
  CDayCountCache m_hiddenDays{&m_hiddenDayTest};
};

}  // namespace qz
