/*
 * Keeps a dashboard's widgets on a grid of equal cells: it finds free places, moves, resizes and
 * packs widgets, and saves and restores their arrangement. Placements hold a cell and spans, from
 * which the rectangles are computed with the current geometry, so a change of cell size, spacing
 * or column count must be followed by Relayout. Posted and stored arrangements are checked first
 * and then go through ApplyConfiguration, which also brings the widgets' pages in line with their
 * visibility. A widget that finds no room is hidden but stays in the list.
 */
#include "controls/rich/dashboard/DashboardControl.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

#include "controls/framework/element/CodeContext.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/PropertyAccessors.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/dashboard/DashboardFacade.h"
#include "controls/rich/dashboard/DashboardWidgetPage.h"
#include "drawing/painters/DashboardPainter.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"

namespace qz {
namespace {

// Limits a 64-bit result to the 32-bit range instead of wrapping: 3000000000 becomes 2147483647.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A visible widget in compaction: its cell (the sort key, ties in list order), the
// spans its outer size takes and the cells it holds in the grid.
struct CDashCompactEntry {
  int32_t nRow, nColumn, nIndex;
  int64_t nColumns, nRows;
  CDashboardCells cells;
  CDashboardWidget* pWidget;
  // The list index makes the order total. std::sort is not stable, and the binary searches in
  // Compact need two widgets in the same cell to have a fixed order.
  bool operator<(const CDashCompactEntry& o) const {
    if (nRow != o.nRow) return nRow < o.nRow;
    if (nColumn != o.nColumn) return nColumn < o.nColumn;
    return nIndex < o.nIndex;
  }
};

// Compares the cell, the spans and both rectangles; Compact uses it to recognise a move that would
// change nothing.
bool DashSamePlacement(const CDashboardPlacement& a, const CDashboardPlacement& b) {
  const auto same = [](const RECT& x, const RECT& y) {
    return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
  };
  return a.SameCell(b) && a.SameSpans(b) && same(a.inner, b.inner) && same(a.outer, b.outer);
}

// The spans of a placement's outer size (its own spans when the size is theirs, as it
// is unless the rectangles were set apart from the cell).
void DashCompactSpans(const CDashboardGeometry& g, CDashCompactEntry& entry) {
  const CDashboardPlacement& p = entry.pWidget->m_oPlacement;
  const int64_t width = int64_t(p.outer.right) - p.outer.left, height = int64_t(p.outer.bottom) - p.outer.top;
  // With cells 100 wide, an outer width of 200 and a span of 2 agree, so 2 is kept; a width of 250
  // does not agree and the span is worked out from the width.
  entry.nColumns = p.nColumnSpan >= 1 && width == int64_t(g.nCellW) * p.nColumnSpan ? p.nColumnSpan
                                                                                     : g.ColumnSpanOf(width);
  // The row span is limited here, while Compact cuts the column span to the grid when it places
  // the widget.
  entry.nRows = p.nRowSpan >= 1 && height == int64_t(g.nCellH) * p.nRowSpan
                    ? std::min<int64_t>(p.nRowSpan, kWidgetMaxSpan)
                    : g.RowSpanOf(height);
}

// Rows of event, parent event (0xFFFF for none) and kind, as in the composite's table.
// GetPropertyTable repeats the number of rows, so both must change together.
const uint16_t kEventRows[23][3] = {
    {12, 0xFFFF, 2}, {202, 0xFFFF, 0}, {194, 0xFFFF, 2}, {203, 0xFFFF, 0}, {195, 0xFFFF, 2}, {204, 0xFFFF, 0},
    {196, 0xFFFF, 2}, {205, 0xFFFF, 0}, {197, 0xFFFF, 2}, {259, 0xFFFF, 5}, {260, 0xFFFF, 0}, {30, 0xFFFF, 1},
    {25, 0xFFFF, 1}, {33, 0xFFFF, 1}, {34, 0xFFFF, 1}, {35, 0xFFFF, 1}, {36, 0xFFFF, 1}, {40, 0xFFFF, 1},
    {37, 0xFFFF, 1}, {39, 0xFFFF, 1}, {38, 0xFFFF, 1}, {268, 0xFFFF, 1}, {269, 0xFFFF, 1},
};

// The hit-test code of a zone of the painter.
int32_t DashZoneCode(DashboardZone zone) {
  switch (zone) {
    case kZoneInside: return kDashboardHitInside;
    case kZoneLeftEdge: return kDashboardHitLeft;
    case kZoneRightEdge: return kDashboardHitRight;
    case kZoneTopEdge: return kDashboardHitTop;
    case kZoneBottomEdge: return kDashboardHitBottom;
    case kZoneCorner: return kDashboardHitBottomRight;
    // Zones without a code of their own end here, so a new zone in the painter needs its own case
    // to be told apart.
    default: return kDashboardHitOther;
  }
}

void Refuse(CXError* error, int32_t event, CElement& control) {
  // A null `error` is allowed; the refusal then shows only in the caller's return value.
  if (error) error->SetError(errors::kErrEventRefused, event, control.GetName());
}

}  // namespace

QZ_KIND_PROPERTY_TABLE(Dashboard, QZ_DASHBOARD_PROPERTIES)

// --- CDashboardControl ---

CDashboardControl::~CDashboardControl() {
  // Someone else may still hold a reference to an item, so its link to the dashboard is cut before
  // the dashboard gives up its own reference.
  for (CDashboardWidgetItem* item : m_tabItems) {
    item->ForgetDashboard();
    item->Release();
  }
}

CElementFacade* CDashboardControl::CreateFacade() {
  auto* facade = new CDashboardFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CPainter* CDashboardControl::CreatePainter(int32_t mode) {
  // The painter gets a pointer to a member of the dashboard, so it must not be used after the
  // dashboard is gone. Other modes yield null.
  return mode == kHelperKindPainter ? new CDashboardPainter(&m_paintView) : nullptr;
}

CDashboardWidgetView CDashboardControl::CPaintView::GetWidget(int32_t index) {
  CDashboardWidgetView view;
  // An index outside the list leaves the view at its default values.
  if (const CDashboardWidget* widget = m_dashboard.m_aWidgets.At(index)) {
    view.bVisible = widget->IsVisible();
    view.rect = widget->m_oPlacement.inner;
  }
  return view;
}

void CDashboardControl::CPaintView::GetCellSize(int32_t& columns, int32_t& cellHeight) {
  int32_t cellWidth = 0;
  m_dashboard.GetCellSize(cellWidth, cellHeight);
  columns = m_dashboard.GetEffectiveColumns();
}

RECT CDashboardControl::CPaintView::GetCellRect(int32_t index) {
  int32_t w, h;
  m_dashboard.GetCellSize(w, h);
  CDashboardPlacement cell;
  // Cells are numbered row by row: with 4 columns, index 6 is row 1, column 2. When the cell
  // cannot be placed, the rectangle is empty.
  return m_dashboard.Place(index, w, h, cell, 0) ? cell.inner : RECT{};
}

bool CDashboardControl::CPaintView::IsCellCovered(int32_t index) {
  int32_t w, h;
  m_dashboard.GetCellSize(w, h);
  CDashboardPlacement cell;
  // Passing no widget to leave out means that a hit by any one of them covers the cell; a cell
  // that cannot be placed counts as not covered.
  return m_dashboard.Place(index, w, h, cell, 0) && m_dashboard.m_aWidgets.FirstMeeting(cell.outer, nullptr) >= 0;
}

// The first row with the columns key wins. The pointer leads into the table itself, so it is good
// only until the rows change.
const CKeyedValueTable::Row* CDashboardControl::FindColumnsPerLayout() const {
  for (const CKeyedValueTable::Row& row : ContainerRareView().oKeyedValues.GetRows()) {
    if (row.nKey == kPropColumns) return &row;
  }
  return nullptr;
}

const uint16_t* CDashboardControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = 23;
  stride = sizeof(kEventRows[0]);
  return kEventRows[0];
}

void CDashboardControl::GetCellSize(int32_t& w, int32_t& h) {
  // A cell's size includes the spacing, and the sums are 64-bit so that large settings cannot
  // overflow before the limits at the end.
  int64_t cw = int64_t(m_nCellWidth) + m_nSpacingX;
  int64_t ch = int64_t(m_nCellHeight) + m_nSpacingY;
  // An override of 0 or more takes the place of the layout mode; a negative one means there is
  // none.
  const int32_t mode = m_nLayoutOverride >= 0 ? m_nLayoutOverride : m_nLayoutMode;
  if (mode == 2 && m_nColumnCount > 0) {
    const int64_t quotient = GetInnerWidth() / m_nColumnCount;
    // In mode 2 the columns share the inner width, but never shrink below their set size. With
    // width 100, spacing 10 and 4 columns, an inner width of 1000 gives cells of 250 and a height
    // without spacing; an inner width of 400 gives 100, less than 110, so the cells stay at 110.
    if (quotient >= cw) {
      cw = quotient;
      ch = m_nCellHeight;
    }
  }
  // Both sizes are at least 1 because HitTest and the layout code divide by them.
  w = static_cast<int32_t>(std::clamp<int64_t>(cw, 1, std::numeric_limits<int32_t>::max()));
  h = static_cast<int32_t>(std::clamp<int64_t>(ch, 1, std::numeric_limits<int32_t>::max()));
}

int32_t CDashboardControl::GetEffectiveColumns() {
  int64_t n = std::max(m_nColumnCount, 1);
  const int32_t mode = m_nLayoutOverride >= 0 ? m_nLayoutOverride : m_nLayoutMode;
  // In mode 1 the set count is a minimum and a wide control gets more columns. With cells of 110
  // and a count of 4, an inner width of 1000 gives 9 columns, and one of 300 would give 2 but
  // stays at 4.
  if (mode == 1) n = std::max<int64_t>(n, GetInnerWidth() / std::max<int64_t>(int64_t(m_nCellWidth) + m_nSpacingX, 1));
  return static_cast<int32_t>(std::min<int64_t>(n, kDashboardMaxColumns));
}

int32_t CDashboardControl::GetLeftOffset() {
  const int32_t mode = m_nLayoutOverride >= 0 ? m_nLayoutOverride : m_nLayoutMode;
  // Only mode 0 centres the grid; in the other modes it starts at the left edge.
  if (mode != 0) return 0;
  int32_t w, h;
  GetCellSize(w, h);
  // Half of the width left over goes to the left: with an inner width of 1000 and 4 columns of 110
  // this is (1000 - 440) / 2 = 280. A grid wider than the control gives a negative result, which
  // becomes 0.
  const int64_t offset = (int64_t(GetInnerWidth()) - int64_t(w) * GetEffectiveColumns()) / 2;
  return offset < 0 ? 0 : Clamp32(offset);
}

// The result is a snapshot: it does not follow later changes of sizes or columns, so a caller
// needs a new one after changing them.
CDashboardGeometry CDashboardControl::Geometry() {
  CDashboardGeometry g;
  GetCellSize(g.nCellW, g.nCellH);
  g.nColumns = GetEffectiveColumns();
  g.nLeft = GetLeftOffset();
  g.nSpacingX = m_nSpacingX;
  g.nSpacingY = m_nSpacingY;
  return g;
}

void CDashboardControl::ComputeRects(CDashboardPlacement& p) { Geometry().ComputeRects(p); }

bool CDashboardControl::Place(int64_t index, int64_t width, int64_t height, CDashboardPlacement& out, int32_t mode) {
  return Geometry().Place(index, width, height, out, mode);
}

CDashboardPlacement CDashboardControl::FindFreePlaceIn(const CDashboardWidgetArray& list, int64_t width,
                                                       int64_t height, const RECT* excluded) {
  // The search's own answer is dropped; callers see a failed search by the placement having no
  // cell.
  CDashboardPlacement found;
  (void)CDashboardGrid::FindFreePlaceAmong(Geometry(), list, width, height, excluded, found);
  return found;
}

void CDashboardControl::HideWithoutPlace(CDashboardWidget& widget) {
  if (CElement* page = widget.GetPage()) {
    // This extra reference keeps the page alive after the widget lets go of it, until it has been
    // taken out. A placeholder page is only let go of and not passed to RemovePageElement.
    page->AddRef();
    widget.SetPage(nullptr);
    const auto* widgetPage = dynamic_cast<const CDashboardWidgetPage*>(page);
    if (!(widgetPage && widgetPage->IsPlaceholder())) RemovePageElement(page);
    page->Release();
  }
  widget.m_nFlags |= kWidgetRemovedByUser;
  widget.m_bVisible = 0;
}

CDashboardPlacement CDashboardControl::FindFreePlace(int64_t width, int64_t height, const RECT* excluded) {
  return FindFreePlaceIn(m_aWidgets, width, height, excluded);
}

bool CDashboardControl::HitTest(int32_t x, int32_t y, int32_t& column, int32_t& row) {
  // Both results stay -1 unless the point lies in a column of the grid, since they are set only
  // after the last check.
  column = row = -1;
  if (x < 0 || y < 0) return false;
  int32_t w, h;
  GetCellSize(w, h);
  const int32_t left = GetLeftOffset();
  // This must come before the division, which rounds towards zero: a point 50 to the left of the
  // grid would otherwise fall in column 0.
  if (x < left) return false;
  const int32_t c = (x - left) / w;
  if (c >= GetEffectiveColumns()) return false;
  column = c;
  // Rows have no lower end, so a point below the last widget still has a row. With a left offset
  // of 280 and cells of 110 by 60, the point (500, 130) is column 2, row 2.
  row = y / h;
  return true;
}

int32_t CDashboardControl::HitTestWidget(int32_t x, int32_t y, int32_t& column, int32_t& row, int32_t& zone) {
  column = row = -1;
  zone = kDashboardHitNothing;
  // The painter tells the zone, but the grid decides whether it counts: the results are filled
  // only when a widget meets the cell under the point.
  const CDashboardHit hit = CDashboardPainter::HitTest(m_paintView, x, y);
  int32_t c = -1, r = -1;
  if (!HitTest(x, y, c, r)) return 0;
  int32_t w, h;
  GetCellSize(w, h);
  CDashboardPlacement cell;
  if (!Place(int64_t(c) + int64_t(r) * GetEffectiveColumns(), w, h, cell, 0)) return 0;
  if (m_aWidgets.FirstMeeting(cell.outer, nullptr) < 0) return 0;
  column = c;
  row = r;
  zone = DashZoneCode(hit.eZone);
  return 1;
}

// The height reaches down to the lowest widget end: one at row 3 with a span of 2 makes 5 rows, so
// 300 with cells 60 high. The width is that of the whole grid, whether its columns are filled or
// not.
void CDashboardControl::GetUsedSize(int32_t& width, int32_t& height) {
  const int32_t n = GetEffectiveColumns();
  int64_t m = 0;
  m_aWidgets.ForEach(
      [&](int32_t, CDashboardWidget& widget) {
        m = std::max<int64_t>(m, int64_t(widget.m_oPlacement.nRow) + widget.m_oPlacement.nRowSpan);
        return true;
      },
      1);
  // Mode 0 is forced for the cell size only, so the result does not include the stretched cells of
  // mode 2. The columns were counted before, in the real mode. The override must be put back even
  // when GetCellSize throws, as the other layout methods read it.
  const int32_t saved = m_nLayoutOverride;
  m_nLayoutOverride = 0;
  int32_t w = 1, h = 1;
  try {
    GetCellSize(w, h);
  } catch (...) {
    m_nLayoutOverride = saved;
    throw;
  }
  m_nLayoutOverride = saved;
  width = Clamp32(int64_t(n) * w);
  height = Clamp32(m * h);
}

// Packs the visible widgets towards the top left. Each round takes the first free cell and moves
// there the first widget, in cell order from that cell on, whose block fits. With widgets in
// columns 0 and 2 of a row of 4, the first free cell is 1, the second widget moves there, and the
// next round finds no widget from cell 2 on and ends. The answer tells whether anything moved.
bool CDashboardControl::Compact() {
  CDashboardGrid grid(Geometry());
  const CDashboardGeometry& g = grid.Geometry();
  const int64_t n = g.nColumns;
  std::vector<CDashCompactEntry> entries;
  entries.reserve(static_cast<size_t>(m_aWidgets.GetCount()));
  for (int32_t i = 0; i < m_aWidgets.GetCount(); ++i) {
    CDashboardWidget& widget = m_aWidgets[i];
    // Hidden widgets take no cells and keep the placement they have.
    if (!widget.IsVisible()) continue;
    // The spans of 1 only fill the entry until DashCompactSpans works out the real ones below.
    CDashCompactEntry entry{widget.m_oPlacement.nRow, widget.m_oPlacement.nColumn, i, 1, 1, {}, &widget};
    entry.cells = grid.Mark(widget.m_oPlacement);
    DashCompactSpans(g, entry);
    entries.push_back(entry);
  }
  // The entries in cell order (ties in list order).
  std::vector<int32_t> order(entries.size());
  // Only these indexes are sorted and moved about. The entries stay where they are, so references
  // to them hold through a round.
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  const auto before = [&](int32_t a, int32_t b) { return entries[size_t(a)] < entries[size_t(b)]; };
  std::sort(order.begin(), order.end(), before);
  // Every cell before `from` is taken: the search for the first free cell resumes there.
  int64_t from = 0;
  bool movedAny = false;
  for (;;) {
    // The first free cell (a one-cell placement always fits in mode 0).
    const int64_t cell = grid.FirstFreeCell(from);
    const int32_t freeRow = Clamp32(cell / n), freeColumn = static_cast<int32_t>(cell % n);
    // The smallest index sorts this key before every widget in the same cell, so the search starts
    // with widgets at the free cell itself and not after them.
    const CDashCompactEntry key{freeRow, freeColumn, std::numeric_limits<int32_t>::min(), 0, 0, {}, nullptr};
    auto it = std::lower_bound(order.begin(), order.end(), key,
                               [&](int32_t a, const CDashCompactEntry& k) { return entries[size_t(a)] < k; });
    CDashboardPlacement moved;
    for (; it != order.end(); ++it) {
      const CDashCompactEntry& candidate = entries[size_t(*it)];
      int64_t span = candidate.nColumns;
      // A block that passes the last column is skipped, except at column 0, where it is cut to the
      // full width. With 4 columns, a span of 3 does not go to column 2, while a span of 6 at
      // column 0 becomes 4.
      if (freeColumn + span > n) {
        if (freeColumn > 0) continue;
        span = n;
      }
      // Its own cells count: a widget never moves onto itself.
      if (!grid.BlockFree(freeColumn, static_cast<int32_t>(span), freeRow, candidate.nRows)) continue;
      moved = CDashboardPlacement{freeColumn, freeRow, static_cast<int32_t>(span),
                                  static_cast<int32_t>(candidate.nRows), {}, {}};
      g.ComputeRects(moved);
      // A widget that would stay as it is (its inner rectangle empty: it takes no cell)
      // does not move, or packing would never end.
      if (!DashSamePlacement(moved, candidate.pWidget->m_oPlacement)) break;
    }
    // Packing ends at the first free cell that no widget can take; free cells further on are not
    // tried.
    if (it == order.end()) break;
    CDashCompactEntry& entry = entries[size_t(*it)];
    // A copy is needed, since the entry's cells are replaced below while the old ones still decide
    // where the search resumes.
    const CDashboardCells left = entry.cells;
    grid.Clear(left);
    if (grid.Overlapped()) {
      // Cells the widget shared with others stay taken by them.
      for (const CDashCompactEntry& other : entries) {
        if (&other != &entry && CDashboardGrid::Intersects(other.cells, left)) grid.Take(other.cells);
      }
    }
    entry.pWidget->m_oPlacement = moved;
    entry.nRow = freeRow;
    entry.nColumn = freeColumn;
    // The new cells are marked after the old ones were cleared, as the two blocks can overlap and
    // clearing later would free cells just taken.
    entry.cells = grid.Mark(moved);
    DashCompactSpans(g, entry);
    // The first free cell is at or after this one, unless the widget left cells before it.
    from = grid.BlockFree(freeColumn, 1, freeRow, 1) ? cell : cell + 1;
    // The cell number is counted row by row: a widget that left row 1, column 2 of a grid with 4
    // columns frees cell 6.
    if (left.bValid) from = std::min(from, int64_t(left.nFirstRow) * n + left.nFirstColumn);
    // Its cell is now at or before where it was: it moves up the order.
    const auto to = std::lower_bound(order.begin(), it, *it, before);
    std::rotate(to, it, it + 1);
    movedAny = true;
  }
  if (movedAny) Relayout();
  return movedAny;
}

// Only rectangles are computed anew; cells and spans stay. Hidden widgets and those without a cell
// are passed over.
void CDashboardControl::Relayout() {
  const CDashboardGeometry g = Geometry();
  for (int32_t i = 0; i < m_aWidgets.GetCount(); ++i) {
    CDashboardPlacement& p = m_aWidgets[i].m_oPlacement;
    if (m_aWidgets[i].IsVisible() && p.HasCell()) g.ComputeRects(p);
  }
}

void CDashboardControl::FitWidget(CDashboardWidget& widget) {
  CDashboardPlacement& p = widget.m_oPlacement;
  // A widget stays when its last column is still in the grid: column 2 with a span of 2 fits 4
  // columns, but not 3. Otherwise a place for its present outer size is searched for, and without
  // one it is hidden.
  if (p.HasCell() && int64_t(p.nColumn) + p.nColumnSpan <= GetEffectiveColumns()) return;
  const CDashboardPlacement found =
      FindFreePlace(int64_t(p.outer.right) - p.outer.left, int64_t(p.outer.bottom) - p.outer.top);
  if (found.HasCell()) {
    p = found;
  } else {
    HideWithoutPlace(widget);
  }
}

void CDashboardControl::OnInnerSizeChanged(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                                           int32_t reason) {
  CCellControl::OnInnerSizeChanged(oldWidth, oldHeight, newWidth, newHeight, reason);
  if (reason == 1) return;
  // Only in mode 1 does the number of columns follow the inner width, so only there can a new size
  // open up room to pack into. Relayout is still needed after this, as Compact calls it only when
  // something moved.
  if (m_nLayoutMode == 1 && m_bCompact) Compact();
  Relayout();
}

// --- Widgets ---

int32_t CDashboardControl::AddWidget(const std::u16string& pageName, const std::u16string& caption) {
  int32_t w, h;
  GetCellSize(w, h);
  const CDashboardPlacement placement = FindFreePlace(w, h);
  // Without a free cell nothing is added and -1 is returned. The new widget takes one cell, and an
  // empty caption is replaced by the page name.
  if (!placement.HasCell()) return -1;
  return m_aWidgets.AppendRecord(pageName, nullptr, caption.empty() ? pageName : caption, nullptr, placement);
}

int32_t CDashboardControl::FindWidgetByName(const std::u16string& name) const {
  for (int32_t i = 0; i < m_aWidgets.GetCount(); ++i) {
    const std::u16string& page = m_aWidgets[i].m_sPageName;
    if (page.size() == name.size() &&
        std::equal(page.begin(), page.end(), name.begin(), [](char16_t a, char16_t b) {
          // Only A to Z are folded, so other letters must match exactly. Among widgets with the
          // same page name the first is found.
          auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
          return lower(a) == lower(b);
        })) {
      return i;
    }
  }
  return -1;
}

int32_t CDashboardControl::CountVisibleWidgets() const {
  int32_t n = 0;
  // The comma expression counts the widget and then returns true, so that the walk goes on.
  m_aWidgets.ForEach([&](int32_t, CDashboardWidget&) { return ++n, true; }, 1);
  return n;
}

bool CDashboardControl::ResizeWidget(CDashboardWidget& widget, int32_t width, int32_t height) {
  int32_t w, h;
  GetCellSize(w, h);
  // A widget is at least one cell large: with cells of 110 by 60, a request for 50 by 130 becomes
  // 110 by 130. The comparison below uses these raised values, so asking a one-cell widget to
  // shrink changes nothing and gives false.
  width = std::max(width, w);
  height = std::max(height, h);
  const RECT& outer = widget.m_oPlacement.outer;
  if (outer.right - int64_t(outer.left) == width && outer.bottom - int64_t(outer.top) == height) return false;
  return MoveWidgetTo(widget, widget.m_oPlacement.nRow, widget.m_oPlacement.nColumn, width, height);
}

bool CDashboardControl::MoveWidget(CDashboardWidget& widget, int32_t x, int32_t y) {
  const RECT& outer = widget.m_oPlacement.outer;
  if (outer.left == x && outer.top == y) return false;
  int32_t column, row;
  // The point is turned into the cell that holds it, so the widget snaps to the grid and keeps the
  // size of its outer rectangle.
  if (!HitTest(x, y, column, row)) return false;
  return MoveWidgetTo(widget, row, column, outer.right - outer.left, outer.bottom - outer.top);
}

bool CDashboardControl::MoveWidgetTo(CDashboardWidget& widget, int32_t row, int32_t column, int32_t width,
                                     int32_t height) {
  CDashboardPlacement placement;
  if (!Place(int64_t(column) + int64_t(row) * GetEffectiveColumns(), width, height, placement, 1)) return false;
  bool refused = false;
  // PushOthers answers true when it has dealt with the move itself, by applying a whole
  // arrangement or by refusing. Only otherwise is the placement set here.
  if (!PushOthers(widget, placement, &refused)) widget.m_oPlacement = placement;
  return !refused;
}

// Makes room for a widget by moving those in its way. The work is done on a copy of the list, so a
// refusal halfway leaves the real widgets as they were. False means that push mode is off or
// nothing is in the way, and the caller sets the placement; true means that the arrangement was
// applied or `refused` was set.
bool CDashboardControl::PushOthers(CDashboardWidget& widget, const CDashboardPlacement& placement, bool* refused) {
  if (refused) *refused = false;
  if (!m_bPushMode) return false;
  CDashboardWidgetArray list;
  int32_t at = -1;
  for (int32_t i = 0; i < m_aWidgets.GetCount(); ++i) {
    const CDashboardWidget& record = m_aWidgets[i];
    // The widget may be a copy and not the record in the list, so after the address the pages are
    // compared, and without pages the name and the cell. Only the first match is left out; a
    // further one stays as an obstacle.
    const bool same = &record == &widget ||
                      (record.GetPage() ? record.GetPage() == widget.GetPage()
                                        : !widget.GetPage() && record.m_sPageName == widget.m_sPageName &&
                                              record.m_oPlacement.SameCell(widget.m_oPlacement));
    if (same && at < 0) {
      at = i;
      continue;
    }
    list.AppendNew().CopyFrom(record);
  }
  if (list.FirstMeeting(placement.inner, nullptr) < 0) return false;
  // The count limits the passes to one for each widget in the list and one more to see that
  // nothing is left in the way.
  for (int32_t guard = 0; guard <= list.GetCount(); ++guard) {
    const int32_t i = list.FirstMeeting(placement.inner, nullptr);
    if (i < 0) break;
    const RECT& outer = list[i].m_oPlacement.outer;
    // The whole target is excluded from the search, so a widget pushed aside does not land on it
    // again.
    const CDashboardPlacement found = FindFreePlaceIn(list, int64_t(outer.right) - outer.left,
                                                      int64_t(outer.bottom) - outer.top, &placement.outer);
    if (!found.HasCell()) {
      // No room left for a widget pushed aside: nothing moves.
      if (refused) *refused = true;
      return true;
    }
    list[i].m_oPlacement = found;
  }
  // The widget goes back to its old index, so the list lines up with the dashboard's own, which
  // matters where placements are copied by position.
  list.InsertCopy(at < 0 ? list.GetCount() : at, widget, placement);
  ApplyConfiguration(list, 2, nullptr);
  return true;
}

// Works in steps that build on each other: first the records or their placements, then visibility,
// then cells and rectangles, and last the pages, which need the final placements. The answer is
// false when a page could not be made, but the other steps are still carried out.
bool CDashboardControl::ApplyConfiguration(const CDashboardWidgetArray& list, uint32_t flags, CXError* error) {
  bool answer = true;
  if (flags & kApplyReplace) {
    m_aWidgets.CopyAllFrom(list);
  } else if (list.GetCount() == m_aWidgets.GetCount()) {
    // Placements are matched by index. When the counts differ and the records are not replaced,
    // the placements stay as they are.
    m_aWidgets.CopyPlacementsFrom(list);
  }
  if (!(flags & kApplyOnlyVisibility)) {
    // Used as a callback and called directly below. The extra reference keeps the page alive
    // between the widget letting go of it and its removal, and the true at the end keeps the walk
    // going.
    const auto dropPage = [&](int32_t, CDashboardWidget& widget) {
      if (CElement* page = widget.GetPage()) {
        page->AddRef();
        widget.SetPage(nullptr);
        RemovePageElement(page);
        page->Release();
      }
      widget.m_nFlags |= kWidgetRemovedByUser;
      widget.m_bVisible = 0;
      return true;
    };
    if (flags & kApplyVisibility) {
      m_aWidgets.CopyVisibilityFrom(list);
      m_aWidgets.ForEach(dropPage, 2);
    }
    if (flags & kApplyReplace15) {
      m_aWidgets.ForEach(
          [&](int32_t, CDashboardWidget& widget) {
            CDashboardPlacement& p = widget.m_oPlacement;
            // One missing span resets both, so 0 by 3 becomes 1 by 1.
            if (p.nColumnSpan < 1 || p.nRowSpan < 1) p.nColumnSpan = p.nRowSpan = 1;
            if (!p.HasCell()) {
              int32_t w, h;
              GetCellSize(w, h);
              // The size asked for is in whole cells: a span of 2 by 1 with cells of 110 by 60
              // looks for 220 by 60.
              const CDashboardPlacement found = FindFreePlace(int64_t(w) * p.nColumnSpan, int64_t(h) * p.nRowSpan);
              if (found.HasCell()) {
                p = found;
              } else {
                HideWithoutPlace(widget);
              }
            } else {
              ComputeRects(p);
            }
            return true;
          },
          1);
    }
    m_aWidgets.ForEach([&](int32_t, CDashboardWidget& widget) { return UpdatePageGeometry(widget), true; }, 1);
    // Each widget's page follows its visible word (pages are made once the dashboard
    // made them at all).
    if ((flags & kApplyVisibility) && m_bPagesCreated) {
      for (int32_t i = 0; i < m_aWidgets.GetCount(); ++i) {
        CDashboardWidget& widget = m_aWidgets[i];
        if (!widget.IsVisible()) {
          if (widget.GetPage()) dropPage(i, widget);
          continue;
        }
        const auto* page = dynamic_cast<const CDashboardWidgetPage*>(widget.GetPage());
        // A placeholder is let go of first, so that the check below sees no page and a real one is
        // made.
        if (page && page->IsPlaceholder()) widget.SetPage(nullptr);
        if (widget.GetPage()) continue;
        CElement* made = CreateWidgetPage(i, widget.m_sPageName, &widget.m_tabParameters, widget.m_oPlacement, error);
        // A page that cannot be made does not stop the others; the widget stays visible without
        // one.
        if (!made) {
          answer = false;
          continue;
        }
        widget.SetPage(made);
        // This gives up the reference from the creation; the widget holds its own by now.
        made->Release();
      }
    }
  } else if (flags & kApplyVisibility) {
    m_aWidgets.CopyVisibilityFrom(list);
  }
  return answer;
}

// Mode 1 asks for as many records as there are widgets, while mode 2 also accepts lists that are
// shorter or longer. In both, a visible record must carry the page name of the widget at the same
// index; the names of hidden records are not compared.
bool CDashboardControl::CheckArrangement(CDashboardWidgetArray& list, int32_t mode, CXError* error) {
  bool ok = mode != 1 || list.GetCount() == m_aWidgets.GetCount();
  for (int32_t i = 0; ok && i < list.GetCount(); ++i) {
    CDashboardWidget& record = list[i];
    CDashboardWidget* widget = m_aWidgets.At(i);
    if (!widget) {
      ok = mode == 2;
      continue;
    }
    if (!record.IsVisible()) continue;
    if (record.m_sPageName != widget->m_sPageName) {
      ok = false;
      break;
    }
    // The record takes the widget's page, so `list` is changed even when a later record fails the
    // check.
    record.SetPage(widget->GetPage());
  }
  if (!ok && error) error->SetError(errors::kErrBadDashboardLayout, GetName());
  return ok;
}

// Tries the strict check first and applies the list as it is when that passes. Otherwise the list
// is fitted to the widgets: with 5 records and 3 widgets the last two records go, with 2 records
// and 3 widgets the third widget is added from the dashboard.
bool CDashboardControl::ApplyLoadedArrangement(CDashboardWidgetArray& list, CXError* error) {
  const uint32_t flags = m_bPagesCreated ? 0x2002 : 0x6002;
  const auto recompute = [&] {
    list.ForEach(
        [&](int32_t, CDashboardWidget& record) {
          if (record.m_oPlacement.HasCell()) ComputeRects(record.m_oPlacement);
          return true;
        },
        0);
  };
  // The strict check reports into its own object, so a list that passes the looser check leaves no
  // error with the caller.
  CXError modeOne;
  if (CheckArrangement(list, 1, &modeOne)) {
    recompute();
    return ApplyConfiguration(list, flags, error);
  }
  if (!CheckArrangement(list, 2, error)) return false;
  // Reconcile: the list takes the widgets' count.
  while (list.GetCount() > m_aWidgets.GetCount()) list.DeleteAt(list.GetCount() - 1);
  if (list.GetCount() == 0) {
    // A list without records leaves the widgets' present arrangement in force.
    list.CopyAllFrom(m_aWidgets);
  } else {
    // The rectangles must be computed before the loop, because its search for collisions compares
    // rectangles and not cells.
    recompute();
    for (int32_t i = list.GetCount(); i < m_aWidgets.GetCount(); ++i) {
      CDashboardPlacement placement = m_aWidgets[i].m_oPlacement;
      bool hidden = false;
      // An added widget keeps its place unless it is visible and meets one already in the list. As
      // it joins the list at once, the next one is tested against it too.
      if (m_aWidgets[i].IsVisible() && list.FirstMeeting(placement.inner, nullptr) >= 0) {
        const CDashboardPlacement found = FindFreePlaceIn(list, int64_t(placement.outer.right) - placement.outer.left,
                                                          int64_t(placement.outer.bottom) - placement.outer.top,
                                                          nullptr);
        // Where no row a widget can name has room, the widget keeps its cell, hidden.
        hidden = !found.HasCell();
        if (!hidden) placement = found;
      }
      list.InsertCopy(list.GetCount(), m_aWidgets[i], placement);
      if (hidden) {
        CDashboardWidget& added = list[list.GetCount() - 1];
        added.m_nFlags |= kWidgetRemovedByUser;
        added.m_bVisible = 0;
      }
    }
  }
  recompute();
  return ApplyConfiguration(list, flags, error);
}

bool CDashboardControl::SetArrangementText(std::u16string_view text, CXError* error) {
  CDashboardWidgetArray list;
  // The list is local and is applied only when the whole text could be read, so bad text changes
  // nothing on the dashboard.
  return list.ParseArrangementText(text, error) && ApplyLoadedArrangement(list, error);
}

bool CDashboardControl::ParseArrangementDocument(const char* /*text*/, CDashboardWidgetArray& list,
                                                 CXError* /*error*/) {
  list.RemoveAll();
  return false;
}

std::u16string CDashboardControl::GetWidgetKey() {
  IPageSite* page = GetPage();
  CElement* pageElement = page ? page->GetPageElement() : nullptr;
  // Without a page the page's part of the key is 0.
  return DashboardWidgetKey(pageElement ? pageElement->GetUniqueId() : 0, GetUniqueId());
}

void CDashboardControl::LoadUserArrangement(CXError* error) {
  // Without persistence or without widgets the settings are not read at all.
  if (!m_bPersistent || m_aWidgets.GetCount() == 0) return;
  std::u16string text;
  std::string narrow;
  const std::u16string key = GetWidgetKey();
  if (!ReadSetting(*GetContextHolder(), key.c_str(), text, narrow)) return;
  CDashboardWidgetArray list;
  // Errors from reading the text stay in local objects: a stored text that cannot be used leaves
  // the present arrangement and does not reach the caller. Only the step that applies the list
  // reports into `error`.
  CXError textError;
  if (!list.ParseArrangementText(text, &textError)) {
    CXError documentError;
    if (!ParseArrangementDocument(narrow.c_str(), list, &documentError)) return;
  }
  ApplyLoadedArrangement(list, error);
}

void CDashboardControl::StoreArrangement() {
  const std::u16string text = m_aWidgets.BuildArrangementText();
  const std::u16string key = GetWidgetKey();
  (void)WriteSetting(*GetContextHolder(), key.c_str(), text.c_str(),
                     text.empty() ? kDashboardForgetLifetime : kDashboardStoreLifetime);
}

void CDashboardControl::RestoreInitialArrangement(CXError* error) {
  ApplyConfiguration(m_aInitial, m_aInitial.GetCount() == m_aWidgets.GetCount() ? 0xA002 : 0xA001, error);
  // The initial placements may have been computed for other cell sizes, so their rectangles are
  // brought in line with the present ones.
  Relayout();
  // The empty text forgets the user's stored arrangement.
  if (m_bPersistent && GetPage()) {
    const std::u16string key = GetWidgetKey();
    (void)WriteSetting(*GetContextHolder(), key.c_str(), u"", kDashboardForgetLifetime);
  }
  m_bChanged = 0;
}

// Collects the rights an event needs in a mask, and all of them must be allowed. A posted move
// that also changes one widget's span needs both the move and the resize right. Restoring needs no
// right, but still edit mode.
bool CDashboardControl::CheckUserAction(int32_t event, const CDashboardWidgetArray* posted, CXError* error) {
  uint32_t needed = 0;
  switch (event) {
    case kDashboardEventShow: needed = kDashboardAdd; break;
    case kDashboardEventRemove: needed = kDashboardDelete; break;
    case kDashboardEventMoved:
    case kDashboardEventResized:
      needed = event == kDashboardEventMoved ? kDashboardMove : kDashboardResize;
      // The counts must agree before the loop, which reads both lists by the same index.
      if (!posted || posted->GetCount() != m_aWidgets.GetCount()) {
        Refuse(error, event, *this);
        return false;
      }
      // What the posted arrangement changes needs its own right too.
      for (int32_t i = 0; i < posted->GetCount(); ++i) {
        const CDashboardPlacement& now = m_aWidgets[i].m_oPlacement;
        const CDashboardPlacement& then = (*posted)[i].m_oPlacement;
        if (!now.SameCell(then)) needed |= kDashboardMove;
        if (!now.SameSpans(then)) needed |= kDashboardResize;
      }
      break;
    case kDashboardEventRestore: break;
    // An event that is none of these needs no right here; ProcessUserEvent answers it with 1.
    default: return true;
  }
  if (!m_bEditMode || (m_nAllowedActions & needed) != needed) {
    Refuse(error, event, *this);
    return false;
  }
  return true;
}

// Looks for blocks that leave the grid or overlap, comparing each with those accepted before it.
// The posted list itself is not changed.
bool CDashboardControl::CheckPostedArrangement(const CDashboardWidgetArray& posted, CXError* error) {
  const CDashboardGeometry g = Geometry();
  // The blocks of cells the visible widgets take (a widget without a cell is placed
  // later). A cell must lie in the grid; a span past the last column covers the
  // columns left of its cell, as the placement clips it: the module itself sends such
  // spans.
  struct CBlock {
    int64_t nColumn, nRow, nColumns, nRows;
  };
  std::vector<CBlock> placed;
  bool fits = true;
  for (int32_t i = 0; fits && i < posted.GetCount(); ++i) {
    const CDashboardWidget& record = posted[i];
    // The posted placements move the widgets; their visibility stays the widgets' own.
    const CDashboardWidget* widget = m_aWidgets.At(i);
    // A record beyond the dashboard's own widgets has only its own visibility to go by.
    if (!(widget ? widget->IsVisible() : record.IsVisible()) || !record.m_oPlacement.HasCell()) continue;
    CDashboardPlacement p = record.m_oPlacement;
    // Missing spans count as 1, on a copy of the placement.
    p.nColumnSpan = std::max(p.nColumnSpan, 1);
    p.nRowSpan = std::max(p.nRowSpan, 1);
    const CBlock block{p.nColumn, p.nRow, g.ColumnSpanInGrid(p), p.nRowSpan};
    fits = block.nColumn < g.nColumns;
    for (size_t k = 0; fits && k < placed.size(); ++k) {
      const CBlock& o = placed[k];
      // Two blocks are apart when one ends where the other starts or before, in columns or in
      // rows. Column 0 with a span of 2 and column 2 pass, as 0 + 2 <= 2; column 1 passes only if
      // the rows are apart.
      fits = block.nColumn + block.nColumns <= o.nColumn || o.nColumn + o.nColumns <= block.nColumn ||
             block.nRow + block.nRows <= o.nRow || o.nRow + o.nRows <= block.nRow;
    }
    placed.push_back(block);
  }
  if (!fits && error) error->SetError(errors::kErrBadDashboardLayout, GetName());
  return fits;
}

// Returns 0 when the action was carried out and 1 when it was refused or failed. The rights are
// checked first, then the posted placements, and only then does anything change.
int32_t CDashboardControl::ProcessUserEvent(int32_t event, int32_t widget, CDashboardWidgetArray* posted,
                                            CXError* error) {
  if (!m_aWidgets.IsValidIndex(widget)) widget = -1;
  if (posted && widget >= posted->GetCount()) widget = -1;
  // The index must be valid in the dashboard and, when a list was posted, in that list too. Only
  // restoring works without a widget.
  if (event != kDashboardEventRestore && widget < 0) return 1;
  if (!CheckUserAction(event, posted, error)) return 1;
  switch (event) {
    case kDashboardEventShow: return ShowWidget(widget, error) ? 0 : 1;
    case kDashboardEventRemove: return RemoveWidgetByUser(widget, error) ? 0 : 1;
    case kDashboardEventMoved:
    case kDashboardEventResized:
      if (!posted || !CheckPostedArrangement(*posted, error) || !ApplyConfiguration(*posted, 0x8002, error)) return 1;
      // Reached only after the arrangement was applied, so refused actions have no follow-up.
      AfterUserAction(event == kDashboardEventMoved ? 0 : 1, widget);
      return 0;
    case kDashboardEventRestore: RestoreInitialArrangement(error); return 0;
    default: return 1;
  }
}

// --- Properties ---

void CDashboardControl::GetProperty14(CValue& result) { result.SetInt(m_aWidgets.GetCount()); }
void CDashboardControl::SetProperty96(const CValue&) { PropertyNotImplemented(); }
void CDashboardControl::GetProperty96(CValue&) { PropertyNotImplemented(); }

void CDashboardControl::SetProperty100(const CValue& value) {
  int32_t n = 0;
  // A value that does not read as a number counts as 0 and is ignored like one below 1, which
  // keeps the column count at 1 or more.
  if (value.GetSmallInt(n) != 0) n = 0;
  if (n <= 0 || n == m_nColumnCount) return;
  m_nColumnCount = n;
  // The new count must be set before this, as FitWidget tests against it. Widgets that no longer
  // fit are moved or hidden first, then the rectangles of all visible ones are computed.
  m_aWidgets.ForEach([&](int32_t, CDashboardWidget& widget) { return FitWidget(widget), true; }, 1);
  Relayout();
}
// Reads the columns in use and not the set number: in mode 1 a set count of 4 can read back as 9.
void CDashboardControl::GetProperty100(CValue& result) { result.SetInt(GetEffectiveColumns()); }

void CDashboardControl::SetProperty101(const CValue& value) {
  const int32_t n = ValueToInteger(this, false, value);
  // Zero and negative sizes are ignored and not raised to 1, so the old width stays. LoadState
  // demands the same range.
  if (n <= 0) return;
  m_nCellWidth = n;
  Relayout();
}
void CDashboardControl::GetProperty101(CValue& result) { result.SetInt(m_nCellWidth); }
void CDashboardControl::SetProperty102(const CValue& value) {
  const int32_t n = ValueToInteger(this, false, value);
  if (n <= 0) return;
  m_nCellHeight = n;
  Relayout();
}
void CDashboardControl::GetProperty102(CValue& result) { result.SetInt(m_nCellHeight); }
// Only the flag is stored and nothing is packed here; OnInnerSizeChanged reads it.
void CDashboardControl::SetProperty103(const CValue& value) { m_bCompact = value.GetAsBoolean(0) ? 1 : 0; }
void CDashboardControl::GetProperty103(CValue& result) { result.SetBoolean(m_bCompact); }
void CDashboardControl::SetProperty104(const CValue& value) {
  // Unlike the cell sizes, a negative spacing is not ignored but becomes 0.
  m_nSpacingX = std::max(ValueToInteger(this, false, value), 0);
  Relayout();
}
void CDashboardControl::GetProperty104(CValue& result) { result.SetInt(m_nSpacingX); }
void CDashboardControl::SetProperty105(const CValue& value) {
  m_nSpacingY = std::max(ValueToInteger(this, false, value), 0);
  Relayout();
}
void CDashboardControl::GetProperty105(CValue& result) { result.SetInt(m_nSpacingY); }

// --- Saved state ---

void CDashboardControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CSerialOptions level = CSerialOptions::CopyForLevel(options, GetTypeCode());
  // The widget pages come back from their records, not from the saved children.
  level.nBits |= 1u << CSerialOptions::kSaveNoChildren;
  CCellControl::SaveState(stream, level);
  if (level.nLevelType != -1) return;
  CRichBlockWriter block(stream, kDashboardVersion);
  stream.WriteDword(m_bPersistent);
  m_aWidgets.SaveList(stream);
  // LoadState reads these fields in the same order, so a new one must go to the end, with a higher
  // version.
  stream.WriteFields(m_nSpacingX, m_nSpacingY, m_nColumnCount, m_nCellWidth, m_nCellHeight, m_bCompact);
  // The zero holds a place in the block: LoadState reads that word and drops it.
  stream.WriteFields(m_nLayoutMode, int32_t(0), m_nHostWord);
  stream.WriteTaggedUtf8(m_sMenuButtonAlias.c_str(), true);
  block.End();
}

// Reads the dashboard's block into locals, checks it and only then changes the members, so a throw
// leaves the dashboard's own settings and widgets as they were. The cell's part has already been
// loaded by then.
void CDashboardControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, GetTypeCode());
  CCellControl::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  CRichBlockReader block(stream, kDashboardOldestVersion, kDashboardNewestVersion);
  const int32_t version = block.Version();
  const int32_t persistent = stream.ReadDwordValue();
  CDashboardWidgetArray widgets;
  widgets.LoadList(stream, version);
  // The locals start with the present settings, so a field that an older version lacks keeps its
  // value. Version 195 brings the sizes and the compact flag, but leaves the layout mode, the host
  // word and the alias alone.
  int32_t spacingX = m_nSpacingX, spacingY = m_nSpacingY, columns = m_nColumnCount, cellWidth = m_nCellWidth,
          cellHeight = m_nCellHeight, compact = m_bCompact, layout = m_nLayoutMode, hostWord = m_nHostWord;
  std::u16string alias = m_sMenuButtonAlias;
  if (version > 193) stream.ReadFields(spacingX, spacingY, columns, cellWidth, cellHeight);
  if (version > 194) compact = stream.ReadDwordValue();
  if (version > 195) layout = stream.ReadDwordValue();
  if (version > 197) (void)stream.ReadDwordValue();
  if (version > 198) {
    hostWord = stream.ReadDwordValue();
    if (!stream.ReadText(alias, kTextModeTaggedOrZero, 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  }
  block.End();
  // The grid's sizes are what every placement divides by.
  if (spacingX < 0 || spacingY < 0 || columns < 1 || cellWidth < 1 || cellHeight < 1) {
    ThrowModuleError(errors::kErrStreamOverrun);
  }
  m_bPersistent = persistent;
  m_nSpacingX = spacingX, m_nSpacingY = spacingY, m_nColumnCount = columns;
  m_nCellWidth = cellWidth, m_nCellHeight = cellHeight, m_bCompact = compact;
  m_nLayoutMode = layout, m_nHostWord = hostWord;
  m_sMenuButtonAlias.swap(alias);
  // The widgets read take the place of the held ones whole.
  m_aWidgets.Swap(widgets);
}

}  // namespace qz
