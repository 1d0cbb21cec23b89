#include "controls/lists/list/RowSelection.h"

#include <algorithm>

namespace qz {

namespace {

// Rows are mixed in groups of four neighbours that keep their order: a run of
// neighbouring rows (a range, rows selected one after the other) lands in neighbouring
// slots, a cache line holding four of them, while distant rows still spread over the
// whole table.
size_t Hash(int64_t row) {
  const auto value = static_cast<uint64_t>(row);
  uint64_t x = value >> 2;
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return static_cast<size_t>((x << 2) | (value & 3));
}

}  // namespace

size_t CRowSelection::SlotOf(int64_t row) const {
  const size_t mask = m_slots.size() - 1;
  size_t at = Hash(row) & mask;
  while (m_slots[at].row != kEmpty && m_slots[at].row != row) at = (at + 1) & mask;
  return at;
}

size_t CRowSelection::Find(int64_t row) const {
  if (m_slots.empty() || row == kEmpty || row == kGone) return kAbsent;
  const size_t at = SlotOf(row);
  return m_slots[at].row == row ? at : kAbsent;
}

void CRowSelection::Grow() {
  // Rebuilt from the rows (gone marks dropped), at most a quarter full afterwards.
  size_t size = 16;
  while (size < 4 * (m_nCount + 1)) size *= 2;
  std::vector<CSlot> old(size, CSlot{kEmpty, 0});
  old.swap(m_slots);
  m_nUsed = 0;
  for (const CSlot& slot : old) {
    if (slot.row == kEmpty || slot.row == kGone) continue;
    m_slots[SlotOf(slot.row)] = slot;
    ++m_nUsed;
  }
}

bool CRowSelection::Add(int64_t row) {
  if (row == kEmpty || row == kGone) return false;
  // One probe finds the row or the empty slot it goes to.
  size_t at = m_slots.empty() ? kAbsent : SlotOf(row);
  if (at != kAbsent && m_slots[at].row == row) return false;
  if (2 * (m_nUsed + 1) > m_slots.size()) {
    Grow();
    at = SlotOf(row);
  }
  m_order.push_back(row);
  m_slots[at] = CSlot{row, m_order.size() - 1};
  ++m_nUsed;
  ++m_nCount;
  return true;
}

bool CRowSelection::Remove(int64_t row) {
  const size_t at = Find(row);
  if (at == kAbsent) return false;
  m_order[m_slots[at].place] = kHole;
  m_slots[at].row = kGone;
  --m_nCount;
  ++m_nHoles;
  // The last entries removed leave no hole behind.
  while (!m_order.empty() && m_order.back() == kHole) {
    m_order.pop_back();
    --m_nHoles;
  }
  return true;
}

void CRowSelection::Clear() {
  m_order.clear();
  // A table that was well used is kept for the next selection (emptied in time
  // proportional to what filled it); a mostly empty one is let go, so that a large
  // table is not emptied again and again for single rows.
  if (8 * m_nUsed >= m_slots.size()) {
    std::fill(m_slots.begin(), m_slots.end(), CSlot{kEmpty, 0});
  } else {
    m_slots.clear();
    m_slots.shrink_to_fit();
  }
  m_nCount = 0;
  m_nUsed = 0;
  m_nHoles = 0;
}

void CRowSelection::Compact() const {
  if (m_nHoles == 0) return;
  size_t kept = 0;
  for (int64_t row : m_order) {
    if (row == kHole) continue;
    m_slots[SlotOf(row)].place = kept;
    m_order[kept++] = row;
  }
  m_order.resize(kept);
  m_nHoles = 0;
}

int64_t CRowSelection::At(size_t n) const {
  if (n >= m_nCount) return -1;
  Compact();
  return m_order[n];
}

const std::vector<int64_t>& CRowSelection::Rows() const {
  Compact();
  return m_order;
}

}  // namespace qz
