/*
 * Answers the engine's questions about a tree table: which rows a scroll window covers, how a
 * row's node is drawn, and what state text the browser receives. Scrolling counts display
 * positions, which skip rows that are not shown, while the node queries take row numbers;
 * DisplayIndexToRow leads from one to the other. The posted state comes back through the helper
 * made in CreateEventHelper.
 */
#include "engine/kinds/TreeViewTableKind.h"

#include <algorithm>

#include "controls/framework/refs/SubElementRefs.h"
#include "engine/kinds/KindCreator.h"
#include "engine/kinds/TableEvents.h"

namespace qz {

CTreeViewTableKind::~CTreeViewTableKind() = default;

CTableColumn* CTreeViewTableKind::CreateColumn(const char16_t* name, int32_t kind) {
  if (kind == kTypeCell) return new CCellTableColumnKind(this, name);
  // Every other column shows linked values: neither sorted nor searched.
  CTableColumn* column = new CTableColumnKind(this, name, kind);
  column->SetColumnFlag(kColumnSortable | kColumnSearchable, false);
  return column;
}

// The window is cut to the shown rows: with 10 shown, start 8 and count 5 become start 8, count 2
// and end 1. A start past the last row becomes 10 with count 0, also with end 1.
void CTreeViewTableKind::AdjustScroll(int64_t& start, int32_t& count, int64_t& total, int32_t& end) {
  const int64_t shown = Tree().VisibleCount();
  total = shown;
  start = std::clamp<int64_t>(start, 0, shown);
  if (count < 0) count = 0;
  if (start + count > shown) count = static_cast<int32_t>(shown - start);
  end = start + count >= shown ? 1 : 0;
  const int64_t row = DisplayIndexToRow(start);
  // A position that yields no row, given as a negative number, scrolls to row 0.
  SetFirstDisplayedTreeRow(row < 0 ? 0 : row);
}

CControlEventHelperBase* CTreeViewTableKind::CreateEventHelper(int32_t /*mode*/) {
  return new CTreeViewEventHelper(*this);
}

bool CTreeViewTableKind::GetInfoText19(std::u16string& text) {
  if (GetBrowserMode() == 0) return false;
  text = CTreeViewClientState::StateText(*this);
  return true;
}

// The writer is made on the first call and then reused; this object owns it, so callers must not
// delete the reference's target.
CTreeViewClientState& CTreeViewTableKind::GetClientState() {
  if (!m_pClientState) m_pClientState = std::make_unique<CTreeViewClientState>(*this);
  return *m_pClientState;
}

namespace {
// The image name "NULL" stands for no image and is handed on as an empty text.
std::u16string TreeKindImage(const std::u16string& image) { return image == u"NULL" ? std::u16string() : image; }
}  // namespace

std::u16string CTreeViewTableKind::GetCollapseImage() { return TreeKindImage(CollapsedImages().sDefault); }
std::u16string CTreeViewTableKind::GetExpandImage() { return TreeKindImage(ExpandedImages().sDefault); }

std::u16string CTreeViewTableKind::GetPlusMinusImage(int32_t (&numbers)[4]) {
  const CTreePlusMinus block = GetPlusMinus();
  numbers[0] = block.nFirst;
  numbers[1] = 1;
  numbers[2] = block.nSecond;
  numbers[3] = block.nThird;
  return block.sImage;
}

// A missing node and a leaf both give 0, whatever the leaf's own expanded flag says; a parent
// gives 1 when expanded and 2 when collapsed.
int32_t CTreeViewTableKind::GetNodeState(int64_t row) {
  const CTreeNode* node = GetRowNode(row);
  if (!node || !node->HasChildren()) return 0;
  return node->IsExpanded() ? 1 : 2;
}

// An expanded node answers 0 even when it has children.
int64_t CTreeViewTableKind::GetCollapsedChildCount(int64_t row) {
  const CTreeNode* node = GetRowNode(row);
  return node && !node->IsExpanded() ? node->ChildCount() : 0;
}

std::u16string CTreeViewTableKind::GetNodeImage(int64_t row) {
  const CTreeNode* node = GetRowNode(row);
  if (!node) return {};
  return TreeKindImage(node->IsExpanded() ? node->m_sExpandedImage : node->m_sCollapsedImage);
}

int32_t CreateTreeViewTable(CElement** out, CElement* parent) { return CreateKind<CTreeViewTableKind>(out, parent); }

// The element starts out naming no row.
int32_t CreateTreeTableRow(CElement** out, CElement* parent) {
  *out = new CTreeTableRowElement(parent, kNoRow);
  return 1;
}

int32_t CreateTreeTableCellRef(CElement** out, CElement* parent) {
  *out = new CTreeRowCellRef(parent, kNoRow, -1);
  return 1;
}

}  // namespace qz
