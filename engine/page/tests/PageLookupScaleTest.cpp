// The page's lookups whose cost no longer grows with the page: names through the
// index of the tree's aliases, the pagers of a list, and removals from the element
// list. Each answers what the plain search of the tree would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/element/TreeGeneration.h"
#include "engine/page/tests/PageTestSupport.h"

namespace qz::test {
namespace {

class LookupScaleFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    m_page = new CPage(nullptr, 0);
    m_page->SetAlias("PAGE");
  }
  void TearDown() override {
    m_page->Release();
    EngineFixture::TearDown();
  }
  // What the plain search of the tree finds, as the page searched before its index.
  CElement* Searched(const char* name) {
    return m_page->FindElement(nullptr, name, kFindSelf | kFindChildren | kFindDescendants);
  }
  // Two searches for names nobody bears: the first walks the tree as it is, the second
  // indexes it, so that the names that follow are answered by the index.
  void SettleIndex() {
    EXPECT_EQ(m_page->FindElementByName("NOBODY_1", false), nullptr);
    EXPECT_EQ(m_page->FindElementByName("NOBODY_2", false), nullptr);
  }
  std::vector<std::string> ListedAliases() {
    std::vector<std::string> out;
    for (CElement* element : m_page->Elements()) out.push_back(element->GetAlias());
    return out;
  }

  CPage* m_page = nullptr;
};

TEST_F(LookupScaleFixture, IndexedNamesAnswerWhatTheTreeSearchFinds) {
  // Aliases borne twice: the search meets a container's children before their
  // subtrees, so the shallower element wins, and among children the first.
  CTrackedControl* cell = AddTracked(m_page, 3, "CELL");
  CTrackedControl* deep = AddTracked(cell, 2, "TWICE");
  CTrackedControl* inner = AddTracked(cell, 3, "INNER");
  AddTracked(inner, 2, "DEEPEST");
  AddTracked(inner, 2, "SHALLOW");
  CTrackedControl* shallow = AddTracked(m_page, 2, "SHALLOW");
  CTrackedControl* twice = AddTracked(m_page, 2, "TWICE");
  AddTracked(m_page, 2, "");
  SettleIndex();
  const char* names[] = {"CELL", "TWICE", "INNER", "DEEPEST", "SHALLOW", "PAGE", "cell", "NOBODY", "TWICE ", "PAG"};
  for (const char* name : names) {
    const CElement* expected = Searched(name);
    EXPECT_EQ(m_page->FindElementByName(name, false), expected) << name;
    EXPECT_EQ(m_page->FindElementByName(name, false), expected) << name << " (again)";
  }
  EXPECT_EQ(m_page->FindElementByName("SHALLOW", false), shallow);
  EXPECT_EQ(m_page->FindElementByName("TWICE", false), twice);
  EXPECT_NE(twice, deep);
  EXPECT_EQ(m_page->FindElementByName("PAGE", false), m_page);
  // Unknown names leave nothing in the alias cache and answer the attribute proxies.
  const size_t cached = m_page->GetAliasCacheSize();
  EXPECT_EQ(m_page->FindElementByName("NOBODY_3", true), nullptr);
  EXPECT_EQ(m_page->GetAliasCacheSize(), cached);
}

TEST_F(LookupScaleFixture, TheIndexFollowsEveryChangeOfTheTree) {
  CTrackedControl* cell = AddTracked(m_page, 3, "CELL");
  SettleIndex();
  // A control that joins after a name was searched for in vain is found.
  EXPECT_EQ(m_page->FindElementByName("LATE", false), nullptr);
  EXPECT_EQ(m_page->FindElementByName("LATE", false), nullptr);
  CTrackedControl* late = AddTracked(cell, 2, "LATE");
  EXPECT_EQ(m_page->FindElementByName("LATE", false), late);
  SettleIndex();
  // A renamed control answers its new alias only.
  EXPECT_EQ(m_page->FindElementByName("FRESH", false), nullptr);
  cell->SetAlias("RENAMED");
  EXPECT_EQ(m_page->FindElementByName("CELL", false), nullptr);
  EXPECT_EQ(m_page->FindElementByName("RENAMED", false), cell);
  SettleIndex();
  // A subtree that leaves takes its names with it.
  EXPECT_EQ(m_page->FindElementByName("OTHER", false), nullptr);
  cell->AddRef();
  ASSERT_TRUE(m_page->RemoveChild(cell));
  m_page->ElementTreeChanged(cell, nullptr);
  EXPECT_EQ(m_page->FindElementByName("LATE", false), nullptr);
  EXPECT_EQ(m_page->FindElementByName("RENAMED", false), nullptr);
  // ... and brings them back when it returns.
  SettleIndex();
  m_page->AddChild(cell, true);
  cell->Release();
  EXPECT_EQ(m_page->FindElementByName("LATE", false), late);
  // A tree holding an element that searches its own way (a cell reference) is searched.
  AddTracked(cell, 54, "REF");
  SettleIndex();
  EXPECT_EQ(m_page->FindElementByName("REF", false), Searched("REF"));
  EXPECT_EQ(m_page->FindElementByName("LATE", false), late);
}

// A page load counts its tree changes once, at its end: a search made during the load
// still sees every change made before it, and the load's end is a change of its own.
TEST_F(LookupScaleFixture, ChangesDuringALoadAreSeenByTheNextSearch) {
  uint64_t seen = 0;
  {
    const CElementTreeChangeBatch load;
    CTrackedControl* cell = AddTracked(m_page, 3, "CELL");
    SettleIndex();
    EXPECT_EQ(m_page->FindElementByName("CELL", false), cell);
    CTrackedControl* late = AddTracked(cell, 2, "LATE");
    EXPECT_EQ(m_page->FindElementByName("LATE", false), late);
    SettleIndex();
    {
      const CElementTreeChangeBatch nested;
      late->SetAlias("RENAMED");
    }
    EXPECT_EQ(m_page->FindElementByName("RENAMED", false), late);
    seen = GetElementTreeGeneration();
    EXPECT_EQ(GetElementTreeGeneration(), seen);
    AddTracked(cell, 2, "LAST");
  }
  EXPECT_NE(GetElementTreeGeneration(), seen);
  {
    const CElementTreeChangeBatch unchanged;
    seen = GetElementTreeGeneration();
  }
  EXPECT_EQ(GetElementTreeGeneration(), seen);
  EXPECT_EQ(m_page->FindElementByName("LAST", false), Searched("LAST"));
}

TEST_F(LookupScaleFixture, PagersAreFoundAfterEveryChangeOfTheList) {
  CTrackedControl* list = AddTracked(m_page, 11, "LIST");
  CTrackedControl* first = AddTracked(m_page, 21, "PAGER_A");
  first->pagedList = u"list";  // compared without case
  AddTracked(m_page, 21, "PAGER_OTHER")->pagedList = u"ELSEWHERE";
  m_page->Open(nullptr);
  m_page->GetContextHolder()->Attach(Host(), m_page);
  auto listChange = [&] {
    m_page->BeginRequestTracking();
    MarkPropertyModified(list, 1);
    std::vector<std::string> recorded = DescribeAccessList(m_page->AccessList());
    m_page->EndRequestTracking();
    return recorded;
  };
  EXPECT_EQ(listChange(), (std::vector<std::string>{"LIST:-1", "PAGER_A:1"}));
  // A pager that joins after the list changed, one that turns to the list, one that
  // leaves: each list change finds the pagers of that moment, in list order.
  CTrackedControl* second = AddTracked(m_page, 21, "PAGER_B");
  second->pagedList = u"LIST";
  EXPECT_EQ(listChange(), (std::vector<std::string>{"LIST:-1", "PAGER_A:1", "PAGER_B:1"}));
  first->pagedList = u"ELSEWHERE";
  EXPECT_EQ(listChange(), (std::vector<std::string>{"LIST:-1", "PAGER_B:1"}));
  first->pagedList = u"LIST";
  ASSERT_TRUE(m_page->RemoveChild(second));
  EXPECT_EQ(listChange(), (std::vector<std::string>{"LIST:-1", "PAGER_A:1"}));
  m_page->GetContextHolder()->Detach(false, false);
}

TEST_F(LookupScaleFixture, RemovalsKeepTheOrderOfTheElementList) {
  std::vector<CTrackedControl*> controls;
  std::vector<std::string> expected;
  for (int32_t i = 0; i < 40; ++i) {
    controls.push_back(AddTracked(m_page, 2, ("EDT" + std::to_string(i)).c_str()));
    expected.push_back("EDT" + std::to_string(i));
  }
  // Every third goes (some through the tree, some from the list alone), enough for the
  // list to squeeze its holes out on the way.
  for (int32_t i = 39; i >= 0; i -= 3) {
    if (i % 2) {
      EXPECT_EQ(m_page->RemoveElement(controls[static_cast<size_t>(i)]), 0);
    } else {
      ASSERT_TRUE(m_page->RemoveChild(controls[static_cast<size_t>(i)]));
    }
    expected.erase(expected.begin() + i);
    EXPECT_EQ(ListedAliases(), expected);
  }
  EXPECT_EQ(m_page->RemoveElement(controls[39]), -1);
  ASSERT_EQ(m_page->Elements().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(m_page->Elements()[i]->GetAlias(), expected[i]);
  // Taking from the front until a few remain, then listing again at the end.
  while (m_page->Elements().size() > 3) {
    EXPECT_EQ(m_page->RemoveElement(m_page->Elements()[0]), 0);
    expected.erase(expected.begin());
  }
  m_page->AddControl(controls[39]);
  m_page->AddControl(controls[38]);  // already listed: stays where it is
  expected.push_back("EDT39");
  EXPECT_EQ(ListedAliases(), expected);
  const std::vector<CElement*> copy = m_page->Elements();
  EXPECT_EQ(copy.size(), expected.size());
}

}  // namespace
}  // namespace qz::test
