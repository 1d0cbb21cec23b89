/*
 * Exposes the tree-view table through plain integers and UTF-16 pointers, forwarding each call to
 * the control inside GuardedEntry. Results are mostly flags of 1 or 0, and null pointers are
 * tested here before the control is reached. The text getters hand out pointers into storage the
 * control or its style keeps, so a caller copies the text before changing it.
 */
#include "controls/tables/treeview/TreeViewTableFacade.h"

#include "controls/tables/treeview/TreeViewTableControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CTreeViewTableFacade::CTreeViewTableFacade(CTreeViewTableControl& tree) : CTableFacade(tree), m_tree(tree) {}

CElementFacade* CTreeViewTableControl::CreateFacade() {
  auto* facade = new CTreeViewTableFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// The 1 means only that the load ran to its end: the control's method returns nothing to report.
int32_t CTreeViewTableFacade::LoadTableDescription(const CByteBuffer* buffer, IHostLocale* locale) noexcept {
  return GuardedEntry<int32_t>(0, [&] {
    if (!buffer) return 0;
    m_tree.LoadTableDescription(*buffer, locale);
    return 1;
  });
}

int32_t CTreeViewTableFacade::SaveTableDescription(CByteBuffer* buffer) noexcept {
  return GuardedEntry<int32_t>(0, [&] {
    if (!buffer) return 0;
    m_tree.SaveTableDescription(*buffer);
    return 1;
  });
}

int32_t CTreeViewTableFacade::GetTreeColumn() noexcept {
  return GuardedEntry([&] { return m_tree.GetTreeColumn(); });
}

int32_t CTreeViewTableFacade::SetTreeColumn(int32_t column) noexcept {
  return GuardedEntry([&] { return m_tree.SetTreeColumn(column) ? 1 : 0; });
}

// A row without a node answers 0 yet still fills the outputs as a collapsed leaf at depth 0; an
// expanded parent gives collapsed 0 and leaf 0.
int32_t CTreeViewTableFacade::GetRowState(int64_t row, int32_t* collapsed, int32_t* leaf, int32_t* depth) noexcept {
  return GuardedEntry<int32_t>(0, [&] {
    const CTreeNode* node = m_tree.GetRowNode(row);
    if (collapsed) *collapsed = node ? (node->IsExpanded() ? 0 : 1) : 1;
    if (leaf) *leaf = node ? (node->HasChildren() ? 0 : 1) : 1;
    if (depth) *depth = node ? m_tree.GetLevel(row) : 0;
    return node ? 1 : 0;
  });
}

// The constant 1 matches the fixed third field of the block's text form,
// "image;first;1;second;third".
const char16_t* CTreeViewTableFacade::GetPlusMinus(int32_t* first, int32_t* one) noexcept {
  return GuardedEntry([&]() -> const char16_t* {
    if (first) *first = m_tree.GetPlusMinus().nFirst;
    if (one) *one = 1;
    return m_tree.GetPlusMinusImage();
  });
}

void CTreeViewTableFacade::SetPlusMinus(const char16_t* image, int32_t first, int32_t second, int32_t third) noexcept {
  GuardedEntry([&] { m_tree.SetPlusMinus(CTreePlusMinus{image ? image : u"", first, second, third}); });
}

const char16_t* CTreeViewTableFacade::GetCollapsedLevelImages() noexcept {
  return GuardedEntry([&] { return m_tree.CollapsedImages().sPerLevel.c_str(); });
}

// Null becomes an empty text, which leaves every level on the list's default image.
void CTreeViewTableFacade::SetCollapsedLevelImages(const char16_t* text) noexcept {
  GuardedEntry([&] { m_tree.CollapsedImages().SetPerLevel(text ? text : u""); });
}

const char16_t* CTreeViewTableFacade::GetExpandedLevelImages() noexcept {
  return GuardedEntry([&] { return m_tree.ExpandedImages().sPerLevel.c_str(); });
}

void CTreeViewTableFacade::SetExpandedLevelImages(const char16_t* text) noexcept {
  GuardedEntry([&] { m_tree.ExpandedImages().SetPerLevel(text ? text : u""); });
}

// Unlike GetRowState, which writes depth 0, this answers -1 for a row without a node.
int32_t CTreeViewTableFacade::GetRowDepth(int64_t row) noexcept {
  return GuardedEntry([&] { return m_tree.GetLevel(row); });
}

}  // namespace qz
