/*
 * Checks CHashMap and its key-owning variant: the hash of a key, the bucket and node counts as
 * entries come and go, iteration with removals, and recovery from a failed allocation. The values
 * are mostly small integers cast to pointers, which tell entries apart and are never dereferenced.
 * Many expectations depend on exact entry counts, because a single entry more or less moves the
 * map to another size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/containers/HashMap.h"
#include "foundation/testing/AllocationSweep.h"

namespace qz {
namespace {

// Each byte is added to 33 times the hash so far, starting from 5381. The sign matters from 0x80
// on: read as unsigned, 0xE9 would give 177573 + 233 = 177806 instead of 177550.
TEST(HashMapTest, Djb2WithSignedBytes) {
  struct Case {
    const char* key;
    uint32_t hash;
  };
  const Case cases[] = {
      {"", 5381u},
      {"a", 5381u * 33u + 97u},                       // 177670
      {"\xE9", 5381u * 33u - 23u},                    // 0xE9 counts as -23: 177550
      {"a\xFF", (5381u * 33u + 97u) * 33u - 1u},      // 5863109
      {"ab", (5381u * 33u + 97u) * 33u + 98u},
  };
  for (const Case& c : cases) EXPECT_EQ(HashTextDjb2(c.key), c.hash) << c.key;
  EXPECT_EQ(HashTextDjb2("\xE9"), 177550u);
  // 32-bit wrap-around on long keys (value worked out apart from the code).
  EXPECT_EQ(HashTextDjb2(std::string(100, 'z').c_str()), 3393731245u);
}

// All names are made in the constructor and none are added later, so the pointers handed out stay
// valid as long as this object lives.
struct Keys {
  std::vector<std::string> names;
  explicit Keys(int n) {
    for (int i = 0; i < n; ++i) names.push_back("Name" + std::to_string(i));
  }
  const char* operator[](int i) const { return names[static_cast<size_t>(i)].c_str(); }
};

TEST(HashMapTest, SizesFollowThePrimeTable) {
  CHashMap map;
  EXPECT_EQ(map.SizeIndex(), -1);
  EXPECT_EQ(map.Find("x"), nullptr);
  Keys keys(200);
  struct Step {
    int entries;
    int sizeIndex;
    uint32_t buckets;
    int32_t nodes;
  };
  // The node capacity is half the bucket count, rounded down, and the map grows when an entry
  // finds no free node: 17 buckets hold 8 entries, and the ninth moves the map to 53 buckets with
  // 26 nodes.
  const Step steps[] = {{1, 0, 17, 8},   {8, 0, 17, 8},    {9, 1, 53, 26},  {26, 1, 53, 26},
                        {27, 2, 97, 48}, {49, 3, 193, 96}, {97, 4, 389, 194}};
  int done = 0;
  for (const Step& s : steps) {
    for (; done < s.entries; ++done) map.Insert(keys[done], reinterpret_cast<void*>(intptr_t{done} + 1));
    EXPECT_EQ(map.Count(), s.entries);
    EXPECT_EQ(map.SizeIndex(), s.sizeIndex) << s.entries;
    EXPECT_EQ(map.BucketCount(), s.buckets) << s.entries;
    EXPECT_EQ(map.NodeCapacity(), s.nodes) << s.entries;
  }
  for (int i = 0; i < done; ++i) {
    void** v = map.Find(keys[i]);
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(*v, reinterpret_cast<void*>(intptr_t{i} + 1));
  }
  // "Name" is a prefix of every stored key, and must not be taken for one of them.
  EXPECT_EQ(map.Find("Name"), nullptr);
  EXPECT_EQ(map.Remove("Name"), 0);
}

TEST(HashMapTest, RemoveShrinksAndKeepsTheRest) {
  CHashMap map;
  Keys keys(30);
  for (int i = 0; i < 30; ++i) map.Insert(keys[i], reinterpret_cast<void*>(intptr_t{i}));
  ASSERT_EQ(map.SizeIndex(), 2);
  // Shrink when count < prime[index - 1] / 4 = 53 / 4 = 13.
  int i = 0;
  // The loop stops at 13 entries, the last count that does not shrink the map; i is then 17, the
  // next key to remove.
  for (; map.Count() > 13; ++i) EXPECT_EQ(map.Remove(keys[i]), 1);
  EXPECT_EQ(map.SizeIndex(), 2);
  EXPECT_EQ(map.Remove(keys[i++]), 1);  // 12 left
  EXPECT_EQ(map.SizeIndex(), 1);        // 12 is not below 17 / 2: stays at 53 buckets
  EXPECT_EQ(map.BucketCount(), 53u);
  EXPECT_EQ(map.NodeCapacity(), 26);
  // This key went two steps earlier, so a second removal answers 0.
  EXPECT_EQ(map.Remove(keys[i - 1]), 0);
  for (int k = 0; k < 30; ++k) {
    void** v = map.Find(keys[k]);
    // Keys below i (now 18) are gone; the other 12 must have kept their values through the move to
    // smaller arrays.
    if (k < i) {
      EXPECT_EQ(v, nullptr) << k;
    } else {
      ASSERT_NE(v, nullptr) << k;
      EXPECT_EQ(*v, reinterpret_cast<void*>(intptr_t{k}));
    }
  }
  // Down to 3 (< 17 / 4): the smallest size.
  while (map.Count() > 3) EXPECT_EQ(map.Remove(keys[i++]), 1);
  EXPECT_EQ(map.SizeIndex(), 0);
  EXPECT_EQ(map.NodeCapacity(), 8);
  for (int k = i; k < 30; ++k) EXPECT_NE(map.Find(keys[k]), nullptr);
  // The smallest size never shrinks further; inserting again reuses free nodes.
  while (map.Count() > 0) map.Remove(keys[i++]);
  EXPECT_EQ(map.SizeIndex(), 0);
  map.Insert(keys[0], nullptr);
  EXPECT_NE(map.Find(keys[0]), nullptr);
}

TEST(HashMapTest, RemovalDuringIterationWaitsForTheEnd) {
  CHashMap map;
  Keys keys(60);
  for (int i = 0; i < 60; ++i) map.Insert(keys[i], reinterpret_cast<void*>(intptr_t{i}));
  ASSERT_EQ(map.SizeIndex(), 3);
  std::set<intptr_t> seen;
  int32_t cursor = 0;
  void* value = nullptr;
  const char* key = nullptr;
  int32_t index = -1;
  int32_t lastIndex = -1;
  // The first Next opens the iteration and raises the depth to 1. Running out of entries does not
  // shrink the map; that waits for EndIteration, which has to be called after the loop.
  while (map.Next(cursor, &value, &key, &index)) {
    EXPECT_EQ(map.IterationDepth(), 1);
    EXPECT_GT(index, lastIndex);
    lastIndex = index;
    seen.insert(reinterpret_cast<intptr_t>(value));
    std::string k = key;  // the key belongs to the caller; copy before removing
    EXPECT_EQ(map.Remove(k.c_str()), 1);
    EXPECT_EQ(map.SizeIndex(), 3);  // no compaction while iterating
  }
  EXPECT_EQ(seen.size(), 60u);
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.SizeIndex(), 3);
  map.EndIteration();
  EXPECT_EQ(map.IterationDepth(), 0);
  // The postponed shrink goes straight from size 3 to size 0.
  EXPECT_EQ(map.SizeIndex(), 0);
  EXPECT_EQ(map.BucketCount(), 17u);
}

TEST(HashMapTest, NestedIterationsAndFindKeyByValue) {
  CHashMap map;
  Keys keys(20);
  for (int i = 0; i < 20; ++i) map.Insert(keys[i], reinterpret_cast<void*>(intptr_t{i} + 100));
  const char* key = nullptr;
  int32_t index = -1;
  EXPECT_TRUE(map.FindKeyByValue(reinterpret_cast<void*>(intptr_t{107}), &key, &index));
  EXPECT_STREQ(key, keys[7]);
  EXPECT_FALSE(map.FindKeyByValue(nullptr, &key, &index));
  // The search iterates internally and closes that iteration itself, whether or not it finds the
  // value.
  EXPECT_EQ(map.IterationDepth(), 0);

  int32_t outer = 0;
  void* v = nullptr;
  ASSERT_TRUE(map.Next(outer, &v, nullptr, nullptr));
  for (int i = 0; i < 18; ++i) map.Remove(keys[i]);  // 2 left, below 53 / 4
  // Value 119 belongs to key 19, one of the two left. The end of this inner search must not shrink
  // the map, since that would move entries under the outer cursor.
  EXPECT_TRUE(map.FindKeyByValue(reinterpret_cast<void*>(intptr_t{119}), &key, &index));
  EXPECT_EQ(map.SizeIndex(), 1);  // the outer iteration still runs
  while (map.Next(outer, &v, nullptr, nullptr)) {
  }
  map.EndIteration();
  EXPECT_EQ(map.SizeIndex(), 0);
  EXPECT_NE(map.Find(keys[18]), nullptr);
  EXPECT_NE(map.Find(keys[19]), nullptr);
}

TEST(HashMapTest, ResetAndKeyOwnership) {
  // Insert hands the key over to this map, which frees it on removal, so each key needs a malloc'd
  // block of its own; a literal or the loop's local string would not do. Find and Remove only
  // compare with the key they are given.
  CKeyOwningHashMap map;
  for (int i = 0; i < 40; ++i) {
    std::string k = "k" + std::to_string(i);
    char* owned = static_cast<char*>(std::malloc(k.size() + 1));
    std::memcpy(owned, k.c_str(), k.size() + 1);
    map.Insert(owned, nullptr);
  }
  EXPECT_EQ(map.Remove("k3"), 1);  // frees its key (the sanitizer build checks)
  map.Reset(true);
  EXPECT_EQ(map.Count(), 0);
  // After the reset the map is like a new one, without arrays, and the next insertion starts again
  // at the smallest size.
  EXPECT_EQ(map.SizeIndex(), -1);
  EXPECT_EQ(map.BucketCount(), 0u);
  EXPECT_EQ(map.Find("k1"), nullptr);
  char* again = static_cast<char*>(std::malloc(3));
  std::memcpy(again, "k1", 3);
  map.Insert(again, reinterpret_cast<void*>(intptr_t{5}));
  EXPECT_EQ(map.SizeIndex(), 0);
  EXPECT_EQ(*map.Find("k1"), reinterpret_cast<void*>(intptr_t{5}));
}

// A growth that fails (either of its two arrays) leaves the map as it was: it still
// finds what it held and takes the next entry.
TEST(HashMapTest, AFailedGrowthLeavesTheMapUsable) {
  // The names are made before the sweep starts, so building them takes no part in the failing
  // allocations.
  Keys keys(30);
  test::RunAllocationSweep([&](int64_t n) {
    CHashMap map;
    int done = 0;
    try {
      // The count goes up only after Insert returns, so after an exception done is exactly the
      // number of entries held. Up to 27 entries the map allocates for sizes 0, 1 and 2.
      for (; done < 27; ++done) map.Insert(keys[done], reinterpret_cast<void*>(intptr_t{done} + 1));
    } catch (const std::bad_alloc&) {
    }
    // Disarmed before the checks, so that the insertion below can allocate.
    test::AllocationSweep::Disarm();
    EXPECT_EQ(map.Count(), done) << n;
    for (int i = 0; i < done; ++i) EXPECT_NE(map.Find(keys[i]), nullptr) << n;
    // Key 29 lies beyond the 27 tried above, so this is a new entry for whatever size the map was
    // left with.
    map.Insert(keys[29], nullptr);
    EXPECT_NE(map.Find(keys[29]), nullptr) << n;
  });
}

}  // namespace
}  // namespace qz
