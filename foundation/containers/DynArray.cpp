/*
 * Keeps elements of a fixed byte size in one heap block and moves them as raw bytes, so they must
 * tolerate being copied that way. The counts keep the order count_ <= capacity_ <= storage_:
 * elements in use, room granted by the growth step, and elements allocated. Add and InsertAt grow
 * through Grow, GrowBy and EnsureStorage, which may move the block, so element pointers taken
 * earlier must not be used afterwards.
 */
#include "foundation/containers/DynArray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/core/ContainerMemory.h"

namespace qz {

namespace {
constexpr int32_t kMaxElements = INT32_MAX;
}

CDynArray::CDynArray(int32_t elementSize, int32_t growthStep)
    : elementSize_(elementSize), growthStep_(growthStep) {}

CDynArray::~CDynArray() { std::free(data_); }

void CDynArray::Destroy() {
  std::free(data_);
  data_ = nullptr;
  count_ = capacity_ = storage_ = 0;
}

bool CDynArray::Contains(const void* p) const {
  auto* b = static_cast<const unsigned char*>(p);
  return data_ != nullptr && b >= data_ &&
         b < data_ + static_cast<size_t>(storage_) * static_cast<size_t>(elementSize_);
}

void CDynArray::EnsureStorage(int32_t elements, bool geometric) {
  if (elements <= storage_) return;
  int64_t want = elements;
  // Growing by half keeps repeated adds cheap: with storage 100, a request for 101 allocates 150.
  // The sum is 64-bit so that it cannot overflow before the clamp.
  if (geometric) want = std::max<int64_t>(want, int64_t{storage_} + storage_ / 2);
  want = std::min<int64_t>(want, kMaxElements);
  data_ = static_cast<unsigned char*>(
      detail::ReallocElements(data_, static_cast<size_t>(want), static_cast<size_t>(elementSize_)));
  storage_ = static_cast<int32_t>(want);
}

void CDynArray::GrowBy(int32_t elements) {
  if (int64_t{capacity_} + elements > kMaxElements) throw std::bad_alloc();
  EnsureStorage(capacity_ + elements, true);
  // Raised after the allocation succeeded, so a throw leaves the array as it was.
  capacity_ += elements;
}

void CDynArray::Grow() {
  int32_t step = growthStep_ < 1 ? 1 : growthStep_;
  // A step of 1 widens once the array is large: capacity goes from 100 to 101, then to 121.
  if (step == 1 && capacity_ > 100 && elementSize_ <= 256) step = 20;
  GrowBy(step);
}

void CDynArray::AllocateFilled(const void* element, int32_t n) {
  // Frees the old block first, so the element must not lie in this array.
  Destroy();
  if (n <= 0) return;
  EnsureStorage(n, false);
  for (int32_t i = 0; i < n; ++i) std::memcpy(At(i), element, static_cast<size_t>(elementSize_));
  count_ = capacity_ = n;
}

void CDynArray::ShrinkToFit() {
  // ReallocElements would keep a one-byte block for zero elements, so the empty case releases the
  // storage instead.
  if (count_ == 0) {
    Destroy();
    return;
  }
  if (storage_ != count_) {
    data_ = static_cast<unsigned char*>(detail::ReallocElements(
        data_, static_cast<size_t>(count_), static_cast<size_t>(elementSize_)));
    storage_ = count_;
  }
  capacity_ = count_;
}

void CDynArray::Add(const void* element) {
  if (count_ == capacity_) {
    if (Contains(element)) {
      // The element lives in the storage that growing may move: copy it first.
      std::vector<unsigned char> copy(static_cast<const unsigned char*>(element),
                                      static_cast<const unsigned char*>(element) + elementSize_);
      Grow();
      std::memcpy(At(count_), copy.data(), copy.size());
      ++count_;
      return;
    }
    Grow();
  }
  std::memcpy(At(count_), element, static_cast<size_t>(elementSize_));
  ++count_;
}

void CDynArray::InsertAt(const void* element, int32_t index) {
  std::vector<unsigned char> copy;
  // Copied even when no growth is due, because the shift below can move the element too.
  if (Contains(element)) {
    copy.assign(static_cast<const unsigned char*>(element),
                static_cast<const unsigned char*>(element) + elementSize_);
    element = copy.data();
  }
  if (count_ == capacity_) Grow();
  // Opens the slot; index may equal count_, in which case nothing moves and the element is
  // appended.
  std::memmove(At(index + 1), At(index),
               static_cast<size_t>(count_ - index) * static_cast<size_t>(elementSize_));
  std::memcpy(At(index), element, static_cast<size_t>(elementSize_));
  ++count_;
}

// The caller keeps index + n within count_. Capacity and storage stay for later adds.
void CDynArray::RemoveAt(int32_t index, int32_t n) {
  if (n == 0) return;
  std::memmove(At(index), At(index + n),
               static_cast<size_t>(count_ - index - n) * static_cast<size_t>(elementSize_));
  count_ -= n;
}

void CDynArray::Swap(int32_t i, int32_t j) {
  if (i == j) return;
  auto* a = static_cast<unsigned char*>(At(i));
  auto* b = static_cast<unsigned char*>(At(j));
  std::swap_ranges(a, a + elementSize_, b);
}

void CDynArray::Move(int32_t from, int32_t to) {
  if (from == to) return;
  auto* p = static_cast<unsigned char*>(At(from));
  // The elements between shift by one place towards the gap: on A, B, C, D, Move(0, 2) gives B, C,
  // A, D and Move(2, 0) gives C, A, B, D.
  if (from < to) {
    std::rotate(p, p + elementSize_, static_cast<unsigned char*>(At(to)) + elementSize_);
  } else {
    auto* q = static_cast<unsigned char*>(At(to));
    std::rotate(q, p, p + elementSize_);
  }
}

void CDynArray::Reserve(int32_t n) {
  if (capacity_ >= n) return;
  EnsureStorage(n, false);
  capacity_ = n;
}

void CDynArray::ReserveMore(int32_t n) {
  int64_t need = int64_t{count_} + n - capacity_;
  if (need <= 0) return;
  int64_t step = growthStep_ < 1 ? 1 : growthStep_;
  // Rounds up to whole growth steps: count 18, capacity 20 and n = 5 need 3 more, which becomes 20
  // with a step of 20.
  int64_t grow = (need + step - 1) / step * step;
  if (grow > kMaxElements) throw std::bad_alloc();
  GrowBy(static_cast<int32_t>(grow));
}

void CDynArray::CopyFrom(const CDynArray& other) {
  if (&other == this) return;
  // The element size is not taken over, so both arrays must have the same one.
  Destroy();
  Reserve(other.count_);
  if (other.count_ > 0) {
    std::memcpy(data_, other.data_,
                static_cast<size_t>(other.count_) * static_cast<size_t>(elementSize_));
  }
  count_ = other.count_;
}

// Rebuilds the order from pairs of start and length, after a first run that starts at 0. On A, B,
// C, D, E with firstLength 1 and the pairs (3, 1), (1, 2), the result is A, D, B, C, E. The run
// lengths together must not exceed storage_, the size of the new block.
void CDynArray::ReorderRuns(int32_t firstLength, const int32_t* runs, int32_t runCount) {
  const auto size = static_cast<size_t>(elementSize_);
  auto* fresh = static_cast<unsigned char*>(
      detail::ReallocElements(nullptr, static_cast<size_t>(storage_), size));
  size_t out = 0;  // elements written
  // Pending copy: a run extended while the next one starts where it ends.
  int32_t pendStart = 0;
  int32_t pendCount = firstLength;
  auto flush = [&] {
    if (pendCount > 0) {
      std::memcpy(fresh + out * size, At(pendStart), static_cast<size_t>(pendCount) * size);
      out += static_cast<size_t>(pendCount);
    }
  };
  for (int32_t r = 0; r < runCount; ++r) {
    int32_t start = runs[2 * r];
    int32_t n = runs[2 * r + 1];
    if (start == pendStart + pendCount) {
      pendCount += n;
    } else {
      flush();
      pendStart = start;
      pendCount = n;
    }
  }
  flush();
  // Positions the runs did not fill keep their old elements, as E does in the example.
  if (out < static_cast<size_t>(count_)) {
    std::memcpy(fresh + out * size, data_ + out * size, (static_cast<size_t>(count_) - out) * size);
  }
  std::free(data_);
  data_ = fresh;
}

void CDynArray::Sort(ElementCompare compare) {
  // qsort promises no order among elements that compare equal.
  if (count_ > 1) std::qsort(data_, static_cast<size_t>(count_), static_cast<size_t>(elementSize_), compare);
}

// The array must already be sorted by the same comparison. Among equal elements any one may be
// found, whereas FindLinear answers the lowest index.
int32_t CDynArray::FindSorted(const void* key, ElementCompare compare) const {
  if (count_ == 0) return -1;
  const void* hit = std::bsearch(key, data_, static_cast<size_t>(count_),
                                 static_cast<size_t>(elementSize_), compare);
  if (hit == nullptr) return -1;
  return static_cast<int32_t>((static_cast<const unsigned char*>(hit) - data_) / elementSize_);
}

int32_t CDynArray::FindLinear(const void* key, ElementCompare compare) const {
  for (int32_t i = 0; i < count_; ++i) {
    // The key is the first argument, as in bsearch, so one comparison serves both searches.
    if (compare(key, At(i)) == 0) return i;
  }
  return -1;
}

int CompareInt(const void* a, const void* b) {
  int32_t x;
  int32_t y;
  // Copying out avoids assuming that the elements are aligned. Comparing instead of subtracting
  // keeps INT32_MIN against 1 from overflowing.
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace qz
