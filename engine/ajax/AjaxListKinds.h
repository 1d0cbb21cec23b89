#pragma once
// What the list and table parts of the AJAX answer ask of lists, tables, tree-view
// tables and loopers and of their columns. The meaning of each value (reset marks,
// row keys, filters) belongs to the controls; the writer only places them.
#include <cstdint>
#include <string>
#include <vector>

namespace qz {

class CElement;
class CValue;
class CPendingListAnswer;

// A column of a table or tree-view table.
class IAjaxListColumn {
 public:
  virtual CElement* GetColumnElement() = 0;
  // The kind of the column's cells (image, combo box, cell...): its AJAX parts write them.
  virtual int32_t GetColumnType() = 0;
  virtual bool IsShown() { return true; }
  virtual bool IsEditable() { return false; }
  virtual int32_t GetLinkState() { return 0; }
  // Binding flags: bit 0 the column is a link, bit 1 adds one to the link kind.
  virtual uint32_t GetBindingFlags() { return 0; }
  virtual bool HasLinkTarget() { return false; }
  virtual int32_t GetValueType() { return 0; }
  virtual std::u16string GetTooltip() { return {}; }
  virtual std::u16string GetTitle() { return {}; }
  virtual int32_t GetHtmlCaptionWord() { return 0; }
  virtual int32_t GetSortState() { return 0; }
  virtual int32_t GetSearchMode() { return 0; }
  // 0 unfiltered, 1 filtered by text, 2 filtered by value.
  virtual int32_t GetFilterState() { return 0; }
  // The kind of a value filter; -1 when the filter is not of the expected form.
  virtual int32_t GetValueFilterKind() { return 0; }
  // False when the column has no width.
  virtual bool GetWidth(int32_t& /*width*/) { return false; }
  virtual bool IsMovable() { return false; }
  virtual int32_t GetDisplayedPosition(int32_t index) { return index; }
  virtual bool IsResizable() { return false; }
  virtual int32_t GetDisplayMode() { return 0; }
  // The cell value of the row; may throw CXError or CXPropNomImplemente.
  virtual void GetCellValue(int64_t row, CValue& value) = 0;
  // The cell value of the row where the column keeps it, read in place without a
  // copy; null when the column produces it (GetCellValue then does).
  virtual const CValue* FindStoredCell(int64_t /*row*/) { return nullptr; }
  // The cell colours of the row (0xFF000000 or -1: none).
  virtual void GetCellColours(int64_t /*row*/, uint32_t& text, uint32_t& back) {
    text = 0xFF000000u;
    back = 0xFF000000u;
  }

 protected:
  ~IAjaxListColumn() = default;
};

// A list, table (9), looper (11), tree-view table (35) or looper 77.
class IAjaxListControl {
 public:
  // --- Rows ---
  virtual int64_t GetRowCount() = 0;
  virtual int64_t RowToDisplayIndex(int64_t row) { return row; }
  // The position of the displayed row (-1: no further row).
  virtual int64_t GetRowPosition(int64_t displayIndex) = 0;
  virtual void GetSelectedRows(std::vector<int64_t>& /*rows*/) {}
  virtual int64_t GetSelectedRow() { return -1; }
  virtual bool RowStartsBreak(int64_t /*row*/) { return false; }
  virtual bool RowEndsBreak(int64_t /*row*/) { return false; }
  virtual int32_t GetBreakCount() { return 0; }
  virtual bool HasVariableRowHeight() { return false; }

  // --- Window of the whole-element refresh ---
  virtual int64_t GetFirstDisplayedRow() { return 0; }
  virtual int64_t GetDisplayedRowCount() { return 0; }
  virtual bool IsRowDisplayed(int64_t /*row*/) { return true; }
  virtual bool IsRowHidden(int64_t /*row*/) { return false; }
  virtual bool IsRowFolded(int64_t /*row*/) { return false; }
  virtual bool HasRefreshRange() { return false; }
  // The control's scroll computation: adjusts the window asked for to what it can
  // show (start, count, total, end); it may move its first displayed row.
  virtual void AdjustScroll(int64_t& /*start*/, int32_t& /*count*/, int64_t& /*total*/, int32_t& /*end*/) {}
  virtual void SetFirstDisplayedRow(int64_t /*row*/) {}

  // --- Sort, reset, data ---
  // The visible sort column's index, -1 when there is none.
  virtual int32_t GetSortColumn(bool& /*descending*/) { return -1; }
  virtual bool HasResetMark() { return false; }
  // Applies the pending answer; answers whether a reset range or reset rows remain.
  virtual bool ApplyListAnswer(const CPendingListAnswer& /*answer*/) { return false; }
  // The data text of the control's source (8-bit); false when it has none.
  virtual bool GetDataText(std::string& /*text*/) { return false; }
  // The text of information query 19; false when none.
  virtual bool GetInfoText19(std::u16string& /*text*/) { return false; }
  virtual bool HasOption37() { return false; }

  // --- Row keys ---
  virtual bool KeepsRowKeys() { return false; }
  // False when the builder gives no key for the row.
  virtual bool BuildRowKey(int64_t /*row*/, std::string& /*key*/) { return false; }

  // --- Columns of tables ---
  virtual int32_t GetColumnCount() { return 0; }
  virtual int32_t GetHiddenColumnCount() { return 0; }
  // Null when column i is absent.
  virtual IAjaxListColumn* GetColumn(int32_t /*i*/) { return nullptr; }

  // --- Loopers ---
  virtual int32_t GetLooperColumnCount() { return 1; }
  virtual bool CountsBreaks() { return false; }
  virtual void GetLooperRowColours(int64_t /*row*/, uint32_t& text, uint32_t& back) {
    text = 0xFF000000u;
    back = 0xFF000000u;
  }

  // --- Tree-view tables ---
  virtual int32_t GetHierarchicalColumn() { return 0; }
  virtual std::u16string GetCollapseImage() { return {}; }
  virtual std::u16string GetExpandImage() { return {}; }
  // The plus-minus image text, its two numbers and the style's two numbers.
  virtual std::u16string GetPlusMinusImage(int32_t (&numbers)[4]) {
    numbers[0] = numbers[1] = 0;
    numbers[2] = 9;
    numbers[3] = 10;
    return {};
  }
  virtual int32_t GetNodeDepth(int64_t /*row*/) { return 0; }
  // 0 a leaf, 1 expanded, 2 collapsed.
  virtual int32_t GetNodeState(int64_t /*row*/) { return 0; }
  virtual int64_t GetCollapsedChildCount(int64_t /*row*/) { return 0; }
  virtual std::u16string GetNodeImage(int64_t /*row*/) { return {}; }

 protected:
  ~IAjaxListControl() = default;
};

}  // namespace qz
