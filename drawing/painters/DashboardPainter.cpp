/*
 * Paints a dashboard through the drawers its control supplies and finds which part of a widget a
 * point lies on. In edit mode the empty cells go first, so the widgets drawn after them lie on
 * top. Drawing shifts each rectangle by the context's offset, while the hit test compares the
 * point with unshifted rectangles, so that point must be in the control's own coordinates.
 */
#include "drawing/painters/DashboardPainter.h"

#include <algorithm>
#include <cstdlib>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintedControls.h"

namespace qz {
namespace {

bool Near(int32_t a, int32_t b, int32_t reach) { return std::abs(int64_t(a) - b) <= reach; }
bool Within(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// The edge bands reach 2 pixels to both sides of the border, so a point just outside still hits:
// for a rectangle from 0,0 to 100,100, (102, 50) is the right edge and (103, 50) is nothing. Where
// the bands of a narrow widget meet, the earlier test wins.
DashboardZone ZoneOf(const RECT& r, int32_t x, int32_t y) {
  if (Near(x, r.right, kDashboardCornerReach) && Near(y, r.bottom, kDashboardCornerReach)) return kZoneCorner;
  const bool alongHeight = Within(y, r.top, r.bottom);
  const bool alongWidth = Within(x, r.left, r.right);
  if (alongHeight && Near(x, r.left, kDashboardEdgeReach)) return kZoneLeftEdge;
  if (alongHeight && Near(x, r.right, kDashboardEdgeReach)) return kZoneRightEdge;
  if (alongWidth && Near(y, r.top, kDashboardEdgeReach)) return kZoneTopEdge;
  if (alongWidth && Near(y, r.bottom, kDashboardEdgeReach)) return kZoneBottomEdge;
  if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return kZoneInside;
  return kZoneNone;
}

}  // namespace

CDashboardPainter::CDashboardPainter(IDashboardControl* control) : CPainter(control), m_pDashboard(control) {}

void CDashboardPainter::DrawEmptyCells(CDrawContext& target) {
  if (!m_pDashboard) return;
  int32_t columns = 0, cellHeight = 0;
  m_pDashboard->GetCellSize(columns, cellHeight);
  if (cellHeight <= 0) return;
  IDashboardDrawer* drawer = m_pDashboard->GetEmptyCellDrawer();
  IPaintSurface* surface = drawer ? target.GetSurface() : nullptr;
  if (!surface) return;
  const int64_t rows = std::max(m_pDashboard->GetInnerHeight(), 0) / cellHeight;
  // Multiplied in 64 bits, so a large grid cannot overflow before the clamp: height 200 with cells
  // of 60 gives 3 rows, and 4 columns make 12 cells.
  const int64_t cells = std::clamp<int64_t>(rows * std::max(columns, 0), kDashboardMinimumCells, INT32_MAX);
  for (int32_t index = 0; index < cells; ++index) {
    RECT rect = m_pDashboard->GetCellRect(index);
    if (m_pDashboard->IsCellCovered(index)) continue;
    target.OffsetRect(rect);
    drawer->Draw(surface, rect);
  }
}

void CDashboardPainter::Paint(CDrawContext& target) {
  if (!m_pDashboard) return;
  if (m_pDashboard->IsEditMode()) DrawEmptyCells(target);
  const int32_t count = m_pDashboard->GetWidgetCount();
  for (int32_t index = 0; index < count; ++index) {
    const CDashboardWidgetView widget = m_pDashboard->GetWidget(index);
    if (!widget.bVisible || !widget.pDrawer) continue;
    // Asked for only once a widget is to be drawn, so a dashboard without visible widgets creates
    // no surface here.
    IPaintSurface* surface = target.GetSurface();
    if (!surface) return;  // neither an explicit nor a created surface
    RECT rect = widget.rect;
    target.OffsetRect(rect);
    widget.pDrawer->Draw(surface, rect);
  }
}

CDashboardHit CDashboardPainter::HitTest(IDashboardControl& control, int32_t x, int32_t y) {
  const int32_t count = control.GetWidgetCount();
  for (int32_t index = 0; index < count; ++index) {
    const CDashboardWidgetView widget = control.GetWidget(index);
    if (!widget.bVisible) continue;
    const DashboardZone zone = ZoneOf(widget.rect, x, y);
    if (zone != kZoneNone) return CDashboardHit{index, zone};
  }
  return CDashboardHit{};
}

}  // namespace qz
