/*
 * Runs a table whose rows form a tree. m_oTree keeps one node per row in depth-first order beside
 * the base table's row list. Inserted and deleted rows reach it through the After hooks, whereas
 * moves and sorts start in the tree and come back through PermuteRows, which reorders the list.
 * The insertion hooks read m_nInsertParent and m_nInsertChild, so these must be set before a row
 * goes in. While rows are filtered, m_mapFiltered holds node state by row serial between
 * BeforeRowsRebuilt and AfterRowsRebuilt. A text description names the source and items of the
 * levels for reading and writing.
 */
#include "controls/tables/treeview/TreeViewTableControl.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_set>

#include "controls/framework/control/HostCalls.h"
#include "controls/framework/control/ResourcePaths.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/lists/RowSourceBase.h"
#include "controls/tables/column/CellTableColumn.h"
#include "controls/tables/column/LinkedTableColumn.h"
#include "controls/tables/treeview/TreeViewTableFacade.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/values/TextComparer.h"

namespace qz {

namespace {

constexpr int32_t kTreeEvent = 159;
// GetRowKind answers one of these two by whether the node has children, so a row changes kind when
// its first child arrives or its last one goes.
constexpr int32_t kRowKindParent = 13;
constexpr int32_t kRowKindLeaf = 14;
constexpr int32_t kTreeCompareWord = 0x10000003;  // the table's sort-text comparison
constexpr int32_t kTreeRowsPerRefresh = CTableControl::kChangeAllRows;
// SetRowProperty and GetRowProperty switch on these numbers. The two image numbers also go into
// the change notices of SetProperty87 and SetProperty88, so one number serves both the control's
// default image and a row's own image.
constexpr int32_t kNodeCollapsedProperty = 72;
constexpr int32_t kNodeCollapsedImage = 87;
constexpr int32_t kNodeExpandedImage = 88;
constexpr int32_t kNodeDescendants = 99;
// The error kind the data file's errors are asked for.
constexpr int32_t kDataFileErrorKind = 2000;

// The value as a wide text; empty for NULL.
std::u16string TreeValueText(const CValue& value) {
  if (value.IsNull()) return {};
  // The conversion takes objects it may change, so it is given a copy and a scratch value; the
  // caller's value stays as it was.
  CValue copy(value);
  CValue scratch;
  return CValue::GetTextViaCopy(copy, scratch);
}

// The fields of a text cut at a separator.
std::vector<std::u16string_view> TreeSplit(std::u16string_view text, char16_t separator) {
  // A text with k separators gives k + 1 fields, empty ones included: "a;;b" gives "a", "" and
  // "b", and an empty text gives one empty field. Callers may therefore read fields[0] without a
  // check. The fields are views into the text and must not outlive it.
  std::vector<std::u16string_view> fields;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    fields.push_back(text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
    if (end == std::u16string_view::npos) return fields;
    start = end + 1;
  }
}

std::u16string TreeNumber(int32_t n) {
  const std::string digits = std::to_string(n);
  // Digits and the minus sign are ASCII, so widening them one char at a time gives the right
  // UTF-16 text.
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

// ---- Images -------------------------------------------------------------------------

void CTreeImageList::SetPerLevel(std::u16string_view text) {
  // The raw text is kept beside the cut lines because SaveState writes it back as one text; the
  // two must change together, so changes go through this method.
  sPerLevel = text;
  tabLevels.clear();
  if (text.empty()) return;
  for (size_t start = 0;;) {
    const size_t end = text.find(u"\r\n", start);
    // Empty lines are kept, since the position of a line is its level: "a\r\n\r\nb" gives level 0
    // "a", level 1 an empty line and level 2 "b".
    tabLevels.emplace_back(text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
    if (end == std::u16string_view::npos) break;
    start = end + 2;
  }
}

const std::u16string& CTreeImageList::ForLevel(int32_t level) const {
  // A level without a line, a negative level and an empty line all fall back to the default image.
  // With the lines "a", "" and "b", levels 1 and 3 take the default and level 2 takes "b".
  if (level >= 0 && size_t(level) < tabLevels.size() && !tabLevels[size_t(level)].empty()) return tabLevels[size_t(level)];
  return sDefault;
}

std::u16string CTreePlusMinus::ToText() const {
  // The fixed 1 stands between the first and second numbers: image "i" with 9, 16 and 0 gives
  // "i;9;1;16;0".
  return sImage + u";" + TreeNumber(nFirst) + u";1;" + TreeNumber(nSecond) + u";" + TreeNumber(nThird);
}

// ---- Construction and rows ------------------------------------------------------------

CTreeViewTableControl::CTreeViewTableControl(CElement* owner) : CTableControl(owner) { m_oTree.SetRowStore(this); }

CTreeViewTableControl::~CTreeViewTableControl() {
  // The tree holds a plain pointer to this table as its row store. It is cleared before the table
  // goes, so nothing that happens to the tree during destruction can call PermuteRows.
  m_oTree.SetRowStore(nullptr);
  // Binders remain here when a binding was begun and not ended, for example after a failed
  // BindItem; the table owns them and gives them back. Null slots stand for columns without an
  // element to read.
  for (IHostItemBinder* binder : m_tabElementBinders) {
    if (binder) binder->Release();
  }
}

CTreeNode* CTreeViewTableControl::GetRowNode(int64_t row) {
  // The reserved row numbers pass this first test, yet they still end in the tree's own range
  // check below, so a number outside the tree answers null either way. Callers rely on null to
  // mean a row without a node.
  const bool reserved = row >= kTreeReservedRowFirst && row <= kTreeReservedRowLast;
  if (!reserved && (row < 0 || row >= GetEntryCount())) return nullptr;
  // The row-data lookup: the tree holds a node for each memory row and none else.
  return row < GetEntryCount() ? m_oTree.Node(row) : nullptr;
}

uint32_t CTreeViewTableControl::GetMemoryFootprint(int32_t unused) {
  // Two bytes per character plus the terminator: a text of 3 characters counts 8 bytes, an empty
  // one 2.
  const auto text = [](const std::u16string& t) { return uint64_t(2) * (t.size() + 1); };
  uint64_t bytes = CTableControl::GetMemoryFootprint(unused);
  bytes += text(m_oCollapsed.sDefault) + text(m_oCollapsed.sPerLevel) + text(m_oExpanded.sDefault) +
           text(m_oExpanded.sPerLevel);
  // The final 4 is the two terminators of these two texts, at 2 bytes each.
  bytes += 2 * (m_sLastLevelSource.size() + m_sLevelSourceName.size()) + 4;
  for (int64_t row = 0; row < m_oTree.Size(); ++row) {
    const CTreeNode* node = m_oTree.Node(row);
    bytes += text(node->m_sCollapsedImage) + text(node->m_sExpandedImage) + sizeof(CTreeNode);
  }
  // The sum runs in 64 bits and is capped, so a very large tree reports the highest 32-bit value
  // instead of wrapping round to a small one.
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

int32_t CTreeViewTableControl::GetRowKind(int64_t row) {
  const CTreeNode* node = GetRowNode(row);
  if (!node) return -1;
  return node->HasChildren() ? kRowKindParent : kRowKindLeaf;
}

int32_t CTreeViewTableControl::GetExpandState(int64_t row) {
  const CTreeNode* node = GetRowNode(row);
  if (!node) return -1;
  // The answer is the flag alone: a leaf also reports 1 or 2, although it has nothing to show or
  // hide. -1 is kept for rows without a node.
  return node->IsExpanded() ? 1 : 2;
}

int64_t CTreeViewTableControl::GetChildCount(int64_t row) {
  const CTreeNode* node = GetRowNode(row);
  return node ? node->ChildCount() : 0;
}

void CTreeViewTableControl::GetRowGroupInfo(int64_t row, int32_t& hidden, int32_t& collapsed, int32_t& third,
                                            int32_t& level) {
  CTableControl::GetRowGroupInfo(row, hidden, collapsed, third, level);
  // A row hidden or collapsed by the table's group marks keeps the base answer; only other rows
  // have the third word replaced by the node's state, 0 expanded and 1 collapsed.
  if (hidden || collapsed) return;
  if (const CTreeNode* node = GetRowNode(row)) third = node->IsExpanded() ? 0 : 1;
}

bool CTreeViewTableControl::IsRowHiddenByGroups(int64_t row) {
  if (HasGroupMarks() && CTableControl::IsRowHiddenByGroups(row)) return true;
  // Two independent causes hide a row: the group marks, asked first and only when there are some,
  // and the tree's own visibility. A row without a node is hidden by neither part of the tree.
  return GetRowNode(row) && !m_oTree.IsVisible(row);
}

int64_t CTreeViewTableControl::NextVisibleRow(int64_t row, int32_t flags) {
  const int64_t count = GetEntryCount();
  if (flags & (2 | 4)) {
    // With flag 2 or 4 the search goes row by row, and rows without a node count as visible to the
    // tree. Without these flags the tree jumps over collapsed subtrees, which is cheaper, but it
    // can only answer with rows it holds.
    for (int64_t r = row + 1; r < count; ++r) {
      if (GetRowNode(r) && !m_oTree.IsVisible(r)) continue;
      if (!HasGroupMarks() || !CTableControl::IsRowHiddenByGroups(r)) return r;
    }
    return -1;
  }
  if (row >= count) return -1;
  // Any start below -1 is brought to -1, the place before row 0. The group marks are tested on
  // each row the tree offers, because the tree knows nothing of them.
  for (int64_t next = m_oTree.NextVisible(std::max<int64_t>(row, -1)); next >= 0; next = m_oTree.NextVisible(next)) {
    if (!HasGroupMarks() || !CTableControl::IsRowHiddenByGroups(next)) return next;
  }
  return -1;
}

int64_t CTreeViewTableControl::PreviousVisibleRow(int64_t row, int32_t flags) {
  // LastVisibleUpTo may answer its own argument, so the walk begins at row - 1 and goes on from r
  // - 1; passing r again would never end.
  for (int64_t r = m_oTree.LastVisibleUpTo(row - 1); r >= 0; r = m_oTree.LastVisibleUpTo(r - 1)) {
    if (!(flags & (2 | 4)) || !HasGroupMarks() || !CTableControl::IsRowHiddenByGroups(r)) return r;
  }
  return -1;
}

void CTreeViewTableControl::SetFirstDisplayedTreeRow(int64_t row) {
  SetFirstDisplayedRow(row);
  // The display index is taken from the row read back, not from the argument, so that both agree
  // even when the base table settles on another row.
  m_nFirstDisplayedIndex = static_cast<int32_t>(m_oTree.DisplayIndex(GetFirstDisplayedRow()));
}

void CTreeViewTableControl::Refresh() { NotifyChange(0, kTreeRowsPerRefresh, -1); }

// ---- Expand and collapse --------------------------------------------------------------

bool CTreeViewTableControl::Expand(int64_t row) {
  const CTreeNode* node = GetRowNode(row);
  if (!node || !node->HasChildren()) return false;
  if (!m_oTree.Expand(row)) return false;
  // Expanding above the first displayed row can put more visible rows before it, so the stored
  // display index no longer holds and is set to -1.
  if (GetFirstDisplayedRow() > row) m_nFirstDisplayedIndex = -1;
  Refresh();
  return true;
}

bool CTreeViewTableControl::Collapse(int64_t row) {
  CTreeNode* node = GetRowNode(row);
  if (!node) return false;
  // A leaf still records the collapsed flag, which takes effect once it gets children. Nothing on
  // screen changes, so no refresh is sent. Expand differs here: it refuses a leaf and leaves its
  // flag alone.
  if (!node->HasChildren()) return m_oTree.Collapse(row);
  if (!m_oTree.Collapse(row)) return false;
  const int64_t first = GetFirstDisplayedRow();
  if (row < first) {
    const int64_t end = row + node->DescendantCount();
    SetFirstDisplayedRow(end < first ? first - node->DescendantCount() : row);
  }
  Refresh();
  return true;
}

bool CTreeViewTableControl::Toggle(int64_t row, bool raiseEvent, CXError* error) {
  // The event runs first, and the node is looked up only afterwards, because the procedure it
  // calls may add, move or delete rows. A node pointer taken before the event could be dangling.
  // False means the page was stopped, and then nothing is toggled.
  if (raiseEvent && !RunExpandEvent(row, error)) return false;
  const CTreeNode* node = GetRowNode(row);
  if (!node || !node->HasChildren()) return true;
  if (node->IsExpanded()) {
    static_cast<void>(m_oTree.Collapse(row));
  } else {
    static_cast<void>(m_oTree.Expand(row));
    if (raiseEvent && GetFirstDisplayedRow() > row) m_nFirstDisplayedIndex = -1;
  }
  Refresh();
  return true;
}

bool CTreeViewTableControl::RunExpandEvent(int64_t row, CXError* error) {
  const int64_t saved = GetDisplayEventRow();
  // The event can release the table, so a reference is held until the guard ends. The guard sets
  // the saved row back before it calls Release, since the table may be destroyed by that call. The
  // result of IsPageStopped is read before the guard runs, while the table is still held.
  AddRef();
  struct CRestore {
    CTreeViewTableControl& table;
    int64_t row;
    ~CRestore() {
      table.SetDisplayEventRow(row);
      table.Release();
    }
  } restore{*this, saved};
  SetDisplayEventRow(row);
  static_cast<void>(RunTableEvent(this, kTreeEvent, error));
  return !IsPageStopped();
}

void CTreeViewTableControl::CollapseAll() {
  // The new first row is worked out before SetAll, while the flags still tell which nodes were
  // expanded; after it every node would look collapsed. The scroll position is changed only when
  // the result differs.
  int64_t first = GetFirstDisplayedRow();
  for (int64_t row = 0; row < m_oTree.Size(); ++row) {
    const CTreeNode* node = m_oTree.Node(row);
    if (row < first && node->HasChildren() && node->IsExpanded()) {
      const int64_t end = row + node->DescendantCount();
      first = end < first ? first - node->DescendantCount() : row;
    }
  }
  m_oTree.SetAll(false);
  if (first != GetFirstDisplayedRow()) {
    SetFirstDisplayedRow(first);
    m_nFirstDisplayedIndex = -1;
  }
  Refresh();
}

void CTreeViewTableControl::ExpandAll() {
  m_oTree.SetAll(true);
  if (GetFirstDisplayedRow() > 0) m_nFirstDisplayedIndex = -1;
  Refresh();
}

void CTreeViewTableControl::CollapseBelow(int64_t row) {
  if (!GetRowNode(row)) return;
  m_oTree.SetSubtree(row, false);
  Refresh();
}

void CTreeViewTableControl::ExpandBelow(int64_t row) {
  if (!GetRowNode(row)) return;
  m_oTree.SetSubtree(row, true);
  Refresh();
}

// ---- Insertion and deletion -------------------------------------------------------------

void CTreeViewTableControl::BeforeRowInserted(int64_t position) {
  // With a parent set, AfterRowInserted links the row under it, so the test on the position does
  // not apply.
  if (m_nInsertParent >= 0) return;
  // Without a parent a row goes in front of a top-level row only.
  const CTreeNode* node = position >= 0 && position < m_oTree.Size() ? m_oTree.Node(position) : nullptr;
  // The node at the position would end up behind the new row. If it has a parent, a top-level row
  // would cut that parent's subtree in two and break the depth-first order. A position at the end,
  // or in front of a top-level node, passes.
  if (node && node->Parent()) ThrowModuleError(errors::kErrInsertBeforeTopRowOnly);
}

void CTreeViewTableControl::AfterRowInserted(int64_t row) {
  // The parent in the context counts only if it still has a node; otherwise the new row becomes a
  // top-level node and the child index is not used.
  const int64_t parent = m_nInsertParent >= 0 && m_oTree.Node(m_nInsertParent) ? m_nInsertParent : -1;
  CTreeNode* node = m_oTree.InsertNode(row, parent, parent >= 0 ? m_nInsertChild : -1, m_bNewNodesCollapsed == 0);
  // Children of a top-level node take the level-0 images too.
  const int32_t level = parent >= 0 ? std::max(0, m_oTree.Level(parent)) : 0;
  // The images follow the parent's level, not the row's own: a child of a level-1 row takes the
  // level-1 images. A recursive description has one level for all rows, so it takes the level-0
  // images everywhere.
  const int32_t imageLevel = IsSingleDescription() ? 0 : level;
  node->m_sCollapsedImage = m_oCollapsed.ForLevel(imageLevel);
  node->m_sExpandedImage = m_oExpanded.ForLevel(imageLevel);
}

void CTreeViewTableControl::AfterRowDeleted(int64_t row) {
  // A row deleted by the table's own road keeps the tree sound: its children move up
  // to its parent first.
  CTreeNode* node = m_oTree.Node(row);
  if (!node) return;
  // The list's row is gone already: the children's blocks stay where they are (each
  // becomes the next sibling in place), so no list row moves.
  m_oTree.SetRowStore(nullptr);
  // MoveSubtree may throw, and a tree left without its store would later reorder its nodes without
  // the list's rows. The guard puts the store back on every way out.
  struct CRestore {
    CTreeRows& tree;
    ITreeRowStore* store;
    ~CRestore() { tree.SetRowStore(store); }
  } restore{m_oTree, this};
  while (node->HasChildren()) {
    // The row of the last child: the offset after the subtree, less the last child's own block.
    // With the node at row 3 and children at 4 (two descendants) and 7 (one descendant), this
    // gives 3 + 6 - 1 - 1 = 7. Going from the last child to the first keeps each block in place,
    // for it already stands right behind what remains of the node's subtree.
    const int64_t child = row + node->OffsetOfChild(-1) - node->LastChild()->DescendantCount() - 1;
    static_cast<void>(m_oTree.MoveSubtree(child, row, false));
  }
  // RemoveLeaf wants a node without children, which the loop above has just made sure of.
  m_oTree.RemoveLeaf(row);
}

void CTreeViewTableControl::AfterRowEntriesReleased() {
  // The nodes and the enumeration cursors go with the rows. The saved nodes in m_mapFiltered stay,
  // unlike in AfterAllRowsDeleted, so that a filtered table can still find its parents when the
  // rows come back.
  m_oTree.Clear();
  m_mapEnumCursors.clear();
  m_nEnumDefault = 0;
  m_nFirstDisplayedIndex = 0;
}

bool CTreeViewTableControl::RestoreContent() {
  const bool restored = CTableControl::RestoreContent();
  // Restored rows can outnumber the nodes. With 10 rows and 7 nodes, rows 7 to 9 get top-level
  // nodes with the level-0 images, and the first 7 nodes keep their places.
  const int64_t missing = GetEntryCount() - m_oTree.Size();
  if (missing > 0) {
    const int64_t first = m_oTree.Size();
    m_oTree.AppendTopLevelInBulk(missing, m_bNewNodesCollapsed == 0);
    for (int64_t row = first; row < m_oTree.Size(); ++row) {
      CTreeNode* node = m_oTree.Node(row);
      node->m_sCollapsedImage = m_oCollapsed.ForLevel(0);
      node->m_sExpandedImage = m_oExpanded.ForLevel(0);
    }
  }
  Refresh();
  return restored;
}

void CTreeViewTableControl::AfterAllRowsDeleted() {
  m_oTree.Clear();
  m_mapEnumCursors.clear();
  m_mapFiltered.clear();
}

// ---- Filters ------------------------------------------------------------------------------

std::vector<uint64_t> CTreeViewTableControl::ShownRowSerials() {
  auto& all = AllRowsWhileFiltered();
  // A shown row and its entry in the full list share the same cells object, so the object's
  // address identifies the row wherever it has moved. The serial then stays usable after the list
  // is rebuilt.
  std::unordered_map<const CTableCells*, uint64_t> serialOf;
  serialOf.reserve(all.size());
  for (const auto& entry : all) serialOf.emplace(entry.pCells.get(), entry.nSerial);
  // 0 marks a shown row that has no entry in the full list; callers test for it before using a
  // serial as a key.
  std::vector<uint64_t> serials(size_t(GetEntryCount()), 0);
  for (int64_t row = 0; row < GetEntryCount(); ++row) {
    const auto found = serialOf.find(static_cast<const CTableCells*>(GetRowEntry(row)->pStyles));
    if (found != serialOf.end()) serials[size_t(row)] = found->second;
  }
  return serials;
}

// Brings the saved nodes and the full row list up to date before the filters choose rows again. It
// records the shown nodes, replaces parents that are gone, drops stale records, orders each
// sibling group, and then writes the groups out depth first. AfterRowsRebuilt needs this order,
// because it can only append nodes.
void CTreeViewTableControl::BeforeRowsRebuilt() {
  auto& all = AllRowsWhileFiltered();
  const std::vector<uint64_t> shown = ShownRowSerials();
  // The shown nodes as they stand now (moves, expansions and rows added while filtered).
  std::unordered_map<uint64_t, int64_t> rankOf;
  std::unordered_set<uint64_t> arrived;  // rows new to their sibling group since last time
  for (int64_t row = 0; row < int64_t(shown.size()); ++row) {
    const CTreeNode* node = m_oTree.Node(row);
    if (!node || !shown[size_t(row)]) continue;
    rankOf[shown[size_t(row)]] = row;
    const auto before = m_mapFiltered.find(shown[size_t(row)]);
    const bool known = before != m_mapFiltered.end();
    CFilteredNode& saved = known ? before->second : m_mapFiltered[shown[size_t(row)]];
    const int64_t parent = m_oTree.ParentRow(row);
    const uint64_t parentSerial = parent >= 0 ? shown[size_t(parent)] : 0;
    // A row counts as arrived when it had no record or its parent changed. Its old neighbours in
    // the full list then say nothing about its new group, so it must not draw hidden rows after
    // it.
    if (!known || saved.nParent != parentSerial) arrived.insert(shown[size_t(row)]);
    saved.nParent = parentSerial;
    saved.bExpanded = node->IsExpanded();
    saved.sCollapsedImage = node->m_sCollapsedImage;
    saved.sExpandedImage = node->m_sExpandedImage;
  }
  // Each entry's parent entry: a parent deleted since gives way to its own parent.
  std::unordered_map<uint64_t, size_t> indexOf;
  indexOf.reserve(all.size());
  for (size_t i = 0; i < all.size(); ++i) indexOf.emplace(all[i].nSerial, i);
  const auto parentOf = [&](uint64_t serial) -> uint64_t {
    const auto found = m_mapFiltered.find(serial);
    uint64_t parent = found != m_mapFiltered.end() ? found->second.nParent : 0;
    // The climb ends at the first parent still in the list, or at 0 for the top level. The guard
    // allows no more steps than there are records, so a chain that loops back on itself cannot
    // hold it for ever.
    for (size_t guard = 0; parent && !indexOf.count(parent) && guard <= m_mapFiltered.size(); ++guard) {
      const auto up = m_mapFiltered.find(parent);
      parent = up != m_mapFiltered.end() ? up->second.nParent : 0;
    }
    return indexOf.count(parent) ? parent : 0;
  };
  std::vector<uint64_t> parents(all.size(), 0);
  for (size_t i = 0; i < all.size(); ++i) parents[i] = parentOf(all[i].nSerial);
  // Records of rows that are gone go; the others name a parent that is there.
  std::unordered_map<uint64_t, CFilteredNode> kept;
  kept.reserve(all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    // Each entry of the full list gets a record, a default one if it had none, so the later
    // lookups by serial find something for each of them. Expansion and images are carried over;
    // only the parent is replaced.
    CFilteredNode& node = kept[all[i].nSerial];
    const auto found = m_mapFiltered.find(all[i].nSerial);
    if (found != m_mapFiltered.end()) node = std::move(found->second);
    node.nParent = parents[i];
  }
  m_mapFiltered.swap(kept);
  // The list of all rows in depth-first order again. In each sibling group the shown
  // rows take the order they are shown in; a hidden row follows the sibling it
  // followed before (one that was already in the group), or leads the group.
  std::vector<std::vector<size_t>> children(all.size() + 1);  // last: the top level
  // Entries are filed by their index in the full list, in the order they stand there; the
  // additional last group takes those whose parent serial is 0.
  for (size_t i = 0; i < all.size(); ++i) children[parents[i] ? indexOf[parents[i]] : all.size()].push_back(i);
  for (std::vector<size_t>& group : children) {
    std::vector<size_t> lead;
    std::vector<size_t> shownOnes;
    std::vector<std::vector<size_t>> tails;
    size_t anchor = SIZE_MAX;
    for (size_t i : group) {
      if (rankOf.count(all[i].nSerial)) {
        shownOnes.push_back(i);
        tails.emplace_back();
        if (!arrived.count(all[i].nSerial)) anchor = tails.size() - 1;
      } else {
        (anchor == SIZE_MAX ? lead : tails[anchor]).push_back(i);
      }
    }
    // A group with no shown row has no displayed order to follow and keeps the order it had.
    if (shownOnes.empty()) continue;
    std::vector<size_t> byRank(shownOnes.size());
    for (size_t k = 0; k < byRank.size(); ++k) byRank[k] = k;
    // Positions are sorted, not the rows themselves, so that shownOnes and tails stay paired by
    // index.
    std::sort(byRank.begin(), byRank.end(),
              [&](size_t a, size_t b) { return rankOf[all[shownOnes[a]].nSerial] < rankOf[all[shownOnes[b]].nSerial]; });
    group = std::move(lead);
    for (size_t k : byRank) {
      group.push_back(shownOnes[k]);
      group.insert(group.end(), tails[k].begin(), tails[k].end());
    }
  }
  std::vector<size_t> order;
  order.reserve(all.size());
  std::vector<uint8_t> placed(all.size(), 0);
  // A stack of its own replaces recursion, so a deep tree cannot exhaust the call stack. Each
  // entry holds a group and the next place to read in it, starting with the top level.
  std::vector<std::pair<size_t, size_t>> stack{{all.size(), 0}};
  while (!stack.empty()) {
    auto& [group, at] = stack.back();
    if (at == children[group].size()) {
      stack.pop_back();
      continue;
    }
    // The place is advanced and the index copied before emplace_back, which may move the stack's
    // storage and leave group and at dangling. Neither may be used after the push.
    const size_t i = children[group][at++];
    order.push_back(i);
    placed[i] = 1;
    stack.emplace_back(i, 0);
  }
  // Unreachable entries (a broken chain) are kept as top-level rows, never lost.
  for (size_t i = 0; i < all.size(); ++i) {
    if (placed[i]) continue;
    order.push_back(i);
    m_mapFiltered[all[i].nSerial].nParent = 0;
  }
  std::vector<std::remove_reference_t<decltype(all)>::value_type> sorted;
  sorted.reserve(all.size());
  // Entries are moved, so their cells objects keep their addresses, which ShownRowSerials depends
  // on. The sorted list takes over in one swap at the end.
  for (size_t i : order) sorted.push_back(std::move(all[i]));
  all.swap(sorted);
}

// Marks the ancestors of each kept row, since a row cannot be placed in the tree without its
// parent. If A holds B, B holds C, and the filters kept only C, the walk marks B, then A, and
// answers true. False means that nothing was added.
bool CTreeViewTableControl::KeepMoreFilteredRows(std::vector<uint8_t>& kept) {
  auto& all = AllRowsWhileFiltered();
  std::unordered_map<uint64_t, size_t> indexOf;
  indexOf.reserve(all.size());
  for (size_t i = 0; i < all.size(); ++i) indexOf.emplace(all[i].nSerial, i);
  bool more = false;
  for (size_t i = 0; i < all.size() && i < kept.size(); ++i) {
    if (!kept[i]) continue;
    // The ancestors come before the row; once one is kept, so are its own.
    for (uint64_t parent = m_mapFiltered[all[i].nSerial].nParent; parent;) {
      const auto found = indexOf.find(parent);
      // The walk stops at a parent that is already kept. Rows are handled from first to last in
      // depth-first order, so that parent's own ancestors were marked when its turn came.
      if (found == indexOf.end() || kept[found->second]) break;
      kept[found->second] = 1;
      more = true;
      parent = m_mapFiltered[parent].nParent;
    }
  }
  return more;
}

// Builds the tree anew from the serials of the rows now shown. A row's parent must already have
// been appended to be found in rowOf; otherwise the row becomes top level. AppendNode also needs
// the parent's subtree to end the array, which the depth-first order made by BeforeRowsRebuilt
// provides.
void CTreeViewTableControl::AfterRowsRebuilt(const std::vector<uint64_t>& serials) {
  m_oTree.Clear();
  std::unordered_map<uint64_t, int64_t> rowOf;
  rowOf.reserve(serials.size());
  for (size_t row = 0; row < serials.size(); ++row) {
    const auto found = m_mapFiltered.find(serials[row]);
    int64_t parent = -1;
    bool expanded = m_bNewNodesCollapsed == 0;
    if (found != m_mapFiltered.end()) {
      const auto up = rowOf.find(found->second.nParent);
      if (up != rowOf.end()) parent = up->second;
      // The saved state wins over the default for new nodes, so a row hidden for a time comes back
      // expanded or collapsed as it was.
      expanded = found->second.bExpanded;
    }
    CTreeNode* node = m_oTree.AppendNode(parent, expanded);
    if (found != m_mapFiltered.end()) {
      node->m_sCollapsedImage = found->second.sCollapsedImage;
      node->m_sExpandedImage = found->second.sExpandedImage;
    }
    rowOf[serials[row]] = int64_t(row);
  }
  // Without a filter the tree itself holds the whole state, so the records are dropped. While a
  // filter is active they stay, since they alone know the parents of the hidden rows.
  if (!IsFiltered()) m_mapFiltered.clear();
  m_nFirstDisplayedIndex = -1;
  m_mapEnumCursors.clear();
}

void CTreeViewTableControl::DropHiddenDescendants(int64_t row) {
  const CTreeNode* node = GetRowNode(row);
  if (!node || !IsFiltered()) return;
  const std::vector<uint64_t> shown = ShownRowSerials();
  std::unordered_map<uint64_t, int64_t> rowOf;
  for (size_t r = 0; r < shown.size(); ++r) {
    if (shown[r]) rowOf[shown[r]] = int64_t(r);
  }
  const int64_t last = row + node->DescendantCount();
  // A hidden row goes when its first shown ancestor lies in the row's subtree (shown
  // rows may have moved since the nodes were recorded, so the tree says where).
  const auto goes = [&](uint64_t serial) {
    // Climbs the saved parents of a hidden row to the first one that is shown, and lets that one
    // decide. With row 4 holding three descendants, the range is 4 to 7: a shown ancestor at row 6
    // means the hidden row goes, one at row 9 means it stays. Reaching the top level without a
    // shown ancestor keeps it.
    for (size_t guard = 0; guard <= m_mapFiltered.size(); ++guard) {
      const auto found = m_mapFiltered.find(serial);
      if (found == m_mapFiltered.end() || !found->second.nParent) return false;
      serial = found->second.nParent;
      const auto at = rowOf.find(serial);
      if (at != rowOf.end()) return at->second >= row && at->second <= last;
    }
    return false;
  };
  auto& all = AllRowsWhileFiltered();
  std::vector<uint64_t> dropped;
  for (const auto& entry : all) {
    // The list of serials is completed before anything is erased, because the climb needs the
    // records of hidden rows in between.
    if (!rowOf.count(entry.nSerial) && goes(entry.nSerial)) dropped.push_back(entry.nSerial);
  }
  if (dropped.empty()) return;
  // The serials are sorted for the binary search in the next step, which would miss entries in an
  // unsorted list.
  std::sort(dropped.begin(), dropped.end());
  std::erase_if(all, [&](const auto& entry) { return std::binary_search(dropped.begin(), dropped.end(), entry.nSerial); });
  for (uint64_t serial : dropped) m_mapFiltered.erase(serial);
}

// Brings the list's rows into the order the tree has already taken. Swaps are used because
// SwapRows carries the selection and the current row along. The work arrays tell where each old
// row stands after the swaps made so far.
void CTreeViewTableControl::PermuteRows(int64_t first, const std::vector<int64_t>& order) {
  // Cycles of swaps: the selection and the current row follow their rows.
  const int64_t n = static_cast<int64_t>(order.size());
  std::vector<int64_t> at(static_cast<size_t>(n), 0);     // old row (relative) now at each place
  std::vector<int64_t> where(static_cast<size_t>(n), 0);  // place of each old row
  for (int64_t i = 0; i < n; ++i) at[size_t(i)] = where[size_t(i)] = i;
  for (int64_t i = 0; i < n; ++i) {
    // The order holds absolute rows. With first 10 and order 12, 10, 11, place 0 wants old row 2:
    // rows 10 and 12 are swapped. Place 1 wants old row 0, which now stands at place 2: rows 11
    // and 12 are swapped. Place 2 is then right, so two swaps are enough.
    const int64_t wanted = order[size_t(i)] - first;
    const int64_t from = where[size_t(wanted)];
    if (from == i) continue;
    static_cast<void>(SwapRows(first + i, first + from));
    const int64_t displaced = at[size_t(i)];
    at[size_t(from)] = displaced;
    where[size_t(displaced)] = from;
    at[size_t(i)] = wanted;
    where[size_t(wanted)] = i;
  }
  NotifyChange(0, kChangeRowsFrom, first);
}

int64_t CTreeViewTableControl::InsertChildRow(std::vector<CValue>& values, int64_t parent, int64_t n, int32_t mode) {
  (void)mode;
  // Any negative parent means the top level, but a row number without a node is refused before
  // anything changes.
  if (parent >= 0 && !GetRowNode(parent)) return -1;
  const int64_t savedParent = m_nInsertParent;
  const int64_t savedChild = m_nInsertChild;
  // The insertion hooks read the two context members during InsertRowFromValues. The guard puts
  // the earlier values back even if the insertion throws; otherwise later rows inserted by
  // position would land under this parent.
  struct CRestore {
    CTreeViewTableControl& table;
    int64_t parent;
    int64_t child;
    ~CRestore() {
      table.m_nInsertParent = parent;
      table.m_nInsertChild = child;
    }
  } restore{*this, savedParent, savedChild};
  m_nInsertParent = parent < 0 ? -1 : parent;
  m_nInsertChild = n;
  // The context says where the node is linked and the position says where the row stands. Both
  // come from the same parent and n, so the list and the tree agree.
  const int64_t position = m_oTree.InsertPosition(m_nInsertParent, n);
  const int64_t row = InsertRowFromValues(values, position, 0);
  if (row >= 0) Refresh();
  return row;
}

int64_t CTreeViewTableControl::AddChildRow(std::vector<CValue>& values, int64_t parent) {
  // -1 makes the row the last child. It stays so when no sort is stored, or when the table holds
  // nothing but its input row.
  int64_t n = -1;
  const int64_t rows = GetRowCount();
  const CTableSortSpec& spec = GetSortSpec();
  if (HasStoredSortSpec() && rows != 0 && !(rows == 1 && ShowsInputRow())) {
    // The sorted place among the parent's children: the first child the new row does
    // not sort after (the same walk as the top level's, over the parent's group).
    const int64_t first = parent >= 0 ? parent + 1 : 0;
    const CTreeNode* parentNode = parent >= 0 ? GetRowNode(parent) : nullptr;
    const int64_t end = parentNode ? parent + parentNode->DescendantCount() + 1 : m_oTree.Size();
    // For the top level FindSortedPosition gives a row and prepares the values too; under a parent
    // the values are prepared here and the comparison is made in the loop.
    const int64_t place = parent >= 0 ? -1 : FindSortedPosition(spec, values);
    if (parent >= 0) PrepareSortValues(values);
    int64_t index = 0;
    // Each step passes a whole subtree, so r goes from sibling to sibling while index counts them.
    // With children at rows 3 (two descendants) and 6, r is 3 and then 6; a new row that sorts
    // after the first but not after the second gets n = 1.
    for (int64_t r = first; r < end; r += m_oTree.Node(r)->DescendantCount() + 1, ++index) {
      if (parent < 0 ? r >= place : CompareRowToValues(spec, values, r) <= 0) break;
    }
    n = index;
  }
  return InsertChildRow(values, parent, n, 5);
}

int64_t CTreeViewTableControl::AddChildRowFromText(std::u16string_view text, int64_t parent) {
  std::vector<CValue> values;
  ValuesFromText(text, values);
  return AddChildRow(values, parent);
}

// Looks for the place among the top-level rows only, passing each with its subtree, so the answer
// is never inside one. A new row equal to an existing one goes in front of it; one that sorts
// after them all gets the row count.
int64_t CTreeViewTableControl::FindSortedPosition(const CTableSortSpec& spec, std::vector<CValue>& values) {
  const int64_t count = GetEntryCount();
  if (count == 0) return 0;
  PrepareSortValues(values);
  for (int64_t row = 0; row < count;) {
    const CTreeNode* node = m_oTree.Node(row);
    if (CompareRowToValues(spec, values, row) <= 0) return row;
    row += node ? node->DescendantCount() + 1 : 1;
  }
  return count;
}

bool CTreeViewTableControl::DeleteOneRow(int64_t row, CXError* error) {
  // The row source must stand on the file of the row's level before the base table deletes,
  // because rows of different levels can come from different files. The base version is named
  // explicitly: the virtual call would come back to the tree's DeleteRow.
  if (ReadsLevelFiles()) static_cast<void>(SwitchToRowLevel(row));
  return CTableControl::DeleteRow(row, 0, error);
}

bool CTreeViewTableControl::DeleteRow(int64_t row, int32_t flags, CXError* error) {
  if (IsInputPlaceholderRow(row)) return false;
  CTreeNode* node = GetRowNode(row);
  if (!node) return CTableControl::DeleteRow(row, flags, error);
  // The descendants first, the last one first (those the filters hide with them).
  DropHiddenDescendants(row);
  while (node->HasChildren()) {
    // In depth-first order the last row of a subtree has no children, so it can be deleted alone.
    // Its removal lowers the node's count, which moves this row up by one each time until the node
    // is a leaf. A refusal stops here and leaves the rows deleted so far deleted.
    const int64_t last = row + node->DescendantCount();
    if (!DeleteOneRow(last, error)) return false;
  }
  const bool reselect = flags != 0;
  if (!DeleteOneRow(row, error)) return false;
  // The row that moved up into the gap is selected, or the last row when the deleted one stood at
  // the end.
  if (reselect && GetRowCount() > 0) SelectExclusive(std::min(row, GetRowCount() - 1));
  Refresh();
  return true;
}

// ---- Moves and sorting ----------------------------------------------------------------

void CTreeViewTableControl::SwapSubtrees(int64_t a, int64_t b) {
  m_oTree.SwapSubtrees(a, b);
  Refresh();
}

int64_t CTreeViewTableControl::MoveSubtree(int64_t row, int64_t target, bool asChild) {
  // The tree calls PermuteRows for the list's rows, so nothing is moved here. An error thrown for
  // a bad pair of rows leaves before the refresh.
  const int64_t moved = m_oTree.MoveSubtree(row, target, asChild);
  Refresh();
  return moved;
}

bool CTreeViewTableControl::SortRows(const int32_t* columns, const int32_t* directions, int32_t count, int32_t flags,
                                     int32_t word1, int32_t word2) {
  if (count <= 0 || !columns || !directions) return false;
  // The columns are all checked before the first comparison, so a bad one refuses the sort with
  // the order untouched.
  for (int32_t i = 0; i < count; ++i) {
    if (!IsValidColumnIndex(columns[i])) return false;
  }
  // A later column is read only when the earlier ones are equal. Rows equal on all of them answer
  // false both ways, as a strict ordering for a sort must.
  const auto less = [&](int64_t a, int64_t b) {
    for (int32_t i = 0; i < count; ++i) {
      int32_t c = CompareRowsOnColumn(a, b, columns[i]);
      if (directions[i] == kSortDescending) c = -c;
      if (c != 0) return c < 0;
    }
    return false;
  };
  // Siblings are sorted within their group, from the top level down, and each moves with its
  // subtree; no row changes its parent.
  m_oTree.SortChildren(-1, less, true);
  if (flags & kSortKeepSpec) {
    CTableSortSpec spec;
    spec.Set(columns, directions, count);
    spec.nWord1 = word1;
    spec.nWord2 = word2;
    // The stored specification is what AddChildRow uses to place later rows. Without the flag it
    // is discarded, and new rows go to the end of their group.
    StoreSortSpec(spec);
  } else {
    DiscardSortSpec(0);
  }
  Refresh();
  return true;
}

// ---- Level description ----------------------------------------------------------------

bool CTreeViewTableControl::IsSingleDescription() const {
  const std::u16string& text = GetSourceName();
  return !text.empty() && text[0] == u'@';
}

int32_t CTreeViewTableControl::GetHighestLevel() const {
  // A recursive description has no level count of its own, so a fixed limit is answered. Otherwise
  // the levels are separated by tabs and the highest number equals the tab count: two tabs give
  // levels 0, 1 and 2.
  if (IsSingleDescription()) return 1000;
  const std::u16string& text = GetSourceName();
  return static_cast<int32_t>(std::count(text.begin(), text.end(), u'\t'));
}

// Cuts one level out of the description: the source, then up to four items (order, display, link,
// parent, as GetLevelNames hands them out). With a leading '@' the one description serves each
// level, so n only has to be non-negative. On false the level may be partly filled and should not
// be used.
bool CTreeViewTableControl::ParseLevel(int32_t n, CTreeLevel& level) const {
  std::u16string_view text = GetSourceName();
  if (text.empty() || n < 0) return false;
  if (text[0] == u'@') {
    text.remove_prefix(1);
  } else {
    const auto levels = TreeSplit(text, u'\t');
    if (size_t(n) >= levels.size()) return false;
    text = levels[size_t(n)];
  }
  const auto fields = TreeSplit(text, u';');
  level = CTreeLevel{};
  level.sSource = std::u16string(fields[0]);
  for (size_t i = 0; i < 4; ++i) {
    // Three fields are the least accepted, that is the source and the first two items. "F;a;b"
    // succeeds with both link items empty, while "F;a" fails.
    if (i + 1 >= fields.size()) return i >= 2;  // the link items are required, the others not
    std::u16string item(fields[i + 1]);
    // An item that begins with ':' is completed with the source: with source "F", ":a" becomes
    // "F:a".
    if (!item.empty() && item[0] == u':') item = level.sSource + item;
    level.sItems[i] = std::move(item);
  }
  return true;
}

void CTreeViewTableControl::ParseLevelZero() {
  CTreeLevel level;
  // A description that cannot be read leaves both names empty, so no name from an earlier
  // description stays behind. Call this after each change of the source name; the cached text does
  // not follow by itself.
  m_sLevelZeroSource = ParseLevel(0, level) ? level.sSource : std::u16string();
  m_sLastLevelSource = m_sLevelZeroSource;
}

std::u16string CTreeViewTableControl::GetRowSourceName(int64_t row) {
  if (GetSourceName().empty()) return {};
  // Row -1, rows without a level, top-level rows and every row of a recursive description share
  // the cached level-0 name. Only deeper rows of a tabbed description need parsing.
  if (row == -1 || IsSingleDescription() || GetLevel(row) <= 0) return m_sLevelZeroSource;
  CTreeLevel level;
  return ParseLevel(GetLevel(row), level) ? level.sSource : std::u16string();
}

// ---- Levels read from files of their own ----------------------------------------------------

namespace {

// The file of a column's bound item: the part before the dot, or the level's file for
// an item named alone.
std::u16string_view BoundFileOf(const CTableColumn& column, std::u16string_view levelFile) {
  std::u16string_view text(column.GetBoundItem());
  if (!text.empty() && text.front() == u':') text.remove_prefix(1);
  const size_t dot = text.find(u'.');
  // ":F.a" and "F.a" both give "F", and "a" alone gives the level's file. The answer is a view
  // into the column's bound item or into levelFile, so both must stay unchanged while it is in
  // use.
  return dot == std::u16string_view::npos ? levelFile : text.substr(0, dot);
}

// File names compare without ASCII case, as the data context names them.
bool SameFileName(std::u16string_view a, std::u16string_view b) {
  // Only a to z are folded; an accented letter must match exactly. The sizes are compared first,
  // since std::equal reads as many characters of b as a has.
  const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
           return fold(x) == fold(y);
         });
}

}  // namespace

bool CTreeViewTableControl::ReadsLevelFiles() {
  const std::u16string& text = GetSourceName();
  if (text.empty() || GetSourceKind() == kSourceInMemory) return false;
  // Memory content names its level-0 content with a ':' (after the '@' of a recursive link).
  const size_t start = text[0] == u'@' ? 1 : 0;
  // "F" and "@F" name files, ":F" and "@:F" name memory content. A lone "@" names nothing and
  // answers false.
  return text.size() > start && text[start] != u':';
}

bool CTreeViewTableControl::SwitchToRowLevel(int64_t row) {
  const int32_t level = GetLevel(row);
  // A row without a level answers false before the row source is touched.
  return level >= 0 && RowSource().SwitchToLevel(level);
}

const char16_t* CTreeViewTableControl::GetRowSourceFile() {
  if (GetSourceName().empty()) return CTableControl::GetRowSourceFile();
  ParseLevelZero();
  // The pointer is into m_sLevelZeroSource and holds only until the level-0 name is next parsed or
  // changed.
  return m_sLevelZeroSource.c_str();
}

bool CTreeViewTableControl::ReadLinkedLevels(IHostRecordContext* context, CXError* error) {
  // The tree is emptied before the base table reads the levels, so the rows read build their nodes
  // from nothing. The cursors count children of the old rows and go as well.
  m_oTree.Clear();
  m_mapEnumCursors.clear();
  m_nEnumDefault = 0;
  return CTableControl::ReadLinkedLevels(context, error);
}

void CTreeViewTableControl::ReadRecordValues(IHostRecordContext* context, CValue* values, int32_t count,
                                             int32_t flags) {
  if (!ReadsLevelFiles()) {
    CTableControl::ReadRecordValues(context, values, count, flags);
    return;
  }
  if (!values) return;
  // The current file of the row source decides which columns can be read: one record belongs to
  // one level, while the columns may be bound to several files.
  const std::u16string level = RowSource().GetFileName();
  const int32_t columns = std::min(count, GetColumnCount());
  for (int32_t i = 0; i < columns; ++i) {
    CTableColumn* column = GetTableColumn(i);
    CValue& value = values[i];
    if (!column->IsBound()) {
      column->ResetToEmptyValue(value);
      continue;
    }
    if (!SameFileName(BoundFileOf(*column, level), level)) {
      // A column bound to another level's file shows an empty text on this row; an unbound column
      // gets the empty value of its own type instead.
      RequireRefOk(value.SetText(u""));
      continue;
    }
    column->ReadBoundValue(context, level.c_str(), value);
    CValue stored;
    // The column's converted value replaces the one read only when the conversion answers 0;
    // otherwise the value stays as the file gave it.
    if (column->StoreCellValue(stored, value, -1) == 0) value = std::move(stored);
  }
}

// Finds the item that links a row to its parent and the key to put there. It moves the record
// context to the parent's record, so the caller must read the row's own record afterwards. False
// means there is no link to write; a level above without a usable parent item is an error.
bool CTreeViewTableControl::ParentKeyOfRow(int64_t row, CRecordLink& link) {
  const bool single = IsSingleDescription();
  const int32_t level = GetLevel(row);
  CTreeLevel own;
  if (level < 0 || !ParseLevel(single ? 0 : level, own) || own.sItems[2].empty()) return false;
  IHostRecordContext* context = RecordContext();
  if (!context) return false;
  link.sItem = own.sItems[2];
  const int64_t parent = m_oTree.ParentRow(row);
  if (parent < 0) {
    // Only a recursive link reads its top level by the link item: the top nodes hold
    // the empty text, or 0 for the range types.
    if (!single) return false;
    // A top-level row of a recursive link has no parent to read, so its key is 0 for a range type
    // and an empty wide text for the others.
    if (CRowSourceBase::IsRangeItemType(context, own.sSource.c_str(), link.sItem.c_str())) {
      link.vKey.SetInt64(0);
    } else {
      link.vKey.ResetToType(kTypeWideText);
    }
    return true;
  }
  CTreeLevel above;
  if (!ParseLevel(single ? 0 : level - 1, above) || above.sItems[3].empty()) {
    ThrowModuleError(errors::kErrLevelWithoutParent, int64_t(level));
  }
  // The parent's key is its record's parent item; a parent never written has none.
  const int32_t position = RecordPositionOfRow(parent);
  if (position == -1 || !context->RestorePosition(position, kRestoreCurrent)) return false;
  IHostDataItem* item = context->ItemAccessor(above.sSource.c_str(), above.sItems[3].c_str());
  const bool read = item && item->Read(link.vKey, 1, 0);
  // The accessor is released before the error is thrown; otherwise a failed read would leak it.
  if (item) item->Release();
  if (!read) ThrowModuleError(errors::kErrLevelWithoutParent, int64_t(level));
  return true;
}

void CTreeViewTableControl::BeforeRecordWritten(IHostRecordContext& context, const char16_t* file) {
  // The key is set only while WriteRowRecord runs for a row with a link; any other record goes out
  // unchanged.
  if (!m_oRecordLink.bSet) return;
  IHostDataItem* item = context.ItemAccessor(file, m_oRecordLink.sItem.c_str());
  const bool written = item && item->Write(m_oRecordLink.vKey, 1, 0);
  if (item) item->Release();
  if (written) return;
  // The data file's error, as the table's own writing gives it.
  _CXErrorModule31 failure(context.ErrorObject());
  int32_t code = 0;
  static_cast<void>(context.LastError(&code, kDataFileErrorKind));
  // A failed write must not pass without an error: when the data file reports none, a general one
  // is put in its place before the throw.
  if (failure.IsCleared()) failure.SetError(gModuleErrorSource, errors::kErrCannotExecute);
  throw failure;
}

void CTreeViewTableControl::WriteRowRecord(int64_t row, bool isNew) {
  // A tree's rows are records read from its levels: a new row is never added to a file.
  if (isNew) ThrowModuleError(errors::kErrHierarchicalTableAdd);
  m_oRecordLink = {};
  // The guard clears the link when the method ends, also by an exception, so one row's key cannot
  // be written into the next record.
  const struct CForget {
    CRecordLink& link;
    ~CForget() { link = {}; }
  } forget{m_oRecordLink};
  if (ReadsLevelFiles() && GetRowNode(row)) {
    // The parent's record is read first: with a recursive link it lies in the same
    // file as the row's own, which is read (or filled) afterwards.
    m_oRecordLink.bSet = ParentKeyOfRow(row, m_oRecordLink);
    static_cast<void>(SwitchToRowLevel(row));
    // The tree column shows the level's display item, as when the level was read.
    CTreeLevel level;
    if (HasTreeColumn() && ParseLevel(IsSingleDescription() ? 0 : GetLevel(row), level) && !level.sItems[1].empty()) {
      // A source "F" with the display item "a" binds the tree column to "F.a". The binding must
      // match the row's level, since the same column shows another item on each level.
      GetTableColumn(m_nTreeColumn)->BindToItem((level.sSource + u"." + level.sItems[1]).c_str());
    }
  }
  CTableControl::WriteRowRecord(row, isNew);
}

std::u16string CTreeViewTableControl::RecordFileOfRow(int64_t row) {
  return ReadsLevelFiles() ? GetRowSourceName(row) : CTableControl::RecordFileOfRow(row);
}

bool CTreeViewTableControl::IsColumnOfFile(const CTableColumn& column, const std::u16string& file) {
  // Without level files the record is taken to hold all the columns. With them, a column belongs
  // to the file its bound item names, or to the given file when it names none.
  return !ReadsLevelFiles() || SameFileName(BoundFileOf(column, file), file);
}

// ---- Images and options -----------------------------------------------------------------

bool CTreeViewTableControl::SetTreeColumn(int32_t column) {
  if (column < 0 || column >= GetSavedColumnCount()) return false;
  m_nTreeColumn = column;
  return true;
}

std::vector<std::pair<const char*, std::u16string>> CTreeViewTableControl::GetBrowserOptions() const {
  std::vector<std::pair<const char*, std::u16string>> options;
  options.emplace_back("COLHIERARCHIQUE", TreeNumber(m_nTreeColumn));
  // "NULL" is the text SetDefaultImage stores for a NULL value. It is a marker and not a path, so
  // it is not sent to the browser.
  if (!m_oCollapsed.sDefault.empty() && m_oCollapsed.sDefault != u"NULL")
    options.emplace_back("IMAGEENROULE", m_oCollapsed.sDefault);
  if (!m_oExpanded.sDefault.empty() && m_oExpanded.sDefault != u"NULL")
    options.emplace_back("IMAGEDEROULE", m_oExpanded.sDefault);
  options.emplace_back("IMAGEPLUSMOINS", GetPlusMinus().ToText());
  return options;
}

CTreeViewTableStyleRecord* CTreeViewTableControl::TreeStyle() const {
  return dynamic_cast<CTreeViewTableStyleRecord*>(m_pStyle.get());
}

CTreeViewTableStyleRecord& CTreeViewTableControl::MakeTreeStyle() {
  // A style record of another kind is replaced by a new tree style, and its settings go with it.
  // References to the old record are invalid after this call.
  if (!TreeStyle()) m_pStyle = std::make_unique<CTreeViewTableStyleRecord>();
  return *TreeStyle();
}

CTreePlusMinus CTreeViewTableControl::GetPlusMinus() const {
  CTreePlusMinus block;
  // Without a tree style the block keeps its default values; the style is not created just by
  // reading.
  if (const CTreeViewTableStyleRecord* style = TreeStyle()) {
    block.sImage = style->GetPlusMinusImage().GetText();
    block.nFirst = style->GetPlusMinusWords()[0];
    block.nSecond = style->GetPlusMinusWords()[1];
    block.nThird = style->GetPlusMinusWords()[2];
  }
  return block;
}

void CTreeViewTableControl::SetPlusMinus(const CTreePlusMinus& block) {
  CTreeViewTableStyleRecord& style = MakeTreeStyle();
  style.SetPlusMinusImage(block.sImage.c_str());
  style.SetPlusMinusWords(block.nFirst, block.nSecond, block.nThird);
}

const char16_t* CTreeViewTableControl::GetPlusMinusImage() const {
  const CTreeViewTableStyleRecord* style = TreeStyle();
  return style ? style->GetPlusMinusImage().GetText() : u"";
}

namespace {

// An absolute image path reduced to the path the browser asks for (others unchanged).
void ReduceTreeImage(CElement& element, std::u16string& image) {
  if (image.empty()) return;
  CRefString text;
  RequireRefOk(text.SetText(image.c_str()));
  static_cast<void>(ReduceResourcePathText(element, text, false));
  image = text.GetText();
}

void ReduceTreeImages(CElement& element, CTreeImageList& list) {
  ReduceTreeImage(element, list.sDefault);
  if (list.tabLevels.empty()) return;
  std::u16string joined;
  for (size_t i = 0; i < list.tabLevels.size(); ++i) {
    std::u16string line = list.tabLevels[i];
    ReduceTreeImage(element, line);
    // The lines are joined with the same separator SetPerLevel cuts at, and empty lines keep their
    // place, so each image stays on its level. The raw text and the cut lines are then renewed
    // together.
    if (i) joined += u"\r\n";
    joined += line;
  }
  list.SetPerLevel(joined);
}

}  // namespace

void CTreeViewTableControl::PrepareOutput(int32_t argument) {
  CTableControl::PrepareOutput(argument);
  if (CTreeViewTableStyleRecord* style = TreeStyle()) {
    std::u16string image = style->GetPlusMinusImage().GetText();
    ReduceTreeImage(*this, image);
    style->SetPlusMinusImage(image.c_str());
  }
  // The reduced paths replace the stored ones, so later readings of the images get the reduced
  // form too.
  ReduceTreeImages(*this, m_oCollapsed);
  ReduceTreeImages(*this, m_oExpanded);
}

void CTreeViewTableControl::LoadTableDescription(const CByteBuffer& buffer, IHostLocale* locale) {
  // The description's style is a table's: it is read into a table record standing in
  // for the tree's, whose table part then takes it.
  std::unique_ptr<IElementStyleRecord> own = std::move(m_pStyle);
  m_pStyle = std::make_unique<CTableStyleRecord>();
  std::unique_ptr<IElementStyleRecord> read;
  try {
    LoadFromBufferAs(buffer, kTypeTable, locale);
  } catch (...) {
    m_pStyle = std::move(own);
    throw;
  }
  read = std::move(m_pStyle);
  m_pStyle = std::move(own);
  CSerialStream stream(0, 256);
  // The table part travels through a stream: saved by the table's own Save, then read by the
  // table's own Load on the tree record. Naming the class avoids the tree's versions, and the
  // tree's image and numbers are not touched.
  static_cast<CTableStyleRecord&>(*read).CTableStyleRecord::Save(stream);
  stream.Rewind();
  MakeTreeStyle().CTableStyleRecord::Load(stream);
  // The description may bring a new source name, so the cached level-0 names are read again.
  ParseLevelZero();
}

void CTreeViewTableControl::SaveTableDescription(CByteBuffer& buffer) {
  // A table record made from the tree's table part stands in for the tree's record.
  auto table = std::make_unique<CTableStyleRecord>();
  if (const CTreeViewTableStyleRecord* style = TreeStyle()) {
    CSerialStream stream(0, 256);
    style->CTableStyleRecord::Save(stream);
    stream.Rewind();
    table->CTableStyleRecord::Load(stream);
  }
  std::unique_ptr<IElementStyleRecord> own = std::move(m_pStyle);
  m_pStyle = std::move(table);
  // The save may throw, and the tree's record would then be lost with the local pointer. The guard
  // moves it back in either case; own is declared earlier and so still lives when the guard ends.
  struct CRestore {
    std::unique_ptr<IElementStyleRecord>& style;
    std::unique_ptr<IElementStyleRecord>& own;
    ~CRestore() { style = std::move(own); }
  } restore{m_pStyle, own};
  SaveToBufferWithOptions(buffer, CSerialOptions{0, kTypeTable, kTypeTable});
}

// ---- Searches and paths -----------------------------------------------------------------

std::u16string CTreeViewTableControl::CellText(int64_t row, int32_t column) {
  const CValue* value = GetCellValuePtr(column, row);
  return value ? TreeValueText(*value) : std::u16string();
}

bool CTreeViewTableControl::IsUnderSearchParent(int64_t row, int64_t parent) {
  if (parent == kTreeAnyParent) return true;
  const CTreeNode* node = GetRowNode(row);
  if (!node) return false;
  const CTreeNode* parentNode = parent >= 0 ? GetRowNode(parent) : nullptr;
  // Without a parent row the parent node is null, which matches exactly the top-level nodes.
  return node->Parent() == parentNode;
}

int64_t CTreeViewTableControl::SeekUnderParent(const CValue& value, int32_t column, int32_t flags, int64_t from,
                                               int64_t parent) {
  if (!IsValidColumnIndex(column)) return -1;
  const uint8_t type = value.GetTypeCode();
  // A number searched without a parent goes to the base table's ordered search. The tree's own
  // flags are removed first, as they have no meaning there.
  if ((parent < 0 || !GetRowNode(parent)) && IsNumberCode(type))
    return SeekOrdered(value, column, flags & ~kTreeSeekOwnFlags, std::max<int64_t>(from, 0));
  if (parent >= 0 && !GetRowNode(parent)) parent = -1;
  CValue text(value);
  // The searched text is trimmed on a copy; the cells are compared as they stand.
  static_cast<void>(CValue::TrimText(1, 1, 1, text));
  const std::u16string searched = TreeValueText(text);
  const bool whole = (flags & kTreeSeekWhole) != 0;
  const bool anyParent = (flags & kTreeSeekAnyParent) != 0 || parent == kTreeAnyParent;
  const CTextComparer comparer;
  const int64_t count = GetEntryCount();
  for (int64_t row = std::max<int64_t>(from, 0); row < count;) {
    const CTreeNode* node = m_oTree.Node(row);
    const int64_t skip = node ? node->DescendantCount() + 1 : 1;
    if (!anyParent && !IsUnderSearchParent(row, parent)) {
      // Rows outside the restriction: skipped with their subtrees when they are not
      // ancestors of the group searched.
      const CTreeNode* parentNode = parent >= 0 ? m_oTree.Node(parent) : nullptr;
      // With the parent searched at row 5 inside row 2, rows 2 and 5 are entered one step at a
      // time because the group lies below them. Any other row outside the group is passed with its
      // whole subtree.
      row += (node && parentNode && parentNode->IsAncestor(node)) || (node && node == parentNode) ? 1 : skip;
      continue;
    }
    const std::u16string cell = CellText(row, column);
    // -1 compares the whole texts. Otherwise only the length of the searched text counts, so "ab"
    // finds "abc".
    const int32_t length = whole ? -1 : static_cast<int32_t>(searched.size());
    if (comparer.Compare(cell.c_str(), searched.c_str(), length, 0, kTreeCompareWord) == 0) return row;
    const bool skipCollapsed = (flags & kTreeSeekSkipCollapsed) && node && !node->IsExpanded();
    // Within one parent the next candidate is the next sibling, so the subtree is passed over. In
    // a search of all levels each row is tested, except below collapsed nodes when the flag asks
    // for that.
    row += skipCollapsed || !anyParent ? skip : 1;
  }
  return -1;
}

int64_t CTreeViewTableControl::SearchColumn(const CValue& value, int32_t column, int32_t flags, int64_t start,
                                            CXError* error) {
  (void)error;
  return SeekUnderParent(value, column, flags, start, -1);
}

int64_t CTreeViewTableControl::FindChildByText(std::u16string_view text, int32_t column, int64_t from, int64_t parent) {
  const int64_t count = GetEntryCount();
  if (!IsValidColumnIndex(column) || from < 0 || from >= count) return -1;
  if (parent >= 0 && !GetRowNode(parent)) parent = -1;
  const CTreeNode* parentNode = parent >= 0 ? m_oTree.Node(parent) : nullptr;
  for (int64_t row = from; row < count;) {
    const CTreeNode* node = m_oTree.Node(row);
    if (parent != kTreeAnyParent && !IsUnderSearchParent(row, parent)) {
      const bool onTheWay = node && parentNode && (node == parentNode || parentNode->IsAncestor(node));
      row += onTheWay || !node ? 1 : node->DescendantCount() + 1;
      continue;
    }
    // This comparison is exact, with case and spaces; FindRowByPath turns to the looser comparison
    // of SeekUnderParent only when it finds nothing.
    if (CellText(row, column) == text) return row;
    row += parent == kTreeAnyParent || !node ? 1 : node->DescendantCount() + 1;
  }
  return -1;
}

// Takes the path one field at a time: for "a\tb" it finds "a" among the children of parent, then
// calls itself with "b" under that row. The first row that matches a field is final: if the rest
// is not found below it, the answer is -1.
int64_t CTreeViewTableControl::FindRowByPath(std::u16string_view path, int64_t parent) {
  const size_t tab = path.find(u'\t');
  const std::u16string_view field = path.substr(0, tab);
  const int64_t from = parent < 0 ? 0 : parent + 1;
  if (from >= GetEntryCount()) return -1;
  int64_t row = FindChildByText(field, m_nTreeColumn, from, parent < 0 ? -1 : parent);
  if (row < 0) {
    CValue value;
    static_cast<void>(value.SetText(std::u16string(field).c_str()));
    row = SeekUnderParent(value, m_nTreeColumn, kTreeSeekWhole, from, parent < 0 ? -1 : parent);
  }
  if (row < 0 || tab == std::u16string_view::npos) return row;
  return FindRowByPath(path.substr(tab + 1), row);
}

std::u16string CTreeViewTableControl::GetRowPath(int64_t row) {
  std::vector<int64_t> chain;
  // The climb collects the rows from the given one up to the top, and the loop below reads them
  // backwards so that the path starts at the top level.
  for (int64_t r = row; r >= 0; r = m_oTree.ParentRow(r)) chain.push_back(r);
  std::u16string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += u'\t';
    path += CellText(*it, m_nTreeColumn);
  }
  return path;
}

int64_t CTreeViewTableControl::EnumerateChild(int64_t parent, const char16_t* path, int32_t option) {
  if (option != kTreeEnumFirstChild && option != kTreeEnumNextChild)
    ThrowModuleError(errors::kErrBadParameterValue, option);
  if (path) {
    parent = FindRowByPath(path, -1);
    if (parent < 0) ThrowModuleError(errors::kErrNoRowForPath, GetName() ? GetName() : u"");
  }
  if (option == kTreeEnumFirstChild) {
    // The first child sets the parent's cursor to 0, so the following calls for the next child ask
    // for children 1, 2 and so on. The cursors are kept by row number, which is why they are
    // cleared when the rows are rebuilt.
    m_mapEnumCursors[parent] = 0;
    return m_oTree.ChildRow(parent, 0);
  }
  // A parent without a cursor goes on from the last index stored for any parent.
  const auto found = m_mapEnumCursors.find(parent);
  const int32_t index = (found != m_mapEnumCursors.end() ? found->second : m_nEnumDefault) + 1;
  m_mapEnumCursors[parent] = index;
  m_nEnumDefault = index;
  return m_oTree.ChildRow(parent, index);
}

int64_t CTreeViewTableControl::EnumerateSubtree(
    int64_t row, int32_t depth,
    const std::function<bool(int64_t, const std::u16string&, const std::u16string&, int32_t)>& visit) {
  int64_t visited = 0;
  bool stopped = false;
  // Visits parents before their children. The depth is the number given to the first level visited
  // and grows by one on each level below; it does not limit the walk. The child is asked for by
  // index each time, so no node pointer is held while the visitor runs.
  std::function<void(int64_t, int32_t)> walk = [&](int64_t parent, int32_t level) {
    for (int64_t n = 0; !stopped; ++n) {
      const int64_t child = m_oTree.ChildRow(parent, n);
      if (child < 0) return;
      // The row is counted before the visitor answers, so the one that stops the walk is included
      // in the result. The shared flag then ends the loops on all levels above as well.
      ++visited;
      if (!visit(child, GetRowPath(child), CellText(child, m_nTreeColumn), level)) {
        stopped = true;
        return;
      }
      walk(child, level + 1);
    }
  };
  walk(row, depth);
  return visited;
}

int64_t CTreeViewTableControl::EnumerateWithProcedure(int64_t row, void* procedure, const CValue& parameter,
                                                      int32_t depth, CXError* error) {
  IHostExecution* host = GetHostObject();
  if (!host) return 0;
  const bool narrow = !IsUnicodeElement();
  return EnumerateSubtree(row, depth, [&](int64_t, const std::u16string& path, const std::u16string& text, int32_t level) {
    CValue arguments[5];
    RequireRefOk(arguments[0].SetText(GetName() ? GetName() : u""));
    RequireRefOk(arguments[1].SetText(path.c_str()));
    RequireRefOk(arguments[2].SetText(text.c_str()));
    if (narrow) static_cast<void>(CValue::ConvertToTextKind(0, 0, arguments[2]));
    static_cast<void>(arguments[3].SetInt(level));
    arguments[4] = parameter;
    // The arguments go in the order control name, path, text, level, caller's parameter. A
    // procedure that answers 0 ends the enumeration.
    for (const CValue& argument : arguments) host->PushArgument(argument);
    host->CloseArguments();
    return CallHostProcedure(*this, procedure, nullptr, false, host, error) != 0;
  });
}

// ---- Link description ----------------------------------------------------------------

int64_t CTreeViewTableControl::GetFirstFillRows() {
  const int32_t page = GetPageSize();
  // The page size is widened before 1 is added, so the addition cannot overflow 32 bits.
  return page == kUnlimitedPage ? INT64_MAX : int64_t(page) + 1;
}

int32_t CTreeViewTableControl::GetLevelNames(int32_t level, std::u16string* file, std::u16string* orderItem,
                                             std::u16string* displayItem, std::u16string* linkItem,
                                             std::u16string* parentItem) {
  CTreeLevel parsed;
  // On failure 0 is answered and the caller's texts keep what they held. Null pointers mark names
  // the caller does not want.
  if (!ParseLevel(IsSingleDescription() ? 0 : level, parsed)) return 0;
  m_sLastLevelSource = parsed.sSource;
  if (file) *file = parsed.sSource;
  if (orderItem) *orderItem = parsed.sItems[0];
  if (displayItem) *displayItem = parsed.sItems[1];
  if (linkItem) *linkItem = parsed.sItems[2];
  if (parentItem) *parentItem = parsed.sItems[3];
  return 1;
}

void CTreeViewTableControl::ShowError(const CXError& error) { m_pShownError = std::make_unique<CXError>(error); }

int64_t CTreeViewTableControl::AddNode(int64_t parentRow, CValue* values, int32_t count, int32_t position,
                                       IHostContentElement* element) {
  (void)element;
  if (count < 0 || (count > 0 && !values)) return -1;
  if (parentRow >= 0 && !GetRowNode(parentRow)) return -1;
  // The context holds the parent (and child index -1) while the row is added only: a
  // parent left in it would place the next row inserted by position under it.
  const CScopedRestore restoreParent(&m_nInsertParent);
  const CScopedRestore restoreChild(&m_nInsertChild);
  m_nInsertParent = parentRow < 0 ? -1 : parentRow;
  m_nInsertChild = -1;
  std::vector<CValue> row(values, values + count);
  // The child index of -1 in the position matches the one in the context, so the row goes behind
  // the parent's whole subtree. Unlike InsertChildRow, this does not refresh, so a reading loop is
  // not slowed by a notice per row.
  const int64_t added = InsertRowFromValues(row, m_oTree.InsertPosition(m_nInsertParent, -1), 0);
  if (added >= 0 && position >= 0) {
    if (CListRowEntry* entry = MutableRowEntry(added)) entry->nPosition = position;
  }
  return added;
}

void CTreeViewTableControl::SetTreeColumnItem(const char16_t* item, IHostContentElement* element) {
  (void)element;
  if (ReadsMemoryContent()) {
    // The column keeps its own binding: the level's elements are read by binders.
    m_sTreeColumnItem = item ? item : u"";
    return;
  }
  if (CTableColumn* column = GetTableColumn(m_nTreeColumn)) column->BindToItem(item);
}

// ---- Memory content -----------------------------------------------------------------------

int32_t CTreeViewTableControl::BeginElementBinding(IHostContentElement* content, CXError* error) {
  if (!ReadsMemoryContent()) return CTableControl::BeginElementBinding(content, error);
  // The binders of the level read before are released first; assigning the new slots over them
  // would leak them.
  EndElementBinding();
  IHostContentContext* context = GetExecutionContext();
  if (!context) return 0;
  // The content of the level being read, as the row source named it.
  const std::u16string level = m_sLevelSourceName;
  m_tabElementBinders.assign(size_t(std::max(GetColumnCount(), 0)), nullptr);
  for (int32_t i = 0; i < GetColumnCount(); ++i) {
    std::u16string item;
    if (i == m_nTreeColumn) {
      item = m_sTreeColumnItem;
    } else if (const CTableColumn* column = GetTableColumn(i); column && column->IsBound()) {
      if (SameFileName(BoundFileOf(*column, level), level)) item = column->GetBoundItemName();
    }
    if (item.empty()) continue;
    m_tabElementBinders[size_t(i)] = context->BindItem(level.c_str(), item.c_str(), error);
    // On failure the binders already made stay in their slots and are released by the next
    // EndElementBinding or by the destructor.
    if (!m_tabElementBinders[size_t(i)]) return 0;
  }
  return 1;
}

void CTreeViewTableControl::EndElementBinding() {
  for (IHostItemBinder* binder : m_tabElementBinders) {
    if (binder) binder->Release();
  }
  m_tabElementBinders.clear();
  CTableControl::EndElementBinding();
}

int32_t CTreeViewTableControl::ReadElementValues(CValue* values, int32_t count, IHostContentElement* element,
                                                 CXError* error) {
  if (!ReadsMemoryContent()) return CTableControl::ReadElementValues(values, count, element, error);
  if (!values) return 0;
  const int32_t columns = std::min(count, GetColumnCount());
  for (int32_t i = 0; i < columns; ++i) {
    CTableColumn* column = GetTableColumn(i);
    CValue& value = values[i];
    // A column added after the binding began has no slot and is treated like one without a binder.
    IHostItemBinder* binder = size_t(i) < m_tabElementBinders.size() ? m_tabElementBinders[size_t(i)] : nullptr;
    if (!binder) {
      // A column of another level's content shows an empty text, an unbound one its
      // empty value.
      if (column->IsBound() || i == m_nTreeColumn) RequireRefOk(value.SetText(u""));
      else column->ResetToEmptyValue(value);
      continue;
    }
    // An element without the item shows an empty text.
    if (!binder->Read(element, value)) RequireRefOk(value.SetText(u""));
    CValue stored;
    if (column->StoreCellValue(stored, value, -1) == 0) value = std::move(stored);
  }
  return 1;
}

// ---- Properties -------------------------------------------------------------------------

void CTreeViewTableControl::SetProperty22(const CValue& value) {
  CTableControl::SetProperty22(value);
  // The base table has to store the new source name first, since ParseLevelZero reads it back.
  ParseLevelZero();
  Refresh();
}

void CTreeViewTableControl::SetProperty20(const CValue& value) {
  (void)value;
  throw CXPropNomImplemente();
}

void CTreeViewTableControl::GetProperty20(CValue& result) {
  (void)result;
  throw CXPropNomImplemente();
}

void CTreeViewTableControl::SetProperty72(const CValue& value) { m_bNewNodesCollapsed = value.GetAsBoolean(0) != 0 ? 1 : 0; }

void CTreeViewTableControl::GetProperty72(CValue& result) { result.SetBoolean(m_bNewNodesCollapsed != 0); }

namespace {
void SetDefaultImage(CTreeImageList& list, const CValue& value) {
  // NULL is stored as the text "NULL", which keeps it apart from an empty image. GetDefaultImage
  // turns the marker back, so callers read an empty text in both cases.
  list.sDefault = value.IsNull() ? std::u16string(u"NULL") : TreeValueText(value);
}
void GetDefaultImage(const CTreeImageList& list, CValue& result) {
  static_cast<void>(result.SetText(list.sDefault == u"NULL" ? u"" : list.sDefault.c_str()));
}
}  // namespace

void CTreeViewTableControl::SetProperty87(const CValue& value) {
  SetDefaultImage(m_oCollapsed, value);
  NotifyChange(kNodeCollapsedImage, kChangeAllRows, -1);
}
void CTreeViewTableControl::GetProperty87(CValue& result) { GetDefaultImage(m_oCollapsed, result); }
void CTreeViewTableControl::SetProperty88(const CValue& value) {
  SetDefaultImage(m_oExpanded, value);
  NotifyChange(kNodeExpandedImage, kChangeAllRows, -1);
}
void CTreeViewTableControl::GetProperty88(CValue& result) { GetDefaultImage(m_oExpanded, result); }

void CTreeViewTableControl::SetRowProperty(int64_t row, int32_t property, const CValue& value) {
  CTreeNode* node = GetRowNode(row);
  switch (property) {
    case kNodeCollapsedProperty:
      // Collapse and Expand look the row up themselves, so a row without a node is simply left
      // alone, and they send the refresh only when something changed.
      if (value.GetAsBoolean(0)) static_cast<void>(Collapse(row));
      else static_cast<void>(Expand(row));
      return;
    case kNodeCollapsedImage:
    case kNodeExpandedImage: {
      if (!node) return;
      std::u16string& image = property == kNodeCollapsedImage ? node->m_sCollapsedImage : node->m_sExpandedImage;
      // A value that is not text clears the node's own image.
      image = CValue::IsTextType(value.GetTypeCode()) ? TreeValueText(value) : std::u16string();
      NotifyChange(property, kChangeOneRow, row);
      return;
    }
    default:
      return;
  }
}

void CTreeViewTableControl::GetRowProperty(int64_t row, int32_t property, CValue& value) {
  const CTreeNode* node = GetRowNode(row);
  switch (property) {
    case kNodeCollapsedProperty:
      // A row without a node reads as not collapsed, with empty images and 0 descendants. An
      // unknown property leaves the caller's value untouched.
      value.SetBoolean(node && !node->IsExpanded());
      return;
    case kNodeCollapsedImage:
      static_cast<void>(value.SetText(node ? node->m_sCollapsedImage.c_str() : u""));
      return;
    case kNodeExpandedImage:
      static_cast<void>(value.SetText(node ? node->m_sExpandedImage.c_str() : u""));
      return;
    case kNodeDescendants:
      value.SetInt(node ? node->DescendantCount() : 0);
      return;
    default:
      return;
  }
}

CElement* CTreeViewTableControl::MakeTableObject(intptr_t argument) {
  // The argument counts rows from 1: 1 gives row 0, and with 5 rows 5 is the last one accepted.
  const int64_t row = static_cast<int64_t>(argument) - 1;
  if (argument < 1 || row >= GetRowCount()) return nullptr;
  return new CTreeTableRowElement(this, row);
}

CTableColumn* CTreeViewTableControl::CreateColumn(const char16_t* name, int32_t kind) {
  if (kind == kTypeCell) return CTableControl::CreateColumn(name, kind);
  CTableColumn* column = new CLinkedTableColumn(this, name, kind);
  // The linked column wraps the control kind asked for. Sorting and searching are switched off on
  // it, while plain cell columns are left as the base table makes them.
  column->SetColumnFlag(kColumnSortable | kColumnSearchable, false);
  return column;
}

// ---- Saved state ----------------------------------------------------------------------

void CTreeViewTableControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CTableControl::SaveState(stream, options);
  // This part is written only when the options taken for the tree's own type carry no level type.
  // LoadState makes the same test, and the two must stay alike or the stream would be read out of
  // step.
  if (CSerialOptions::CopyForLevel(options, kTypeTreeViewTable).nLevelType != -1) return;
  CStateBlockWriter block(stream, kTreeViewVersion);
  stream.WriteDword(m_nTreeColumn);
  stream.WriteTaggedUtf8(m_oCollapsed.sDefault.c_str(), true);
  stream.WriteTaggedUtf8(m_oExpanded.sDefault.c_str(), true);
  stream.WriteTaggedUtf8(m_oCollapsed.sPerLevel.c_str(), true);
  stream.WriteTaggedUtf8(m_oExpanded.sPerLevel.c_str(), true);
  block.End();
}

void CTreeViewTableControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CTableControl::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeTreeViewTable).nLevelType != -1) return;
  CStateBlockReader block(stream, kTreeViewOldestVersion, kTreeViewNewestVersion);
  const int32_t column = stream.ReadDwordValue();
  std::u16string texts[4];
  // The oldest version holds the column alone, so the images keep their present values. Later
  // versions add the four texts in the order SaveState writes them: both defaults, then both
  // per-level texts.
  if (block.Version() > kTreeViewOldestVersion) {
    for (std::u16string& text : texts) {
      if (!stream.ReadText(text, kTextModeTaggedOrZero, kCodePageUtf8)) ThrowModuleError(errors::kErrStreamOverrun);
    }
  }
  block.End();
  // The members are set only after the block has been read to its end, so a stream that breaks off
  // inside it leaves the tree column and the images as they were.
  m_nTreeColumn = column;
  if (block.Version() > kTreeViewOldestVersion) {
    m_oCollapsed.sDefault = std::move(texts[0]);
    m_oExpanded.sDefault = std::move(texts[1]);
    m_oCollapsed.SetPerLevel(texts[2]);
    m_oExpanded.SetPerLevel(texts[3]);
  }
  ParseLevelZero();
}

QZ_KIND_PROPERTY_TABLE(TreeViewTable, QZ_TREE_VIEW_TABLE_PROPERTIES)

}  // namespace qz
