/*
 * Defers sorting to Normalise, so a run of Adds costs one sort.
 */
#include "foundation/containers/SortedRecordSet.h"

#include <cstring>

namespace qz {

void CSortedRecordSet::Add(const void* record) {
  if (sorted_ && records_.FindSorted(record, compare_) >= 0) return;
  records_.Add(record);
  sorted_ = false;
}

void CSortedRecordSet::Normalise() {
  if (sorted_) return;
  records_.Sort(compare_);
  int32_t kept = 0;
  for (int32_t i = 0; i < records_.Count(); ++i) {
    // Compares neighbours bytewise: records that compare_ calls equal but whose bytes differ both
    // stay.
    if (kept > 0 && std::memcmp(records_.At(i), records_.At(kept - 1), kRecordSize) == 0) continue;
    if (kept != i) std::memcpy(records_.At(kept), records_.At(i), kRecordSize);
    ++kept;
  }
  records_.RemoveAt(kept, records_.Count() - kept);
  sorted_ = true;
}

}  // namespace qz
