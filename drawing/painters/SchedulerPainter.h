#pragma once
// CSchedulerPainter: draws a scheduler, resources against time. Days lie side by side
// along the time axis, each one day size long (the unit size times the hours a day
// shows, or one unit when the day shows no times); every resource has a row (time
// across) or a column (time downwards, the vertical form) of its own, one resource
// size wide; the resource headers stand before the rows, the day headers above the
// area. The hour labels are thinned out when an hour is shorter than a label.
#include <cstdint>
#include <vector>

#include "drawing/painters/PaintedControls.h"
#include "drawing/painters/Painter.h"
#include "drawing/painters/PaintRecords.h"

namespace qz {

class CDateTime;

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
  explicit CSchedulerPainter(ISchedulerPaintedControl* control) : CPainter(control), m_pScheduler(control) {}

  void Paint(CDrawContext& target) override;
  // A code-75 notification drops the kept header value.
  void NotifyState(int32_t code, int32_t argument, int32_t zero) override;
  void NotifyEx(int32_t code, int32_t argument, uint32_t flag, int32_t zero) override;

  // The hours between two labels: p pixels per hour, a label s pixels long.
  static int32_t HourLabelStep(int32_t pixelsPerHour, int32_t labelSize, bool halfDay);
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
  // The rectangle of an appointment; empty when its resource is not shown.
  RECT GetBarRect(const CSchedulerBar& bar);

 private:
  int32_t TimeOffset(int32_t day, double fraction);
  void DrawBody(CDrawContext& target);
  void DrawResourceHeaders(CDrawContext& target);
  void DrawBars(CDrawContext& target);

  ISchedulerPaintedControl* m_pScheduler;  // borrowed
  int32_t m_nHeaderValue = -1;
};

}  // namespace qz
