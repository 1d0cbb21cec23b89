// CValueArray, CValueSortList and CInlineValueArray.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/values/InlineValueArray.h"
#include "foundation/strings/RefString.h"
#include "foundation/containers/SortByCallbacks.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueArray.h"
#include "foundation/values/ValueSortList.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

class ValueArraysTest : public test::ProcessStateFixture {};

// Starts from -999, a number that the tests here don't store, so a failed read is easy to spot in
// later comparisons too.
int32_t IntOf(const CValue& value) {
  int32_t out = -999;
  EXPECT_EQ(value.GetInt(out), kValueDone);
  return out;
}

// The array stores pointers, and each AddCopy makes a separate value that the array owns and must
// destroy, in Clear as well as in its destructor.
TEST_F(ValueArraysTest, ValueArrayOwnsHeapCopies) {
  {
    CValueArray array;
    EXPECT_EQ(array.ElementSize(), static_cast<int32_t>(sizeof(CValue*)));
    EXPECT_EQ(array.GrowthStep(), 20);
    EXPECT_EQ(array.m_nExtra1, 0);
    EXPECT_EQ(array.m_nExtra2, 0);

    {
      CValue text = CValue::CValueFromString(CRefString(u"first"));
      CValue* copy = array.AddCopy(text);
      ASSERT_EQ(array.Count(), 1);
      // AddCopy returns the very pointer that the array stores, so the caller must not delete it,
      // nor use it after Clear.
      EXPECT_EQ(array[0], copy);
      EXPECT_NE(copy, &text);
      EXPECT_EQ(copy->m_nHolders, 0);
      // The copy is independent of the original.
      RequireRefOk(text.SetText(u"changed"));
      EXPECT_EQ(std::u16string(copy->GetTextPtr()), u"first");
    }

    // With the text already at index 0 this makes 26 entries. Storage grows in steps of 20, so the
    // 21st entry takes the capacity from 20 to 40, and the integer 24 lands at index 25.
    for (int32_t i = 0; i < 25; ++i) array.AddCopy(CValue::CValueFromInt(i));
    EXPECT_EQ(array.Count(), 26);
    EXPECT_EQ(array.Capacity(), 40);
    EXPECT_EQ(IntOf(*array[25]), 24);

    array.Clear();
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 40);  // the storage stays
    // The original text went out of scope with the block above, so any live block here would
    // belong to a value of the array. The kept pointer storage is not among the blocks counted.
    EXPECT_EQ(Allocator().LiveBlocks(), 0u) << "Clear destroys the values";
    array.AddCopy(CValue::CValueFromString(CRefString(u"left for the destructor")));
  }
  // The fixture checks that the destructor freed the last text.
}

// An owner that orders integer values, mirrors swaps on its parallel data and
// records what the list asked of it.
struct SortOwner final : IValueSortOwner {
  std::vector<std::string> parallel;
  std::vector<std::string> trace;
  std::u16string option;

  // The owner is given the values and not their indexes, so the trace notes the integers. The
  // option text is stored at each compare and stays empty if no compare is made.
  int32_t CompareValues(const CValue& value1, const CValue& value2, const char16_t* text) override {
    option = text;
    const int32_t a = IntOf(value1);
    const int32_t b = IntOf(value2);
    trace.push_back("C" + std::to_string(a) + "," + std::to_string(b));
    return a < b ? -1 : a > b ? 1 : 0;
  }
  // The list reports its swaps by index, and the owner repeats each one on its own rows. A swap
  // that went unreported would leave a row beside the wrong value.
  void SwapParallelEntries(int32_t i, int32_t j) override {
    trace.push_back("S" + std::to_string(i) + "," + std::to_string(j));
    std::swap(parallel[static_cast<size_t>(i)], parallel[static_cast<size_t>(j)]);
  }
};

// The trace SortByCallbacks gives over the same integers: compares by item
// values, swaps by index.
std::vector<std::string> ReferenceTrace(std::vector<int32_t> items) {
  struct Context {
    std::vector<int32_t> items;
    std::vector<std::string> trace;
  } context{std::move(items), {}};
  // The callbacks capture nothing and reach the items and the trace through the context pointer,
  // which must therefore point to this Context.
  auto compare = [](void* p, int32_t i, int32_t j) {
    auto* c = static_cast<Context*>(p);
    const int32_t a = c->items[static_cast<size_t>(i)];
    const int32_t b = c->items[static_cast<size_t>(j)];
    c->trace.push_back("C" + std::to_string(a) + "," + std::to_string(b));
    return a < b ? -1 : a > b ? 1 : 0;
  };
  auto swap = [](void* p, int32_t i, int32_t j) {
    auto* c = static_cast<Context*>(p);
    c->trace.push_back("S" + std::to_string(i) + "," + std::to_string(j));
    // The items are really swapped, because later compares look them up by index and must see the
    // current order.
    std::swap(c->items[static_cast<size_t>(i)], c->items[static_cast<size_t>(j)]);
  };
  SortByCallbacks(&context, static_cast<int32_t>(context.items.size()), compare, swap);
  return context.trace;
}

TEST_F(ValueArraysTest, SortListSortsThroughItsOwnerAndCarriesParallelData) {
  // Sizes 0 and 1 cover the lists with nothing to compare. With 60 numbers drawn from 25 possible
  // ones, duplicates are certain.
  for (size_t n : {0u, 1u, 7u, 60u}) {
    std::vector<int32_t> numbers(n);
    // The seed is the size itself, so each run sorts the same numbers and a failure can be
    // repeated.
    std::mt19937 random(static_cast<uint32_t>(n));
    for (int32_t& x : numbers) x = static_cast<int32_t>(random() % 25);  // with duplicates

    SortOwner owner;
    CValueSortList list(&owner);
    list.SetOption(u"+NAME");
    for (int32_t x : numbers) {
      list.AddCopy(CValue::CValueFromInt(x));
      // Each row is named after its value, which lets the loop after the sort check that row and
      // value still belong together.
      owner.parallel.push_back("row" + std::to_string(x));
    }
    std::vector<CValue*> before(list.begin(), list.end());

    list.SortValues();

    // Equal traces mean that the list makes the same compares and swaps in the same order as
    // SortByCallbacks, not just that it ends up sorted. A change of the sorting method on one side
    // alone shows here.
    EXPECT_EQ(owner.trace, ReferenceTrace(numbers)) << n;
    // With fewer than two values no compare runs, so the owner never gets to see the option.
    if (n > 1) {
      EXPECT_EQ(owner.option, u"+NAME");
    }
    for (int32_t i = 0; i < list.Count(); ++i) {
      if (i > 0) {
        EXPECT_LE(IntOf(*list[i - 1]), IntOf(*list[i]));
      }
      EXPECT_EQ(owner.parallel[static_cast<size_t>(i)], "row" + std::to_string(IntOf(*list[i])));
    }
    // The values were moved, not copied.
    std::vector<CValue*> after(list.begin(), list.end());
    // Both pointer lists are sorted by address, so the comparison ignores the order and asks just
    // whether the same value objects are still there.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
  }
}

TEST_F(ValueArraysTest, SortListWithoutOwnerOrOptionText) {
  CValueSortList list;
  for (int32_t x : {3, 1, 2}) list.AddCopy(CValue::CValueFromInt(x));
  list.SortValues();  // nothing to compare with: the order stays
  EXPECT_EQ(IntOf(*list[0]), 3);
  EXPECT_EQ(IntOf(*list[2]), 2);

  SortOwner owner;
  owner.parallel = {"a", "b", "c"};
  list.SetOwner(&owner);
  list.SortValues();
  // When no option was set the owner receives an empty text and not a null pointer, which it could
  // not assign to its string.
  EXPECT_EQ(owner.option, u"");
  // The values 3, 1, 2 carried a, b, c; sorted to 1, 2, 3 they carry b, c, a.
  EXPECT_EQ(owner.parallel, (std::vector<std::string>{"b", "c", "a"}));
}

// Up to 128 values live inside the array object itself, and a larger number goes to the heap. A
// negative size is treated as 0.
TEST_F(ValueArraysTest, InlineValueArrayUsesItsSlotsUpTo128) {
  struct Case {
    int32_t n, count;
    // The cases sit on both sides of the limit: 128 is still inline and 129 is not.
    bool heap;
  } cases[] = {{-3, 0, false}, {0, 0, false}, {5, 5, false}, {128, 128, false}, {129, 129, true}, {300, 300, true}};
  for (const Case& c : cases) {
    CInlineValueArray values(c.n);
    EXPECT_EQ(values.Count(), c.count) << c.n;
    EXPECT_EQ(values.UsesHeap(), c.heap) << c.n;
    const auto* self = reinterpret_cast<const unsigned char*>(&values);
    const auto* first = reinterpret_cast<const unsigned char*>(values.Values());
    // The first value's address lies within the bytes of the array object exactly when the heap is
    // not used. This checks the placement itself, independent of what UsesHeap reports.
    EXPECT_EQ(first >= self && first < self + sizeof values, !c.heap) << c.n;
    for (CValue& value : values) EXPECT_TRUE(value.IsEmpty());
    // Texts in the first and last values are freed with the array (checked by the
    // fixture).
    if (c.count > 0) {
      RequireRefOk(values[0].SetText(u"first"));
      RequireRefOk(values[c.count - 1].SetText(u"last"));
      EXPECT_EQ(std::u16string(values[c.count - 1].GetTextPtr()), u"last");
    }
  }
}

}  // namespace
}  // namespace qz
