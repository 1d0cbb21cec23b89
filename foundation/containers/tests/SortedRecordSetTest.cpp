#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/containers/SortedRecordSet.h"

namespace qz {
namespace {

struct Record {
  int32_t key;
  int32_t extra[4];
};
static_assert(sizeof(Record) == CSortedRecordSet::kRecordSize);

// The owner orders by key only; `extra` lets two records compare equal while
// their bytes differ.
int CompareByKey(const void* a, const void* b) {
  Record x;
  Record y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x.key < y.key ? -1 : (x.key > y.key ? 1 : 0);
}

std::vector<int32_t> Keys(const CSortedRecordSet& set) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < set.Count(); ++i) out.push_back(static_cast<const Record*>(set.At(i))->key);
  return out;
}

TEST(SortedRecordSetTest, AddAndNormalise) {
  CSortedRecordSet set(CompareByKey);
  EXPECT_TRUE(set.IsSorted());
  EXPECT_EQ(set.Records().GrowthStep(), 200);
  for (int32_t k : {5, 3, 5, 1, 3}) set.Add(&(const Record&)Record{k, {}});
  EXPECT_FALSE(set.IsSorted());
  EXPECT_EQ(set.Count(), 5);  // unsorted: duplicates are appended
  set.Normalise();
  EXPECT_TRUE(set.IsSorted());
  EXPECT_EQ(Keys(set), (std::vector<int32_t>{1, 3, 5}));
  // Sorted: an equal record (by the owner's comparison) is not added.
  set.Add(&(const Record&)Record{3, {9, 9, 9, 9}});
  EXPECT_EQ(set.Count(), 3);
  EXPECT_TRUE(set.IsSorted());
  set.Add(&(const Record&)Record{2, {}});
  EXPECT_FALSE(set.IsSorted());
  // Unsorted again: an equal-comparing record with other bytes survives
  // normalisation, a byte-identical one does not.
  set.Add(&(const Record&)Record{5, {1, 0, 0, 0}});
  set.Add(&(const Record&)Record{2, {}});
  set.Normalise();
  EXPECT_EQ(Keys(set), (std::vector<int32_t>{1, 2, 3, 5, 5}));
}

}  // namespace
}  // namespace qz
