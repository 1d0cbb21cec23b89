#pragma once
// CRowSelection: the selected rows of a list in the order in which they were selected,
// with an index beside the ordered list so that "is it there already" and removal do
// not walk the whole selection. Removed entries leave a hole that the next reading by
// position closes, so selecting or unselecting n rows one by one costs O(n) in all
// while the answers (and their order) stay those of a plain ordered array.
//
// The index is an open-addressing table of row -> place (linear probing, a power of
// two of slots, at most half full), kept flat so that a large selection costs no
// allocation per row. Emptying the selection keeps a well-used table for the next one.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qz {

class CRowSelection {
 public:
  bool Contains(int64_t row) const { return Find(row) != kAbsent; }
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
  struct CSlot {
    int64_t row;
    size_t place;
  };
  static constexpr int64_t kEmpty = INT64_MIN;
  static constexpr int64_t kGone = INT64_MIN + 1;  // a removed entry (probing goes on)
  static constexpr int64_t kHole = INT64_MIN;      // a removed row in the order
  static constexpr size_t kAbsent = SIZE_MAX;

  size_t Find(int64_t row) const;
  size_t SlotOf(int64_t row) const;
  void Grow();
  void Compact() const;

  mutable std::vector<int64_t> m_order;  // holes (kHole) where rows were removed
  mutable std::vector<CSlot> m_slots;    // the index: empty, gone or {row, place}
  size_t m_nCount = 0;
  size_t m_nUsed = 0;  // slots not empty (rows and gone marks)
  mutable size_t m_nHoles = 0;
};

}  // namespace qz
