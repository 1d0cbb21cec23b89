#pragma once
// CSortedRecordSet: a set of 20-byte records ordered by the owner's comparison.
// Records are appended unsorted and normalised (sorted, byte-identical
// duplicates removed) on demand; while sorted, adding a record that compares
// equal to one in the set does nothing.
#include <cstdint>

#include "foundation/containers/DynArray.h"

namespace qz {

class CSortedRecordSet {
 public:
  static constexpr int32_t kRecordSize = 20;
  static constexpr int32_t kGrowthStep = 200;

  explicit CSortedRecordSet(ElementCompare compare) : compare_(compare) {}

  // Appends a copy of the 20-byte record unless the set is sorted and already
  // holds an equal one; appending clears the sorted mark.
  void Add(const void* record);
  // Sorts when not marked sorted, drops every record byte-for-byte equal to the
  // one before it and marks the set sorted.
  void Normalise();

  bool IsSorted() const { return sorted_; }
  int32_t Count() const { return records_.Count(); }
  const void* At(int32_t index) const { return records_.At(index); }
  const CDynArray& Records() const { return records_; }

 private:
  CDynArray records_{kRecordSize, kGrowthStep};
  bool sorted_ = true;
  ElementCompare compare_;
};

}  // namespace qz
