// The feature switches handed to the host: items over their owner's words, lists and
// the set, and the 28-byte block they save and reload.
#include "engine/FeatureSwitches.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controls/framework/registry/ControlTypeList.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {
namespace {

std::vector<int32_t> Words(std::initializer_list<int32_t> words) { return words; }

CRefBuffer Block(const std::vector<int32_t>& words) {
  CRefBuffer buffer;
  EXPECT_EQ(buffer.AssignBinary(words.data(), static_cast<int32_t>(words.size() * 4)), 0);
  return buffer;
}

std::vector<int32_t> Saved(const CRefBuffer& buffer) {
  std::vector<int32_t> words(static_cast<size_t>(buffer.GetLength()) / 4);
  std::memcpy(words.data(), buffer.GetBytes(), words.size() * 4);
  return words;
}

template <class T>
struct Held {
  T* p;
  ~Held() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
};

// The family whose lists the host walks.
constexpr int32_t kSetKinds[] = {kTypeEdit, kTypeChart, kTypeDashboard};

// The switch numbers of a list's items, in order.
std::vector<int32_t> Numbers(IVmSwitchList* list) {
  std::vector<int32_t> numbers;
  for (int32_t i = 0; list != nullptr; ++i) {
    IVmSwitchItem* item = list->GetItem(i);
    if (!item) break;
    numbers.push_back(item->GetNumber());
    item->Release();
  }
  return numbers;
}

TEST(FeatureSwitchesTest, TheSetHoldsTheKindsListsAndSavesItsOwnWords) {
  Held<CVmObjectListSet> set{new CVmObjectListSet(kSetKinds)};
  // One list per kind, in the set's order, with the kind's top-level switches.
  Held<IVmSwitchList> edit{set->FindList(kTypeEdit)};
  ASSERT_NE(edit.p, nullptr);
  EXPECT_EQ(Held<IVmSwitchList>{set->GetList(0)}.p, edit.p);
  Held<IVmSwitchList> chart{set->GetList(1)};
  Held<IVmSwitchList> dashboard{set->GetList(2)};
  EXPECT_EQ(Held<IVmSwitchList>{set->FindList(kTypeChart)}.p, chart.p);
  EXPECT_EQ(Held<IVmSwitchList>{set->FindList(kTypeDashboard)}.p, dashboard.p);
  EXPECT_EQ(Numbers(edit.p), Words({0}));
  EXPECT_EQ(Numbers(chart.p), Words({20}));
  EXPECT_EQ(Numbers(dashboard.p), Words({38, 39, 40}));
  EXPECT_EQ(set->GetList(3), nullptr);
  EXPECT_EQ(set->FindList(9), nullptr);
  EXPECT_EQ(set->GetList(-1), nullptr);
  Held<IVmSwitchItem> head{edit->GetItem(0)};
  ASSERT_NE(head.p, nullptr);
  EXPECT_EQ(head->GetNumber(), 0);
  EXPECT_EQ(head->HasChildren(), 1);
  EXPECT_EQ(edit->GetItem(1), nullptr);
  EXPECT_EQ(edit->GetItem(-1), nullptr);

  // The list's items switch the set's words.
  head->SetEnabled(0);
  EXPECT_EQ(head->IsEnabled(), 0);
  CRefBuffer saved;
  set->Save(&saved);
  EXPECT_EQ(Saved(saved), Words({15101, 24, 15101, 16, 2, -2, -1}));
}

TEST(FeatureSwitchesTest, ChildrenFollowTheCatalogue) {
  Held<CVmObjectList> list{CVmObjectList::CreateSelfOwned()};
  list->AddSwitch(0);
  list->AddSwitch(1);
  Held<IVmSwitchItem> zero{list->GetItem(0)};
  Held<IVmSwitchItem> one{list->GetItem(1)};
  EXPECT_EQ(one->HasChildren(), 0);
  for (int32_t index : {-1, 0, 1}) EXPECT_EQ(one->GetChild(index), nullptr) << index;
  const struct {
    int32_t index;
    int32_t number;  // -1: none
  } cases[] = {{0, 1}, {2, 36}, {8, 35}, {20, 19}, {21, -1}, {-1, -1}};
  for (const auto& c : cases) {
    IVmSwitchItem* child = zero->GetChild(c.index);
    if (c.number < 0) {
      EXPECT_EQ(child, nullptr) << c.index;
      continue;
    }
    ASSERT_NE(child, nullptr) << c.index;
    EXPECT_EQ(child->GetNumber(), c.number);
    child->Release();
  }
}

// A list's block: all on, then each item's state and, depth first, its children's.
TEST(FeatureSwitchesTest, AListSavesItsItemsAndTheirChildrenAndLoadsThemBack) {
  Held<CVmObjectList> list{CVmObjectList::CreateSelfOwned()};
  list->AddSwitch(20);
  Held<IVmSwitchItem> head{list->GetItem(0)};
  Held<IVmSwitchItem> child{head->GetChild(15)};  // switch 33
  ASSERT_EQ(child->GetNumber(), 33);
  child->SetEnabled(0);
  CRefBuffer saved;
  list->Save(&saved);
  EXPECT_EQ(Saved(saved), Words({15101, 24, 15101, 16, 2, -1, -3}));

  // Loading a block with switch 20 and 21 off into a clone (all on) switches them off.
  Held<IVmSwitchList> copy{list->Clone()};
  Held<IVmSwitchItem> copied{copy->GetItem(0)};
  EXPECT_EQ(copied->GetNumber(), 20);
  EXPECT_EQ(copied->IsEnabled(), 1);
  const CRefBuffer first = Block({15101, 24, 15101, 16, 2, ~((1 << 20) | (1 << 21)), -1});
  copy->Load(&first);
  EXPECT_EQ(copied->IsEnabled(), 0);
  Held<IVmSwitchItem> c21{copied->GetChild(0)};
  EXPECT_EQ(c21->GetNumber(), 21);
  EXPECT_EQ(c21->IsEnabled(), 0);
  Held<IVmSwitchItem> c22{copied->GetChild(1)};
  EXPECT_EQ(c22->IsEnabled(), 1);
}

// Only a block read to its end changes anything: a bad version, an overrun or a
// truncation leaves the switches as they were, and the reader says which.
TEST(FeatureSwitchesTest, ABlockThatDoesNotReadCompletelyChangesNothing) {
  const struct {
    const char* what;
    std::vector<int32_t> words;
    int32_t error;  // 0: the block applies
    int32_t first, second;
  } cases[] = {
      {"complete", {15101, 24, 15101, 16, 2, 5, 6}, 0, 5, 6},
      {"newest accepted version", {15199, 24, 15199, 16, 2, 5, 6}, 0, 5, 6},
      {"one value: the second is -1", {15101, 20, 15101, 12, 1, 5}, 0, 5, -1},
      {"no lengths: nothing checked", {15101, 0, 15101, 0, 2, 5, 6}, 0, 5, 6},
      {"newer outer version", {15200, 24, 15101, 16, 2, 5, 6}, 310084, 0, 0},
      {"older inner version", {15101, 24, 15100, 16, 2, 5, 6}, 310014, 0, 0},
      {"outer block overrun", {15101, 12, 15101, 16, 2, 5, 6}, 310011, 0, 0},
      {"inner block overrun", {15101, 24, 15101, 8, 2, 5, 6}, 310011, 0, 0},
      {"truncated", {15101, 24, 15101, 16, 2, 5}, 310011, 0, 0},
      {"count beyond the data", {15101, 24, 15101, 16, 0x7FFFFFFF, 5, 6}, 310011, 0, 0},
  };
  for (const auto& c : cases) {
    Held<CVmObjectListSet> set{new CVmObjectListSet()};
    const CRefBuffer zeros = Block({15101, 24, 15101, 16, 2, 0, 0});
    set->Load(&zeros);
    const CRefBuffer block = Block(c.words);
    set->Load(&block);
    EXPECT_EQ(set->Words()[0], static_cast<uint32_t>(c.error == 0 ? c.first : 0)) << c.what;
    EXPECT_EQ(set->Words()[1], static_cast<uint32_t>(c.error == 0 ? c.second : 0)) << c.what;
    uint32_t words[2] = {7, 7};
    CXError error;
    EXPECT_EQ(ReadSwitchBlock(block.GetBytes(), static_cast<uint32_t>(block.GetLength()), words, &error), c.error == 0)
        << c.what;
    EXPECT_EQ(c.error == 0 ? 0 : error.GetId(), c.error) << c.what;
    if (c.error != 0) {
      EXPECT_EQ(words[0], 7u) << c.what;
    }
  }
  // A missing or empty buffer does nothing.
  Held<CVmObjectListSet> set{new CVmObjectListSet()};
  set->Load(nullptr);
  const CRefBuffer empty;
  set->Load(&empty);
  EXPECT_EQ(set->Words()[0], 0xFFFFFFFFu);
}

}  // namespace
}  // namespace qz
