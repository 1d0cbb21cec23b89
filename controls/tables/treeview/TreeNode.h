#pragma once
// The tree of a tree-view table: one CTreeNode per row, the rows held in depth-first
// order (a node, then its whole subtree, then its next sibling). CTreeRows keeps the
// row-to-node array beside the list's rows and answers the tree's questions by row:
// levels, parents, children, visibility, display positions.
//
// Display positions are read on every displayed row, so visibility is kept in a
// Fenwick tree over the rows' visible flags: the display index of a row and the row at
// a display index cost O(log n) whatever the tree's size. Changes in the middle of the
// array (insertion, deletion, moves) only mark the cached row numbers and the Fenwick
// tree stale; the next question rebuilds them in one pass. Appends keep them fresh.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qz {

class CTreeNode {
 public:
  static constexpr uint32_t kExpanded = 0x1;
  static constexpr uint32_t kCreated = 0x2;

  CTreeNode() = default;
  CTreeNode(const CTreeNode&) = delete;
  CTreeNode& operator=(const CTreeNode&) = delete;

  bool IsExpanded() const { return (m_nFlags & kExpanded) != 0; }
  void SetExpanded(bool on) { m_nFlags = on ? (m_nFlags | kExpanded) : (m_nFlags & ~kExpanded); }
  CTreeNode* Parent() const { return m_pParent; }
  CTreeNode* LastChild() const { return m_pLastChild; }
  CTreeNode* PreviousSibling() const { return m_pPrevious; }
  CTreeNode* NextSibling() const { return m_pNext; }
  int32_t DescendantCount() const { return m_nCount; }
  bool HasChildren() const { return m_pLastChild != nullptr; }

  // Recomputes the descendant count of every ancestor, from the parent upwards.
  void RecountAncestors();
  // The other node takes this node's place: expanded bit, links, images and count;
  // this node is left unlinked.
  void CopyInto(CTreeNode& other);
  // Exchanges the places of two nodes in the tree (neither an ancestor of the other).
  void SwapWith(CTreeNode& other);
  // Unlinks the node from its siblings and parent; the ancestors are recounted.
  void Detach();
  // Links the node as a child of `parent` (null: top level, where `previous` alone
  // places it) right after `previous` (null: first). Counts are not touched.
  void LinkAfter(CTreeNode* parent, CTreeNode* previous, CTreeNode* topLast);
  CTreeNode* ChildAt(int64_t n) const;
  int64_t ChildCount() const;
  // Row offset of the n-th child from the node; a negative n (or one past the last
  // child) gives the offset after the subtree.
  int64_t OffsetOfChild(int64_t n) const;
  bool IsAncestor(const CTreeNode* node) const;
  void CollapseSubtree();
  void ExpandSubtree();
  bool IsVisible() const;
  int32_t Depth() const;

  std::u16string m_sCollapsedImage;
  std::u16string m_sExpandedImage;

 private:
  friend class CTreeRows;
  CTreeNode* FirstChild() const;
  void SubtreeFlags(bool expand);

  uint32_t m_nFlags = kExpanded | kCreated;
  CTreeNode* m_pParent = nullptr;
  CTreeNode* m_pLastChild = nullptr;
  CTreeNode* m_pPrevious = nullptr;
  CTreeNode* m_pNext = nullptr;
  int32_t m_nCount = 0;
  int32_t m_nSpare = -1;
  int64_t m_nRow = -1;  // cached row number (CTreeRows keeps it)
};

// The visible flags of the rows: a bit per row, and a Fenwick tree over the number of
// visible rows of each block of 64 rows. Counting and selecting visible rows reads
// the Fenwick tree (one entry per 64 rows, so it stays in cache for a million rows)
// and one word of bits.
class CVisibleRows {
 public:
  int64_t Size() const { return m_nSize; }
  void Clear();
  void Assign(const std::vector<uint8_t>& flags);
  void Append(bool visible);
  void PopBack();
  bool Get(int64_t row) const { return (m_tabBits[size_t(row >> 6)] >> (row & 63)) & 1u; }
  void Set(int64_t row, bool visible);
  // Visible rows before the row.
  int64_t Prefix(int64_t row) const;
  // The row of the visible row of that index (0-based); -1 beyond.
  int64_t Select(int64_t index) const;
  // First visible row at or after the row; -1 none.
  int64_t NextFrom(int64_t row) const;

 private:
  void AddToBlock(size_t block, int32_t delta);
  std::vector<uint64_t> m_tabBits;
  std::vector<int32_t> m_tabFenwick = std::vector<int32_t>(1, 0);  // 1-based over blocks
  int64_t m_nSize = 0;
};

// What keeps another array of rows in step with the tree's row array.
class ITreeRowStore {
 public:
  // The rows first .. first + order.size() - 1 are reordered: the row now at first + i
  // is the one that was at order[i].
  virtual void PermuteRows(int64_t first, const std::vector<int64_t>& order) = 0;

 protected:
  ~ITreeRowStore() = default;
};

class CTreeRows {
 public:
  static constexpr int64_t kNoRow = -1;
  static constexpr int64_t kTopLevel = -2;

  CTreeRows() = default;
  CTreeRows(const CTreeRows&) = delete;
  CTreeRows& operator=(const CTreeRows&) = delete;
  ~CTreeRows();

  void SetRowStore(ITreeRowStore* store) { m_pStore = store; }
  int64_t Size() const { return static_cast<int64_t>(m_tabNodes.size()); }
  CTreeNode* Node(int64_t row) const {
    return row >= 0 && row < Size() ? m_tabNodes[static_cast<size_t>(row)].get() : nullptr;
  }
  int64_t RowOf(const CTreeNode* node);
  void Clear();

  // --- Structure by row (rows without node answer as the tree-view table says) ---
  int32_t Level(int64_t row) const;
  int64_t ParentRow(int64_t row);
  int64_t ChildRow(int64_t row, int64_t n);
  int64_t TopLevelRow(int64_t n) const;
  int64_t TopLevelCount() const;
  // Row position where a new node goes under `parent` (-1: top level) as its n-th child
  // (-1: last).
  int64_t InsertPosition(int64_t parent, int64_t n) const;

  // --- Changes ---
  // A new node at row `position` as the n-th child of `parent` (-1 top level, where n
  // is ignored: the position places it). Every ancestor counts one more. Answers the
  // node.
  CTreeNode* InsertNode(int64_t position, int64_t parent, int64_t n, bool expanded);
  // Appends a top-level node or a last child of `parent` at the end of the rows (the
  // parent's subtree must end the array): the bulk form, O(log n).
  CTreeNode* AppendNode(int64_t parent, bool expanded);
  // Removes the node of a row that has no children (its ancestors count one less).
  void RemoveLeaf(int64_t row);
  // Exchanges the subtrees of two rows: errors 310099 (one holds the other) and 310182
  // (row + 1, no node).
  void SwapSubtrees(int64_t a, int64_t b);
  // Moves a subtree: target -1 makes it the last top-level subtree; with `asChild` it
  // becomes the target's last child, else the target's next sibling. Answers the row
  // where the moved node now stands. Errors 310099 and 310182.
  int64_t MoveSubtree(int64_t row, int64_t target, bool asChild);
  // Sorts the children of a row (-1: the top level) with `less` on rows, each child
  // with its block; with `recursive` every group below too.
  void SortChildren(int64_t parent, const std::function<bool(int64_t, int64_t)>& less, bool recursive);
  // Rows added at the end in bulk, without nodes: each gets a top-level node, then the
  // whole tree is relinked.
  void AppendTopLevelInBulk(int64_t count, bool expanded);
  // Rebuilds links and counts from the parent pointers and the row order.
  void RelinkAll();
  // Relinks the rows start .. end whose parent is the node of `parent` (-1: top level).
  void RelinkRange(int64_t start, int64_t end, int64_t parent);

  // --- Expansion (answers whether a flag changed) ---
  bool Expand(int64_t row);
  bool Collapse(int64_t row);
  void SetSubtree(int64_t row, bool expand);
  void SetAll(bool expand);

  // --- Visibility ---
  bool IsVisible(int64_t row);
  // Number of visible rows before the row.
  int64_t DisplayIndex(int64_t row);
  // The row shown at a display index, -1 beyond.
  int64_t RowAtDisplayIndex(int64_t index);
  // First visible row at or after `row` (-1 none); last visible row at or before it.
  int64_t FirstVisibleFrom(int64_t row);
  // The visible row after the row: a collapsed subtree is stepped over whole, so from
  // a visible row the answer costs one step.
  int64_t NextVisible(int64_t row);
  int64_t LastVisibleUpTo(int64_t row);
  int64_t VisibleCount();

  // Checks every invariant against a recomputation (tests): empty when sound.
  std::string CheckInvariants();

 private:
  void RefreshRows();
  void RefreshVisibility();
  void SetVisibleFlag(int64_t row, bool visible);
  void RecomputeSubtreeVisibility(int64_t row);
  void ApplyOrder(int64_t first, const std::vector<int64_t>& order);
  void CheckMoveRow(int64_t row) const;

  std::vector<std::unique_ptr<CTreeNode>> m_tabNodes;
  bool m_bRowsStale = false;
  CVisibleRows m_oVisible;
  bool m_bVisibilityStale = false;
  CTreeNode* m_pTopLast = nullptr;  // last top-level node
  ITreeRowStore* m_pStore = nullptr;
};

}  // namespace qz
