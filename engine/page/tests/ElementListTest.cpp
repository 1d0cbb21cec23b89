// The page's element list: an element added again keeps its first place, whether the
// list was read between the two additions or not, and the list answers the same when
// the index of its positions cannot be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "engine/page/ElementList.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/testing/TestAllocator.h"

namespace qz::test {
namespace {

class ElementListTest : public ProcessStateFixture {
 protected:
  void SetUp() override {
    ProcessStateFixture::SetUp();
    for (int i = 0; i < 40; ++i) m_elements.push_back(new CTestElement(nullptr, u"e", 2 + i % 3));
  }
  void TearDown() override {
    for (CElement* element : m_elements) element->Release();
    ProcessStateFixture::TearDown();
  }
  CElement* E(int i) { return m_elements[static_cast<size_t>(i)]; }
  // The listed elements as their numbers, through iteration and through operator[].
  std::vector<int> Listed(const CElementList& list) {
    std::vector<int> out;
    for (CElement* element : list) out.push_back(NumberOf(element));
    std::vector<int> indexed;
    for (size_t i = 0; i < list.size(); ++i) indexed.push_back(NumberOf(list[i]));
    EXPECT_EQ(indexed, out);
    return out;
  }
  int NumberOf(CElement* element) {
    for (size_t i = 0; i < m_elements.size(); ++i) {
      if (m_elements[i] == element) return static_cast<int>(i);
    }
    return -1;
  }

  std::vector<CElement*> m_elements;
};

TEST_F(ElementListTest, AnElementAddedAgainKeepsItsFirstPlace) {
  CElementList list;
  // Copies added before any read, of elements added before and after them.
  for (int i : {0, 1, 0, 2, 1, 1}) list.push_back(E(i));
  list.push_back(nullptr);
  EXPECT_EQ(Listed(list), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(list.contains(E(2)));
  EXPECT_FALSE(list.contains(E(3)));
  // Copies of elements the list has already read, then new ones.
  for (int i : {2, 3, 0, 3}) list.push_back(E(i));
  EXPECT_EQ(Listed(list), (std::vector<int>{0, 1, 2, 3}));

  // A removal before the copies were read takes the element and its copies.
  for (int i : {1, 4, 1}) list.push_back(E(i));
  EXPECT_TRUE(list.erase(E(1)));
  EXPECT_FALSE(list.erase(E(1)));
  EXPECT_FALSE(list.contains(E(1)));
  list.push_back(E(1));
  EXPECT_EQ(Listed(list), (std::vector<int>{0, 2, 3, 4, 1}));

  // The registry of one type follows copies and removals.
  for (int i : {5, 5, 8}) list.push_back(E(i));
  std::vector<int> ofType;
  for (CElement* element : list.OfType(4)) ofType.push_back(NumberOf(element));
  EXPECT_EQ(ofType, (std::vector<int>{2, 5, 8}));
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.OfType(4).empty());
}

TEST_F(ElementListTest, TheListAnswersTheSameWhenItsIndexCannotBeMade) {
  RunAllocationSweep([&](int64_t) {
    CElementList list;
    std::vector<int> expected;
    // Added without reading the list in between, so that copies wait to be found.
    auto add = [&](int i) {
      const size_t before = list.SizeBound();
      try {
        list.push_back(E(i));
      } catch (const std::bad_alloc&) {
        EXPECT_EQ(list.SizeBound(), before);
        throw;
      }
      if (std::find(expected.begin(), expected.end(), i) == expected.end()) expected.push_back(i);
    };
    for (int i = 0; i < 30; ++i) {
      add(i);
      if (i % 3 == 2) add(i - 2);
    }
    EXPECT_EQ(Listed(list), expected);
    // Enough removals for the holes to be squeezed out, then copies again.
    for (int i = 0; i < 30; i += 2) {
      EXPECT_TRUE(list.erase(E(i)));
      expected.erase(std::find(expected.begin(), expected.end(), i));
    }
    EXPECT_FALSE(list.erase(E(0)));
    for (int i : {35, 1, 36, 35, 0}) add(i);
    EXPECT_EQ(Listed(list), expected);
    EXPECT_TRUE(list.contains(E(36)));
    EXPECT_FALSE(list.contains(E(2)));
  });
}

}  // namespace
}  // namespace qz::test
