/*
 * Checks CDynArray, mostly through CTypedArray: how the capacity grows, how elements are edited,
 * found and reordered, and that contents survive each change of storage. The bit helpers and
 * COwnedPtrArray are tested at the end. Several tests run a table of cases, while the editing test
 * is one long sequence in which each step starts from the result of the step before.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/containers/DynArray.h"
#include "foundation/containers/OwnedPtrArray.h"
#include "foundation/containers/TypedArray.h"

namespace qz {
namespace {

// An element of exactly N bytes, so that a test can choose sizes on either side of the
// small-element limit.
template <size_t N>
struct Blob {
  unsigned char bytes[N];
};

// Capacity after `adds` appends to an empty array of `elementSize`-byte elements.
template <size_t N>
std::vector<int32_t> CapacitiesAfterAdds(int32_t step, const std::vector<int32_t>& counts) {
  CTypedArray<Blob<N>> a(step);
  std::vector<int32_t> out;
  Blob<N> b{};
  int32_t done = 0;
  // The counts must ascend: the same array is filled further for each one, and its capacity is
  // noted on the way.
  for (int32_t c : counts) {
    while (done < c) {
      a.Add(b);
      ++done;
    }
    out.push_back(a.Capacity());
  }
  return out;
}

TEST(DynArrayTest, GrowthStepOneBecomesTwentyPastHundredSmallElements) {
  // The counts sit on both sides of each jump: the 102nd element takes the capacity from 101 to
  // 121, the 122nd to 141. With a step of 7, 200 elements need 29 steps, which is 203 slots.
  const std::vector<int32_t> counts = {1, 2, 99, 100, 101, 102, 121, 122};
  // 8-byte elements: one by one up to 101, then by 20.
  EXPECT_EQ(CapacitiesAfterAdds<8>(1, counts),
            (std::vector<int32_t>{1, 2, 99, 100, 101, 121, 121, 141}));
  // 256 bytes is still small.
  EXPECT_EQ(CapacitiesAfterAdds<256>(1, counts),
            (std::vector<int32_t>{1, 2, 99, 100, 101, 121, 121, 141}));
  // 257-byte elements keep the step of 1.
  EXPECT_EQ(CapacitiesAfterAdds<257>(1, counts),
            (std::vector<int32_t>{1, 2, 99, 100, 101, 102, 121, 122}));
  // Other steps are kept as they are.
  EXPECT_EQ(CapacitiesAfterAdds<8>(7, {1, 7, 8, 200}), (std::vector<int32_t>{7, 7, 14, 203}));
}

// Reserve takes a total and sets it exactly, while ReserveMore takes the number of further
// elements and rounds what is missing up to whole growth steps.
TEST(DynArrayTest, ReserveAndReserveMore) {
  struct Case {
    int32_t step, count, capacity, request;
    bool more;
    int32_t expected;
  };
  const Case cases[] = {
      {4, 3, 4, 5, true, 8},      // count + 5 - 4 = 4 -> one step of 4
      {4, 3, 4, 1, true, 4},      // fits: nothing
      {4, 3, 4, 6, true, 12},     // 5 missing -> two steps
      {20, 0, 0, 1, true, 20},
      {4, 3, 4, 10, false, 10},   // exact
      {4, 3, 4, 2, false, 4},     // already enough
  };
  for (const Case& c : cases) {
    CTypedArray<int32_t> a(c.step);
    // Reserving first gives the exact starting capacity, which the adds then do not exceed.
    a.Reserve(c.capacity);
    for (int32_t i = 0; i < c.count; ++i) a.Add(i);
    ASSERT_EQ(a.Capacity(), c.capacity);
    if (c.more) {
      a.ReserveMore(c.request);
    } else {
      a.Reserve(c.request);
    }
    EXPECT_EQ(a.Capacity(), c.expected) << c.step << " " << c.request << " " << c.more;
    for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(a[i], i);
  }
}

std::vector<int32_t> Contents(const CTypedArray<int32_t>& a) { return {a.begin(), a.end()}; }

TEST(DynArrayTest, EditingOperations) {
  CTypedArray<int32_t> a(2);
  for (int32_t v : {10, 20, 30, 40, 50}) a.Add(v);
  a.InsertAt(15, 1);
  EXPECT_EQ(Contents(a), (std::vector<int32_t>{10, 15, 20, 30, 40, 50}));
  a.InsertAt(60, a.Count());
  // Index first, then the number of elements: 20 and 30 go.
  a.RemoveAt(2, 2);
  EXPECT_EQ(Contents(a), (std::vector<int32_t>{10, 15, 40, 50, 60}));
  a.RemoveAt(0, 0);
  EXPECT_EQ(a.Count(), 5);
  // The target is the index the element has afterwards: 10 ends at index 3 and the three elements
  // it passes move down by one.
  a.Move(0, 3);
  EXPECT_EQ(Contents(a), (std::vector<int32_t>{15, 40, 50, 10, 60}));
  a.Move(4, 1);
  EXPECT_EQ(Contents(a), (std::vector<int32_t>{15, 60, 40, 50, 10}));
  a.Swap(0, 4);
  EXPECT_EQ(Contents(a), (std::vector<int32_t>{10, 60, 40, 50, 15}));
  a.Sort(CompareInt);
  EXPECT_EQ(Contents(a), (std::vector<int32_t>{10, 15, 40, 50, 60}));
  // FindSorted relies on the order made by the Sort above, with the same compare function.
  EXPECT_EQ(a.FindSorted(50, CompareInt), 3);
  EXPECT_EQ(a.FindSorted(55, CompareInt), -1);
  EXPECT_EQ(a.FindLinear(15, CompareInt), 1);
  EXPECT_EQ(a.FindLinear(16, CompareInt), -1);

  a.ShrinkToFit();
  EXPECT_EQ(a.Capacity(), 5);
  CTypedArray<int32_t> b(2);
  b.Add(1);
  b.CopyFrom(a);
  EXPECT_EQ(Contents(b), Contents(a));
  b.CopyFrom(b);
  EXPECT_EQ(Contents(b), Contents(a));
  // Once the array is empty, ShrinkToFit gives up the storage altogether, so Data() is null.
  b.RemoveAt(0, 5);
  b.ShrinkToFit();
  EXPECT_EQ(b.Capacity(), 0);
  EXPECT_EQ(b.Data(), nullptr);

  CTypedArray<int32_t> f(3);
  // The capacity is exactly the 4 elements asked for, not rounded up to two steps of 3.
  f.AllocateFilled(7, 4);
  EXPECT_EQ(Contents(f), (std::vector<int32_t>{7, 7, 7, 7}));
  EXPECT_EQ(f.Capacity(), 4);
  f.Destroy();
  EXPECT_EQ(f.Count(), 0);
  EXPECT_EQ(f.Capacity(), 0);
}

TEST(DynArrayTest, AddingOwnElementWhileFullCopiesItFirst) {
  CTypedArray<Blob<64>> a(1);
  Blob<64> b{};
  std::memset(b.bytes, 0x5A, sizeof b.bytes);
  a.Add(b);
  for (int i = 0; i < 200; ++i) a.Add(a[0]);  // the source lives in the storage that grows
  for (int32_t i = 0; i < a.Count(); ++i) EXPECT_EQ(a[i].bytes[63], 0x5A);
  // The source is the last element of the same array, which the insertion at the front has to
  // shift.
  a.InsertAt(a[a.Count() - 1], 0);
  EXPECT_EQ(a[0].bytes[0], 0x5A);
}

// The first number says how many leading elements stay; the runs follow as flat pairs of start and
// count. In the first case 0 and 1 stay, (5, 3) brings 5, 6, 7 and (2, 3) brings 2, 3, 4. That
// covers 8 elements, and the tail keeps its place.
TEST(DynArrayTest, ReorderRunsPermutesAndKeepsTail) {
  struct Case {
    int32_t first;
    std::vector<int32_t> runs;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      // Runs of (start, count) after the first run (0, 2); 8 and 9 keep their place.
      {2, {5, 3, 2, 3}, {0, 1, 5, 6, 7, 2, 3, 4, 8, 9}},
      // Adjacent runs merged into one copy; no first run.
      {0, {4, 2, 6, 2, 0, 4}, {4, 5, 6, 7, 0, 1, 2, 3, 8, 9}},
      {10, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    CTypedArray<int32_t> a(1);
    for (int32_t i = 0; i < 10; ++i) a.Add(i);
    // The last argument counts pairs, not numbers, hence the division by 2.
    a.ReorderRuns(c.first, c.runs.data(), static_cast<int32_t>(c.runs.size() / 2));
    EXPECT_EQ(Contents(a), c.expected);
    EXPECT_EQ(a.Capacity(), 10);
    a.Add(10);  // storage still usable
    EXPECT_EQ(a[10], 10);
  }
}

TEST(DynArrayTest, AppendingManyStaysFast) {
  // Step 20 for 1,000,000 small elements: the reported capacity follows the
  // step, the storage underneath grows geometrically.
  CTypedArray<int32_t> a(1);
  // After the first 101 elements 999,899 are left, which takes 49,995 steps of 20. Moving the
  // whole array at each of them would make this loop quadratic.
  for (int32_t i = 0; i < 1000000; ++i) a.Add(i);
  // One by one up to 101, then 49,995 steps of 20: 101 + 999,900.
  EXPECT_EQ(a.Capacity(), 1000001);
  EXPECT_EQ(a[999999], 999999);
}

TEST(DynArrayTest, BitArray) {
  uint32_t words[3] = {};
  // Bit n lies in word n / 32 at position n % 32: 70 is word 2, bit 6, while 0 and 31 share word
  // 0.
  for (uint32_t n : {0u, 31u, 32u, 70u}) SetBitInArray(words, n);
  EXPECT_EQ(words[0], 0x80000001u);
  EXPECT_EQ(words[1], 1u);
  EXPECT_EQ(words[2], 1u << 6);
  EXPECT_TRUE(TestBitInArray(words, 70));
  EXPECT_FALSE(TestBitInArray(words, 69));
}

// Counts destructor calls in an int outside the object, so the number can still be read after the
// object is gone.
struct Counted {
  explicit Counted(int* deaths) : deaths_(deaths) {}
  virtual ~Counted() { ++*deaths_; }
  int* deaths_;
};

TEST(DynArrayTest, OwnedPtrArrayDeletesItsElements) {
  int deaths = 0;
  {
    COwnedPtrArray<Counted> a(4);
    for (int i = 0; i < 3; ++i) a.Add(new Counted(&deaths));
    a.DeleteAll();
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(a.Count(), 0);
    a.Add(new Counted(&deaths));
  }
  // Three were deleted by DeleteAll, the fourth by the array's own destructor at the end of the
  // block.
  EXPECT_EQ(deaths, 4);
}

}  // namespace
}  // namespace qz
