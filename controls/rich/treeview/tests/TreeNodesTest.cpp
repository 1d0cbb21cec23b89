// The tree view's nodes: paths with hidden values and same-text chains found through
// the case-insensitive index, sorted insertion, additions, copies, moves and
// deletions with their errors, the node limit, the posted expanded list, enumeration
// and searches. Tables of cases, each over a small tree built by its paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "controls/lists/TreePath.h"
#include "controls/rich/treeview/TreeNodes.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/text/Base64.h"

namespace qz::test {
namespace tree_nodes_test {

constexpr char16_t kTab = u'\t';

std::u16string Hidden(std::u16string_view text, std::u16string_view value) {
  return std::u16string(text) + u"\x1bI" + std::u16string(value) + u"\x1bI";
}

// Adds each path (levels joined by '/' here for reading) with default images.
void AddAll(CTreeNodes& tree, std::initializer_list<std::u16string> paths, int32_t flags = 0) {
  for (std::u16string path : paths) {
    std::replace(path.begin(), path.end(), u'/', kTab);
    ASSERT_EQ(tree.AddNodeByPath(path, kTreeDefaultImage, kTreeDefaultImage, u"", flags, u""), 1)
        << std::string(path.begin(), path.end());
  }
}

std::u16string P(std::u16string path) {
  std::replace(path.begin(), path.end(), u'/', kTab);
  return path;
}

// The children's texts of the node at a path, joined by ",".
std::string ChildTexts(CTreeNodes& tree, const std::u16string& path) {
  const CTreeViewNode* node = tree.GetNode(P(path));
  std::string out;
  if (!node) return "<none>";
  for (const CTreeViewNode* child : node->Children()) {
    if (!out.empty()) out += ",";
    out += std::string(child->Text().begin(), child->Text().end());
  }
  return out;
}

std::string Base64Of(const std::string& bytes) {
  std::string out(Base64EncodedLength(bytes.size()), '\0');
  out.resize(Base64EncodeTo(bytes.data(), bytes.size(), out.data()));
  return out;
}

TEST(TreePathTest, LevelsHiddenValuesAndMessageForm) {
  std::u16string_view rest = u"A\tB\x1bIv\x1bI\tC";
  bool more = false;
  EXPECT_EQ(TakePathLevel(rest, more), u"A");
  EXPECT_TRUE(more);
  std::u16string_view text, hidden;
  EXPECT_TRUE(SplitHiddenValue(TakePathLevel(rest, more), text, hidden));
  EXPECT_EQ(text, u"B");
  EXPECT_EQ(hidden, u"v");
  EXPECT_EQ(TakePathLevel(rest, more), u"C");
  EXPECT_FALSE(more);
  const struct {
    std::u16string in, stripped, plain;
  } cases[] = {
      {u"abc", u"abc", u"abc"},
      {u"a\x1bIx\x1bIb", u"ab", u"ab"},
      {u"a\x1bIx\x1bIb\x1bIy\x1bIc", u"abc", u"abc"},
      {u"a\x1bIunpaired", u"a\x1bIunpaired", u"a"},  // a segment reaching the end is cut for the plain form
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripHiddenSegments(c.in), c.stripped);
    EXPECT_EQ(RemoveHiddenValues(c.in), c.plain);
  }
  EXPECT_EQ(PathForMessage(u"A\tB"), u"A+TAB+B");
}

TEST(TreeNodesTest, AddingCreatesLevelsAndRefusesWhatExists) {
  CTreeNodes tree;
  ASSERT_EQ(tree.AddNodeByPath(P(u"A/B"), u"c.gif", u"", u"h", 0, u"tip"), 1);
  EXPECT_EQ(tree.Count(), 2);
  const CTreeViewNode* a = tree.FindNodeByPath(u"A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_sCollapsedImage, kTreeDefaultImage);
  EXPECT_EQ(a->m_sExpandedImage, kTreeDefaultImage);
  const CTreeViewNode* b = tree.FindNodeByPath(P(u"a/b"));  // case ignored
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_sCollapsedImage, u"c.gif");
  EXPECT_EQ(b->m_sHidden, u"h");
  EXPECT_EQ(b->m_sTooltip, u"tip");
  EXPECT_EQ(b->GetPath(true), Hidden(u"A\tB", u"h"));

  // A text's hidden segments never stay in the node's text.
  EXPECT_EQ(tree.AddNodeByPath(u"X\x1bIq\x1bIY", u"", u"", u"", 0, u""), 1);
  EXPECT_NE(tree.FindNodeByPath(u"XY"), nullptr);

  struct CCase {
    const char* what;
    std::u16string path;
    int32_t flags;
    int32_t added;
    int32_t count;
  };
  const CCase cases[] = {
      {"an existing path", P(u"A/B"), 0, 0, 3},
      {"an existing path, same text allowed", P(u"A/B"), kTreeAllowSameText, 1, 4},
      {"a new leaf under an existing level", P(u"A/C"), 0, 1, 5},
      {"the empty path is a level of its own", u"", 0, 1, 6},
  };
  for (const CCase& c : cases) {
    EXPECT_EQ(tree.AddNodeByPath(c.path, u"", u"", u"", c.flags, u""), c.added) << c.what;
    EXPECT_EQ(tree.Count(), c.count) << c.what;
  }
}

TEST(TreeNodesTest, SameTextChainsAndHiddenValuesFindTheirNodes) {
  CTreeNodes tree;
  ASSERT_EQ(tree.AddNodeByPath(u"A", u"", u"", u"one", 0, u""), 1);
  ASSERT_EQ(tree.AddNodeByPath(u"A", u"", u"", u"two", kTreeAllowSameText, u""), 1);
  // Only the second A holds B.
  ASSERT_EQ(tree.AddNodeByPath(Hidden(u"A", u"two") + u"\tB", u"", u"", u"", 0, u""), 1);
  // Sorted insertion puts the newer A first; the index keeps the older as the head.
  const CTreeViewNode* first = tree.Root().Children()[1];
  const CTreeViewNode* second = tree.Root().Children()[0];
  ASSERT_EQ(second->m_sHidden, u"two");
  ASSERT_TRUE(second->HasChildren());
  struct CCase {
    std::u16string path;
    const CTreeViewNode* node;
  };
  const CCase cases[] = {
      {u"A", first},
      {u"a", first},
      {Hidden(u"A", u"one"), first},
      {Hidden(u"A", u"two"), second},
      {Hidden(u"A", u"TWO"), nullptr},  // hidden values compare exactly
      {Hidden(u"A", u"three"), nullptr},
      {u"A\tB", second->Children()[0]},  // the chain is tried in turn
      {Hidden(u"A", u"one") + u"\tB", nullptr},
      {u"B", nullptr},
      {u"A\tB\tC", nullptr},
  };
  for (const CCase& c : cases) {
    EXPECT_EQ(tree.FindNodeByPath(c.path), c.node) << std::string(c.path.begin(), c.path.end());
  }
}

TEST(TreeNodesTest, SortedInsertionComparesCodeUnitsAndPutsTheNewestFirst) {
  CTreeNodes tree;
  // The index ignores case: "a" beside "A" needs the same-text flag.
  AddAll(tree, {u"b", u"A", u"a"}, kTreeAllowSameText);
  EXPECT_EQ(ChildTexts(tree, u""), "A,a,b");
  ASSERT_EQ(tree.AddNodeByPath(u"a", u"", u"", u"second", kTreeAllowSameText, u""), 1);
  EXPECT_EQ(tree.Root().Children()[1]->m_sHidden, u"second");
  AddAll(tree, {u"z"}, kTreeInsertFirst);
  AddAll(tree, {u"B"}, kTreeInsertLast | kTreeAllowSameText);
  EXPECT_EQ(ChildTexts(tree, u""), "z,A,a,a,b,B");
  tree.Root().SortChildren(true);
  EXPECT_EQ(ChildTexts(tree, u""), "z,b,a,a,B,A");
}

TEST(TreeNodesTest, CopiesAndMovesWithTheirRefusals) {
  struct CCase {
    const char* what;
    const char16_t* source;  // null: none
    const char16_t* destination;
    int32_t flags;
    int32_t answer;
    int32_t error;
    const char* underDestination;  // the destination's children afterwards
  };
  const CCase cases[] = {
      {"A under its sibling AB", u"A", u"AB", 0, 1, 0, "A,C"},
      {"A under its own child", u"A", u"A/A1", 0, 0, errors::kErrBranchSwapWithOwn, "x"},
      {"A under itself written in another case", u"A", u"a/A1", 0, 0, errors::kErrBranchSwapWithOwn, "x"},
      {"A under itself", u"A", u"A", 0, 0, errors::kErrBranchSwapWithOwn, "A1"},
      {"no source", nullptr, u"AB", 0, 0, errors::kErrNoSourcePath, "C"},
      {"a missing source", u"Q", u"AB", 0, 0, errors::kErrTreePathNotFound, "C"},
      {"a missing destination", u"A", u"Q", 0, 0, errors::kErrTreePathNotFound, "<none>"},
      {"a name taken", u"AB/C", u"", 0, 0, errors::kErrDestinationNameTaken, "A,AB,C"},
      {"a name taken, same text allowed", u"AB/C", u"", kTreeAllowSameText, 1, 0, "A,AB,C,C"},
  };
  for (const bool move : {false, true}) {
    for (const CCase& c : cases) {
      CTreeNodes tree;
      AddAll(tree, {u"A/A1/x", u"AB/C", u"C"});
      const std::u16string source = c.source ? P(c.source) : u"";
      const std::u16string destination = P(c.destination);
      CXError error;
      const int32_t answer = move ? tree.MoveNode(c.source ? &source : nullptr, &destination, c.flags)
                                  : tree.CopyNode(c.source ? &source : nullptr, &destination, c.flags, &error);
      EXPECT_EQ(answer, c.answer) << c.what << (move ? " (move)" : "");
      if (!move) {
        EXPECT_EQ(error.GetId(), c.error) << c.what;
      }
      if (*c.underDestination) {
        EXPECT_EQ(ChildTexts(tree, destination), c.underDestination) << c.what;
      }
      // A move takes the source away; a refused one leaves it.
      if (c.source && c.answer) {
        EXPECT_EQ(tree.FindNodeByPath(source) == nullptr, move) << c.what;
      }
      EXPECT_EQ(tree.Count(), tree.Root().CountDescendants(true)) << c.what;
    }
  }
  // The copy is deep and keeps texts, hidden values and links.
  CTreeNodes tree;
  AddAll(tree, {u"A/A1/x", u"AB"});
  tree.FindNodeByPath(P(u"A/A1"))->m_sHidden = u"h";
  tree.FindNodeByPath(P(u"A/A1"))->m_sLink = u"l.htm";
  const std::u16string source = u"A";
  const std::u16string destination = u"AB";
  ASSERT_EQ(tree.CopyNode(&source, &destination, 0, nullptr), 1);
  const CTreeViewNode* copied = tree.FindNodeByPath(P(u"AB/A/A1/x"));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Parent()->m_sHidden, u"h");
  EXPECT_EQ(copied->Parent()->m_sLink, u"l.htm");
  EXPECT_EQ(tree.Count(), 7);
}

TEST(TreeNodesTest, DeletionsCountAndKeepTheIndexSound) {
  CTreeNodes tree;
  AddAll(tree, {u"A/B/C", u"A/D", u"E"});
  ASSERT_EQ(tree.AddNodeByPath(u"E", u"", u"", u"2", kTreeAllowSameText, u""), 1);
  tree.SetSelectedPath("A\tB");
  EXPECT_EQ(tree.DeleteNode(*tree.FindNodeByPath(P(u"A/B"))), 2);
  EXPECT_EQ(tree.Count(), 4);
  EXPECT_EQ(tree.SelectedPath(), "");  // the selection no longer designates a node
  EXPECT_EQ(tree.FindNodeByPath(P(u"A/B")), nullptr);
  // The first E goes: its chain's next node takes its place in the index.
  EXPECT_EQ(tree.DeleteNode(*tree.FindNodeByPath(u"E")), 1);
  ASSERT_NE(tree.FindNodeByPath(u"e"), nullptr);
  EXPECT_EQ(tree.FindNodeByPath(u"e")->m_sHidden, u"2");
  EXPECT_EQ(tree.DeleteDescendants(tree.Root()), 3);
  EXPECT_EQ(tree.Count(), 0);
  AddAll(tree, {u"A"});
  EXPECT_EQ(tree.Count(), 1);
}

TEST(TreeNodesTest, RenamingToASiblingsTextKeepsBothReachable) {
  CTreeNodes tree;
  AddAll(tree, {u"A/x", u"B/y"});
  const std::u16string text = u"A";
  ASSERT_EQ(tree.ModifyNode(u"B", &text, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_NE(tree.FindNodeByPath(P(u"A/x")), nullptr);
  EXPECT_NE(tree.FindNodeByPath(P(u"A/y")), nullptr);
  EXPECT_EQ(tree.FindNodeByPath(u"B"), nullptr);
  EXPECT_EQ(tree.ModifyNode(u"Q", &text, nullptr, nullptr, nullptr, nullptr), 0);
  // The selected node's path follows its new text.
  tree.SetSelectedPath("A\tx");
  const std::u16string renamed = u"z";
  ASSERT_EQ(tree.ModifyNode(P(u"A/x"), &renamed, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(tree.SelectedPath(), "A\tz");
}

TEST(TreeNodesTest, TheNodeLimitRefusesFurtherNodes) {
  CTreeNodes tree;
  for (int32_t i = 0; i < kTreeNodeLimit; ++i) {
    const std::string name = "n" + std::to_string(i);
    ASSERT_EQ(tree.AddNodeByPath(std::u16string(name.begin(), name.end()), u"", u"", u"", kTreeInsertLast, u""), 1);
  }
  EXPECT_EQ(tree.Count(), kTreeNodeLimit);
  EXPECT_EQ(tree.AddNodeByPath(u"one more", u"", u"", u"", 0, u""), 0);
  const std::u16string source = tree.Root().Children()[0]->GetPath(true);
  const std::u16string destination = tree.Root().Children()[1]->GetPath(true);
  CXError error;
  EXPECT_EQ(tree.CopyNode(&source, &destination, 0, &error), 0);
  // A move's copy step ignores the limit, and the count comes back.
  EXPECT_EQ(tree.MoveNode(&source, &destination, 0), 1);
  EXPECT_EQ(tree.Count(), kTreeNodeLimit);
}

// A level below the depth limit is refused like a node past the node limit, and a
// refused addition leaves the tree as it was: the levels it made above the refused one
// go again. A copy or a move that would carry a branch below the limit stops there.
TEST(TreeNodesTest, TheDepthLimitRefusesDeeperLevels) {
  CTreeNodes tree;
  std::u16string path = u"n";
  for (int32_t level = 2; level <= kTreeDepthLimit; ++level) path += u"\tn";
  ASSERT_EQ(tree.AddNodeByPath(path, u"", u"", u"", 0, u""), 1);
  EXPECT_EQ(tree.Count(), kTreeDepthLimit);
  EXPECT_EQ(tree.AddNodeByPath(path + u"\tdeeper", u"", u"", u"", 0, u""), 0);
  // A new chain one level too deep, and one of 100,000 levels: refused whole, in one pass.
  for (const int32_t levels : {kTreeDepthLimit + 1, 100000}) {
    std::u16string chain;
    for (int32_t level = 0; level < levels; ++level) chain += level ? u"\tc" : u"c";
    EXPECT_EQ(tree.AddNodeByPath(chain, u"", u"", u"", 0, u""), 0) << levels;
    EXPECT_EQ(tree.Count(), kTreeDepthLimit) << levels;
    EXPECT_EQ(tree.FindChild(tree.Root(), u"c"), nullptr) << levels;
  }
  // Under an existing node too: its children stay as they were, and in order.
  AddAll(tree, {u"n/a", u"n/m"});
  std::u16string below = u"n\tb";
  for (int32_t level = 2; level <= kTreeDepthLimit; ++level) below += u"\tb";
  EXPECT_EQ(tree.AddNodeByPath(below, u"", u"", u"", 0, u""), 0);
  EXPECT_EQ(ChildTexts(tree, u"n"), "a,m,n");
  EXPECT_TRUE(tree.FindNodeByPath(u"n")->ChildrenSorted());
  EXPECT_EQ(tree.Count(), kTreeDepthLimit + 2);
  const CTreeViewNode* deepest = tree.FindNodeByPath(path);
  ASSERT_NE(deepest, nullptr);
  EXPECT_EQ(deepest->Level(), kTreeDepthLimit);
  // A chain of two copied below the deepest "n" cannot go deeper: refused, the source
  // stays; moved, it stays where it was.
  AddAll(tree, {u"c/c"});
  CXError error;
  const std::u16string source = u"c";
  EXPECT_EQ(tree.CopyNode(&source, &path, 0, &error), 0);
  EXPECT_EQ(tree.MoveNode(&source, &path, 0), 0);
  EXPECT_NE(tree.FindNodeByPath(u"c\tc"), nullptr);
}

// A path refused at the node limit takes back the levels it made before the last.
TEST(TreeNodesTest, APathRefusedAtTheNodeLimitLeavesNoLevels) {
  CTreeNodes tree;
  for (int32_t i = 0; i < kTreeNodeLimit - 2; ++i) {
    const std::string name = "n" + std::to_string(i);
    ASSERT_EQ(tree.AddNodeByPath(std::u16string(name.begin(), name.end()), u"", u"", u"", kTreeInsertLast, u""), 1);
  }
  EXPECT_EQ(tree.AddNodeByPath(P(u"x/y/z"), u"", u"", u"", 0, u""), 0);
  EXPECT_EQ(tree.Count(), kTreeNodeLimit - 2);
  EXPECT_EQ(tree.FindChild(tree.Root(), u"x"), nullptr);
  AddAll(tree, {u"x/y"});
  EXPECT_EQ(tree.Count(), kTreeNodeLimit);
}

// Children added in order stay known to be in order, so that a sorted addition finds its
// place by halving (the benchmark TreeViewChildren shows the cost per child staying flat);
// an addition out of order makes the node search its children one by one again, and a
// sort in ascending order makes them known in order once more.
TEST(TreeNodesTest, ChildrenInOrderAreKnownToBe) {
  CTreeNodes tree;
  for (int32_t i = 0; i < 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "c%04d", (i * 7919) % 1000);
    const std::string text = name;
    ASSERT_EQ(tree.AddNodeByPath(u"p\t" + std::u16string(text.begin(), text.end()), u"", u"", u"", 0, u""), 1);
  }
  const CTreeViewNode* parent = tree.FindNodeByPath(u"p");
  ASSERT_NE(parent, nullptr);
  EXPECT_TRUE(parent->ChildrenSorted());
  EXPECT_TRUE(std::is_sorted(parent->Children().begin(), parent->Children().end(),
                             [](const CTreeViewNode* a, const CTreeViewNode* b) { return a->Text() < b->Text(); }));
  AddAll(tree, {u"p/zz"}, kTreeInsertLast);
  AddAll(tree, {u"p/a"}, kTreeInsertFirst);
  EXPECT_TRUE(tree.FindNodeByPath(u"p")->ChildrenSorted());
  // Out of order: the sorted addition still goes before the first child not below it.
  AddAll(tree, {u"p/b"}, kTreeInsertFirst);
  EXPECT_FALSE(tree.FindNodeByPath(u"p")->ChildrenSorted());
  AddAll(tree, {u"p/ab"});
  EXPECT_EQ(ChildTexts(tree, u"p").substr(0, 9), "ab,b,a,c0");
  tree.FindNodeByPath(u"p")->SortChildren(false);
  EXPECT_TRUE(tree.FindNodeByPath(u"p")->ChildrenSorted());
  EXPECT_EQ(ChildTexts(tree, u"p").substr(0, 12), "a,ab,b,c0000");
}

// A sorted addition goes before the first child not below its text, however the
// children came to stand: checked against that rule, written out plainly, over additions
// first, last, after a child and sorted, renames, deletions and sorts in random order
// (texts from a small alphabet, so that equal texts meet).
TEST(TreeNodesTest, SortedAdditionsFollowTheRuleAmongChildrenInAnyOrder) {
  std::mt19937 random(20261218);
  CTreeNodes tree;
  AddAll(tree, {u"p"});
  CTreeViewNode& parent = *tree.FindNodeByPath(u"p");
  std::vector<std::u16string> expected;
  const auto text = [&] {
    std::u16string out;
    for (int32_t i = 1 + int32_t(random() % 3); i > 0; --i) out += char16_t(u'a' + random() % 4);
    return out;
  };
  for (int32_t step = 0; step < 1500; ++step) {
    const uint32_t what = random() % 20;
    const std::u16string name = text();
    // Each node its own hidden value, so that its path names it among equal texts.
    const std::string number = std::to_string(step);
    const std::u16string hidden(number.begin(), number.end());
    if (what < 10) {
      const auto at =
          std::find_if(expected.begin(), expected.end(), [&](const std::u16string& t) { return !(t < name); });
      expected.insert(at, name);
      ASSERT_EQ(tree.AddNodeByPath(u"p\t" + name, u"", u"", hidden, kTreeAllowSameText, u""), 1);
    } else if (what < 12) {
      expected.insert(expected.begin(), name);
      ASSERT_EQ(tree.AddNodeByPath(u"p\t" + name, u"", u"", hidden, kTreeAllowSameText | kTreeInsertFirst, u""), 1);
    } else if (what < 14) {
      expected.push_back(name);
      ASSERT_EQ(tree.AddNodeByPath(u"p\t" + name, u"", u"", hidden, kTreeAllowSameText | kTreeInsertLast, u""), 1);
    } else if (expected.empty()) {
      continue;
    } else if (const size_t i = random() % expected.size(); what < 16) {
      // A sibling is inserted without a chain of equal texts: its text is its own.
      const std::u16string own = name + u"." + hidden;
      const bool before = random() % 2 == 0;
      expected.insert(expected.begin() + std::ptrdiff_t(before ? i : i + 1), own);
      const CTreeNodeTexts texts{own, hidden, {}, {}, {}};
      ASSERT_NE(tree.InsertSibling(*parent.Children()[i], texts, before ? 5 : 6), nullptr);
      tree.AddToCount(1);
    } else if (what < 18) {
      expected.erase(expected.begin() + std::ptrdiff_t(i));
      ASSERT_EQ(tree.DeleteNode(*parent.Children()[i]), 1);
    } else if (what < 19) {
      expected[i] = name;
      ASSERT_EQ(tree.ModifyNode(parent.Children()[i]->GetPath(true), &name, nullptr, nullptr, nullptr, nullptr), 1);
    } else if (step % 7 == 0) {
      std::sort(expected.begin(), expected.end());
      parent.SortChildren(false);
    }
    ASSERT_EQ(parent.Children().size(), expected.size()) << step;
    for (size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(parent.Children()[k]->Text(), expected[k]) << step;
  }
}

// Placing children among many costs what it costs among children in order, where a
// sorted addition finds its place by halving, after a child added out of order as well:
// sorted additions one after another, and a child deleted and its text added again, over
// and over. Counted in the steps the placement takes (texts compared, children passed
// over), at sizes up to the node limit; one child looked at in turn per placement would
// cost thousands of times as many at the largest.
TEST(TreeNodesTest, PlacingAmongChildrenOutOfOrderCostsAsInOrder) {
  const auto name = [](int32_t i) {
    char text[16];
    std::snprintf(text, sizeof text, "n%05d", i);
    return u"p\t" + std::u16string(text, text + std::strlen(text));
  };
  struct CStart {
    const char* what;
    const char16_t* path;  // the one child out of order (null: none)
    int32_t flags;
  };
  const CStart starts[] = {
      {"in order", nullptr, 0},
      {"one below the others added last", u"p\ta", kTreeInsertLast},
      {"one above the others added first", u"p\t~", kTreeInsertFirst},
  };
  for (const int32_t n : {1000, 8000, 32000}) {
    SCOPED_TRACE(n);
    std::vector<uint64_t> additions, churn;
    for (const CStart& start : starts) {
      SCOPED_TRACE(start.what);
      CTreeNodes tree;
      AddAll(tree, {u"p/b"});
      if (start.path) {
        ASSERT_EQ(tree.AddNodeByPath(start.path, u"", u"", u"", start.flags, u""), 1);
      }
      EXPECT_EQ(tree.FindNodeByPath(u"p")->ChildrenSorted(), start.path == nullptr);
      uint64_t before = tree.PlacementSteps();
      for (int32_t i = 0; i < n; ++i) ASSERT_EQ(tree.AddNodeByPath(name(i), u"", u"", u"", 0, u""), 1);
      additions.push_back(tree.PlacementSteps() - before);
      before = tree.PlacementSteps();
      for (int32_t i = 0; i < n; ++i) {
        const std::u16string path = name(int32_t(int64_t(i) * 7919 % n));
        ASSERT_EQ(tree.DeleteNode(*tree.FindNodeByPath(path)), 1);
        ASSERT_EQ(tree.AddNodeByPath(path, u"", u"", u"", 0, u""), 1);
      }
      churn.push_back(tree.PlacementSteps() - before);
      EXPECT_EQ(tree.Count(), n + (start.path ? 3 : 2));
    }
    for (size_t road = 1; road < std::size(starts); ++road) {
      SCOPED_TRACE(starts[road].what);
      EXPECT_LE(additions[road], 2 * additions[0]);
      EXPECT_LE(churn[road], 2 * churn[0]);
    }
  }
}

// An addition that meets a failed allocation, wherever it comes (the levels it makes,
// their index entries, the children's order kept for sorted additions), leaves the tree
// as it was: the levels it made go again.
TEST(TreeNodesTest, AFailedAdditionLeavesTheTreeAsItWas) {
  const auto describe = [](CTreeNodes& tree) {
    return std::to_string(tree.Count()) + ":" + ChildTexts(tree, u"") + ":" + ChildTexts(tree, u"p");
  };
  const int64_t runs = RunAllocationSweep([&](int64_t) {
    std::optional<AllocationSweep::Spare> spare(std::in_place);
    auto tree = std::make_unique<CTreeNodes>();
    for (const char16_t* path : {u"p\tm", u"p\tb", u"q"}) {
      (void)tree->AddNodeByPath(path, u"", u"", u"", kTreeInsertLast, u"");
    }
    const std::string before = describe(*tree);
    spare.reset();
    bool added = false;
    try {
      added = tree->AddNodeByPath(P(u"p/c/d/e"), u"", u"", u"", 0, u"") == 1;
    } catch (const std::bad_alloc&) {
    }
    const AllocationSweep::Spare checking;
    if (added) {
      EXPECT_EQ(ChildTexts(*tree, u"p"), "c,m,b");
      EXPECT_NE(tree->FindNodeByPath(P(u"p/c/d/e")), nullptr);
    } else {
      EXPECT_EQ(describe(*tree), before);
      EXPECT_EQ(tree->FindChild(*tree->FindNodeByPath(u"p"), u"c"), nullptr);
    }
    tree.reset();
  });
  EXPECT_GT(runs, 3);
}

TEST(TreeNodesTest, ThePostedExpandedListExpandsWhatItNames) {
  CTreeNodes tree;
  AddAll(tree, {u"A/B", u"C/D"});
  tree.Root().ExpandSubtree();
  const std::string b = Base64Of("A\tB");
  const std::string c = Base64Of("C");
  struct CCase {
    const char* what;
    std::string list;
    std::vector<std::u16string> expanded;
  };
  const CCase cases[] = {
      {"only ''", "''", {}},
      {"'' then a node", "''%26%26" + c, {u"C"}},
      {"two nodes", b + "%26%26" + c, {P(u"A/B"), u"C"}},
      {"unreadable base64 is passed over", "@@@@%26%26" + c, {u"C"}},
      {"a bad length", "QQ%26%26" + c, {u"C"}},
      {"an unknown path", Base64Of("Q") + "%26%26" + c, {u"C"}},
      {"empty pieces", "%26%26%26%26" + c + "%26%26", {u"C"}},
  };
  for (const CCase& k : cases) {
    tree.ApplyExpandedList(k.list);
    for (const std::u16string& path : {std::u16string(u"A"), P(u"A/B"), std::u16string(u"C"), P(u"C/D")}) {
      const bool want = std::find(k.expanded.begin(), k.expanded.end(), path) != k.expanded.end();
      EXPECT_EQ(tree.FindNodeByPath(path)->IsExpanded(), want) << k.what;
    }
    EXPECT_TRUE(tree.Root().IsExpanded());
  }
}

TEST(TreeNodesTest, NodeStatesFollowTheAncestors) {
  CTreeNodes tree;
  AddAll(tree, {u"A/B/C"});
  EXPECT_EQ(tree.GetNodeState(u"Q"), -1);
  EXPECT_EQ(tree.GetNodeState(P(u"A/B")), 2);
  tree.FindNodeByPath(u"A")->ExpandSubtree();
  EXPECT_EQ(tree.GetNodeState(P(u"A/B/C")), 1);
  tree.FindNodeByPath(u"A")->SetExpanded(false);
  EXPECT_EQ(tree.GetNodeState(P(u"A/B")), 2);
}

TEST(TreeNodesTest, EnumerationGoesOnWithTheHeldStateAndComplains) {
  CTreeNodes tree;
  AddAll(tree, {u"A/x", u"A/y", u"B"});
  CTreeViewNode& a = *tree.FindNodeByPath(u"A");
  CXError error;
  EXPECT_EQ(*tree.NextChild(a, 4096, &error), u"x");
  EXPECT_EQ(*tree.NextChild(a, 4, &error), u"y");
  EXPECT_EQ(tree.NextChild(a, 4, &error), nullptr);
  EXPECT_TRUE(error.IsCleared());
  // A node not being enumerated: 310109, and the held enumeration goes on.
  EXPECT_EQ(*tree.NextChild(tree.Root(), 4096, &error), u"A");
  CTreeViewNode& b = *tree.FindNodeByPath(u"B");
  const std::u16string* next = tree.NextChild(b, 4, &error);
  EXPECT_EQ(error.GetId(), errors::kErrBranchGone);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(*next, u"B");
  // Deleting the enumerated node forgets the enumeration.
  tree.DeleteNode(a);
  CXError again;
  EXPECT_EQ(tree.NextChild(*tree.FindNodeByPath(u"B"), 4, &again), nullptr);
}

TEST(TreeNodesTest, SelectionByPathOrBase64) {
  CTreeNodes tree;
  AddAll(tree, {u"A/B"});
  EXPECT_EQ(tree.SelectNode(P(u"a/b")), 1);
  EXPECT_EQ(tree.SelectedPath(), "A\tB");
  tree.SetSelectedPath("");
  const std::string encoded = Base64Of("A\tB");
  EXPECT_EQ(tree.SelectNode(std::u16string(encoded.begin(), encoded.end())), 1);
  EXPECT_EQ(tree.SelectedPath(), "A\tB");
  EXPECT_EQ(tree.SelectNode(u"Q"), 0);
  EXPECT_EQ(tree.SelectNode(u"@@@@"), 0);
  EXPECT_EQ(tree.SelectedPath(), "A\tB");
}

TEST(TreeNodesTest, NodeIdentifiersStayUniqueAcrossThreads) {
  std::vector<std::vector<uint64_t>> ids(4);
  std::vector<std::thread> threads;
  for (auto& list : ids) {
    threads.emplace_back([&list] {
      for (int i = 0; i < 2000; ++i) list.push_back(CTreeViewNode().Id());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<uint64_t> all;
  for (const auto& list : ids) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), 8000u);
}

}  // namespace tree_nodes_test
}  // namespace qz::test
