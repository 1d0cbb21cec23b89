/*
 * Keeps a tree as a flat array of rows in which a parent comes right before its whole subtree, and
 * answers which rows are visible. The nodes carry the links (parent, last child, siblings) and a
 * count of all rows below them, so a subtree is the node's row plus the next m_nCount rows.
 * Structural changes update links and counts at once, while row numbers and visibility may just be
 * marked stale and are rebuilt by the next question that needs them. Visibility sits in a bit set
 * with a Fenwick tree over 64-row blocks, which turns rows into display positions and back without
 * a full scan.
 */
#include "controls/tables/treeview/TreeNode.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"

namespace qz {

// ---- CTreeNode ------------------------------------------------------------------------

void CTreeNode::RecountAncestors() {
  // Works upwards, so each level sums child counts that the level below has just corrected. The
  // children's own counts must be right at the start. A child adds its count plus one for itself:
  // children with counts 2 and 0 give 4.
  for (CTreeNode* node = m_pParent; node; node = node->m_pParent) {
    int32_t count = 0;
    for (CTreeNode* child = node->m_pLastChild; child; child = child->m_pPrevious) count += child->m_nCount + 1;
    node->m_nCount = count;
  }
}

// Only the last child is stored, so the first is found by walking back through the siblings, at a
// cost that grows with their number.
CTreeNode* CTreeNode::FirstChild() const {
  CTreeNode* child = m_pLastChild;
  while (child && child->m_pPrevious) child = child->m_pPrevious;
  return child;
}

// Puts the other node in this one's place: it takes the links and count, and the neighbours that
// pointed here are redirected to it. The row number is not copied, and a tree's m_pTopLast, which
// a node cannot reach, is left as it was.
void CTreeNode::CopyInto(CTreeNode& other) {
  other.SetExpanded(IsExpanded());
  other.m_pParent = m_pParent;
  other.m_pLastChild = m_pLastChild;
  other.m_pPrevious = m_pPrevious;
  other.m_pNext = m_pNext;
  other.m_sCollapsedImage = m_sCollapsedImage;
  other.m_sExpandedImage = m_sExpandedImage;
  other.m_nCount = m_nCount;
  if (m_pParent && m_pParent->m_pLastChild == this) m_pParent->m_pLastChild = &other;
  for (CTreeNode* child = m_pLastChild; child; child = child->m_pPrevious) child->m_pParent = &other;
  if (m_pPrevious) m_pPrevious->m_pNext = &other;
  if (m_pNext) m_pNext->m_pPrevious = &other;
  // With its links cleared, this node no longer leads into the tree that the other one now belongs
  // to.
  m_pParent = m_pLastChild = m_pPrevious = m_pNext = nullptr;
  m_nCount = 0;
}

// Exchanges the places of two nodes; each keeps its own children and count, so whole subtrees
// change places. Neither may be an ancestor of the other, which SwapSubtrees checks before
// calling.
void CTreeNode::SwapWith(CTreeNode& other) {
  if (&other == this) return;
  CTreeNode* a = this;
  CTreeNode* b = &other;
  // Adjacent siblings: b right after a (or the other way round).
  if (b->m_pNext == a) std::swap(a, b);
  CTreeNode* parentA = a->m_pParent;
  CTreeNode* parentB = b->m_pParent;
  // Noted before the links change, because afterwards the parents' last-child pointers can no
  // longer be matched with the old places.
  const bool aLast = parentA && parentA->m_pLastChild == a;
  const bool bLast = parentB && parentB->m_pLastChild == b;
  // Neighbours need their own branch: a plain exchange of the sibling pointers would make each
  // node point at itself. They share a parent, so the parent links stay.
  if (a->m_pNext == b) {
    CTreeNode* before = a->m_pPrevious;
    CTreeNode* after = b->m_pNext;
    b->m_pPrevious = before;
    b->m_pNext = a;
    a->m_pPrevious = b;
    a->m_pNext = after;
    if (before) before->m_pNext = b;
    if (after) after->m_pPrevious = a;
    if (bLast && parentA) parentA->m_pLastChild = a;
  } else {
    std::swap(a->m_pPrevious, b->m_pPrevious);
    std::swap(a->m_pNext, b->m_pNext);
    std::swap(a->m_pParent, b->m_pParent);
    if (a->m_pPrevious) a->m_pPrevious->m_pNext = a;
    if (a->m_pNext) a->m_pNext->m_pPrevious = a;
    if (b->m_pPrevious) b->m_pPrevious->m_pNext = b;
    if (b->m_pNext) b->m_pNext->m_pPrevious = b;
    if (aLast) parentA->m_pLastChild = b;
    if (bLast) parentB->m_pLastChild = a;
  }
  // Both passes are needed. The first may sum a branch whose count is still old; the second
  // corrects that branch and then the ancestors the two nodes share.
  a->RecountAncestors();
  b->RecountAncestors();
}

// Takes the node with its subtree out of its siblings and parent. Its own children and count stay,
// so MoveSubtree can link the block in elsewhere as it is.
void CTreeNode::Detach() {
  if (m_pPrevious) m_pPrevious->m_pNext = m_pNext;
  if (m_pNext) m_pNext->m_pPrevious = m_pPrevious;
  CTreeNode* parent = m_pParent;
  if (parent && parent->m_pLastChild == this) parent->m_pLastChild = m_pPrevious;
  m_pPrevious = m_pNext = nullptr;
  if (parent) {
    m_pParent = nullptr;
    // Recount from the old parent upwards: a child of it stands in for this node.
    if (!parent->m_pLastChild) parent->m_nCount = 0;
    // RecountAncestors starts at a node's parent, and this node has just lost its own; the
    // temporary node makes the recount begin at the old parent.
    CTreeNode probe;
    probe.m_pParent = parent;
    probe.RecountAncestors();
  }
}

// Links a node that is currently unlinked behind the given sibling, or in front of the first one
// if there is none. topLast matters only for a first top-level node. Ancestor counts and the
// tree's last top-level node are not updated here; the callers do that.
void CTreeNode::LinkAfter(CTreeNode* parent, CTreeNode* previous, CTreeNode* topLast) {
  m_pParent = parent;
  m_pPrevious = previous;
  if (previous) {
    m_pNext = previous->m_pNext;
  } else if (parent) {
    m_pNext = parent->FirstChild();
  } else {
    // The first top-level node: the old first follows (found from the last).
    CTreeNode* first = topLast;
    while (first && first->m_pPrevious) first = first->m_pPrevious;
    m_pNext = first;
  }
  if (m_pPrevious) m_pPrevious->m_pNext = this;
  if (m_pNext) m_pNext->m_pPrevious = this;
  // With a next sibling present, the parent's last child stays the same.
  if (parent && !m_pNext) parent->m_pLastChild = this;
}

CTreeNode* CTreeNode::ChildAt(int64_t n) const {
  if (n < 0) return nullptr;
  CTreeNode* child = FirstChild();
  for (; child && n > 0; --n) child = child->m_pNext;
  return child;
}

int64_t CTreeNode::ChildCount() const {
  int64_t count = 0;
  for (CTreeNode* child = m_pLastChild; child; child = child->m_pPrevious) ++count;
  return count;
}

// Distance in rows from this node to its n-th child. With children of counts 2 and 0 the offsets
// are 1 and 4; a negative n, or one past the last child, gives 5, the row just after the subtree.
int64_t CTreeNode::OffsetOfChild(int64_t n) const {
  if (n < 0) return int64_t(m_nCount) + 1;
  int64_t offset = 1;
  CTreeNode* child = FirstChild();
  for (; child && n > 0; --n, child = child->m_pNext) offset += int64_t(child->m_nCount) + 1;
  return offset;
}

// Asks whether the argument lies above this node, not the reverse. A node is not its own ancestor.
bool CTreeNode::IsAncestor(const CTreeNode* node) const {
  for (const CTreeNode* up = m_pParent; up; up = up->m_pParent) {
    if (up == node) return true;
  }
  return false;
}

void CTreeNode::SubtreeFlags(bool expand) {
  SetExpanded(expand);
  for (CTreeNode* child = m_pLastChild; child; child = child->m_pPrevious) child->SubtreeFlags(expand);
}

void CTreeNode::CollapseSubtree() { SubtreeFlags(false); }
void CTreeNode::ExpandSubtree() { SubtreeFlags(true); }

// Depends on the ancestors alone: a collapsed node is itself visible as long as everything above
// it is expanded.
bool CTreeNode::IsVisible() const {
  for (const CTreeNode* up = m_pParent; up; up = up->m_pParent) {
    if (!up->IsExpanded()) return false;
  }
  return true;
}

int32_t CTreeNode::Depth() const {
  int32_t depth = 0;
  for (const CTreeNode* up = m_pParent; up; up = up->m_pParent) ++depth;
  return depth;
}

// ---- CTreeRows: structure -------------------------------------------------------------

CTreeRows::~CTreeRows() { Clear(); }

void CTreeRows::Clear() {
  // Unlinked one by one from the end: the nodes' destructors touch nothing.
  m_tabNodes.clear();
  m_oVisible.Clear();
  // An empty row array and an empty bit set agree, so nothing is left to rebuild.
  m_bRowsStale = m_bVisibilityStale = false;
  m_pTopLast = nullptr;
}

// Renumbers all nodes in one pass, so several structural changes in a row cost one renumbering at
// the next use.
void CTreeRows::RefreshRows() {
  if (!m_bRowsStale) return;
  for (size_t i = 0; i < m_tabNodes.size(); ++i) m_tabNodes[i]->m_nRow = static_cast<int64_t>(i);
  m_bRowsStale = false;
}

// May renumber the whole tree first; reading m_nRow directly is right only while the rows are not
// stale.
int64_t CTreeRows::RowOf(const CTreeNode* node) {
  if (!node) return kNoRow;
  RefreshRows();
  return node->m_nRow;
}

int32_t CTreeRows::Level(int64_t row) const {
  const CTreeNode* node = Node(row);
  return node ? node->Depth() : -1;
}

// Tells two cases apart: kNoRow for a row that does not exist, kTopLevel for a row without a
// parent.
int64_t CTreeRows::ParentRow(int64_t row) {
  const CTreeNode* node = Node(row);
  if (!node) return kNoRow;
  return node->m_pParent ? RowOf(node->m_pParent) : kTopLevel;
}

// Passing kNoRow as the row asks for the n-th top-level row. Otherwise the child must exist, since
// OffsetOfChild alone would give a row past the subtree for an n that is too large.
int64_t CTreeRows::ChildRow(int64_t row, int64_t n) {
  if (row == kNoRow) return TopLevelRow(n);
  const CTreeNode* node = Node(row);
  if (!node || n < 0 || !node->ChildAt(n)) return kNoRow;
  return row + node->OffsetOfChild(n);
}

int64_t CTreeRows::TopLevelRow(int64_t n) const {
  if (n < 0) return kNoRow;
  // Jumps from one top-level node to the next over whole subtrees: counts of 3 and 0 lead through
  // rows 0, 4 and 5.
  for (int64_t row = 0; row < Size(); row += Node(row)->m_nCount + 1) {
    if (n-- == 0) return row;
  }
  return kNoRow;
}

int64_t CTreeRows::TopLevelCount() const {
  int64_t count = 0;
  for (int64_t row = 0; row < Size(); row += Node(row)->m_nCount + 1) ++count;
  return count;
}

// Row at which a new n-th child of the parent belongs. A negative or too large n means behind the
// last child's subtree, and at top level the end of the rows.
int64_t CTreeRows::InsertPosition(int64_t parent, int64_t n) const {
  if (const CTreeNode* node = parent >= 0 ? Node(parent) : nullptr) {
    const int64_t children = node->ChildCount();
    return parent + node->OffsetOfChild(n < 0 || n > children ? -1 : n);
  }
  const int64_t row = TopLevelRow(n);
  return row < 0 ? Size() : row;
}

// Adds one node at a row and links it as the n-th child of the parent, or as the last child if
// there is no n-th. Position and place among the children must agree, as InsertPosition computes
// them; apart from clamping the position nothing here checks it. The new row is not reported to
// m_pStore.
CTreeNode* CTreeRows::InsertNode(int64_t position, int64_t parent, int64_t n, bool expanded) {
  position = std::clamp<int64_t>(position, 0, Size());
  CTreeNode* parentNode = parent >= 0 ? Node(parent) : nullptr;
  auto node = std::make_unique<CTreeNode>();
  node->SetExpanded(expanded);
  CTreeNode* raw = node.get();
  // What allocates comes first, before the node is linked: a failed allocation leaves the
  // rows as they were. The row array grows by doubling, so that the insertion below
  // allocates nothing; an appended row's visibility grows by one entry.
  if (m_tabNodes.size() == m_tabNodes.capacity()) m_tabNodes.reserve(std::max<size_t>(8, m_tabNodes.capacity() * 2));
  const bool append = position == Size();
  const bool visibilityKept = append && !m_bRowsStale && !m_bVisibilityStale;
  if (visibilityKept) {
    // The parent's visible bit can be read through m_nRow here because neither rows nor visibility
    // are stale.
    m_oVisible.Append(!parentNode || (parentNode->IsExpanded() && m_oVisible.Get(parentNode->m_nRow)));
  }
  if (parentNode) {
    CTreeNode* next = n >= 0 ? parentNode->ChildAt(n) : nullptr;
    // If the n-th child is the first one, its previous link is null, and LinkAfter then puts the
    // new node at the front.
    raw->LinkAfter(parentNode, next ? next->m_pPrevious : parentNode->m_pLastChild, nullptr);
    for (CTreeNode* up = parentNode; up; up = up->m_pParent) ++up->m_nCount;
  } else {
    // A top-level node: after the top-level node whose subtree ends before the
    // position.
    CTreeNode* previous = position > 0 ? Node(position - 1) : nullptr;
    while (previous && previous->m_pParent) previous = previous->m_pParent;
    raw->LinkAfter(nullptr, previous, m_pTopLast);
    if (!raw->m_pNext) m_pTopLast = raw;
  }
  m_tabNodes.insert(m_tabNodes.begin() + position, std::move(node));
  if (!append) {
    // Rows behind the position have shifted by one, so their numbers and bits no longer match.
    m_bRowsStale = m_bVisibilityStale = true;
    return raw;
  }
  // An appended node shifts no other row, so its number is set directly without making the rest
  // stale.
  raw->m_nRow = position;
  // Appended to fresh rows, the Fenwick tree grew by one entry above.
  if (!visibilityKept) m_bVisibilityStale = true;
  return raw;
}

CTreeNode* CTreeRows::AppendNode(int64_t parent, bool expanded) {
  return InsertNode(Size(), parent, -1, expanded);
}

// Removes a row without children; a row that has some, or does not exist, is left alone without an
// error. A subtree therefore has to be removed from its last row backwards.
void CTreeRows::RemoveLeaf(int64_t row) {
  CTreeNode* node = Node(row);
  if (!node || node->HasChildren()) return;
  for (CTreeNode* up = node->m_pParent; up; up = up->m_pParent) --up->m_nCount;
  // Must come before the erase, which destroys the node whose links are read here.
  if (m_pTopLast == node) m_pTopLast = node->m_pPrevious;
  if (node->m_pPrevious) node->m_pPrevious->m_pNext = node->m_pNext;
  if (node->m_pNext) node->m_pNext->m_pPrevious = node->m_pPrevious;
  if (node->m_pParent && node->m_pParent->m_pLastChild == node) node->m_pParent->m_pLastChild = node->m_pPrevious;
  const bool last = row == Size() - 1;
  m_tabNodes.erase(m_tabNodes.begin() + row);
  if (last && !m_bVisibilityStale) {
    // The entries below the last one do not cover it.
    m_oVisible.PopBack();
  } else {
    m_bRowsStale = m_bVisibilityStale = true;
  }
}

// ---- CTreeRows: moves -----------------------------------------------------------------

void CTreeRows::CheckMoveRow(int64_t row) const {
  if (!Node(row)) ThrowModuleError(errors::kErrRowWithoutBranch, row + 1);
}

// Rearranges rows as a block: order[i] is the old row that ends up at first + i. The list must
// contain each row of the affected range exactly once. For first 1 and order 3, 1, 2, old row 3
// becomes row 1 and the others move down by one. Links are left to the callers, while m_pStore
// gets the same permutation so that its rows stay beside their nodes.
void CTreeRows::ApplyOrder(int64_t first, const std::vector<int64_t>& order) {
  // The nodes go through a second array because source and destination ranges overlap.
  std::vector<std::unique_ptr<CTreeNode>> moved(order.size());
  for (size_t i = 0; i < order.size(); ++i) moved[i] = std::move(m_tabNodes[size_t(order[i])]);
  for (size_t i = 0; i < order.size(); ++i) m_tabNodes[size_t(first) + i] = std::move(moved[i]);
  if (m_pStore) m_pStore->PermuteRows(first, order);
  m_bRowsStale = m_bVisibilityStale = true;
}

// Exchanges two subtrees that may differ in size and level. Fails if a row does not exist or if
// one lies inside the other.
void CTreeRows::SwapSubtrees(int64_t a, int64_t b) {
  CheckMoveRow(a);
  CheckMoveRow(b);
  if (a == b) return;
  if (a > b) std::swap(a, b);
  CTreeNode* nodeA = Node(a);
  CTreeNode* nodeB = Node(b);
  if (nodeA->IsAncestor(nodeB) || nodeB->IsAncestor(nodeA)) ThrowModuleError(errors::kErrBranchSwapWithOwn);
  const int64_t endA = a + nodeA->m_nCount + 1;
  const int64_t endB = b + nodeB->m_nCount + 1;
  // B's block, the rows between, A's block.
  std::vector<int64_t> order;
  // With A in rows 2 to 3, row 4 between and B in rows 5 to 7, the order becomes 5, 6, 7, 4, 2, 3,
  // applied from row 2.
  order.reserve(size_t(endB - a));
  for (int64_t r = b; r < endB; ++r) order.push_back(r);
  for (int64_t r = endA; r < b; ++r) order.push_back(r);
  for (int64_t r = a; r < endA; ++r) order.push_back(r);
  nodeA->SwapWith(*nodeB);
  if (m_pTopLast == nodeA) m_pTopLast = nodeB;
  else if (m_pTopLast == nodeB) m_pTopLast = nodeA;
  ApplyOrder(a, order);
}

// Moves a subtree behind the target's subtree, as its last child or as its next sibling, or to the
// end of the top level for kNoRow. Returns the block's new first row. A target inside the moved
// subtree is refused before anything changes.
int64_t CTreeRows::MoveSubtree(int64_t row, int64_t target, bool asChild) {
  CheckMoveRow(row);
  if (target == row) return row;
  CTreeNode* node = Node(row);
  CTreeNode* targetNode = nullptr;
  if (target != kNoRow) {
    CheckMoveRow(target);
    targetNode = Node(target);
    if (targetNode->IsAncestor(node)) ThrowModuleError(errors::kErrBranchSwapWithOwn);
  }
  const int64_t end = row + node->m_nCount + 1;
  const int64_t blockSize = end - row;
  // Has to precede Detach, which clears the previous link read here.
  if (m_pTopLast == node) m_pTopLast = node->m_pPrevious;
  node->Detach();
  // Where the block goes among the other rows: after the target's subtree (counted
  // without the moved block), or at the end.
  int64_t place = Size() - blockSize;
  CTreeNode* newParent = nullptr;
  if (targetNode) {
    // Row numbers are still the old ones, so a target behind the block loses the block's size.
    // Moving rows 1 to 2 behind a childless row 5 puts the target at 3 and the block at 4.
    const int64_t targetRow = target > row ? target - blockSize : target;
    place = targetRow + targetNode->m_nCount + 1;
    // Last child and next sibling both start right after the target's subtree; the two cases
    // differ in the links, not in the row.
    newParent = asChild ? targetNode : targetNode->m_pParent;
    CTreeNode* previous = asChild ? targetNode->m_pLastChild : targetNode;
    node->LinkAfter(newParent, previous, m_pTopLast);
    if (!newParent && !node->m_pNext) m_pTopLast = node;
  } else {
    node->LinkAfter(nullptr, m_pTopLast, m_pTopLast);
    m_pTopLast = node;
  }
  // Detach has already taken the block out of the old ancestors' counts, and LinkAfter leaves
  // counts alone.
  for (CTreeNode* up = newParent; up; up = up->m_pParent) up->m_nCount += static_cast<int32_t>(blockSize);
  // The rows from the lower of (row, place) to the higher block end.
  std::vector<int64_t> order;
  if (place < row) {
    for (int64_t r = row; r < end; ++r) order.push_back(r);
    for (int64_t r = place; r < row; ++r) order.push_back(r);
    ApplyOrder(place, order);
  } else if (place > row) {
    for (int64_t r = end; r < place + blockSize; ++r) order.push_back(r);
    for (int64_t r = row; r < end; ++r) order.push_back(r);
    ApplyOrder(row, order);
  }
  // Needed even if no row moved: a node can change its parent and stay in the same row, and its
  // visibility then depends on other ancestors.
  m_bVisibilityStale = true;
  return place;
}

// Sorts the direct children of a row, or the top level for a negative parent, each carrying its
// subtree along. The comparison receives row numbers, and rows stay put until the order is
// complete. Children that compare equal keep their order.
void CTreeRows::SortChildren(int64_t parent, const std::function<bool(int64_t, int64_t)>& less, bool recursive) {
  CTreeNode* parentNode = parent >= 0 ? Node(parent) : nullptr;
  if (parent >= 0 && !parentNode) return;
  const int64_t first = parentNode ? parent + 1 : 0;
  const int64_t end = parentNode ? parent + parentNode->m_nCount + 1 : Size();
  std::vector<int64_t> heads;
  for (int64_t r = first; r < end; r += Node(r)->m_nCount + 1) heads.push_back(r);
  // Children already in order skip the permutation, the call to m_pStore and the relinking.
  if (!std::is_sorted(heads.begin(), heads.end(), less)) {
    std::stable_sort(heads.begin(), heads.end(), less);
    std::vector<int64_t> order;
    // If children start at rows 1 (count 2) and 4 (count 0) and the second sorts first, the order
    // is 4, 1, 2, 3.
    order.reserve(size_t(end - first));
    for (int64_t head : heads) {
      for (int64_t r = head; r <= head + Node(head)->m_nCount; ++r) order.push_back(r);
    }
    ApplyOrder(first, order);
    RelinkRange(first, end - 1, parent);
  }
  if (!recursive) return;
  // The range is the same after the sort, but the children inside it start at new rows, so they
  // are walked again. The recursive calls compare by the new row numbers.
  for (int64_t r = first; r < end; r += Node(r)->m_nCount + 1) {
    if (Node(r)->HasChildren()) SortChildren(r, less, true);
  }
}

// Rebuilds sibling links, last children and counts from the row order. Parent links are the input
// and must already be right, with each subtree in one piece behind its node. The rows are not
// marked stale here; ApplyOrder or RelinkAll sees to that.
void CTreeRows::RelinkRange(int64_t start, int64_t end, int64_t parent) {
  CTreeNode* parentNode = parent >= 0 ? Node(parent) : nullptr;
  start = std::max<int64_t>(start, 0);
  end = std::min<int64_t>(end, Size() - 1);
  // The nodes of the range under this parent, in row order; each one's count comes
  // from the rows after it that lie below it.
  CTreeNode* previous = nullptr;
  for (int64_t r = start; r <= end; ++r) {
    CTreeNode* node = Node(r);
    if (node->m_pParent != parentNode) continue;
    node->m_pPrevious = previous;
    node->m_pNext = nullptr;
    if (previous) previous->m_pNext = node;
    previous = node;
    int64_t below = r + 1;
    while (below <= end && Node(below)->IsAncestor(node)) ++below;
    // The recursion also sets this node's last child, which is why only a node without rows below
    // needs it cleared.
    if (below > r + 1) RelinkRange(r + 1, below - 1, r);
    else node->m_pLastChild = nullptr;
    node->m_nCount = static_cast<int32_t>(below - r - 1);
    // Continues after the subtree, which the recursion has dealt with.
    r = below - 1;
  }
  if (parentNode) {
    parentNode->m_pLastChild = previous;
  } else if (previous && start == 0 && end == Size() - 1) {
    // Only a pass over all rows is sure to have seen the last top-level node.
    m_pTopLast = previous;
  }
  m_bVisibilityStale = true;
}

// Adds the nodes unlinked and then relinks once for all. Without a parent they count as top-level
// nodes behind the existing rows.
void CTreeRows::AppendTopLevelInBulk(int64_t count, bool expanded) {
  if (count <= 0) return;
  m_tabNodes.reserve(m_tabNodes.size() + size_t(count));
  for (int64_t i = 0; i < count; ++i) {
    m_tabNodes.push_back(std::make_unique<CTreeNode>());
    m_tabNodes.back()->SetExpanded(expanded);
  }
  m_bVisibilityStale = true;
  RelinkAll();
}

void CTreeRows::RelinkAll() {
  RelinkRange(0, Size() - 1, -1);
  m_bRowsStale = true;
}

// ---- CTreeRows: expansion and visibility -----------------------------------------------

void CTreeRows::RefreshVisibility() {
  // A size that differs from the row count also forces a rebuild, even if the flag is not set.
  if (!m_bVisibilityStale && m_oVisible.Size() == Size()) return;
  RefreshRows();
  const size_t n = m_tabNodes.size();
  std::vector<uint8_t> flags(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const CTreeNode* parent = m_tabNodes[i]->m_pParent;
    // Parents come before their children in the rows, so the parent's flag is already final and
    // one pass is enough. RefreshRows above makes m_nRow a valid index.
    flags[i] = !parent || (parent->IsExpanded() && flags[size_t(parent->m_nRow)]) ? 1 : 0;
  }
  m_oVisible.Assign(flags);
  m_bVisibilityStale = false;
}

void CTreeRows::SetVisibleFlag(int64_t row, bool visible) { m_oVisible.Set(row, visible); }

// Updates the rows below the given one, which must exist. That row's own bit stays, since its
// expansion affects only its descendants. Going forwards means a parent's bit is current before
// its children read it.
void CTreeRows::RecomputeSubtreeVisibility(int64_t row) {
  if (m_bVisibilityStale) return;  // rebuilt whole at the next question
  RefreshRows();
  const CTreeNode* top = Node(row);
  for (int64_t r = row + 1; r <= row + top->m_nCount; ++r) {
    const CTreeNode* parent = m_tabNodes[size_t(r)]->m_pParent;
    SetVisibleFlag(r, parent->IsExpanded() && m_oVisible.Get(parent->m_nRow));
  }
}

// Opens the row and all its collapsed ancestors, so that its children really show. Returns false
// if the row has no children or everything was open already.
bool CTreeRows::Expand(int64_t row) {
  CTreeNode* node = Node(row);
  if (!node || !node->HasChildren()) return false;
  CTreeNode* topChanged = nullptr;
  for (CTreeNode* up = node; up; up = up->m_pParent) {
    if (!up->IsExpanded()) {
      up->SetExpanded(true);
      topChanged = up;
    }
  }
  if (!topChanged) return false;
  // Above the highest node that changed, visibility is as before, so updating from there covers
  // all affected rows.
  RecomputeSubtreeVisibility(RowOf(topChanged));
  return true;
}

// Closes this row alone, unlike Expand, which also changes ancestors. A row without children can
// be closed too and gives true, with no visibility to update.
bool CTreeRows::Collapse(int64_t row) {
  CTreeNode* node = Node(row);
  if (!node || !node->IsExpanded()) return false;
  node->SetExpanded(false);
  if (node->HasChildren()) RecomputeSubtreeVisibility(row);
  return true;
}

// Opens or closes a row and everything below it. Ancestors are left as they are, so under a closed
// one the rows stay hidden.
void CTreeRows::SetSubtree(int64_t row, bool expand) {
  CTreeNode* node = Node(row);
  if (!node) return;
  if (expand) node->ExpandSubtree();
  else node->CollapseSubtree();
  RecomputeSubtreeVisibility(row);
}

void CTreeRows::SetAll(bool expand) {
  for (auto& node : m_tabNodes) node->SetExpanded(expand);
  m_bVisibilityStale = true;
}

bool CTreeRows::IsVisible(int64_t row) {
  if (row < 0 || row >= Size()) return false;
  RefreshVisibility();
  return m_oVisible.Get(row);
}

// Counts the visible rows before this one. For a hidden row that is the position of the next
// visible row, and for Size() the total: with rows 0, 1 and 4 visible, rows 2, 3 and 4 all give 2.
int64_t CTreeRows::DisplayIndex(int64_t row) {
  RefreshVisibility();
  return m_oVisible.Prefix(std::clamp<int64_t>(row, 0, Size()));
}

int64_t CTreeRows::VisibleCount() { return DisplayIndex(Size()); }

int64_t CTreeRows::RowAtDisplayIndex(int64_t index) {
  RefreshVisibility();
  // Select expects an index of at least 0, so negative ones are stopped here.
  return index < 0 ? kNoRow : m_oVisible.Select(index);
}

int64_t CTreeRows::FirstVisibleFrom(int64_t row) {
  if (row < 0) row = 0;
  if (row >= Size()) return kNoRow;
  RefreshVisibility();
  return m_oVisible.NextFrom(row);
}

int64_t CTreeRows::NextVisible(int64_t row) {
  // The row after a collapsed subtree is the first visible one after the row: the
  // subtree's rows are all hidden.
  return FirstVisibleFrom(row + 1);
}

int64_t CTreeRows::LastVisibleUpTo(int64_t row) {
  if (row < 0) return kNoRow;
  row = std::min(row, Size() - 1);
  if (row < 0) return kNoRow;
  RefreshVisibility();
  if (m_oVisible.Get(row)) return row;
  // Position before - 1 belongs to the nearest visible row above the hidden one.
  const int64_t before = m_oVisible.Prefix(row);
  return before == 0 ? kNoRow : m_oVisible.Select(before - 1);
}

// ---- CVisibleRows -----------------------------------------------------------------------

void CVisibleRows::Clear() {
  m_tabBits.clear();
  // Fenwick entries count from 1, so entry 0 is an unused zero and the array is always one longer
  // than the block array.
  m_tabFenwick.assign(1, 0);
  m_nSize = 0;
}

void CVisibleRows::Assign(const std::vector<uint8_t>& flags) {
  m_nSize = static_cast<int64_t>(flags.size());
  const size_t blocks = (flags.size() + 63) / 64;
  m_tabBits.assign(blocks, 0);
  m_tabFenwick.assign(blocks + 1, 0);
  for (size_t i = 0; i < flags.size(); ++i) {
    if (flags[i]) m_tabBits[i >> 6] |= uint64_t(1) << (i & 63);
  }
  // Builds the tree in one pass: each finished entry adds its sum to the next entry that covers
  // it. The expression b & (~b + 1) is the lowest set bit of b.
  for (size_t b = 1; b <= blocks; ++b) {
    m_tabFenwick[b] += std::popcount(m_tabBits[b - 1]);
    const size_t up = b + (b & (~b + 1));
    if (up <= blocks) m_tabFenwick[up] += m_tabFenwick[b];
  }
}

void CVisibleRows::AddToBlock(size_t block, int32_t delta) {
  for (size_t i = block + 1; i < m_tabFenwick.size(); i += i & (~i + 1)) m_tabFenwick[i] += delta;
}

void CVisibleRows::Append(bool visible) {
  const int64_t row = m_nSize;
  if ((row & 63) == 0) {
    // A new block: its Fenwick entry covers the blocks (i - low(i), i]. Both arrays grow
    // or neither does.
    const size_t i = m_tabBits.size() + 1;
    // The new block is still empty, so its entry is the sum of the earlier blocks it covers. For
    // entry 4 that is entry 3 plus entry 2, which together stand for blocks 1 to 3.
    int32_t sum = 0;
    for (size_t j = i - 1; j > i - (i & (~i + 1)); j -= j & (~j + 1)) sum += m_tabFenwick[j];
    m_tabFenwick.push_back(sum);
    try {
      m_tabBits.push_back(0);
    } catch (...) {
      m_tabFenwick.pop_back();
      throw;
    }
  }
  ++m_nSize;
  // A hidden row needs no write, because bits past the end are kept at zero.
  if (visible) Set(row, true);
}

// Requires at least one row. Clearing the bit first corrects the counts and keeps the bits past
// the end at zero, which Append and NextFrom rely on.
void CVisibleRows::PopBack() {
  const int64_t row = --m_nSize;
  Set(row, false);
  if ((row & 63) == 0) {
    m_tabBits.pop_back();
    m_tabFenwick.pop_back();
  }
}

void CVisibleRows::Set(int64_t row, bool visible) {
  uint64_t& word = m_tabBits[size_t(row >> 6)];
  const uint64_t bit = uint64_t(1) << (row & 63);
  // Without this check the flip below would reverse a bit that is already right, and the block
  // count would drift.
  if (((word & bit) != 0) == visible) return;
  word ^= bit;
  AddToBlock(size_t(row >> 6), visible ? 1 : -1);
}

// Number of visible rows before the given one; the row may equal the size. For row 130, entry 2
// covers rows 0 to 127 and the mask adds rows 128 and 129.
int64_t CVisibleRows::Prefix(int64_t row) const {
  int64_t sum = 0;
  for (size_t i = size_t(row >> 6); i > 0; i -= i & (~i + 1)) sum += m_tabFenwick[i];
  // A multiple of 64 needs no partial word, and at the end of the rows that word may not exist.
  if (row & 63) sum += std::popcount(m_tabBits[size_t(row >> 6)] & ((uint64_t(1) << (row & 63)) - 1));
  return sum;
}

// Finds the row with the given zero-based position among the visible ones, or -1 if there are not
// that many. The index must not be negative.
int64_t CVisibleRows::Select(int64_t index) const {
  // The last block whose preceding blocks hold at most `index` visible rows.
  size_t block = 0;
  int64_t remaining = index;
  size_t step = 1;
  while (step * 2 < m_tabFenwick.size()) step *= 2;
  for (; step > 0; step /= 2) {
    const size_t next = block + step;
    // Equality also moves on: if the first block holds 3 visible rows, index 3 is the first one
    // after it. Blocks without visible rows are passed over the same way.
    if (next < m_tabFenwick.size() && m_tabFenwick[next] <= remaining) {
      block = next;
      remaining -= m_tabFenwick[next];
    }
  }
  if (block >= m_tabBits.size()) return -1;
  uint64_t word = m_tabBits[block];
  // Each step clears the lowest set bit. With bits 1, 2 and 4 set and one row left to skip, bit 2
  // is the answer.
  for (; remaining > 0 && word; --remaining) word &= word - 1;
  if (!word) return -1;
  const int64_t row = int64_t(block) * 64 + std::countr_zero(word);
  return row < m_nSize ? row : -1;
}

// First visible row at or after the given one, which must not be negative, or -1.
int64_t CVisibleRows::NextFrom(int64_t row) const {
  if (row >= m_nSize) return -1;
  // The word of the row and the next one by scanning, then through the counts.
  size_t block = size_t(row >> 6);
  // Masks out the rows before the starting one within its word.
  uint64_t word = m_tabBits[block] & (~uint64_t(0) << (row & 63));
  for (int scanned = 0; !word && scanned < 2; ++scanned) {
    if (++block >= m_tabBits.size()) return -1;
    word = m_tabBits[block];
  }
  if (word) return int64_t(block) * 64 + std::countr_zero(word);
  // The words up to this block hold no visible row from the start on, so the count before the next
  // block is the position of the row wanted. If no visible row is left, the count equals the total
  // and Select gives -1.
  return Select(Prefix(int64_t(block + 1) * 64 < m_nSize ? int64_t(block + 1) * 64 : m_nSize));
}

// ---- Checks -----------------------------------------------------------------------------

std::string CTreeRows::CheckInvariants() {
  RefreshRows();
  std::vector<CTreeNode*> topLevel;
  for (int64_t r = 0; r < Size(); ++r) {
    CTreeNode* node = Node(r);
    if (node->m_nRow != r) return "stale row number at " + std::to_string(r);
    // The subtree: the rows right after it whose ancestors include it.
    int64_t below = r + 1;
    while (below < Size() && Node(below)->IsAncestor(node)) ++below;
    if (node->m_nCount != below - r - 1) return "count at row " + std::to_string(r);
    // The children, in row order, against the sibling chain.
    std::vector<CTreeNode*> children;
    for (int64_t c = r + 1; c < below; c += Node(c)->m_nCount + 1) {
      if (Node(c)->m_pParent != node) return "parent of row " + std::to_string(c);
      children.push_back(Node(c));
    }
    CTreeNode* link = node->m_pLastChild;
    // Walks the sibling chain from the last child backwards beside the children found by row; a
    // link left over at the end means the chain is too long.
    for (auto it = children.rbegin(); it != children.rend(); ++it, link = link ? link->m_pPrevious : nullptr) {
      if (link != *it) return "sibling chain under row " + std::to_string(r);
    }
    if (link) return "extra sibling under row " + std::to_string(r);
    if (!node->m_pParent) topLevel.push_back(node);
    else if (Node(node->m_pParent->m_nRow) != node->m_pParent || node->m_pParent->m_nRow >= r)
      return "parent after child at row " + std::to_string(r);
  }
  for (size_t i = 0; i < topLevel.size(); ++i) {
    if (topLevel[i]->m_pPrevious != (i ? topLevel[i - 1] : nullptr)) return "top-level previous link";
    if (topLevel[i]->m_pNext != (i + 1 < topLevel.size() ? topLevel[i + 1] : nullptr)) return "top-level next link";
  }
  if (m_pTopLast != (topLevel.empty() ? nullptr : topLevel.back())) return "last top-level node";
  // Stale visibility is allowed to be wrong until it is rebuilt, so it is compared only when it
  // claims to be current.
  if (!m_bVisibilityStale) {
    int64_t visible = 0;
    for (int64_t r = 0; r < Size(); ++r) {
      if (m_oVisible.Get(r) != Node(r)->IsVisible()) return "visible flag at " + std::to_string(r);
      if (DisplayIndex(r) != visible) return "display index at " + std::to_string(r);
      if (m_oVisible.Get(r) && RowAtDisplayIndex(visible) != r) return "row at display index " + std::to_string(visible);
      if (FirstVisibleFrom(r) != RowAtDisplayIndex(visible)) return "first visible from " + std::to_string(r);
      visible += m_oVisible.Get(r) ? 1 : 0;
    }
  }
  return {};
}

}  // namespace qz
