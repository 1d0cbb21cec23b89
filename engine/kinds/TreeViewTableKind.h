#pragma once
// The tree-view table as the engine meets it: the table's answers to the list writer,
// with the rows counted by display position (collapsed subtrees hidden), the node of
// each written row (depth, state, image) and the tree's options. The catalogue's row
// 35 names the creator below.
#include <cstdint>
#include <memory>
#include <string>

#include "controls/tables/treeview/TreeViewTableControl.h"
#include "engine/kinds/TableKind.h"
#include "engine/kinds/TreeViewClientState.h"

namespace qz {

class CTreeViewTableKind final : public CTreeViewTableControl, public CTableAjaxList, public ITrackedKind {
 public:
  explicit CTreeViewTableKind(CElement* owner) : CTreeViewTableControl(owner) {}
  ~CTreeViewTableKind() override;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CTableColumn* CreateColumn(const char16_t* name, int32_t kind) override;
  int32_t GetColumnCount() override { return CTableControl::GetColumnCount(); }
  using CTableControl::GetColumn;
  using CTableControl::GetFirstDisplayedRow;

  // IAjaxListControl: the rows by display position.
  int64_t GetRowCount() override { return Tree().VisibleCount(); }
  int64_t RowToDisplayIndex(int64_t row) override { return CTreeViewTableControl::RowToDisplayIndex(row); }
  int64_t GetRowPosition(int64_t displayIndex) override { return DisplayIndexToRow(displayIndex); }
  bool IsRowHidden(int64_t row) override { return !Tree().IsVisible(row); }
  void AdjustScroll(int64_t& start, int32_t& count, int64_t& total, int32_t& end) override;
  int32_t GetSortColumn(bool& descending) override { return GetBrowserSortColumn(descending); }
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;

  // IAjaxListControl: the tree.
  int32_t GetHierarchicalColumn() override { return GetTreeColumn(); }
  std::u16string GetCollapseImage() override;
  std::u16string GetExpandImage() override;
  std::u16string GetPlusMinusImage(int32_t (&numbers)[4]) override;
  int32_t GetNodeDepth(int64_t row) override { return GetLevel(row); }
  int32_t GetNodeState(int64_t row) override;
  int64_t GetCollapsedChildCount(int64_t row) override;
  std::u16string GetNodeImage(int64_t row) override;

  // ITrackedKind.
  int64_t GetCurrentRow() override { return CTableControl::GetCurrentRow(); }
  int32_t GetAjaxModeWord() override { return 0; }

  // The browser's state (TreeViewClientState.cpp): the state text in the list part's
  // data, and the writer, made on first use.
  bool GetInfoText19(std::u16string& text) override;
  CTreeViewClientState& GetClientState();

 protected:
  CTableControl& Table() override { return *this; }

 private:
  std::unique_ptr<CTreeViewClientState> m_pClientState;
};

}  // namespace qz
