#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "controls/tables/treeview/TreeNode.h"
#include "foundation/errors/XError.h"
#include "foundation/testing/AllocationSweep.h"

namespace qz {
namespace tree_node_test {

// A plain tree of ids beside the row array: the depth-first order of the model must be
// the one this naive tree flattens to after every change.
struct CRefNode {
  int id;
  bool expanded = true;
  std::vector<std::unique_ptr<CRefNode>> children;
  CRefNode* parent = nullptr;
};

struct CRefTree {
  CRefNode root{-1};
  void Flatten(const CRefNode& node, int depth, bool visible, std::vector<std::string>& out) const {
    for (const auto& child : node.children) {
      out.push_back(std::to_string(child->id) + "@" + std::to_string(depth) + (visible ? "v" : "h"));
      Flatten(*child, depth + 1, visible && child->expanded, out);
    }
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    Flatten(root, 0, true, out);
    return out;
  }
  // The node of a row (depth-first numbering).
  CRefNode* AtRow(int64_t row) {
    CRefNode* found = nullptr;
    int64_t n = 0;
    Walk(root, row, n, found);
    return found;
  }
  void Walk(CRefNode& node, int64_t row, int64_t& n, CRefNode*& found) {
    for (auto& child : node.children) {
      if (found) return;
      if (n++ == row) {
        found = child.get();
        return;
      }
      Walk(*child, row, n, found);
    }
  }
  static size_t IndexIn(const CRefNode& node) {
    const auto& siblings = node.parent->children;
    for (size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i].get() == &node) return i;
    }
    return siblings.size();
  }
  static std::unique_ptr<CRefNode> Take(CRefNode& node) {
    auto& siblings = node.parent->children;
    const size_t i = IndexIn(node);
    std::unique_ptr<CRefNode> owned = std::move(siblings[i]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(i));
    return owned;
  }
  static bool IsUnder(const CRefNode* node, const CRefNode* ancestor) {
    for (const CRefNode* up = node->parent; up; up = up->parent) {
      if (up == ancestor) return true;
    }
    return false;
  }
};

std::u16string Tag(int id) {
  const std::string digits = std::to_string(id);
  return std::u16string(digits.begin(), digits.end());
}
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::vector<std::string> ModelRows(CTreeRows& rows) {
  std::vector<std::string> out;
  for (int64_t r = 0; r < rows.Size(); ++r) {
    out.push_back(Narrow(rows.Node(r)->m_sCollapsedImage) + "@" + std::to_string(rows.Level(r)) +
                  (rows.IsVisible(r) ? "v" : "h"));
  }
  return out;
}


// Builds a small tree from (parent row, expanded) pairs appended in order.
void Build(CTreeRows& rows, const std::vector<int64_t>& parents) {
  for (int64_t parent : parents) {
    CTreeNode* node = rows.AppendNode(parent, true);
    node->m_sCollapsedImage = Tag(static_cast<int>(rows.Size() - 1));
  }
}

}  // namespace tree_node_test

// Random inserts, deletions, moves, swaps, expansions and sorts against the naive tree.
TEST(TreeNodeModel, RandomChangesKeepDepthFirstOrderAndCounts) {
  using namespace tree_node_test;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    CTreeRows rows;
    CRefTree ref;
    int nextId = 0;
    for (int step = 0; step < 400; ++step) {
      const int64_t size = rows.Size();
      const auto pick = [&](int64_t bound) { return static_cast<int64_t>(random() % uint32_t(bound)); };
      const int op = size < 3 ? 0 : static_cast<int>(random() % 7);
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " + std::to_string(op));
      if (op == 0 || op == 1) {  // insert as the n-th child of a row, or at the top level
        const int64_t parent = size == 0 || pick(4) == 0 ? -1 : pick(size);
        const int64_t n = pick(5) - 1;
        const int id = nextId++;
        auto fresh = std::make_unique<CRefNode>();
        fresh->id = id;
        CRefNode* under = parent < 0 ? &ref.root : ref.AtRow(parent);
        fresh->parent = under;
        const size_t at = n < 0 || size_t(n) > under->children.size() ? under->children.size() : size_t(n);
        under->children.insert(under->children.begin() + static_cast<std::ptrdiff_t>(at), std::move(fresh));
        const int64_t position = rows.InsertPosition(parent, n);
        CTreeNode* node = rows.InsertNode(position, parent, parent < 0 ? -1 : n, true);
        node->m_sCollapsedImage = Tag(id);
      } else if (op == 2) {  // delete a leaf
        const int64_t row = pick(size);
        if (rows.Node(row)->HasChildren()) continue;
        static_cast<void>(CRefTree::Take(*ref.AtRow(row)));
        rows.RemoveLeaf(row);
      } else if (op == 3) {  // move
        const int64_t row = pick(size);
        const int64_t target = pick(size + 1) - 1;
        const bool asChild = pick(2) == 1;
        CRefNode* node = ref.AtRow(row);
        CRefNode* targetNode = target < 0 ? nullptr : ref.AtRow(target);
        if (targetNode && (targetNode == node || CRefTree::IsUnder(targetNode, node))) {
          if (targetNode != node) {
            EXPECT_THROW(rows.MoveSubtree(row, target, asChild), CXError);
          }
          continue;
        }
        auto owned = CRefTree::Take(*node);
        if (!targetNode) {
          owned->parent = &ref.root;
          ref.root.children.push_back(std::move(owned));
        } else if (asChild) {
          owned->parent = targetNode;
          targetNode->children.push_back(std::move(owned));
        } else {
          CRefNode* parent = targetNode->parent;
          owned->parent = parent;
          parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(CRefTree::IndexIn(*targetNode)) + 1,
                                  std::move(owned));
        }
        const int64_t now = rows.MoveSubtree(row, target, asChild);
        EXPECT_EQ(rows.Node(now)->m_sCollapsedImage, Tag(node->id));
      } else if (op == 4) {  // swap
        const int64_t a = pick(size);
        const int64_t b = pick(size);
        CRefNode* x = ref.AtRow(a);
        CRefNode* y = ref.AtRow(b);
        if (x == y) continue;
        if (CRefTree::IsUnder(x, y) || CRefTree::IsUnder(y, x)) {
          EXPECT_THROW(rows.SwapSubtrees(a, b), CXError);
          continue;
        }
        CRefNode* px = x->parent;
        CRefNode* py = y->parent;
        const size_t ix = CRefTree::IndexIn(*x);
        const size_t iy = CRefTree::IndexIn(*y);
        std::swap(px->children[ix], py->children[iy]);
        x->parent = py;
        y->parent = px;
        rows.SwapSubtrees(a, b);
      } else if (op == 5) {  // expand or collapse
        const int64_t row = pick(size);
        CRefNode* node = ref.AtRow(row);
        if (pick(2)) {
          rows.Collapse(row);
          node->expanded = false;
        } else if (rows.Node(row)->HasChildren()) {
          rows.Expand(row);
          for (CRefNode* up = node; up != &ref.root; up = up->parent) up->expanded = true;
        }
      } else {  // sort every group by descending id
        const auto idOf = [&](int64_t r) { return std::stoi(Narrow(rows.Node(r)->m_sCollapsedImage)); };
        rows.SortChildren(-1, [&](int64_t a, int64_t b) { return idOf(a) > idOf(b); }, true);
        std::function<void(CRefNode&)> sortAll = [&](CRefNode& node) {
          std::stable_sort(node.children.begin(), node.children.end(),
                           [](const auto& a, const auto& b) { return a->id > b->id; });
          for (auto& child : node.children) sortAll(*child);
        };
        sortAll(ref.root);
      }
      ASSERT_EQ(ModelRows(rows), ref.Rows());
      ASSERT_EQ(rows.CheckInvariants(), "");
    }
  }
}

// Row questions on a fixed tree:
//   0 A            (top)
//   1   B
//   2     C
//   3   D
//   4 E            (top)
//   5   F
TEST(TreeNodeModel, RowQuestionsOnAFixedTree) {
  using namespace tree_node_test;
  CTreeRows rows;
  Build(rows, {-1, 0, 1, 0, -1, 4});
  struct Case {
    int64_t row;
    int64_t parent;
    int32_t level;
    int64_t children;
    int32_t count;
  };
  const Case cases[] = {{0, -2, 0, 2, 3}, {1, 0, 1, 1, 1}, {2, 1, 2, 0, 0},
                        {3, 0, 1, 0, 0},  {4, -2, 0, 1, 1}, {5, 4, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(rows.ParentRow(c.row), c.parent);
    EXPECT_EQ(rows.Level(c.row), c.level);
    EXPECT_EQ(rows.Node(c.row)->ChildCount(), c.children);
    EXPECT_EQ(rows.Node(c.row)->DescendantCount(), c.count);
  }
  EXPECT_EQ(rows.ParentRow(6), -1);
  EXPECT_EQ(rows.Level(6), -1);
  EXPECT_EQ(rows.TopLevelCount(), 2);
  EXPECT_EQ(rows.TopLevelRow(1), 4);
  EXPECT_EQ(rows.TopLevelRow(2), -1);
  EXPECT_EQ(rows.ChildRow(0, 1), 3);
  EXPECT_EQ(rows.ChildRow(-1, 1), 4);
  EXPECT_EQ(rows.ChildRow(0, 2), -1);
  EXPECT_EQ(rows.Node(0)->OffsetOfChild(1), 3);
  EXPECT_EQ(rows.Node(0)->OffsetOfChild(-1), 4);
  // Child index 0 under a parent lands right after the parent; -1 after its subtree.
  EXPECT_EQ(rows.InsertPosition(0, 0), 1);
  EXPECT_EQ(rows.InsertPosition(0, -1), 4);
  EXPECT_EQ(rows.InsertPosition(-1, 1), 4);
  EXPECT_EQ(rows.InsertPosition(-1, -1), 6);
  EXPECT_TRUE(rows.Node(2)->IsAncestor(rows.Node(0)));
  EXPECT_FALSE(rows.Node(3)->IsAncestor(rows.Node(1)));
}

TEST(TreeNodeModel, CollapsedSubtreesCountAsOneDisplayedRow) {
  using namespace tree_node_test;
  CTreeRows rows;
  Build(rows, {-1, 0, 1, 0, -1, 4});
  EXPECT_TRUE(rows.Collapse(1));
  EXPECT_FALSE(rows.IsVisible(2));
  EXPECT_EQ(rows.DisplayIndex(3), 2);
  EXPECT_EQ(rows.RowAtDisplayIndex(2), 3);
  EXPECT_EQ(rows.FirstVisibleFrom(2), 3);
  EXPECT_EQ(rows.LastVisibleUpTo(2), 1);
  EXPECT_TRUE(rows.Collapse(0));
  EXPECT_EQ(rows.VisibleCount(), 3);
  EXPECT_EQ(rows.RowAtDisplayIndex(1), 4);
  EXPECT_EQ(rows.RowAtDisplayIndex(3), -1);
  // Expanding a deep node expands its collapsed ancestors too.
  EXPECT_TRUE(rows.Expand(1));
  EXPECT_TRUE(rows.Node(0)->IsExpanded());
  EXPECT_TRUE(rows.IsVisible(2));
  EXPECT_EQ(rows.VisibleCount(), 6);
  // A leaf cannot be expanded; collapsing it only clears its flag.
  EXPECT_FALSE(rows.Expand(2));
  EXPECT_TRUE(rows.Collapse(2));
  EXPECT_EQ(rows.VisibleCount(), 6);
  rows.SetSubtree(0, false);
  EXPECT_FALSE(rows.Node(1)->IsExpanded());
  EXPECT_EQ(rows.VisibleCount(), 3);
  rows.SetAll(true);
  EXPECT_EQ(rows.VisibleCount(), 6);
  EXPECT_EQ(rows.CheckInvariants(), "");
}

TEST(TreeNodeModel, MovesAndSwapsRefuseOwnSubtreesAndMissingRows) {
  using namespace tree_node_test;
  CTreeRows rows;
  Build(rows, {-1, 0, 1, 0, -1, 4});
  const auto before = ModelRows(rows);
  const auto errorOf = [](auto&& call) {
    try {
      call();
    } catch (const CXError& error) {
      return error.GetId();
    }
    return 0;
  };
  EXPECT_EQ(errorOf([&] { rows.MoveSubtree(0, 2, true); }), 310099);
  EXPECT_EQ(errorOf([&] { rows.SwapSubtrees(1, 2); }), 310099);
  EXPECT_EQ(errorOf([&] { rows.SwapSubtrees(1, 9); }), 310182);
  EXPECT_EQ(errorOf([&] { rows.MoveSubtree(9, 1, false); }), 310182);
  EXPECT_EQ(ModelRows(rows), before);
  // Moving a row onto itself changes nothing; to -1 makes it the last top-level row.
  EXPECT_EQ(rows.MoveSubtree(1, 1, true), 1);
  EXPECT_EQ(rows.MoveSubtree(1, -1, false), 4);
  EXPECT_EQ(rows.ParentRow(4), -2);
  EXPECT_EQ(rows.TopLevelCount(), 3);
  EXPECT_EQ(rows.CheckInvariants(), "");
}

// Node operations used by the table when a row is inserted over an existing node.
TEST(TreeNodeModel, CopyIntoHandsOverLinksAndDetachRecounts) {
  using namespace tree_node_test;
  CTreeRows rows;
  Build(rows, {-1, 0, 1, 1, 0});
  CTreeNode* b = rows.Node(1);
  CTreeNode other;
  b->CopyInto(other);
  EXPECT_EQ(other.Parent(), rows.Node(0));
  EXPECT_EQ(rows.Node(2)->Parent(), &other);
  EXPECT_EQ(other.DescendantCount(), 2);
  EXPECT_EQ(b->Parent(), nullptr);
  other.CopyInto(*b);  // back in place
  rows.Node(3)->Detach();
  EXPECT_EQ(rows.Node(1)->DescendantCount(), 1);
  EXPECT_EQ(rows.Node(0)->DescendantCount(), 3);
  rows.Node(2)->Detach();
  EXPECT_EQ(rows.Node(1)->DescendantCount(), 0);
  EXPECT_FALSE(rows.Node(1)->HasChildren());
}

}  // namespace qz

namespace qz {

// Visibility over many 64-row blocks: appended rows, random collapses and expansions,
// long hidden runs that the next-visible step must cross.
TEST(TreeNodeModel, VisibilityAcrossManyBlocks) {
  std::mt19937 random(7);
  CTreeRows rows;
  for (int64_t r = 0; r < 3000; ++r) {
    const int64_t parent = r == 0 || random() % 5 == 0 ? -1 : rows.RowOf(rows.Node(r - 1)) - int64_t(random() % 2);
    const CTreeNode* above = rows.Node(parent);
    // A new last child is appended only under a node whose subtree ends the rows.
    const bool endsRows = above && parent + above->DescendantCount() == rows.Size() - 1;
    static_cast<void>(rows.AppendNode(endsRows ? parent : -1, true));
  }
  ASSERT_EQ(rows.CheckInvariants(), "");
  for (int round = 0; round < 200; ++round) {
    const int64_t row = int64_t(random() % 3000);
    if (random() % 3) {
      rows.Collapse(row);
    } else {
      rows.Expand(row);
    }
    if (round % 20 == 0) {
      ASSERT_EQ(rows.CheckInvariants(), "") << round;
    }
  }
  // Walking with NextVisible meets exactly the visible rows.
  int64_t walked = 0;
  for (int64_t row = rows.FirstVisibleFrom(0); row >= 0; row = rows.NextVisible(row)) {
    ASSERT_EQ(rows.DisplayIndex(row), walked);
    ++walked;
  }
  EXPECT_EQ(walked, rows.VisibleCount());
  // Removing rows from the end keeps the counts.
  for (int i = 0; i < 130; ++i) {
    const int64_t last = rows.Size() - 1;
    rows.RemoveLeaf(last);
  }
  EXPECT_EQ(rows.CheckInvariants(), "");
}

// A node added while an allocation fails (the row array growing, a new block of the
// visibility bits) leaves the rows as they were, and the next addition is made: appended
// at a block's end, under an expanded node, and inserted among the rows.
TEST(TreeNodeModel, ANodeThatMeetsAFailedAllocationLeavesTheRowsAsTheyWere) {
  using test::AllocationSweep;
  using test::RunAllocationSweep;
  const struct {
    int64_t nRows;    // rows before the addition
    int64_t nParent;  // the new node's parent (-1: the top level)
    bool bAppended;   // at the end, else as the parent's first child
  } kCases[] = {{64, -1, true}, {63, 62, true}, {8, 0, false}, {128, 127, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.nRows);
    const int64_t runs = RunAllocationSweep([&](int64_t) {
      std::optional<AllocationSweep::Spare> spare(std::in_place);
      auto rows = std::make_unique<CTreeRows>();
      for (int64_t r = 0; r < c.nRows; ++r) static_cast<void>(rows->AppendNode(r == 0 ? -1 : r - 1, true));
      rows->Collapse(0);
      const int64_t visible = rows->VisibleCount();
      spare.reset();
      bool added = false;
      try {
        added = (c.bAppended ? rows->AppendNode(c.nParent, true)
                             : rows->InsertNode(c.nParent + 1, c.nParent, 0, true)) != nullptr;
      } catch (const std::bad_alloc&) {
      }
      const AllocationSweep::Spare checking;
      EXPECT_EQ(rows->CheckInvariants(), "");
      EXPECT_EQ(rows->Size(), c.nRows + (added ? 1 : 0));
      if (!added) {
        EXPECT_EQ(rows->VisibleCount(), visible);
        EXPECT_NE(rows->AppendNode(-1, true), nullptr);
        EXPECT_EQ(rows->CheckInvariants(), "");
      }
      rows.reset();
    });
    EXPECT_GT(runs, 1);
  }
}

}  // namespace qz
