/*
 * Gives the bytewise CDynArray a typed face: the constructor fixes the element size at sizeof(T),
 * writes pass the address of the value to the base, and reads cast Data() back to T. It adds no
 * state of its own.
 */
#pragma once
// CTypedArray<T>: a CDynArray whose elements are values of one trivially
// copyable type, with typed access.
#include <type_traits>

#include "foundation/containers/DynArray.h"

namespace qz {

template <class T>
class CTypedArray : public CDynArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are copied bytewise");

 public:
  explicit CTypedArray(int32_t growthStep) : CDynArray(static_cast<int32_t>(sizeof(T)), growthStep) {}

  void Add(const T& value) { CDynArray::Add(&value); }
  void InsertAt(const T& value, int32_t index) { CDynArray::InsertAt(&value, index); }
  void AllocateFilled(const T& value, int32_t n) { CDynArray::AllocateFilled(&value, n); }

  // The index is not checked here. The reference points into the array's storage, so it must not
  // be kept across a call that may move that storage.
  T& operator[](int32_t i) { return static_cast<T*>(Data())[i]; }
  const T& operator[](int32_t i) const { return static_cast<const T*>(Data())[i]; }
  T* begin() { return static_cast<T*>(Data()); }
  T* end() { return begin() + Count(); }
  const T* begin() const { return static_cast<const T*>(Data()); }
  const T* end() const { return begin() + Count(); }

  int32_t FindSorted(const T& key, ElementCompare compare) const {
    return CDynArray::FindSorted(&key, compare);
  }
  int32_t FindLinear(const T& key, ElementCompare compare) const {
    return CDynArray::FindLinear(&key, compare);
  }
};

}  // namespace qz
