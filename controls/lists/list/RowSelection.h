#pragma once
// CRowSelection: the selected rows of a list in the order in which they were selected,
// with an index beside the ordered list so that "is it there already" and removal do
// not walk the whole selection. Removed entries leave a hole that the next reading by
// position closes (or the next addition, once holes outnumber rows), so selecting or
// unselecting n rows one by one costs O(n) in all while the answers (and their order)
// stay those of a plain ordered array.
//
// The index gives each selected row its place in the order. List rows are numbered
// densely from 0, so the index is mostly a flat array by row number (four bytes a
// row, read and written in place, emptied by walking the selection rather than the
// array); a row far beyond the others (a browsed file's estimated row numbers) goes
// into a small hash map instead, and moves into the array when the array grows over
// it.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qz {

class CRowSelection {
 public:
  bool Contains(int64_t row) const { return PlaceOf(row) != nullptr; }
  // False when the row is there already.
  bool Add(int64_t row);
  // False when the row is not there.
  bool Remove(int64_t row);
  void Clear();
  size_t Size() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }
  // The n-th selected row in selection order, -1 beyond the end.
  int64_t At(size_t n) const;
  // The first selected row, -1 when none.
  int64_t First() const { return At(0); }
  // Every selected row, in selection order.
  const std::vector<int64_t>& Rows() const;
  // Each row r becomes map(r); a row mapped to a negative number leaves the selection
  // (rows deleted). The order is kept.
  template <class Map>
  void Remap(Map map) {
    std::vector<int64_t> rows = Rows();
    Clear();
    for (int64_t row : rows) {
      const int64_t mapped = map(row);
      if (mapped >= 0) static_cast<void>(Add(mapped));
    }
  }

 private:
  static constexpr uint32_t kNoPlace = UINT32_MAX;
  static constexpr int64_t kHole = INT64_MIN;  // a removed row in the order

  // The place cell of a selected row, null when the row is not selected.
  uint32_t* PlaceOf(int64_t row) const;
  bool IsDense(int64_t row) const { return row >= 0 && static_cast<uint64_t>(row) < m_dense.size(); }
  // Makes the array cover the row when it is near enough to the rows selected.
  void CoverRow(int64_t row);
  void Compact() const;

  mutable std::vector<int64_t> m_order;   // holes (kHole) where rows were removed
  mutable std::vector<uint32_t> m_dense;  // place by row number, kNoPlace when not selected
  mutable std::unordered_map<int64_t, uint32_t> m_sparse;  // rows beyond the array
  size_t m_nCount = 0;
  mutable size_t m_nHoles = 0;
};

}  // namespace qz
