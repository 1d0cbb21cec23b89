/*
 * Finds the first free place for a block of cells among the visible widgets of a dashboard. The
 * geometry converts lengths and rectangles to cells, and the grid keeps one bit per cell, set when
 * taken, in rows of 64-bit words. A search needs the widgets marked first: FindFreePlaceAmong
 * builds a grid, marks a window of rows, searches it and doubles the window until a place turns up
 * or the row limit is reached. Rows beyond the allocated bits count as free throughout. Grids of
 * up to 64 columns take shorter paths that handle a row as a single word.
 */
#include "controls/rich/dashboard/DashboardGrid.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace qz {
namespace {

// Out-of-range values stop at the nearest limit instead of wrapping.
int32_t DashGridClamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
// Rounds down for negative values too, where plain division rounds toward zero: -1 by 100 gives
// -(100 / 100) = -1, not 0. The divisor must be positive.
int64_t DashGridFloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Rounding up is rounding down with the sign turned twice: 250 by 100 goes through -3 to 3.
int64_t DashGridCeilDiv(int64_t a, int64_t b) { return -DashGridFloorDiv(-a, b); }

// Rows of the first window of the free-place search.
constexpr int64_t kDashboardFirstWindow = 64;

// Bits first..last (0 to 63) of a word.
uint64_t DashGridBits(int32_t first, int32_t last) {
  // For 2 to 4 the shift by 61 leaves three ones, moved up to 11100 in binary. Starting from all
  // ones lets a full word, 0 to 63, work without a shift by 64. The last bit must not lie before
  // the first.
  return (~uint64_t{0} >> (63 - (last - first))) << first;
}

}  // namespace

// --- CDashboardGeometry ---

int64_t CDashboardGeometry::ColumnSpanOf(int64_t width) const {
  // A started cell counts as whole: width 250 over cells of 100 spans 3, and 200 spans 2. Zero or
  // negative widths still span 1.
  return std::min<int64_t>(nCellW < width ? DashGridCeilDiv(width, nCellW) : 1, kWidgetMaxSpan);
}

int64_t CDashboardGeometry::RowSpanOf(int64_t height) const {
  return std::min<int64_t>(nCellH < height ? DashGridCeilDiv(height, nCellH) : 1, kWidgetMaxSpan);
}

// The index runs along the rows: with 4 columns, 6 is row 1, column 2. Nothing is written to the
// output on failure. The column count must be at least 1, as it is the divisor.
bool CDashboardGeometry::Place(int64_t index, int64_t width, int64_t height, CDashboardPlacement& out,
                               int32_t mode) const {
  if (index < 0) return false;
  const int64_t n = nColumns;
  const int64_t row = index / n, column = index % n;
  // A cell below the last row a widget can name is no place.
  if (row > kWidgetMaxCell) return false;
  int64_t span = ColumnSpanOf(width);
  if (column + span > n) {
    // A block that sticks out on the right is refused unless it starts at column 0 or the mode is
    // 1; then it is cut. With 4 columns, span 3 at column 2 becomes 2 in mode 1.
    if (column > 0 && mode != 1) return false;
    span = n - column;
  }
  out.nColumn = static_cast<int32_t>(column);
  out.nRow = static_cast<int32_t>(row);
  out.nColumnSpan = static_cast<int32_t>(span);
  out.nRowSpan = static_cast<int32_t>(RowSpanOf(height));
  ComputeRects(out);
  return true;
}

// Any cell the rectangle touches counts, clipped to the grid. The right and bottom edges are
// exclusive: with cells of 100 and no left offset, 50 to 200 covers columns 0 and 1, not 2. Empty
// rectangles and those outside the grid give cells that are not valid.
[[gnu::noinline]] CDashboardCells CDashboardGeometry::CellsOf(const RECT& rect) const {
  CDashboardCells cells;
  if (rect.right <= rect.left || rect.bottom <= rect.top) return cells;
  const int64_t first = std::max<int64_t>(DashGridFloorDiv(int64_t(rect.left) - nLeft, nCellW), 0);
  const int64_t last = std::min<int64_t>(DashGridCeilDiv(int64_t(rect.right) - nLeft, nCellW) - 1, nColumns - 1);
  const int64_t top = std::max<int64_t>(DashGridFloorDiv(rect.top, nCellH), 0);
  const int64_t bottom = std::min<int64_t>(DashGridCeilDiv(rect.bottom, nCellH) - 1, kDashboardGridRowLimit - 1);
  if (first > last || top > bottom) return cells;
  return CDashboardCells{int32_t(first), int32_t(last), int32_t(top), int32_t(bottom), true};
}

// --- CDashboardGrid ---

CDashboardGrid::CDashboardGrid(const CDashboardGeometry& geometry) : m_geometry(geometry) {
  // Cell sizes and the column count are divisors later on, so the grid's own copy is forced to at
  // least 1.
  m_geometry.nCellW = std::max(m_geometry.nCellW, 1);
  m_geometry.nCellH = std::max(m_geometry.nCellH, 1);
  m_geometry.nColumns = std::clamp(m_geometry.nColumns, 1, kDashboardMaxColumns);
  // Rounded up to whole words: 64 columns need one word, 65 need two.
  m_nWords = (m_geometry.nColumns + 63) / 64;
  // The cells an inner rectangle leaves out at each side of its block, in whole cells.
  if (m_geometry.nSpacingX >= 0 && m_geometry.nSpacingY >= 0) {
    // An odd spacing puts the extra unit at the left and top: 25 pads 13 left and 12 right. With
    // cells 10 wide, that leaves out one whole cell on each side; with cells 100 wide, none.
    const int32_t sx = m_geometry.nSpacingX, sy = m_geometry.nSpacingY;
    m_nInsetLeft = (sx / 2 + sx % 2) / m_geometry.nCellW;
    m_nInsetRight = (sx / 2) / m_geometry.nCellW;
    m_nInsetTop = (sy / 2 + sy % 2) / m_geometry.nCellH;
    m_nInsetBottom = (sy / 2) / m_geometry.nCellH;
    m_nPadLeft = sx / 2 + sx % 2, m_nPadRight = sx / 2, m_nPadTop = sy / 2 + sy % 2, m_nPadBottom = sy / 2;
    m_bInsets = true;
  }
}

// Gives the same cells as CellsOf but without dividing, as long as the stored inner rectangle is
// the one the placement's cells lead to. Otherwise the rectangle decides. The output counts only
// when the answer is true.
[[gnu::always_inline]] inline bool CDashboardGrid::Cells(const CDashboardPlacement& p, CDashboardCells& out) const {
  const CDashboardGeometry& g = m_geometry;
  if (m_bInsets && p.nColumn >= 0 && p.nRow >= 0 && p.nColumnSpan >= 1 && p.nRowSpan >= 1) {
    // The inner rectangle the placement gives, unclamped: when it is the stored one,
    // its cells are the block's less the insets (no coordinate was clamped, as the
    // stored one holds 32-bit values).
    const int64_t x = g.nLeft + int64_t(p.nColumn) * g.nCellW, y = int64_t(p.nRow) * g.nCellH;
    const int64_t left = x + m_nPadLeft, top = y + m_nPadTop;
    const int64_t right = x + int64_t(g.nCellW) * p.nColumnSpan - m_nPadRight;
    const int64_t bottom = y + int64_t(g.nCellH) * p.nRowSpan - m_nPadBottom;
    if (left == p.inner.left && top == p.inner.top && right == p.inner.right && bottom == p.inner.bottom) {
      const int64_t first = int64_t(p.nColumn) + m_nInsetLeft;
      const int64_t last =
          std::min<int64_t>(int64_t(p.nColumn) + p.nColumnSpan - 1 - m_nInsetRight, g.nColumns - 1);
      const int64_t firstRow = int64_t(p.nRow) + m_nInsetTop;
      const int64_t lastRow =
          std::min<int64_t>(int64_t(p.nRow) + p.nRowSpan - 1 - m_nInsetBottom, kDashboardGridRowLimit - 1);
      out.nFirstColumn = int32_t(first);
      out.nLastColumn = int32_t(last);
      out.nFirstRow = int32_t(firstRow);
      out.nLastRow = int32_t(lastRow);
      // Covers padding that swallows the block as well as blocks starting right of the last column
      // or below the row limit.
      out.bValid = right > left && bottom > top && first <= last && firstRow <= lastRow;
      return out.bValid;
    }
  }
  out = g.CellsOf(p.inner);
  return out.bValid;
}

void CDashboardGrid::Grow(int64_t lastRow) {
  // Doubling, up to the row limit.
  const int64_t rows = std::min<int64_t>(std::max<int64_t>(lastRow + 1, 2 * m_nRows), kDashboardGridRowLimit);
  if (rows <= m_nRows) return;
  // The words per row never change, so the existing rows keep their places and new ones start
  // free. The storage may move, so pointers into it must be fetched again.
  m_aBits.resize(static_cast<size_t>(rows) * static_cast<size_t>(m_nWords), 0);
  m_nRows = rows;
}

[[gnu::always_inline]] inline void CDashboardGrid::SetCells(const CDashboardCells& cells, bool taken) {
  if (!cells.bValid) return;
  // Has to come before any pointer into the bits is taken.
  if (cells.nLastRow >= m_nRows) Grow(cells.nLastRow);
  if (m_nWords == 1) {
    const uint64_t mask = DashGridBits(cells.nFirstColumn, cells.nLastColumn);
    uint64_t* bits = m_aBits.data();
    uint64_t met = 0;
    for (int64_t r = cells.nFirstRow; r <= cells.nLastRow; ++r) {
      // Gathers the bits that were set before this call, so a cell taken twice is noticed.
      // Clearing does not reset the overlap flag.
      met |= bits[r] & mask;
      bits[r] = taken ? bits[r] | mask : bits[r] & ~mask;
    }
    if (taken && met) m_bOverlapped = true;
    return;
  }
  const int32_t firstWord = cells.nFirstColumn / 64, lastWord = cells.nLastColumn / 64;
  for (int64_t r = cells.nFirstRow; r <= cells.nLastRow; ++r) {
    uint64_t* row = &m_aBits[static_cast<size_t>(r) * static_cast<size_t>(m_nWords)];
    for (int32_t k = firstWord; k <= lastWord; ++k) {
      // Only the outer words are partial: columns 60 to 70 are bits 60 to 63 of word 0 and bits 0
      // to 6 of word 1.
      const int32_t from = k == firstWord ? cells.nFirstColumn % 64 : 0;
      const int32_t to = k == lastWord ? cells.nLastColumn % 64 : 63;
      const uint64_t mask = DashGridBits(from, to);
      if (taken) {
        if (row[k] & mask) m_bOverlapped = true;
        row[k] |= mask;
      } else {
        row[k] &= ~mask;
      }
    }
  }
}

void CDashboardGrid::MarkVisible(const CDashboardWidgetArray& list, int64_t window) {
  const int32_t count = list.GetCount();
  const bool whole = window >= kDashboardGridRowLimit;
  // An inner rectangle from this line down meets no row of the window.
  const int64_t below = window * m_geometry.nCellH;
  if (m_nWords != 1) {
    for (int32_t i = 0; i < count; ++i) {
      const CDashboardWidget& widget = list[i];
      CDashboardCells cells;
      if (!widget.IsVisible() || (!whole && widget.m_oPlacement.inner.top >= below)) continue;
      if (!Cells(widget.m_oPlacement, cells)) continue;
      // Rows past the window are not recorded, so a search of this grid must stay within the same
      // window.
      cells.nLastRow = static_cast<int32_t>(std::min<int64_t>(cells.nLastRow, window - 1));
      SetCells(cells, true);
    }
    return;
  }
  // One word per row: the usual grid, marked with every constant held in a register.
  const int64_t start = whole ? std::min<int64_t>(count + 8, kDashboardGridRowLimit) : window;
  if (m_nRows < start) Grow(start - 1);
  uint64_t* bits = m_aBits.data();
  int64_t rows = m_nRows;
  uint64_t met = 0;
  for (int32_t i = 0; i < count; ++i) {
    const CDashboardWidget& widget = list[i];
    if (!widget.IsVisible() || (!whole && widget.m_oPlacement.inner.top >= below)) continue;
    CDashboardCells cells;
    if (!Cells(widget.m_oPlacement, cells)) continue;
    const int64_t lastRow = std::min<int64_t>(cells.nLastRow, window - 1);
    if (lastRow >= rows) {
      Grow(lastRow);
      // Growing may have moved the storage, so the cached pointer and row count are renewed
      // together.
      bits = m_aBits.data();
      rows = m_nRows;
    }
    const uint64_t mask = DashGridBits(cells.nFirstColumn, cells.nLastColumn);
    for (int64_t r = cells.nFirstRow; r <= lastRow; ++r) {
      met |= bits[r] & mask;
      bits[r] |= mask;
    }
  }
  if (met) m_bOverlapped = true;
}

CDashboardCells CDashboardGrid::CellsOfPlacement(const CDashboardPlacement& p) const {
  CDashboardCells cells;
  (void)Cells(p, cells);
  return cells;
}

// Returns the cells it took, so a caller can later clear exactly those even if the placement has
// changed since.
CDashboardCells CDashboardGrid::Mark(const CDashboardPlacement& p) {
  CDashboardCells cells;
  (void)Cells(p, cells);
  SetCells(cells, true);
  return cells;
}

void CDashboardGrid::Take(const CDashboardCells& cells) { SetCells(cells, true); }

// A cell is one bit, not a count: where two widgets overlap, clearing one frees the shared cells
// for both.
void CDashboardGrid::Clear(const CDashboardCells& cells) { SetCells(cells, false); }

// First and last cells are inclusive, so blocks side by side do not meet. Cells that are not valid
// meet nothing.
bool CDashboardGrid::Intersects(const CDashboardCells& a, const CDashboardCells& b) {
  return a.bValid && b.bValid && a.nFirstColumn <= b.nLastColumn && b.nFirstColumn <= a.nLastColumn &&
         a.nFirstRow <= b.nLastRow && b.nFirstRow <= a.nLastRow;
}

bool CDashboardGrid::BlockFree(int32_t column, int32_t span, int64_t row, int64_t rowSpan) const {
  // Rows past the allocated ones were never marked, so they are left out and count as free.
  const int64_t lastRow = std::min<int64_t>(row + rowSpan, m_nRows) - 1;
  if (row > lastRow || span < 1) return true;
  const int32_t lastColumn = std::min(column + span, m_geometry.nColumns) - 1;
  const int32_t firstWord = column / 64, lastWord = lastColumn / 64;
  for (int64_t r = row; r <= lastRow; ++r) {
    const uint64_t* bits = &m_aBits[static_cast<size_t>(r) * static_cast<size_t>(m_nWords)];
    for (int32_t k = firstWord; k <= lastWord; ++k) {
      const int32_t from = k == firstWord ? column % 64 : 0;
      const int32_t to = k == lastWord ? lastColumn % 64 : 63;
      if (bits[k] & DashGridBits(from, to)) return false;
    }
  }
  return true;
}

// A set bit means the column is taken in at least one of the rows. Indexing by row alone works
// only with one word per row.
uint64_t CDashboardGrid::Band(int64_t row, int64_t rowSpan) const {
  uint64_t band = 0;
  const int64_t end = std::min<int64_t>(row + rowSpan, m_nRows);
  for (int64_t r = row; r < end; ++r) band |= m_aBits[static_cast<size_t>(r)];
  return band;
}

int64_t CDashboardGrid::FirstFreeCell(int64_t from) const {
  const int64_t n = m_geometry.nColumns;
  from = std::max<int64_t>(from, 0);
  int64_t row = from / n;
  int32_t column = static_cast<int32_t>(from % n);
  for (;; ++row, column = 0) {
    // An unallocated row is free, which also guarantees that the loop ends.
    if (row >= m_nRows) return row * n + column;
    const uint64_t* bits = &m_aBits[static_cast<size_t>(row) * static_cast<size_t>(m_nWords)];
    for (int32_t k = column / 64; k < m_nWords; ++k) {
      // Bits beyond the last column are also zero and must not pass as free cells: with 70 columns
      // the last word uses bits 0 to 5.
      const int32_t to = k == m_nWords - 1 ? int32_t((n - 1) % 64) : 63;
      uint64_t free = ~bits[k] & DashGridBits(0, to);
      // Skips the columns before the start, which matters in the first row only. With 4 columns,
      // from 5 and that cell taken, bits 2 and 3 remain and the answer is 1 * 4 + 2 = 6.
      if (k == column / 64) free &= ~uint64_t{0} << (column % 64);
      if (free) return row * n + int64_t(k) * 64 + std::countr_zero(free);
    }
  }
}

bool CDashboardGrid::FindFreePlace(int64_t width, int64_t height, const RECT* excluded, int64_t window,
                                   CDashboardPlacement& candidate) const {
  const CDashboardGeometry& g = m_geometry;
  const int32_t n = g.nColumns;
  const int64_t wanted = g.ColumnSpanOf(width);
  const int64_t rowSpan = g.RowSpanOf(height);
  // A block wider than the grid is clipped to the columns at column 0 only.
  const int32_t span = static_cast<int32_t>(std::min<int64_t>(wanted, n));
  // Fills the candidate before testing it against the excluded rectangle, so after a failed search
  // it may hold a rejected place.
  const auto take = [&](int32_t column, int64_t row) {
    candidate.nColumn = column;
    candidate.nRow = DashGridClamp32(row);
    candidate.nColumnSpan = span;
    candidate.nRowSpan = static_cast<int32_t>(rowSpan);
    g.ComputeRects(candidate);
    return !excluded || !RectsMeet(candidate.outer, *excluded);
  };
  // Rows below every widget are free: the search ends there unless the excluded
  // rectangle holds it further (or, in a window, at the window's last whole block), and
  // at the last row a widget can name.
  const bool whole = window >= kDashboardGridRowLimit;
  // Rows are tried from the top, and in a window just those where the whole block fits, as nothing
  // below is marked. With window 64 and 3 rows, the last start is 61. A block of 100 rows finds no
  // start there and needs the next window.
  for (int64_t row = 0; row <= kWidgetMaxCell && (whole || row + rowSpan <= window); ++row) {
    if (m_nWords == 1) {
      // The columns where a block of the span starts on free cells of every row it
      // covers: the free bits of the band, ANDed with themselves shifted.
      const uint64_t freeBits = ~Band(row, rowSpan) & DashGridBits(0, n - 1);
      uint64_t starts = freeBits;
      if (span >= n) {
        starts = freeBits == DashGridBits(0, n - 1) ? 1 : 0;
      } else {
        // With columns 1, 2, 3 and 5 free, span 2 gives 101110 & 010111 = 000110, so starts at 1
        // and 2. Bits past the last column are zero, which keeps blocks from sticking out on the
        // right.
        for (int32_t k = 1; k < span && starts; ++k) starts &= freeBits >> k;
      }
      // Each step drops the lowest bit, so starts are tried from left to right until one clears
      // the excluded rectangle.
      for (; starts; starts &= starts - 1) {
        if (take(std::countr_zero(starts), row)) return true;
      }
      continue;
    }
    for (int32_t column = 0; column < n; ++column) {
      if (column > 0 && int64_t(column) + span > n) break;
      if (BlockFree(column, span, row, rowSpan) && take(column, row)) return true;
    }
  }
  return false;
}

bool CDashboardGrid::FindFreePlaceAmong(const CDashboardGeometry& geometry, const CDashboardWidgetArray& list,
                                        int64_t width, int64_t height, const RECT* excluded,
                                        CDashboardPlacement& out) {
  // The first free place is usually near the top: the grid is built for a window of
  // rows first, and for twice as many while the window holds no free place.
  for (int64_t window = kDashboardFirstWindow;; window *= 2) {
    // Built afresh for each window, because the smaller one cut off widgets at its last row.
    CDashboardGrid grid(geometry);
    grid.MarkVisible(list, window);
    if (grid.FindFreePlace(width, height, excluded, window, out)) return true;
    // This window already covered every row, so a larger one could not find more.
    if (window >= kDashboardGridRowLimit) break;
  }
  // Every row a widget can name is taken there.
  out = CDashboardPlacement{};
  return false;
}

}  // namespace qz
