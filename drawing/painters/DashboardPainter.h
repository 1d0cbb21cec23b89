#pragma once
// The dashboard's painter: the empty cells of the edit grid, then the visible widgets
// through their drawers; and the hit test the control drags and resizes widgets with.
#include <cstdint>

#include "drawing/painters/Painter.h"

namespace qz {

class CDrawContext;
class IDashboardControl;

// Where a point lies on a widget.
enum DashboardZone : int32_t {
  kZoneNone = 0,
  kZoneInside = 1,
  kZoneLeftEdge = 2,
  kZoneRightEdge = 3,
  kZoneTopEdge = 4,
  kZoneBottomEdge = 5,
  kZoneCorner = 6,  // the bottom-right corner: resizing both ways
};

struct CDashboardHit {
  int32_t nWidget = -1;  // -1: no widget hit
  DashboardZone eZone = kZoneNone;
};

// The edit grid shows at least this many cells.
inline constexpr int32_t kDashboardMinimumCells = 10;
// Half the side of the corner square and half the width of an edge band.
inline constexpr int32_t kDashboardCornerReach = 4;
inline constexpr int32_t kDashboardEdgeReach = 2;

class CDashboardPainter final : public CPainter {
 public:
  explicit CDashboardPainter(IDashboardControl* control);

  void Paint(CDrawContext& target) override;
  // (control height / cell height) x columns cells, at least 10; a cell that no widget
  // covers is drawn by the control's empty-cell drawer. A cell height of 0 or less
  // draws nothing.
  void DrawEmptyCells(CDrawContext& target);
  // The first visible widget that the point hits and the zone, tested in the order
  // corner, left, right, top and bottom edges, inside.
  static CDashboardHit HitTest(IDashboardControl& control, int32_t x, int32_t y);

 private:
  IDashboardControl* m_pDashboard;
};

}  // namespace qz
