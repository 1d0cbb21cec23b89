#pragma once
// The dashboard's grid: the placement arithmetic of one layout (cell size, effective
// columns, left offset and spacing, taken from the control once per question), and
// the occupancy of its cells as bit masks, one row of words per grid row. A cell is
// taken when a visible widget's inner rectangle meets it, so that "the candidate's
// outer rectangle meets no widget's inner rectangle" becomes "no bit of the
// candidate's block is set"; the free-place search and compaction test whole blocks
// of a row with masks instead of rectangles widget by widget.
#include <cstdint>
#include <climits>
#include <vector>

#include "controls/rich/dashboard/DashboardWidget.h"

namespace qz {

// Rows of the occupancy grid: below every widget a cell placement can reach (rows of
// rectangles beyond it are not counted: cells there are free).
inline constexpr int32_t kDashboardGridRowLimit = 2 * (kWidgetMaxCell + kWidgetMaxSpan) + 2;
// The effective columns never exceed the farthest column a widget can name.
inline constexpr int32_t kDashboardMaxColumns = kWidgetMaxCell + 1;

// The cells a rectangle meets (inclusive bounds); empty when bValid is false.
struct CDashboardCells {
  int32_t nFirstColumn = 0, nLastColumn = -1, nFirstRow = 0, nLastRow = -1;
  bool bValid = false;
};

struct CDashboardGeometry {
  int32_t nCellW = 1, nCellH = 1;  // a cell with its spacing, at least 1 each
  int32_t nColumns = 1;            // effective columns, 1 to kDashboardMaxColumns
  int32_t nLeft = 0;               // left offset of column 0
  int32_t nSpacingX = 0, nSpacingY = 0;

  // The placement of a widget of that size at the linear index (column + row x
  // columns); false when it does not fit (mode 1 clips the span to the columns left)
  // or its row lies below the last row a widget can name (kWidgetMaxCell).
  bool Place(int64_t index, int64_t width, int64_t height, CDashboardPlacement& out, int32_t mode) const;
  // The rectangles of a placement from its cell and spans. A column span that reaches
  // past the last column is clipped to the columns left of the cell: the placement
  // keeps its span, its rectangles end at the last column.
  void ComputeRects(CDashboardPlacement& p) const {
    const int64_t sx = nSpacingX, sy = nSpacingY;
    const int64_t x = nLeft + int64_t(p.nColumn) * nCellW, y = int64_t(p.nRow) * nCellH;
    const int64_t right = x + int64_t(nCellW) * ColumnSpanInGrid(p), bottom = y + int64_t(nCellH) * p.nRowSpan;
    p.outer = RECT{Clamp(x), Clamp(y), Clamp(right), Clamp(bottom)};
    p.inner = RECT{Clamp(x + sx / 2 + sx % 2), Clamp(y + sy / 2 + sy % 2), Clamp(right - sx / 2), Clamp(bottom - sy / 2)};
  }
  // The columns a placement's rectangles cover: its column span, clipped to the columns
  // left of its cell when the cell lies in the grid.
  int64_t ColumnSpanInGrid(const CDashboardPlacement& p) const {
    const int64_t span = p.nColumnSpan;
    return p.nColumn >= 0 && p.nColumn < nColumns && span > nColumns - p.nColumn ? nColumns - p.nColumn : span;
  }
  static int32_t Clamp(int64_t v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  }
  // The spans a size in pixels takes: 1 up to one cell, else the cells it covers (at
  // most kWidgetMaxSpan).
  int64_t ColumnSpanOf(int64_t width) const;
  int64_t RowSpanOf(int64_t height) const;
  // The cells a rectangle meets, clipped to the columns and the row limit.
  CDashboardCells CellsOf(const RECT& rect) const;
};

class CDashboardGrid {
 public:
  explicit CDashboardGrid(const CDashboardGeometry& geometry);

  const CDashboardGeometry& Geometry() const { return m_geometry; }
  // Marks the cells of the visible widgets of the list within the window's rows (the
  // row limit or more: all).
  void MarkVisible(const CDashboardWidgetArray& list, int64_t window = kDashboardGridRowLimit);
  // Marks the cells of a placement's inner rectangle; answers them (to clear them
  // again). Sets Overlapped() when one of them was taken already.
  CDashboardCells Mark(const CDashboardPlacement& p);
  // Takes the cells again (of a widget that overlapped cells cleared for another).
  void Take(const CDashboardCells& cells);
  // Clears the cells (of a widget that is no longer where it was).
  void Clear(const CDashboardCells& cells);
  bool Overlapped() const { return m_bOverlapped; }
  static bool Intersects(const CDashboardCells& a, const CDashboardCells& b);
  // The cells a placement's inner rectangle meets: the geometry's CellsOf(p.inner),
  // found without a division when the rectangle is the one the placement's cell and
  // spans give.
  CDashboardCells CellsOfPlacement(const CDashboardPlacement& p) const;
  // Whether no cell of the block is taken (rows beyond the grid are free).
  bool BlockFree(int32_t column, int32_t span, int64_t row, int64_t rowSpan) const;
  // The first free cell at or after a linear index.
  int64_t FirstFreeCell(int64_t from) const;
  // The first place in cell order for a widget of that size that is free and whose
  // outer rectangle does not meet the excluded one (a null excluded: none), among the
  // blocks that lie in the window's rows (the row limit or more: any) and start at a
  // row a widget can name; false when there is none.
  bool FindFreePlace(int64_t width, int64_t height, const RECT* excluded, int64_t window,
                     CDashboardPlacement& out) const;
  // The same over the visible widgets of a list, searched in growing windows of rows;
  // false (and a placement without cell) when no row a widget can name has room.
  static bool FindFreePlaceAmong(const CDashboardGeometry& geometry, const CDashboardWidgetArray& list,
                                 int64_t width, int64_t height, const RECT* excluded, CDashboardPlacement& out);

 private:
  bool Cells(const CDashboardPlacement& p, CDashboardCells& out) const;
  void SetCells(const CDashboardCells& cells, bool taken);
  void Grow(int64_t lastRow);
  // The taken cells of the rows [row, row + rowSpan) of a grid of one word per row.
  uint64_t Band(int64_t row, int64_t rowSpan) const;

  CDashboardGeometry m_geometry;
  // Whole cells that the spacing leaves out of an inner rectangle at each side.
  int32_t m_nInsetLeft = 0, m_nInsetRight = 0, m_nInsetTop = 0, m_nInsetBottom = 0;
  // The same in pixels.
  int64_t m_nPadLeft = 0, m_nPadRight = 0, m_nPadTop = 0, m_nPadBottom = 0;
  bool m_bInsets = false;
  int32_t m_nWords = 1;  // words per row
  int64_t m_nRows = 0;   // rows held (every row beyond is free)
  std::vector<uint64_t> m_aBits;
  bool m_bOverlapped = false;
};

}  // namespace qz
