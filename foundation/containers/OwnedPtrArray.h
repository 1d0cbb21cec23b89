#pragma once
// COwnedPtrArray<T>: an array of pointers to objects it owns; they are deleted
// through their (virtual) destructor when the array is emptied or destroyed.
#include "foundation/containers/TypedArray.h"

namespace qz {

template <class T>
class COwnedPtrArray : public CTypedArray<T*> {
 public:
  explicit COwnedPtrArray(int32_t growthStep) : CTypedArray<T*>(growthStep) {}
  ~COwnedPtrArray() override { DeleteAll(); }

  // Deletes every element; count 0 (the storage stays).
  void DeleteAll() {
    for (T* p : *this) delete p;
    this->SetCount(0);
  }
};

}  // namespace qz
