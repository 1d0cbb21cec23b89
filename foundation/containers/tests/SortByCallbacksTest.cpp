#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/containers/SortByCallbacks.h"

namespace qz {
namespace {

// Items to sort, a parallel array the swaps must carry along, and the call trace
// as "C i j" / "S i j".
struct Tracer {
  std::vector<int> items;
  std::vector<int> tags;
  std::vector<std::string> trace;
  bool record = true;

  static int Compare(void* context, int32_t i, int32_t j) {
    auto* t = static_cast<Tracer*>(context);
    if (t->record) t->trace.push_back("C" + std::to_string(i) + std::to_string(j));
    return t->items[static_cast<size_t>(i)] - t->items[static_cast<size_t>(j)];
  }
  static void Swap(void* context, int32_t i, int32_t j) {
    auto* t = static_cast<Tracer*>(context);
    if (t->record) t->trace.push_back("S" + std::to_string(i) + std::to_string(j));
    std::swap(t->items[static_cast<size_t>(i)], t->items[static_cast<size_t>(j)]);
    std::swap(t->tags[static_cast<size_t>(i)], t->tags[static_cast<size_t>(j)]);
  }
  void Sort() {
    tags.resize(items.size());
    for (size_t k = 0; k < items.size(); ++k) tags[k] = items[k];
    SortByCallbacks(this, static_cast<int32_t>(items.size()), Compare, Swap);
  }
};

TEST(SortByCallbacksTest, CallTraces) {
  struct Case {
    std::vector<int> input;
    std::vector<std::string> trace;
  };
  const Case cases[] = {
      {{}, {}},
      {{5}, {}},
      // Insertion sort: each item swapped down while its left neighbour is greater.
      {{3, 1, 2}, {"C01", "S01", "C12", "S12", "C01"}},
      // Eight items: pivot from the middle, sentinel at the end, one partition,
      // the smaller part [0,3) first, then the pushed part [4,8).
      {{5, 2, 8, 1, 9, 3, 7, 4},
       {"S40", "C07", "S07",                       // middle to lo; lo > last: swap
        "C10", "C20", "C60", "C50", "S25",         // scans stop at 8 and 3: swap
        "C30", "C40", "C40", "C30", "S03",         // scans cross: pivot to j = 3
        "C01", "C12",                              // [0,3) by insertion
        "C45", "C56", "S56", "C45", "C67"}},       // [4,8) by insertion
  };
  for (const Case& c : cases) {
    Tracer t;
    t.items = c.input;
    t.Sort();
    EXPECT_EQ(t.trace, c.trace);
    EXPECT_TRUE(std::is_sorted(t.items.begin(), t.items.end()));
  }
}

TEST(SortByCallbacksTest, SevenItemsUseOnlyInsertionSort) {
  Tracer t;
  t.items = {7, 6, 5, 4, 3, 2, 1};
  t.Sort();
  // Reversed input: 21 adjacent compare/swap pairs plus nothing else.
  int compares = 0;
  int swaps = 0;
  for (const std::string& s : t.trace) {
    int i = s[1] - '0';
    int j = s[2] - '0';
    EXPECT_EQ(j, i + 1) << s;
    (s[0] == 'C' ? compares : swaps)++;
  }
  EXPECT_EQ(compares, 21);
  EXPECT_EQ(swaps, 21);
}

TEST(SortByCallbacksTest, LargeInputsSortAndCarryParallelData) {
  std::mt19937 rng(42);
  for (int n : {8, 9, 50, 1000, 100000}) {
    for (int range : {3, 1000000}) {  // many duplicates, then mostly distinct
      Tracer t;
      t.record = false;
      std::uniform_int_distribution<int> d(0, range);
      for (int k = 0; k < n; ++k) t.items.push_back(d(rng));
      std::vector<int> expected = t.items;
      std::sort(expected.begin(), expected.end());
      t.Sort();
      EXPECT_EQ(t.items, expected) << n;
      EXPECT_EQ(t.tags, t.items) << n;  // the swaps moved the parallel array too
    }
  }
  // Already sorted and reverse-sorted inputs.
  for (bool reverse : {false, true}) {
    Tracer t;
    t.record = false;
    for (int k = 0; k < 100000; ++k) t.items.push_back(reverse ? -k : k);
    t.Sort();
    EXPECT_TRUE(std::is_sorted(t.items.begin(), t.items.end()));
  }
}

TEST(SortByCallbacksTest, InconsistentComparisonStaysInRange) {
  struct Chaos {
    int32_t n;
    std::mt19937 rng{7};
  } chaos{200};
  auto compare = [](void* c, int32_t i, int32_t j) -> int {
    auto* x = static_cast<Chaos*>(c);
    EXPECT_TRUE(i >= 0 && i < x->n && j >= 0 && j < x->n);
    return static_cast<int>(x->rng() % 3) - 1;
  };
  auto swap = [](void* c, int32_t i, int32_t j) {
    auto* x = static_cast<Chaos*>(c);
    EXPECT_TRUE(i >= 0 && i < x->n && j >= 0 && j < x->n);
  };
  SortByCallbacks(&chaos, chaos.n, compare, swap);
}

}  // namespace
}  // namespace qz
