#pragma once
// CSchedulerPainter: draws a scheduler, resources against time. Days lie side by side
// along the time axis, each one day size long (the unit size times the hours a day
// shows, or one unit when the day shows no times); every resource has a row (time
// across) or a column (time downwards, the vertical form) of its own, one resource
// size wide; the resource headers stand before the rows, the day headers above the
// area. The hour labels are thinned out when an hour is shorter than a label.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/painters/PaintedControls.h"
#include "drawing/painters/Painter.h"
#include "drawing/painters/PaintRecords.h"

namespace qz {

class CDateTime;
class CElementStyle;
class COrganizerPainter;
class CTextStyle;
class IOrganizerPaintedControl;

// An appointment as the painter draws it: its resource and where its start and end
// fall (whole days from the displayed range's first day, and the fraction of the
// displayed hours).
struct CSchedulerBar {
  int32_t nResource = -1;
  int32_t nStartDay = 0;
  double dStartFraction = 0.0;
  int32_t nEndDay = 0;
  double dEndFraction = 0.0;
  uint32_t nColour = 0;
  // What the overlap layout reads: its range in milliseconds from day number 0
  // (foundation/time/Date.h), an all-day appointment (drawn in the band), a milestone
  // (a point in time, drawn as a square), an appointment with an image (wider).
  int64_t nStart = 0;
  int64_t nEnd = 0;
  bool bAllDay = false;
  bool bMilestone = false;
  bool bImage = false;
  // Written by the layout: its overlap column, the last column of its group, its span.
  int32_t nColumn = 0;
  int32_t nLastColumn = 0;
  int32_t nSpan = 1;
  // The control's own record of the appointment, for its orders (not held).
  const void* pKey = nullptr;
};

// What the painter asks of the scheduler.
class ISchedulerPaintedControl : public IPaintedControl {
 public:
  // Time downwards and resources across.
  virtual bool IsVertical() = 0;
  virtual int32_t GetResourceCount() = 0;
  // A resource's own size, -1 for the default one.
  virtual int32_t GetOwnResourceSize(int32_t index) = 0;
  virtual int32_t GetMinimumResourceSize() = 0;
  // The resources share the area across them (outside edit mode).
  virtual bool FitsResources() = 0;
  // The resource headers' size across time, the headers' height above the area.
  virtual int32_t GetResourceHeaderSize() = 0;
  virtual int32_t GetHeaderHeight() = 0;
  virtual int32_t GetHoursPerDay() = 0;
  virtual int32_t GetUnitSize() = 0;
  virtual bool ShowsTimes() = 0;
  virtual bool IsHalfDay() = 0;
  virtual int32_t GetDisplayedDayCount() = 0;
  // The first visible resource offset (pixels across resources).
  virtual int32_t GetFirstResourceOffset() = 0;
  // The colours: the area's background, the lines between resources (-1: none), a
  // resource header's (-1 or 0xFF000000: the default).
  virtual uint32_t GetAreaColour() = 0;
  virtual uint32_t GetLineColour() = 0;
  virtual uint32_t GetResourceColour(int32_t index) = 0;
  virtual uint32_t GetHeaderColour() = 0;
  virtual void ListBars(std::vector<CSchedulerBar>& out) = 0;
  // The control's order of two appointments for the layout (order 1, or the mixed
  // layout's 2 or 3; -1, 0, 1). By default a resource's appointments together, by
  // start, the longer first.
  virtual int32_t CompareBars(int32_t order, const CSchedulerBar& a, const CSchedulerBar& b);

  // The header rows: the week-label flag, the label mask of the day headers ("|"
  // separates its lines), the header level test and the source's upper-row answer, the
  // height of one row (0: the header height as GetHeaderHeight gives it).
  virtual bool IsWeekLabelFlag() { return false; }
  virtual std::u16string GetLabelMask() { return {}; }
  virtual bool IsHeaderLevel() { return false; }
  virtual bool HasUpperRow() { return false; }
  virtual int32_t GetHeaderRowHeight() { return 0; }
  // The hour column of the vertical form (-1: as wide as the resource headers).
  virtual int32_t GetTimeScaleSize() { return -1; }
  // The band of all-day appointments and the height of their text line.
  virtual bool HasBand() { return false; }
  virtual int32_t GetBandHeight() { return 0; }
  virtual int32_t GetLineHeight() { return 16; }
  virtual bool IsCascade() { return false; }
  // Whether the base style has a border colour (bars lose a pixel each side).
  virtual bool HasBaseBorder() { return false; }
  // The working day, milliseconds of the day (milestones outside it are not drawn).
  virtual void GetWorkingDay(int32_t& startMs, int32_t& endMs) {
    startMs = 0;
    endMs = 86399999;
  }
  // The hour labels' style (O1; null: the painter's own) and text of a time of day;
  // labels centred on their line (W6).
  virtual CElementStyle* GetHourLabelStyle() { return nullptr; }
  virtual std::u16string FormatHourLabel(int32_t /*msOfDay*/) { return {}; }
  virtual bool CentresHourLabels() { return false; }
  // A day header's label (day: whole days from the first displayed day).
  virtual std::u16string FormatDayLabel(int32_t /*day*/, const std::u16string& /*mask*/) { return {}; }
  // The background of the control's style part 9 or 10 (0xFFFFFFFF: none).
  virtual uint32_t GetPartColour(int32_t /*part*/) { return 0xFFFFFFFFu; }
  // A resource header's caption and style (S13; null: the painter's own, centred).
  virtual std::u16string GetResourceCaption(int32_t /*index*/) { return {}; }
  virtual CElementStyle* GetResourceHeaderStyle() { return nullptr; }
  // Told just before the appointments are drawn and just after.
  virtual void BeforeDrawingAppointments() {}
  virtual void AfterDrawingAppointments() {}
  // The days: the control as the organizer painter reads it, whose time cells (their
  // styles, the planning object's day colours) the scheduler's days are drawn with (null:
  // the days are not drawn); the first displayed day (whole days from day number 0,
  // foundation/time/Date.h); a resource's name, as the planning object's colour
  // provider knows it.
  virtual IOrganizerPaintedControl* GetOrganizerView() { return nullptr; }
  virtual int32_t GetFirstDisplayedDay() { return 0; }
  virtual std::u16string GetResourceName(int32_t /*index*/) { return {}; }

 protected:
  ~ISchedulerPaintedControl() = default;
};

// The visible resources [first, last).
struct CResourceRange {
  int32_t nFirst = 0;
  int32_t nLast = 0;
};

class CSchedulerPainter final : public CPainter {
 public:
  explicit CSchedulerPainter(ISchedulerPaintedControl* control);
  ~CSchedulerPainter() override;

  void Paint(CDrawContext& target) override;
  // A code-75 notification drops the kept header value.
  void NotifyState(int32_t code, int32_t argument, int32_t zero) override;
  void NotifyEx(int32_t code, int32_t argument, uint32_t flag, int32_t zero) override;

  // The hours between two labels: p pixels per hour, a label s pixels long.
  static int32_t HourLabelStep(int32_t pixelsPerHour, int32_t labelSize, bool halfDay);
  // The rows of the header: year, month, upper, day and hour rows as the control has
  // them; and the mask of the day headers.
  int32_t GetHeaderRowCount();
  std::u16string GetHeaderMask();
  int32_t GetHeaderHeight();
  // The hour column (vertical) or the resource headers (horizontal).
  int32_t GetTimeScaleWidth();
  // The size of a label of the widest time, across the time axis' direction.
  int32_t GetHourLabelSize(CDrawContext* target);
  // Gives every bar its overlap column (the organizer's layout in the control's orders,
  // one resource at a time).
  void LayoutBars(std::vector<CSchedulerBar>& bars, bool band);
  // The visible resources of an extent at an offset, each `size` long.
  static CResourceRange VisibleResources(int32_t count, int32_t size, int32_t offset, int32_t extent);

  // The geometry of the control as it stands.
  int32_t GetDaySize();
  int32_t GetPixelsPerHour();
  int32_t GetDefaultResourceSize();
  // The cached header value: the control's resource header size + 2.
  int32_t GetHeaderValue();
  // The area right of (or below) the headers.
  RECT GetAreaRect();
  // A resource's row (or column) over the whole area.
  RECT GetResourceRect(int32_t index);
  // The rectangle of an appointment (its overlap column or band row, a milestone's
  // square); empty when its resource is not shown, when it is all-day without a band,
  // or when it is a milestone outside the working day.
  RECT GetBarRect(const CSchedulerBar& bar);
  // The band cell of a day in a resource.
  RECT GetBandCell(int32_t day, int32_t resource);

  // The days (whole days from the first displayed day) the view leaves out: the
  // planning object's hidden days, unless the week-label flag is set; each day lies
  // in the column of its index less the hidden days before it.
  bool IsDayHidden(int32_t day);
  int32_t DayColumn(int32_t day);
  // The displayed days that are not hidden.
  int32_t GetShownDayCount();

 private:
  int32_t TimeOffset(int32_t day, double fraction);
  bool HidesDays();
  int32_t HiddenDaysBefore(int32_t day);
  // The lines between resources: S1's border (false: none).
  bool GetResourceLinePen(uint32_t& colour, int32_t& width);
  void DrawBody(CDrawContext& target);
  // The displayed days of a resource, each in its cells (a cell per half hour when the
  // days show times, else one), with the planning object's colours of the resource.
  void DrawResourceDays(CDrawContext& target, int32_t resource, const RECT& area);
  // The cell [start, end) of a day (times of day in ms) in a resource's row or column.
  RECT DayCellRect(int32_t day, int64_t start, int64_t end, const RECT& row);
  void DrawResourceHeaders(CDrawContext& target);
  void DrawBars(CDrawContext& target);
  void DrawHeaders(CDrawContext& target);
  // The hour labels of a day in its row; the first `taken` pixels of a vertical day hold
  // the day's own label, and no hour label is drawn over it.
  void DrawHourLabels(CDrawContext& target, int32_t day, const RECT& row, int32_t taken = 0);
  // The labels' text style (O1's caption, else the painter's own).
  void GetLabelStyle(CTextStyle& label);
  void DrawLabel(CDrawContext& target, const RECT& cell, const std::u16string& text);
  // The label of a day (or of the group a day starts) in the first form of the mask
  // that fits the cell.
  void DrawDayLabel(CDrawContext& target, const RECT& cell, int32_t day, const std::u16string& mask);
  void DrawOverhang(CDrawContext& target);
  int32_t BarLabelCount(const std::u16string& mask) const;

  ISchedulerPaintedControl* m_pScheduler;  // borrowed
  int32_t m_nHeaderValue = -1;
  // Draws the days' cells as the organizer draws its time cells; null when the control
  // gives no organizer view.
  std::unique_ptr<COrganizerPainter> m_pDays;
};

}  // namespace qz
