#pragma once
// CDynArray: the module's growable array of fixed-size elements, copied bytewise.
// Variants differ only in how their destructor releases the elements (see
// TypedArray.h, RefObjArray.h, OwnedPtrArray.h).
#include <cstdint>

namespace qz {

// qsort/bsearch-style comparison of two elements.
using ElementCompare = int (*)(const void* a, const void* b);

class CDynArray {
 public:
  // count 0, capacity 0, no storage.
  CDynArray(int32_t elementSize, int32_t growthStep);
  CDynArray(const CDynArray&) = delete;
  CDynArray& operator=(const CDynArray&) = delete;

  // Virtual operations, in slot order.
  // Slot 0: widen the capacity by one growth step. A step of 1 becomes 20 once the
  // capacity exceeds 100 elements of at most 256 bytes.
  virtual void Grow();
  // Slot 1: frees the storage (variants release their elements first).
  virtual ~CDynArray();
  // Slot 2: on an array without storage, n copies of the element; count = capacity = n.
  virtual void AllocateFilled(const void* element, int32_t n);
  // Slot 3: storage of exactly count elements; freed when empty.
  virtual void ShrinkToFit();

  // Frees the storage; count and capacity 0.
  void Destroy();
  // Copies the element behind the last one, growing when full.
  void Add(const void* element);
  // Moves the elements from index up by one and copies the element in.
  void InsertAt(const void* element, int32_t index);
  // Removes n elements from index (nothing for n = 0); the range must lie inside.
  void RemoveAt(int32_t index, int32_t n);
  void Swap(int32_t i, int32_t j);
  // Moves one element to another index, shifting those between.
  void Move(int32_t from, int32_t to);
  // When the capacity is below n, grows it to exactly n.
  void Reserve(int32_t n);
  // Room for n more elements: grows the capacity by the smallest multiple of the
  // growth step that covers count + n.
  void ReserveMore(int32_t n);
  // Frees own storage, then copies the other array's elements (same element size).
  void CopyFrom(const CDynArray& other);
  // Rearranges the elements: the run (0, firstLength), then each run of `runs`
  // (pairs {start, count}) one after another from index 0; the elements behind
  // the runs' total length keep their indices. The runs together must be a
  // permutation of the indices below their total length.
  void ReorderRuns(int32_t firstLength, const int32_t* runs, int32_t runCount);
  // qsort over the elements.
  void Sort(ElementCompare compare);
  // Index of an element equal to the key (binary search over a sorted array, or
  // a linear search), -1 when absent.
  int32_t FindSorted(const void* key, ElementCompare compare) const;
  int32_t FindLinear(const void* key, ElementCompare compare) const;

  int32_t ElementSize() const { return elementSize_; }
  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  int32_t GrowthStep() const { return growthStep_; }
  void* Data() { return data_; }
  const void* Data() const { return data_; }
  void* At(int32_t index) { return data_ + static_cast<intptr_t>(index) * elementSize_; }
  const void* At(int32_t index) const {
    return data_ + static_cast<intptr_t>(index) * elementSize_;
  }

 protected:
  // Sets the count directly (variants that fill storage themselves).
  void SetCount(int32_t count) { count_ = count; }

 private:
  // Makes the storage hold at least `elements`; `geometric` lets it take more
  // (half again the current storage) so that appends stay amortised constant.
  void EnsureStorage(int32_t elements, bool geometric);
  void GrowBy(int32_t elements);
  bool Contains(const void* p) const;

  int32_t elementSize_;
  int32_t count_ = 0;
  int32_t capacity_ = 0;  // the capacity the array reports and grows by its rule
  int32_t growthStep_;
  unsigned char* data_ = nullptr;
  int32_t storage_ = 0;  // elements the storage block actually holds (>= capacity_)
};

// Sort callback over two int32 values: -1, 0 or 1.
int CompareInt(const void* a, const void* b);

// Bit arrays of 32-bit words: bit n is bit n mod 32 of word n / 32.
inline void SetBitInArray(uint32_t* words, uint32_t n) { words[n / 32] |= 1u << (n % 32); }
inline bool TestBitInArray(const uint32_t* words, uint32_t n) {
  return (words[n / 32] >> (n % 32)) & 1u;
}

}  // namespace qz
