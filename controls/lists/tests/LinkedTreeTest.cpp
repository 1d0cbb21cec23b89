// The linked reading of a tree-view table's levels: a list row source over the
// stand-in's files and memory content, with a link description standing in for the
// tree-view table (it keeps the nodes it is given).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "controls/lists/ListRowSource.h"
#include "controls/lists/TreeLinkDescription.h"
#include "controls/lists/tests/ListWindowTestSupport.h"
#include "foundation/values/ValueHooks.h"
#include "foundation/values/ValueOperators.h"
#include "standins/host/StandInHost.h"
#include "standins/host/StandinContent.h"

namespace qz::test {
namespace linked_tree_test {

struct Level {
  std::u16string file;
  std::u16string order;
  std::u16string display;
  std::u16string link;
  std::u16string parent;
};

struct Node {
  int64_t parent = -1;
  std::string text;
  int32_t position = -1;
  IHostContentElement* element = nullptr;
};

// The tree-view table's side: its levels, and the nodes it was given.
class CTreeLink final : public ITreeLinkDescription {
 public:
  explicit CTreeLink(CTestRowClient& client) : m_client(client) {}
  ~CTreeLink() {
    for (Node& node : nodes) {
      if (node.element) node.element->Release();
    }
  }
  CTreeLink(const CTreeLink&) = delete;
  CTreeLink& operator=(const CTreeLink&) = delete;

  std::vector<Level> levels;
  bool recursive = false;
  int64_t maxRows = INT_MAX;
  bool treeColumn = true;
  IHostContentContext* execution = nullptr;

  std::vector<Node> nodes;
  std::vector<std::string> shown;
  std::vector<std::string> columnItems;
  std::vector<std::string> contents;

  bool IsRecursive() override { return recursive; }
  int64_t GetMaxRows() override { return maxRows; }
  int32_t GetLevelCount() override { return recursive ? kRecursiveLinkLevels : static_cast<int32_t>(levels.size()) - 1; }
  int32_t GetLevelNames(int32_t level, std::u16string* file, std::u16string* order, std::u16string* display,
                        std::u16string* link, std::u16string* parent) override {
    if (level < 0 || static_cast<size_t>(level) >= levels.size()) return 0;
    const Level& names = levels[static_cast<size_t>(level)];
    if (file) *file = names.file;
    if (order) *order = names.order;
    if (display) *display = names.display;
    if (link) *link = names.link;
    if (parent) *parent = names.parent;
    return 1;
  }
  void ShowError(const CXError& error) override { shown.push_back(platform::Utf16ToUtf8(error.GetMessage())); }
  IElementObject* GetBindingOwner() override { return nullptr; }
  IHostContentContext* GetExecutionContext() override { return execution; }
  void SetCurrentContent(const char16_t* name) override { contents.push_back(platform::Utf16ToUtf8(name)); }
  int64_t AddNode(int64_t parentRow, CValue* values, int32_t count, int32_t position,
                  IHostContentElement* element) override {
    Node node;
    node.parent = parentRow;
    for (int32_t i = 0; i < count; ++i) {
      if (i) node.text += "|";
      node.text += platform::Utf16ToUtf8(RowText(values[i]));
    }
    node.position = position;
    node.element = element;
    if (element) element->AddRef();
    nodes.push_back(node);
    return static_cast<int64_t>(nodes.size()) - 1;
  }
  bool HasTreeColumn() override { return treeColumn; }
  void SetTreeColumnItem(const char16_t* item, IHostContentElement*) override {
    m_client.items[0] = item;
    columnItems.push_back(platform::Utf16ToUtf8(item));
  }

  // The nodes in order, each indented by a "." per level: "A,.A1,..x,B".
  std::string Tree() const {
    std::string out;
    for (const Node& node : nodes) {
      if (!out.empty()) out += ",";
      for (int64_t p = node.parent; p != -1; p = nodes[static_cast<size_t>(p)].parent) out += ".";
      out += node.text;
    }
    return out;
  }
  void FreePositions(standin::CStandinDataContext& context) {
    for (Node& node : nodes) {
      if (node.position != -1) context.FreePosition(node.position);
      node.position = -1;
    }
  }

 private:
  CTestRowClient& m_client;
};

using standin::data::Field;
using Values = std::map<std::u16string, std::u16string>;

class LinkedTreeFixture : public ListWindowFixture {
 protected:
  void SetUp() override {
    ListWindowFixture::SetUp();
    ASSERT_EQ(bInitVKConvFromVM(testing::StandInHost().Handle(), 2, 1), 1);
    ASSERT_EQ(bInitVKCalcFromVM(testing::StandInHost().Handle(), 2, 2), 1);
    NewTree();
  }
  // A new list, row source and link (the files and contents stay).
  void NewTree() {
    if (m_link) m_link->FreePositions(m_context);
    m_source.reset();
    m_link.reset();
    m_list.reset();
    m_list.emplace(m_context);
    m_source.emplace();
    m_list->source = &*m_source;
    m_source->AttachWindowOwner(&*m_list);
    m_link.emplace(List());
    List().link = &*m_link;
    List().items = {u"(tree column)"};
    List().sourceKind = kSourceCopiedFile;
    m_link->execution = &m_contents;
    m_error.Clear();
  }
  void TearDown() override {
    m_link->FreePositions(m_context);
    ListWindowFixture::TearDown();
    UnbindOperatorHooks();
    UnbindConversionHooks();
  }

  // Regions, their towns, the towns' shops (each level ordered by name).
  void AddShops() {
    if (!m_shopsMade) MakeShops();
    m_link->levels = {{u"REGION", u"NAME", u"NAME", u"", u"CODE"},
                      {u"TOWN", u"NAME", u"NAME", u"REGION", u"ID"},
                      {u"SHOP", u"NAME", u"NAME", u"TOWN", u""}};
    List().file = u"REGION";
  }
  void MakeShops() {
    m_shopsMade = true;
    ASSERT_NO_FATAL_FAILURE(MakeRegionTownShopFiles(m_context));
  }

  // FAMILY: ID, NAME, PARENT (an integer: 0 at the top), one record per (id, parent).
  void AddFamily(const std::vector<std::tuple<int64_t, std::string, int64_t>>& people,
                 const std::u16string& file = u"FAMILY") {
    ASSERT_TRUE(m_context.CreateFile(
        file.c_str(), {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}, {"PARENT", Field::kInteger, true}}));
    m_context.BeginBulk();
    for (const auto& [id, name, parent] : people) {
      ASSERT_TRUE(m_context.SetBuffer(file.c_str(), {Field::Integer(id), Field::Text(name), Field::Integer(parent)}));
      ASSERT_NE(m_context.Add(file.c_str()), 0);
    }
    m_context.EndBulk();
    UseFamily(file);
  }
  void UseFamily(const std::u16string& file = u"FAMILY") {
    m_link->recursive = true;
    m_link->levels = {{file, u"NAME", u"NAME", u"PARENT", u"ID"}};
    List().file = file;  // the link says it is recursive
  }

  int32_t OpenTree() { return Source().Open(&List(), 0, 0, &m_context, &m_error); }

  // A content of elements with the values.
  standin::CStandinContent* NewContent(const std::vector<Values>& elements) {
    auto* content = new standin::CStandinContent(4);
    for (const Values& values : elements) content->Add(&values);
    return content;
  }
  void Define(const std::u16string& name, standin::CStandinContent* content) {
    m_contents.Define(name, content);
    content->Release();
  }
  void UseMemory(const std::u16string& bound) {
    List().memoryContent = true;
    List().execution = &m_contents;
    List().file = bound;
  }

  standin::CStandinContentContext m_contents;
  std::optional<CTreeLink> m_link;
  bool m_shopsMade = false;
};

// ---------------------------------------------------------------------------
// Files linked level by level

TEST_F(LinkedTreeFixture, FilesLinkedLevelByLevelReadDepthFirst) {
  AddShops();
  ASSERT_EQ(OpenTree(), 1) << platform::Utf16ToUtf8(m_error.GetMessage());
  EXPECT_EQ(m_link->Tree(), "East,North,.Arras,..Quay,.Lille,..Bloom,..Zest,South,.Arles,..Mill,.Nice");
  // The tree column names each level's item; every node keeps its record.
  EXPECT_EQ(m_link->columnItems.front(), "REGION.NAME");
  EXPECT_NE(std::find(m_link->columnItems.begin(), m_link->columnItems.end(), "SHOP.NAME"), m_link->columnItems.end());
  for (const Node& node : m_link->nodes) EXPECT_NE(node.position, -1) << node.text;
  // The fill leaves the files unfiltered and the source on its own names.
  EXPECT_FALSE(Called("SetRangeFilter(REGION,,,0)"));
  EXPECT_TRUE(Called("ResetFilter(TOWN,REGION)"));
  EXPECT_TRUE(Called("ResetFilter(SHOP,TOWN)"));
  EXPECT_EQ(platform::Utf16ToUtf8(Source().GetFileName()), "REGION");
  // Binding declared the levels' files with the bound one.
  EXPECT_TRUE(Called("DeclareSource(TOWN,NAME,31,0,0,128,0)"));
  EXPECT_TRUE(Called("DeclareSource(SHOP,NAME,31,0,0,128,0)"));
}

TEST_F(LinkedTreeFixture, FilesLinkedLevelVariants) {
  struct Case {
    const char* name;
    std::function<void(CTreeLink&)> change;
    int32_t opened;
    std::string tree;
    int32_t error;
  };
  const Case cases[] = {
      // A level showing nothing whose next level shows an item: its records only
      // lead to their children, which hang under the level above.
      {"town shows nothing", [](CTreeLink& link) { link.levels[1].display.clear(); }, 1,
       "East,North,.Quay,.Bloom,.Zest,South,.Mill", 0},
      // Two levels only: the towns are the deepest and are read as leaves.
      {"two levels", [](CTreeLink& link) { link.levels.pop_back(); }, 1,
       "East,North,.Arras,.Lille,South,.Arles,.Nice", 0},
      // A level without parent item cannot link its children.
      {"no parent item", [](CTreeLink& link) { link.levels[0].parent.clear(); }, 0, "East", 310166},
      // A level whose filter cannot be set stops the fill (its error passed on).
      {"unknown link item", [](CTreeLink& link) { link.levels[1].link = u"NOPE"; }, 0, "East", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewTree();
    AddShops();
    c.change(*m_link);
    EXPECT_EQ(OpenTree(), c.opened);
    EXPECT_EQ(m_link->Tree(), c.tree);
    if (c.error == -1) {
      EXPECT_FALSE(m_error.IsCleared());
    } else {
      EXPECT_EQ(m_error.GetId(), c.error);
    }
  }
}

// ---------------------------------------------------------------------------
// A recursive link

TEST_F(LinkedTreeFixture, RecursiveLinkReadsTopRecordsByEmptyLinkValue) {
  // Integer link item: the top records hold 0.
  AddFamily({{1, "Ann", 0}, {2, "Bob", 1}, {3, "Cid", 1}, {4, "Dan", 3}, {5, "Eve", 0}, {6, "Fay", 5}});
  ASSERT_EQ(OpenTree(), 1) << platform::Utf16ToUtf8(m_error.GetMessage());
  EXPECT_EQ(m_link->Tree(), "Ann,.Bob,.Cid,..Dan,Eve,.Fay");
  EXPECT_TRUE(Called("SetRangeFilter(FAMILY,PARENT,0,0)"));
  EXPECT_TRUE(Called("ResetFilter(FAMILY,PARENT)"));
}

TEST_F(LinkedTreeFixture, RecursiveLinkOverTextLinkItemStartsFromEmptyText) {
  ASSERT_TRUE(m_context.CreateFile(u"FOLDER", {{"CODE", Field::kText, true}, {"UP", Field::kText, true}}));
  for (auto [code, up] : {std::pair{"usr", ""}, std::pair{"bin", "usr"}, std::pair{"etc", ""}, std::pair{"lib", "usr"}}) {
    ASSERT_TRUE(m_context.SetBuffer(u"FOLDER", {Field::Text(code), Field::Text(up)}));
    ASSERT_NE(m_context.Add(u"FOLDER"), 0);
  }
  m_link->recursive = true;
  m_link->levels = {{u"FOLDER", u"CODE", u"CODE", u"UP", u"CODE"}};
  List().file = u"FOLDER";
  ASSERT_EQ(OpenTree(), 1);
  EXPECT_EQ(m_link->Tree(), "etc,usr,.bin,.lib");
}

TEST_F(LinkedTreeFixture, RecursiveChainStopsAtLevelThousand) {
  for (const int64_t length : {1000, 1001}) {
    SCOPED_TRACE(length);
    NewTree();
    std::vector<std::tuple<int64_t, std::string, int64_t>> chain;
    for (int64_t id = 1; id <= length; ++id) chain.emplace_back(id, "P" + std::to_string(id), id - 1);
    AddFamily(chain, u"CHAIN" + std::u16string(length == 1000 ? u"A" : u"B"));
    if (length == 1000) {
      EXPECT_EQ(OpenTree(), 1);
      EXPECT_EQ(m_link->nodes.size(), 1000u);
      EXPECT_EQ(m_error.GetId(), 0);
    } else {
      EXPECT_EQ(OpenTree(), 0);
      EXPECT_EQ(m_error.GetId(), 310167);
      EXPECT_NE(platform::Utf16ToUtf8(m_error.GetMessage()).find("1000"), std::string::npos);
    }
  }
}

// ---------------------------------------------------------------------------
// Batches

TEST_F(LinkedTreeFixture, FirstFillPausesAndLaterBatchesContinue) {
  const std::vector<std::tuple<int64_t, std::string, int64_t>> family = {
      {1, "Ann", 0}, {2, "Bob", 1}, {3, "Cid", 1}, {4, "Dan", 3}, {5, "Eve", 0},
      {6, "Fay", 5}, {7, "Gus", 6}, {8, "Hal", 0}, {9, "Ida", 8}};
  AddFamily(family);
  ASSERT_EQ(OpenTree(), 1);
  const std::string whole = m_link->Tree();
  ASSERT_EQ(whole, "Ann,.Bob,.Cid,..Dan,Eve,.Fay,..Gus,Hal,.Ida");

  NewTree();
  UseFamily();
  m_link->maxRows = 4;  // a first page of 3 rows
  ASSERT_EQ(OpenTree(), 1);
  EXPECT_EQ(m_link->Tree(), "Ann,.Bob,.Cid,..Dan");
  ASSERT_TRUE(Source().IsCountPending());
  for (int i = 0; i < 20 && Source().ContinueCounting(); ++i) {
  }
  EXPECT_FALSE(Source().IsCountPending());
  EXPECT_EQ(m_link->Tree(), whole);
  EXPECT_TRUE(m_link->shown.empty());
}

TEST_F(LinkedTreeFixture, ReachingTheClientMaximumShowsTheRowLimit) {
  AddFamily({{1, "Ann", 0}, {2, "Bob", 1}, {3, "Cid", 1}, {4, "Dan", 3}, {5, "Eve", 0}});
  List().maxRows = 3;
  ASSERT_EQ(OpenTree(), 1);
  EXPECT_EQ(m_link->Tree(), "Ann,.Bob,.Cid");
  ASSERT_EQ(m_link->shown.size(), 1u);
  EXPECT_NE(m_link->shown[0].find('3'), std::string::npos);
  EXPECT_FALSE(Source().IsCountPending());
}

// The limit is shown only when a record beyond the maximum exists, whether it lies
// deeper, at the same level or higher up than the last row taken.
TEST_F(LinkedTreeFixture, ATreeHoldingExactlyTheMaximumIsNotCut) {
  struct Case {
    int64_t most;
    std::string tree;
    bool limit;
  };
  AddFamily({{1, "Ann", 0}, {2, "Bob", 1}, {3, "Cid", 1}, {4, "Dan", 3}, {5, "Eve", 0}});
  for (const Case& c : {Case{4, "Ann,.Bob,.Cid,..Dan", true}, Case{2, "Ann,.Bob", true},
                        Case{5, "Ann,.Bob,.Cid,..Dan,Eve", false}, Case{6, "Ann,.Bob,.Cid,..Dan,Eve", false}}) {
    SCOPED_TRACE(c.most);
    NewTree();
    UseFamily();
    List().maxRows = c.most;
    ASSERT_EQ(OpenTree(), 1);
    EXPECT_EQ(m_link->Tree(), c.tree);
    EXPECT_EQ(m_link->shown.size(), c.limit ? 1u : 0u);
    EXPECT_FALSE(Source().IsCountPending());
  }
}

// ---------------------------------------------------------------------------
// Memory content

TEST_F(LinkedTreeFixture, MemoryLevelsByLinkValueKeepEnumerationOrderForEqualKeys) {
  Define(u"CATS", NewContent({{{u"ID", u"2"}, {u"NAME", u"Tools"}, {u"UP", u""}},
                              {{u"ID", u"1"}, {u"NAME", u"Books"}, {u"UP", u""}},
                              {{u"ID", u"9"}, {u"NAME", u"Empty"}, {u"UP", u""}}}));
  Define(u"ITEMS", NewContent({{{u"CAT", u"1"}, {u"NAME", u"Saga"}, {u"TAG", u"a"}},
                               {{u"CAT", u"2"}, {u"NAME", u"Saw"}, {u"TAG", u"b"}},
                               {{u"CAT", u"1"}, {u"NAME", u"Atlas"}, {u"TAG", u"c"}},
                               {{u"CAT", u"1"}, {u"NAME", u"Saga"}, {u"TAG", u"d"}},
                               {{u"CAT", u"7"}, {u"NAME", u"Lost"}, {u"TAG", u"e"}}}));
  m_link->levels = {{u":CATS", u"NAME", u"NAME", u"UP", u"ID"}, {u":ITEMS", u"NAME", u"NAME", u"CAT", u""}};
  UseMemory(u":CATS");
  List().items = {u"(tree column)", u"TAG"};
  ASSERT_EQ(OpenTree(), 1) << platform::Utf16ToUtf8(m_error.GetMessage());
  // Equal link and order values keep their enumeration order (a, then d); the
  // category no item names has no children; an item of no category is not shown.
  EXPECT_EQ(m_link->Tree(), "Books|,.Atlas|c,.Saga|a,.Saga|d,Empty|,Tools|,.Saw|b");
  for (const Node& node : m_link->nodes) EXPECT_NE(node.element, nullptr);
  EXPECT_EQ(m_link->contents.front(), "CATS");
  EXPECT_EQ(m_contents.OpenBinders(), 0);
  EXPECT_EQ(List().OpenBindings(), 0);
}

TEST_F(LinkedTreeFixture, MemberContentOfTheParentElementIsNamedByItsPlace) {
  // The orders are shown by number, which is not their place in ORDERS.
  auto* orders = NewContent({{{u"NO", u"20"}}, {{u"NO", u"10"}}});
  orders->At(0)->SetMember(u"LINES", NewContent({{{u"ART", u"pen"}}, {{u"ART", u"ink"}}}));
  orders->At(1)->SetMember(u"LINES", NewContent({{{u"ART", u"cup"}}}));
  orders->At(0)->Member(u"LINES")->Release();
  orders->At(1)->Member(u"LINES")->Release();
  Define(u"ORDERS", orders);
  m_link->levels = {{u":ORDERS", u"NO", u"NO", u"", u""}, {u":ORDERS.LINES", u"ART", u"ART", u"", u""}};
  UseMemory(u":ORDERS");
  ASSERT_EQ(OpenTree(), 1) << platform::Utf16ToUtf8(m_error.GetMessage());
  EXPECT_EQ(m_link->Tree(), "10,.cup,20,.ink,.pen");
  const auto& lookups = m_contents.Lookups();
  EXPECT_NE(std::find(lookups.begin(), lookups.end(), u"ORDERS[2].LINES"), lookups.end());
}

TEST_F(LinkedTreeFixture, RecursiveMemoryContentAndUnreadableElements) {
  Define(u"STAFF", NewContent({{{u"ID", u"1"}, {u"NAME", u"Ann"}, {u"BOSS", u""}},
                               {{u"ID", u"2"}, {u"NAME", u"Bob"}, {u"BOSS", u"1"}},
                               {{u"ID", u"3"}, {u"NAME", u"Cid"}, {u"BOSS", u"2"}},
                               {{u"ID", u"4"}, {u"NAME", u"Dee"}, {u"BOSS", u"1"}}}));
  m_link->recursive = true;
  m_link->levels = {{u":STAFF", u"NAME", u"NAME", u"BOSS", u"ID"}};
  UseMemory(u"@:STAFF");
  ASSERT_EQ(OpenTree(), 1) << platform::Utf16ToUtf8(m_error.GetMessage());
  EXPECT_EQ(m_link->Tree(), "Ann,.Bob,..Cid,.Dee");

  // An element without the link item makes the cache, and so the fill, fail.
  NewTree();
  Define(u"STAFF", NewContent({{{u"ID", u"1"}, {u"NAME", u"Ann"}, {u"BOSS", u""}}, {{u"ID", u"2"}, {u"NAME", u"Bob"}}}));
  m_link->recursive = true;
  m_link->levels = {{u":STAFF", u"NAME", u"NAME", u"BOSS", u"ID"}};
  UseMemory(u"@:STAFF");
  EXPECT_EQ(OpenTree(), 0);
  EXPECT_TRUE(m_link->nodes.empty());
  EXPECT_EQ(m_contents.OpenBinders(), 0);
}

}  // namespace linked_tree_test
}  // namespace qz::test
