#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/containers/CursorList.h"
#include "foundation/containers/HashTable.h"

namespace qz {
namespace {

std::vector<int> Contents(CCursorList& list) {
  std::vector<int> out;
  for (void* p = list.MoveFirst(); p != nullptr; p = list.MoveNext()) out.push_back(*static_cast<int*>(p));
  return out;
}

int Current(const CCursorList& list) { return *static_cast<int*>(list.GetCurrent()); }

TEST(CursorListTest, InsertBeforeAndAfterTheCursor) {
  CCursorList list(sizeof(int));
  EXPECT_EQ(list.Index(), -1);
  EXPECT_EQ(list.MoveFirst(), nullptr);
  EXPECT_EQ(list.MoveNext(), nullptr);
  int v = 1;
  list.Insert(&v, false);  // into an empty list: first, last, current, index 0
  EXPECT_EQ(list.Index(), 0);
  v = 2;
  list.Insert(&v, false);  // after: index + 1
  EXPECT_EQ(list.Index(), 1);
  v = 0;
  list.Insert(&v, true);  // before 2: index unchanged
  EXPECT_EQ(list.Index(), 1);
  EXPECT_EQ(Current(list), 0);
  list.MoveFirst();
  v = -1;
  list.Insert(&v, true);  // new first
  EXPECT_EQ(list.Index(), 0);
  EXPECT_EQ(Contents(list), (std::vector<int>{-1, 1, 0, 2}));
  EXPECT_EQ(list.Index(), 3);
  EXPECT_EQ(list.MoveNext(), nullptr);  // at the end the cursor stays
  EXPECT_EQ(list.Index(), 3);
  EXPECT_EQ(list.Count(), 4);
}

TEST(CursorListTest, RemoveCurrent) {
  CCursorList list(sizeof(int));
  for (int v : {10, 20, 30}) list.Insert(&v, false);
  list.MoveFirst();
  list.MoveNext();
  list.RemoveCurrent();  // 20: cursor to the previous node
  EXPECT_EQ(list.Index(), 0);
  EXPECT_EQ(Current(list), 10);
  list.RemoveCurrent();  // the first: cursor to the new first, index unchanged
  EXPECT_EQ(list.Index(), 0);
  EXPECT_EQ(Current(list), 30);
  EXPECT_EQ(list.Count(), 1);
  list.RemoveCurrent();  // the only node
  EXPECT_EQ(list.Index(), -1);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetCurrent(), nullptr);
  EXPECT_EQ(list.MoveFirst(), nullptr);
  list.RemoveCurrent();  // nothing to remove
  int v = 5;
  list.Insert(&v, true);
  EXPECT_EQ(Contents(list), (std::vector<int>{5}));
}

TEST(CursorListTest, RemovingWhileWalking) {
  CCursorList list(sizeof(int));
  for (int v = 0; v < 10; ++v) list.Insert(&v, false);
  // Remove the odd values while walking forward: after a removal the cursor is on
  // the previous node, so MoveNext reaches the one behind the removed node.
  for (void* p = list.MoveFirst(); p != nullptr; p = list.MoveNext()) {
    if (*static_cast<int*>(p) % 2 == 1) list.RemoveCurrent();
  }
  EXPECT_EQ(Contents(list), (std::vector<int>{0, 2, 4, 6, 8}));
  list.RemoveAll();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Index(), -1);
}

class TextTable : public CHashTable {
 public:
  TextTable(uint32_t buckets, bool noCase) : CHashTable(buckets), noCase_(noCase) {}
  uint32_t Hash(const void* key) const override {
    auto* t = static_cast<const char16_t*>(key);
    return noCase_ ? HashTextSumUpper(t) : HashTextSum(t);
  }
  bool KeyEquals(const void* stored, const void* key) const override {
    auto* a = static_cast<const char16_t*>(stored);
    auto* b = static_cast<const char16_t*>(key);
    return std::u16string_view(a) == std::u16string_view(b);
  }

 private:
  bool noCase_;
};

TEST(HashTableTest, InsertFindClear) {
  EXPECT_EQ(HashTextSum(u"ab"), 97u + 98u);
  EXPECT_EQ(HashTextSumUpper(u"ab"), 65u + 66u);
  EXPECT_EQ(HashTextSumUpper(u"\u00e9t\u00e9"), HashTextSum(u"\u00c9T\u00c9"));

  TextTable table(7, false);
  EXPECT_EQ(table.BucketCount(), 7u);
  static const char16_t* const kKeys[] = {u"alpha", u"beta", u"gamma", u"ab", u"ba"};
  for (int i = 0; i < 5; ++i) table.Insert(kKeys[i], reinterpret_cast<void*>(intptr_t{i} + 1));
  EXPECT_EQ(table.Count(), 5);
  void* value = nullptr;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(table.Find(kKeys[i], &value), 1);
    EXPECT_EQ(value, reinterpret_cast<void*>(intptr_t{i} + 1));  // "ab" and "ba" share a bucket
  }
  EXPECT_EQ(table.Find(u"delta", &value), 0);
  // No duplicate check: a second "beta" is found first (inserted before the cursor).
  table.Insert(u"beta", reinterpret_cast<void*>(intptr_t{99}));
  table.Find(u"beta", &value);
  EXPECT_EQ(value, reinterpret_cast<void*>(intptr_t{99}));
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.Find(u"alpha", &value), 0);
  table.FreeBuckets();
  EXPECT_EQ(table.Find(u"alpha", &value), 0);
  table.Insert(u"alpha", nullptr);
  EXPECT_EQ(table.Find(u"alpha", &value), 1);
}

}  // namespace
}  // namespace qz
