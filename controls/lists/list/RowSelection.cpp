#include "controls/lists/list/RowSelection.h"

#include <algorithm>

namespace qz {

namespace {

// A row goes into the array while it lies within this distance of what the selection
// holds (rows numbered densely from 0 then cost four bytes each); a row beyond it goes
// into the hash map.
constexpr uint64_t kDenseReach = 65536;

}  // namespace

uint32_t* CRowSelection::PlaceOf(int64_t row) const {
  if (IsDense(row)) {
    uint32_t& place = m_dense[static_cast<size_t>(row)];
    return place == kNoPlace ? nullptr : &place;
  }
  if (m_sparse.empty()) return nullptr;
  const auto found = m_sparse.find(row);
  return found == m_sparse.end() ? nullptr : &found->second;
}

void CRowSelection::CoverRow(int64_t row) {
  if (row < 0 || IsDense(row)) return;
  const auto wanted = static_cast<uint64_t>(row);
  if (wanted >= 8 * (static_cast<uint64_t>(m_nCount) + 1) + kDenseReach) return;
  const size_t size = std::max<size_t>(static_cast<size_t>(wanted) + 1, 2 * m_dense.size());
  m_dense.resize(size, kNoPlace);
  // Rows of the map that the array now covers move into it.
  for (auto it = m_sparse.begin(); it != m_sparse.end();) {
    if (IsDense(it->first)) {
      m_dense[static_cast<size_t>(it->first)] = it->second;
      it = m_sparse.erase(it);
    } else {
      ++it;
    }
  }
}

bool CRowSelection::Add(int64_t row) {
  if (IsDense(row)) {
    // The common case in one look at the row's cell.
    if (m_dense[static_cast<size_t>(row)] != kNoPlace) return false;
    if (m_nHoles > m_nCount + 16) Compact();
    m_order.push_back(row);
    m_dense[static_cast<size_t>(row)] = static_cast<uint32_t>(m_order.size() - 1);
    ++m_nCount;
    return true;
  }
  if (row == kHole || Contains(row)) return false;
  // Holes are closed before they outnumber the rows, so that adding and removing
  // rows again and again keeps the order's size bounded.
  if (m_nHoles > m_nCount + 16) Compact();
  CoverRow(row);
  const auto place = static_cast<uint32_t>(m_order.size());
  m_order.push_back(row);
  if (IsDense(row)) {
    m_dense[static_cast<size_t>(row)] = place;
  } else {
    m_sparse.emplace(row, place);
  }
  ++m_nCount;
  return true;
}

bool CRowSelection::Remove(int64_t row) {
  uint32_t* place = PlaceOf(row);
  if (!place) return false;
  m_order[*place] = kHole;
  if (IsDense(row)) {
    *place = kNoPlace;
  } else {
    m_sparse.erase(row);
  }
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
  // The array is emptied where the selection has rows (its cells elsewhere are empty
  // already), or whole when that is shorter.
  if (m_order.size() < m_dense.size() / 8) {
    for (int64_t row : m_order) {
      if (IsDense(row)) m_dense[static_cast<size_t>(row)] = kNoPlace;
    }
  } else {
    std::fill(m_dense.begin(), m_dense.end(), kNoPlace);
  }
  m_order.clear();
  m_sparse.clear();
  m_nCount = 0;
  m_nHoles = 0;
}

void CRowSelection::Compact() const {
  if (m_nHoles == 0) return;
  size_t kept = 0;
  for (int64_t row : m_order) {
    if (row == kHole) continue;
    *PlaceOf(row) = static_cast<uint32_t>(kept);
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
