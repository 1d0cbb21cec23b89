#include "controls/lists/list/RowSelection.h"

namespace qz {

bool CRowSelection::Add(int64_t row) {
  const auto [it, added] = m_index.try_emplace(row, m_order.size());
  if (!added) return false;
  try {
    m_order.push_back(row);
  } catch (...) {
    m_index.erase(it);
    throw;
  }
  return true;
}

bool CRowSelection::Remove(int64_t row) {
  const auto it = m_index.find(row);
  if (it == m_index.end()) return false;
  m_order[it->second] = kHole;
  m_index.erase(it);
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
  m_index.clear();
  m_nHoles = 0;
}

void CRowSelection::Compact() const {
  if (m_nHoles == 0) return;
  size_t kept = 0;
  for (int64_t row : m_order) {
    if (row == kHole) continue;
    m_index[row] = kept;
    m_order[kept++] = row;
  }
  m_order.resize(kept);
  m_nHoles = 0;
}

int64_t CRowSelection::At(size_t n) const {
  if (n >= m_index.size()) return -1;
  Compact();
  return m_order[n];
}

const std::vector<int64_t>& CRowSelection::Rows() const {
  Compact();
  return m_order;
}

}  // namespace qz
