// The header grid of a table (HeaderGroupStore.h).
#include "controls/tables/header/HeaderGroupStore.h"

#include <algorithm>

#include "controls/tables/table/TableControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"

namespace qz {

namespace {

// Save and Load have to pass the same code page, or captions would come back with other
// characters.
constexpr uint32_t kCaptionCodePage = 1252;
// The fewest bytes one cell takes in a saved block: its flags and an empty caption.
constexpr uint64_t kSmallestSavedCell = 5;

}  // namespace

CHeaderGroupStore::CHeaderGroupStore(CTableControl* table) : m_pTable(table) {
  // The count comes first because InsertLevels sizes each level by it.
  m_nColumnCount = SavedColumnCount();
  InsertLevels(1);
}

// The levels hold plain pointers, so the cells must be released here; those the host still holds
// are detached and live on.
CHeaderGroupStore::~CHeaderGroupStore() { RemoveLevels(GetLevelCount()); }

int32_t CHeaderGroupStore::AddRef() { return m_nRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t CHeaderGroupStore::Release() {
  const int32_t left = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

int32_t CHeaderGroupStore::SavedColumnCount() const {
  return m_pTable ? std::max(m_pTable->GetSavedColumnCount(), 0) : 0;
}

int32_t CHeaderGroupStore::ColumnAtPosition(int32_t position) const {
  if (!m_pTable) return position;
  const std::vector<int32_t>& order = m_pTable->GetColumnOrder();
  // A negative position turns into a huge unsigned number, fails the bound and is returned
  // unchanged, as is one past the end of the order.
  return size_t(position) < order.size() ? order[size_t(position)] : position;
}

CHeaderGroupStore::Level CHeaderGroupStore::MakeLevel(int32_t level) {
  Level cells;
  // With the room reserved, push_back cannot fail between creating a cell and storing it, which
  // would leak the cell. The level owns each cell's creation reference.
  cells.reserve(size_t(m_nColumnCount));
  try {
    for (int32_t j = 0; j < m_nColumnCount; ++j) cells.push_back(new CHeaderCell(this, level, ColumnAtPosition(j)));
  } catch (...) {
    ReleaseLevel(cells);
    throw;
  }
  return cells;
}

void CHeaderGroupStore::ReleaseLevel(Level& level) {
  for (CHeaderCell* cell : level) {
    // Detaching comes before the release: a cell the host keeps must not reach back into a store
    // that may be gone.
    cell->DetachStore();
    cell->Release();
  }
  level.clear();
}

void CHeaderGroupStore::SetLevelCount(int32_t count) {
  count = std::clamp(count, 0, kMaxHeaderLevels);
  GuardedEntry([&] {
    const int32_t current = GetLevelCount();
    if (count > current) InsertLevels(count - current);
    if (count < current) RemoveLevels(current - count);
  });
}

// Adds empty levels on top. Everything that can throw happens before the grid is touched, so a
// failure leaves the old levels and their numbers as they were. A level that fails halfway has
// already released its own cells in MakeLevel.
void CHeaderGroupStore::InsertLevels(int32_t count) {
  if (count <= 0) return;
  std::vector<Level> made;
  made.reserve(size_t(count));
  try {
    for (int32_t level = 0; level < count; ++level) made.push_back(MakeLevel(level));
    m_tabLevels.reserve(m_tabLevels.size() + size_t(count));
  } catch (...) {
    for (Level& level : made) ReleaseLevel(level);
    throw;
  }
  // A cell's level number must equal its index in the list, since PositionOf searches only that
  // level. Adding 3 levels above 2 turns levels 0 and 1 into 3 and 4.
  for (Level& level : m_tabLevels) {
    for (CHeaderCell* cell : level) cell->SetLevel(cell->GetLevel() + count);
  }
  m_tabLevels.insert(m_tabLevels.begin(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
}

// Takes levels from the top, the end where InsertLevels adds them, then renumbers the rest:
// removing one of three turns levels 1 and 2 into 0 and 1.
void CHeaderGroupStore::RemoveLevels(int32_t count) {
  count = std::min(std::max(count, 0), GetLevelCount());
  for (int32_t i = 0; i < count; ++i) ReleaseLevel(m_tabLevels[size_t(i)]);
  m_tabLevels.erase(m_tabLevels.begin(), m_tabLevels.begin() + count);
  for (Level& level : m_tabLevels) {
    for (CHeaderCell* cell : level) cell->SetLevel(cell->GetLevel() - count);
  }
}

// Null outside the grid, which lets the span walks and the cover flag updates probe beyond an
// edge.
CHeaderCell* CHeaderGroupStore::GetCellAt(int32_t position, int32_t level) const {
  if (level < 0 || level >= Levels()) return nullptr;
  const Level& cells = m_tabLevels[size_t(level)];
  if (position < 0 || size_t(position) >= cells.size()) return nullptr;
  return cells[size_t(position)];
}

// Searches by address and not by column index, because MoveColumn changes the indexes while the
// cells stay in place.
int32_t CHeaderGroupStore::PositionOf(const CHeaderCell* cell) const {
  const int32_t level = cell->GetLevel();
  if (level < 0 || level >= Levels()) return -1;
  const Level& cells = m_tabLevels[size_t(level)];
  const auto it = std::find(cells.begin(), cells.end(), cell);
  return it == cells.end() ? -1 : static_cast<int32_t>(it - cells.begin());
}

// Takes a column index, not a position, and translates it through the table's display order. The
// caller owns the added reference and must release it.
IHeaderCell* CHeaderGroupStore::GetCell(int32_t columnIndex, int32_t level) {
  const int32_t position = m_pTable ? m_pTable->GetDisplayPosition(columnIndex) : columnIndex;
  CHeaderCell* cell = GetCellAt(position, level);
  if (cell) cell->AddRef();
  return cell;
}

// Climbs from the lowest level as long as the cell above is merged downwards. With three levels
// where only level 1 has that flag, it starts at 2, moves to 1 and stops there. Without levels the
// first lookup is null and so is the result. No reference is added.
CHeaderCell* CHeaderGroupStore::GetCaptionCell(int32_t position) const {
  int32_t level = Levels() - 1;
  CHeaderCell* cell = GetCellAt(position, level);
  while (cell && level > 0) {
    CHeaderCell* above = GetCellAt(position, level - 1);
    if (!above || (above->GetFlags() & kHeaderMergedBelow) == 0) break;
    cell = above;
    --level;
  }
  return cell;
}

// ---- Columns --------------------------------------------------------------------------

void CHeaderGroupStore::OnColumnsChanged(int32_t mode, int32_t oldIndex, int32_t removedIndex) {
  static_cast<void>(oldIndex);
  // The table's count must already be the new one when this is called; the difference decides what
  // happens to the grid.
  const int32_t saved = SavedColumnCount();
  if (m_nColumnCount < saved) {
    AddColumns(saved - m_nColumnCount);
  } else if (m_nColumnCount > saved) {
    // A column is cut out in place only when exactly one is missing and its index is known.
    // Otherwise the surplus comes off the right end.
    if (mode == 1 && removedIndex != -1 && m_nColumnCount - saved == 1) {
      RemoveColumnAt(removedIndex);
    } else {
      RemoveLastColumns(m_nColumnCount - saved);
    }
  }
}

void CHeaderGroupStore::AddColumns(int32_t count) {
  if (count <= 0) return;
  const int32_t first = m_nColumnCount;
  // Reserved for each level up front, so that storing a new cell cannot fail and leak it.
  for (Level& level : m_tabLevels) level.reserve(level.size() + size_t(count));
  for (size_t l = 0; l < m_tabLevels.size(); ++l) {
    for (int32_t j = first; j < first + count; ++j) {
      m_tabLevels[l].push_back(new CHeaderCell(this, static_cast<int32_t>(l), j));
    }
  }
  // Raised before the spans are set, because SetLevelSpan does not go past the store's column
  // count and would leave the new columns untouched.
  m_nColumnCount += count;
  // Each new column's top cell covers the whole header height.
  for (int32_t j = first; j < first + count; ++j) {
    if (CHeaderCell* top = GetCellAt(j, 0)) top->SetLevelSpan(GetLevelCount());
  }
}

void CHeaderGroupStore::RemoveColumnAt(int32_t index) {
  // The removed column's position: where its cells are on the top level.
  int32_t position = -1;
  if (!m_tabLevels.empty()) {
    const Level& top = m_tabLevels.front();
    for (size_t j = 0; j < top.size(); ++j) {
      // Column indexes and positions differ once columns have been moved, so the index is looked
      // up among the cells.
      if (top[j]->GetColumnIndex() == index) position = static_cast<int32_t>(j);
    }
  }
  if (position < 0) position = index;
  if (position < 0 || position >= m_nColumnCount) {
    RemoveLastColumns(1);
    return;
  }
  for (Level& level : m_tabLevels) {
    if (size_t(position) >= level.size()) continue;
    for (CHeaderCell* cell : level) {
      // Indexes above the removed one close the gap. With indexes 2, 0, 1 and column 0 removed,
      // position 1 goes and the others become 1 and 0.
      if (cell->GetColumnIndex() > index) cell->SetColumnIndex(cell->GetColumnIndex() - 1);
    }
    CHeaderCell* removed = level[size_t(position)];
    level.erase(level.begin() + position);
    removed->DetachStore();
    removed->Release();
    if (level.empty()) continue;
    // A new last cell has no right neighbour to merge with, and a new first cell has no block to
    // its left.
    if (size_t(position) == level.size() && position > 0) level.back()->SetFlagBits(kHeaderMergedRight, false);
    if (position == 0) level.front()->SetFlagBits(kHeaderCoveredLeft, false);
  }
  --m_nColumnCount;
}

void CHeaderGroupStore::RemoveLastColumns(int32_t count) {
  count = std::min(count, m_nColumnCount);
  if (count <= 0) return;
  for (Level& level : m_tabLevels) {
    const size_t keep = level.size() > size_t(count) ? level.size() - size_t(count) : 0;
    for (size_t j = keep; j < level.size(); ++j) {
      level[j]->DetachStore();
      level[j]->Release();
    }
    // Drops the pointers just released: with 5 cells and a count of 2, those at 3 and 4.
    level.resize(keep);
    if (!level.empty()) level.back()->SetFlagBits(kHeaderMergedRight, false);
  }
  m_nColumnCount -= count;
}

// Only the column indexes rotate; captions, spans and styles stay at their positions. From indexes
// 5, 6, 7 over positions 0 to 2, a step of -1 gives 7, 5, 6 and other steps give 6, 7, 5.
void CHeaderGroupStore::MoveColumn(int32_t a, int32_t b, int32_t step) {
  const int32_t low = std::min(a, b);
  const int32_t high = std::max(a, b);
  if (low < 0 || low == high) return;
  for (Level& level : m_tabLevels) {
    if (size_t(high) >= level.size()) continue;
    if (step == -1) {
      const int32_t kept = level[size_t(high)]->GetColumnIndex();
      // Runs from the high end down so that each index is read before it is overwritten; the other
      // direction runs upwards for the same reason.
      for (int32_t q = high; q > low; --q) level[size_t(q)]->SetColumnIndex(level[size_t(q - 1)]->GetColumnIndex());
      level[size_t(low)]->SetColumnIndex(kept);
    } else {
      const int32_t kept = level[size_t(low)]->GetColumnIndex();
      for (int32_t q = low; q < high; ++q) level[size_t(q)]->SetColumnIndex(level[size_t(q + 1)]->GetColumnIndex());
      level[size_t(high)]->SetColumnIndex(kept);
    }
  }
}

// ---- Saved block ----------------------------------------------------------------------

void CHeaderGroupStore::Save(CSerialStream& stream) {
  CStateBlockWriter block(stream, kHeaderGroupsTag);
  stream.WriteDword(m_nColumnCount);
  stream.WriteDword(GetLevelCount());
  for (const Level& level : m_tabLevels) {
    for (int32_t j = 0; j < m_nColumnCount; ++j) {
      // A missing cell is written as an empty one, because the reader expects exactly levels times
      // columns entries.
      CHeaderCell* cell = size_t(j) < level.size() ? level[size_t(j)] : nullptr;
      stream.WriteDword(static_cast<int32_t>(cell ? cell->GetFlags() : 0));
      stream.WriteTextInMode(cell ? cell->GetCaption() : u"", kTextModeTaggedOrZero, kCaptionCodePage);
    }
  }
  // Styles follow in a pass of their own, after all flags and captions, in the order Load reads
  // them.
  for (const Level& level : m_tabLevels) {
    for (int32_t j = 0; j < m_nColumnCount; ++j) {
      CHeaderCell* cell = size_t(j) < level.size() ? level[size_t(j)] : nullptr;
      if (cell) {
        cell->Style().Save(stream);
      } else {
        CElementStyle().Save(stream);
      }
    }
  }
  block.End();
}

void CHeaderGroupStore::Load(CSerialStream& stream) {
  // The old levels go before anything is read, so a load that fails does not bring them back.
  RemoveLevels(GetLevelCount());
  const int32_t tag = stream.ReadDwordValue();
  CStateBlockReader block(stream, LengthOnlyBlock{tag});
  const int32_t columns = stream.ReadDwordValue();
  if (columns < 0 || columns != SavedColumnCount()) {
    // The grid stays without levels. The count read is not kept: levels made later
    // must not be sized by saved bytes that do not match the table.
    m_nColumnCount = SavedColumnCount();
    block.Skip();
    return;
  }
  m_nColumnCount = columns;
  const int32_t levels = stream.ReadDwordValue();
  // Multiplied in 64 bits so that large saved counts cannot wrap around and slip under the size
  // check.
  const uint64_t cells = uint64_t(std::max(levels, 0)) * uint64_t(columns);
  // Checked before any cell is created: 2 levels of 3 columns need at least 30 bytes left in the
  // block. A level count out of range is refused, not clamped as in SetLevelCount.
  if (levels < 0 || levels > kMaxHeaderLevels || cells * kSmallestSavedCell > block.Remaining()) {
    ThrowModuleError(errors::kErrStreamOverrun, uint64_t(cells * kSmallestSavedCell), uint64_t(block.Remaining()));
  }
  // Cells take their column indexes from the table's current order; the block stores cells by
  // position and holds no indexes.
  InsertLevels(levels);
  std::u16string caption;
  for (Level& level : m_tabLevels) {
    for (CHeaderCell* cell : level) {
      cell->SetFlags(static_cast<uint32_t>(stream.ReadDwordValue()));
      if (!stream.ReadText(caption, kTextModeTaggedOrZero, kCaptionCodePage)) {
        ThrowModuleError(errors::kErrStreamOverrun, uint64_t(stream.GetPosition()), uint64_t(stream.Remaining()));
      }
      cell->SetCaption(caption.c_str());
    }
  }
  // The tag tells whether styles were saved. Without them the new cells keep their initial style.
  if (tag > kHeaderGroupsUnstyledTag) {
    for (Level& level : m_tabLevels) {
      for (CHeaderCell* cell : level) cell->Style().Load(stream);
    }
  }
  block.End();
  // Cover flags: a block merged to the right but not downwards covers nothing below.
  for (int32_t l = 0; l + 1 < GetLevelCount(); ++l) {
    for (int32_t j = 0; j < m_nColumnCount; ++j) {
      CHeaderCell* cell = GetCellAt(j, l);
      // Both bits are compared at once, so a cell merged in both directions is left alone.
      if ((cell->GetFlags() & (kHeaderMergedRight | kHeaderMergedBelow)) != kHeaderMergedRight) continue;
      const int32_t span = cell->GetColumnSpan();
      // A span of 3 at position 1 clears the flag at positions 1 to 3 of the next level.
      for (int32_t q = j; q < j + span; ++q) {
        if (CHeaderCell* below = GetCellAt(q, l + 1)) below->SetFlagBits(kHeaderCoveredAbove, false);
      }
    }
  }
}

int32_t CHeaderGroupStore::SaveToBuffer(CByteBuffer& out) {
  return GuardedEntry(0, [&] {
    CSerialStream stream;
    Save(stream);
    out.Assign(stream.GetData(), static_cast<int32_t>(stream.GetLength()));
    return 1;
  });
}

// A block whose column count differs from the table's still returns 1, with the grid left without
// levels.
int32_t CHeaderGroupStore::LoadFromBuffer(const CByteBuffer& bytes) {
  return GuardedEntry(0, [&] {
    CSerialStream stream;
    stream.Write(bytes.GetData(), static_cast<uint32_t>(bytes.GetSize()));
    // Writing leaves the stream at its end, so it has to go back to the start before Load reads.
    stream.Rewind();
    Load(stream);
    return 1;
  });
}

}  // namespace qz
