// Header cells: reference counting, spans and the style element (HeaderCell.h).
#include "controls/tables/header/HeaderCell.h"

#include <algorithm>

#include "controls/framework/styleparts/StylePartWrappers.h"
#include "controls/tables/header/HeaderGroupStore.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

namespace {

// The style element of a header cell: it edits the cell's style in place and keeps the
// cell (and so the style) alive as long as the host holds it.
class CHeaderCellStylePart final : public CStylePartWrapper {
 public:
  // The part owns one reference of the cell from here until its destructor, so a style element the
  // host still holds outlives the removal of the cell's column or level.
  CHeaderCellStylePart(CElement* table, CHeaderCell* cell)
      : CStylePartWrapper(table, 0, kPartStyleEntry), m_pCell(cell) {
    m_pCell->AddRef();
  }
  ~CHeaderCellStylePart() override { m_pCell->Release(); }
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  // Points into the cell itself, so an edit reaches the cell's own style without being copied
  // back.
  CElementStyle* Entry() override { return &m_pCell->Style(); }

 private:
  CHeaderCell* m_pCell;
};

}  // namespace

CHeaderCell::CHeaderCell(CHeaderGroupStore* store, int32_t level, int32_t columnIndex)
    : m_nLevel(level), m_nColumnIndex(columnIndex), m_pStore(store) {}

// The reference count is not copied and starts at 1. The copy belongs to no level of the store
// yet, and Position finds a cell by address, so its spans read 1 whatever its flags say.
CHeaderCell::CHeaderCell(const CHeaderCell& other)
    : m_nLevel(other.m_nLevel),
      m_nColumnIndex(other.m_nColumnIndex),
      m_pStore(other.m_pStore),
      m_nSpanFlags(other.m_nSpanFlags),
      m_sCaption(other.m_sCaption) {
  m_oStyle.CopyFrom(other.m_oStyle);
}

int32_t CHeaderCell::AddRef() { return m_nRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t CHeaderCell::Release() {
  // The result is kept in a local because the members are gone after the delete. The
  // acquire-release order lets the thread that deletes see what the others wrote before they let
  // go.
  const int32_t left = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

CTableColumn* CHeaderCell::GetColumn() const {
  CTableControl* table = m_pStore ? m_pStore->GetTable() : nullptr;
  return table ? table->GetTableColumn(m_nColumnIndex) : nullptr;
}

int32_t CHeaderCell::Position() const { return m_pStore ? m_pStore->PositionOf(this) : -1; }

// Counts along the flags: this cell's own flag already makes 2, and each next cell that is merged
// right adds one. With flags right, right, none at positions 0 to 2, cell 1 raises the span to 3
// and cell 2 ends the walk.
int32_t CHeaderCell::GetColumnSpan() {
  if ((m_nSpanFlags & kHeaderMergedRight) == 0) return 1;
  const int32_t p = Position();
  if (p < 0) return 1;
  const int32_t n = m_pStore->GetColumnCount();
  // The last column has nothing on its right to merge with.
  if (p + 1 >= n) return 1;
  int32_t span = 2;
  // Never beyond the last column.
  for (int32_t q = p + 1; span < n - p; ++q) {
    CHeaderCell* next = m_pStore->GetCellAt(q, m_nLevel);
    if (!next || (next->m_nSpanFlags & kHeaderMergedRight) == 0) break;
    ++span;
  }
  return span;
}

// The same count downwards at a fixed position. A cell on the lowest level, or one its store has
// let go, spans 1 even with the flag set.
int32_t CHeaderCell::GetLevelSpan() {
  if ((m_nSpanFlags & kHeaderMergedBelow) == 0 || !m_pStore) return 1;
  const int32_t levels = m_pStore->GetLevelCount();
  if (m_nLevel >= levels - 1) return 1;
  const int32_t p = Position();
  if (p < 0) return 1;
  int32_t span = 2;
  for (int32_t k = m_nLevel + 1; span < levels - m_nLevel; ++k) {
    CHeaderCell* below = m_pStore->GetCellAt(p, k);
    if (!below || (below->m_nSpanFlags & kHeaderMergedBelow) == 0) break;
    ++span;
  }
  return span;
}

void CHeaderCell::SetColumnSpan(int32_t count) {
  count = std::max(count, 1);
  const int32_t p = Position();
  if (p < 0) return;
  CHeaderGroupStore* store = m_pStore;
  const int32_t n = store->GetColumnCount();
  // Both spans are derived from the flags, so they must be read before the loop below rewrites
  // them.
  const int32_t old = GetColumnSpan();
  const int32_t height = GetLevelSpan();
  int32_t end = p;
  for (int32_t i = 0; p + i < n; ++i) {
    CHeaderCell* cell = store->GetCellAt(p + i, m_nLevel);
    if (!cell) break;
    // The block stays a rectangle: every cell of it spans the same levels.
    if (cell->GetLevelSpan() != height) cell->SetLevelSpan(height);
    // The first cell of the block keeps its own left cover flag; those after it are marked as
    // covered.
    if (i > 0) cell->m_nSpanFlags |= kHeaderCoveredLeft;
    end = p + i + 1;
    if (p + i == n - 1 || i == count - 1) {
      cell->m_nSpanFlags &= ~kHeaderMergedRight;
      break;
    }
    cell->m_nSpanFlags |= kHeaderMergedRight;
  }
  if (count == old && end + 1 < n) {
    if (CHeaderCell* cell = store->GetCellAt(end, m_nLevel)) cell->m_nSpanFlags &= ~kHeaderCoveredLeft;
  } else if (count < old) {
    // Shrinking frees the cells that fell out of the block. From 4 to 2 at position 1, end is 3
    // and the cells at 3 and 4 lose both flags.
    for (int32_t q = end; q < end + (old - count) && q < n; ++q) {
      if (CHeaderCell* cell = store->GetCellAt(q, m_nLevel)) {
        cell->m_nSpanFlags &= ~(kHeaderCoveredLeft | kHeaderMergedRight);
      }
    }
  }
}

void CHeaderCell::SetLevelSpan(int32_t count) {
  count = std::max(count, 1);
  const int32_t p = Position();
  if (p < 0) return;
  CHeaderGroupStore* store = m_pStore;
  const int32_t levels = store->GetLevelCount();
  // The width stays valid throughout, since only vertical flags change here. SetColumnSpan relies
  // on that when it calls this in the middle of its own walk.
  const int32_t width = GetColumnSpan();
  const int32_t old = GetLevelSpan();
  for (int32_t column = p; column < p + width && column < store->GetColumnCount(); ++column) {
    for (int32_t k = 0; m_nLevel + k < levels; ++k) {
      CHeaderCell* cell = store->GetCellAt(column, m_nLevel + k);
      if (!cell) break;
      if (k > 0) cell->m_nSpanFlags |= kHeaderCoveredAbove;
      if (m_nLevel + k == levels - 1 || k == count - 1) {
        cell->m_nSpanFlags &= ~kHeaderMergedBelow;
        break;
      }
      cell->m_nSpanFlags |= kHeaderMergedBelow;
    }
    // Levels the block no longer reaches are freed in each of its columns: going from 3 levels to
    // 1 on level 0 clears levels 1 and 2.
    for (int32_t level = m_nLevel + count; level < m_nLevel + old && level < levels; ++level) {
      if (CHeaderCell* cell = store->GetCellAt(column, level)) {
        cell->m_nSpanFlags &= ~(kHeaderCoveredAbove | kHeaderMergedBelow);
      }
    }
  }
}

void CHeaderCell::SetCaption(const char16_t* text) {
  // Out of memory, the caption stays as it was.
  GuardedEntry([&] { m_sCaption = text ? text : u""; });
}

CElementFacade* CHeaderCell::GetStyleElement() {
  CTableControl* table = m_pStore ? m_pStore->GetTable() : nullptr;
  if (!table) return nullptr;
  return GuardedEntry<CElementFacade*>(nullptr, [&] {
    auto* part = new CHeaderCellStylePart(table, this);
    // The facade is taken before the creation reference is dropped; after the Release, the part
    // and its hold on the cell last only as long as someone else references the part.
    CElementFacade* facade = part->GetFacade();
    part->Release();
    return facade;
  });
}

}  // namespace qz
