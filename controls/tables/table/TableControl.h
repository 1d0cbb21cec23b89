#pragma once
// CTableControl: the table (kind 9, "TABLE"). It is a list whose memory rows carry one
// cell per column in their data word; the columns are elements of their own
// (CTableColumn) kept in column-index order, with a display order beside them.
//
// Rows are the list's rows (0-based, signed 64-bit). A row added by the list itself
// (texts of the list's own operations) has no cells until the table replaces it: its
// cells read as absent.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/framework/refs/RowStorage.h"
#include "controls/lists/list/ListControl.h"
#include "controls/tables/TableColumnHost.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/filter/ColumnFilter.h"
#include "controls/tables/table/TableCells.h"

namespace qz {

class CXError;
class CHeaderGroupStore;

// Options of the table (m_nTableOptions).
inline constexpr int32_t kTableInputRow = 0x4;
inline constexpr int32_t kTableWriteOnLeave = 0x8;
inline constexpr int32_t kTableInitialOptions = 47;

// Row flags of the table's additions.
inline constexpr int32_t kRowAddAppendUnsorted = 0x80;
inline constexpr int32_t kRowAddNotify = 0x4;

// The table block.
inline constexpr int32_t kTableVersion = 621;
inline constexpr int32_t kTableOldestVersion = 612;
inline constexpr int32_t kTableNewestVersion = 699;

// What builds an attribute column for (table, name).
class IAttributeColumnCreator {
 public:
  // A new column (one reference), null when none could be made.
  virtual CTableColumn* Create(CTableControl& table, const char16_t* name) = 0;

 protected:
  ~IAttributeColumnCreator() = default;
};

class CTableControl : public CListControl, public ITableColumnHost, public ICellTable {
 public:
  explicit CTableControl(CElement* owner);
  ~CTableControl() override;

  int32_t GetTypeCode() const override { return kTypeTable; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CTableControl* AsTable() override { return this; }
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  int32_t IsValidState(int32_t state) override { return static_cast<uint32_t>(state) < 6; }

  // --- Columns ---
  int32_t GetColumnCount() override { return static_cast<int32_t>(m_tabColumns.size()); }
  int32_t GetSavedColumnCount() const { return static_cast<int32_t>(m_tabColumns.size()) - m_nAutoColumns; }
  bool IsValidColumnIndex(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(m_tabColumns.size());
  }
  CTableColumn* GetTableColumn(int32_t index) const {
    return IsValidColumnIndex(index) ? m_tabColumns[size_t(index)] : nullptr;
  }
  const std::vector<int32_t>& GetColumnOrder() const { return m_tabColumnOrder; }
  int32_t GetDisplayPosition(int32_t index) const;
  int32_t IndexOfColumn(const CElement* column) const;
  int32_t FindColumnIndexByName(const char16_t* name) const;
  CTableColumn* FindColumnByName(const char16_t* name) const;
  int32_t FindColumnByBoundItem(std::u16string_view item, bool sortableVisibleOnly);
  int32_t FindColumnByItemName(std::u16string_view text);
  int32_t GetVisibleColumnCount() const;
  bool IsLastVisibleColumn(const CTableColumn* column) const;

  virtual CTableColumn* CreateColumn(const char16_t* name, int32_t kind);
  int32_t AddColumn(const char16_t* name, int32_t kind, int32_t position, bool keepCaption);
  int32_t InsertColumn(CTableColumn* column, int32_t position);
  CTableColumn* AddAttributeColumn(const char16_t* name, IAttributeColumnCreator& creator, bool automatic,
                                   const char16_t* automaticName, int32_t& index);
  virtual CTableColumn* AddPlainAttributeColumn(const char16_t* name, const char16_t* automaticName, int32_t& index);
  CTableColumn* AddAttributeColumnByName(const char16_t* item, int32_t& index);
  // The automatic name of an attribute column of the control's property.
  std::u16string MakeAttributeColumnName(CElement* control, int32_t property) const;
  void DeleteColumn(int32_t index);
  void SwapColumns(int32_t a, int32_t b);
  bool MoveColumn(int32_t place, int32_t moved);
  // The normalised attribute kind of a control's property.
  static int32_t IsControlOfKind(CElement* control, int32_t property);

  // --- Header spans (no merged headers in this build) ---
  int32_t GetSpanWidth(int32_t column) const;
  int32_t GetDisplayColumnCount() const;
  int32_t GetResizableLastColumn() const;

  // --- ITableColumnHost ---
  bool HasAttributeColumn(CElement* control, int32_t property) override;
  CTableColumn* FindAttributeColumn(CElement* control, int32_t property, int32_t& index) override;
  CTableColumn* CreateAttributeColumnFor(CElement* control, int32_t property, int32_t& index) override;
  bool IsBoundToTableSource(CElement* control) override;
  const char16_t* GetTableName() override { return GetName(); }
  int64_t AddEmptyRow() override { return AddRowFromText(u"", 1); }
  bool IsInputPlaceholderRow(int64_t row) override;
  bool SetCellValue(int32_t column, int64_t row, const CValue& value) override;
  const CValue* GetCellValuePtr(int32_t column, int64_t row) override;
  CElement* GetTable() override { return this; }
  bool CopyBindingToColumn(CElement* control, CTableColumn* column, int32_t flag) override;

  // --- Cells ---
  CTableCells* GetRowCells(int64_t row);
  CTableCell* GetCellPtr(int32_t column, int64_t row);
  // The cell's value as its column shows it; the empty value of the column's type
  // without a value.
  void GetCellValue(CValue& out, int64_t row, int32_t column);
  CCellData* GetCellData(int64_t row, int32_t column);
  CCellData* GetOrCreateCellData(int64_t row, int32_t column);
  // The style that applies to the cell: its own data, the column's style, the row's;
  // a colour the cell or column leaves unset comes from the column, then the row (in
  // `scratch`). With `nullForRow`, null when it is simply the row style.
  const CTextStyle* GetEffectiveCellData(int64_t row, int32_t column, bool nullForRow, CTextStyle& scratch);
  CTextStyle& GetRowStyle(int64_t row) { return (row % 2 == 0) ? m_oRowStyleOdd : m_oRowStyleEven; }

  // --- Rows ---
  // One value per column from a TAB-separated text (trailing spaces trimmed with the
  // trimming option); columns without a field get an empty text.
  void ValuesFromText(std::u16string_view text, std::vector<CValue>& values) const;
  std::u16string ValuesToText(const std::vector<CValue>& values) const;
  int64_t AddRowFromValues(std::vector<CValue>& values, int32_t flags);
  int64_t AddRowFromText(std::u16string_view text, int32_t flags);
  int64_t InsertRowFromValues(std::vector<CValue>& values, int64_t row, int32_t flags);
  int64_t InsertRowFromText(std::u16string_view text, int64_t row, int32_t flags);
  int64_t ModifyRowFromValues(std::vector<CValue>& values, int64_t row);
  int64_t ModifyRowFromText(std::u16string_view text, int64_t row);
  int64_t InsertEmptyRowAt(int64_t row);
  // True when the row is not empty; an empty row is deleted and false answered.
  bool DeleteRowIfEmpty(int64_t row);
  bool DeleteRow(int64_t row, int32_t flags, CXError* error);
  void DeleteAllRows();
  std::u16string GetRowTabText(int64_t row);
  bool IsRowEmpty(int64_t row);
  bool IsModified() const { return m_bModified != 0; }
  void SetTrimming(bool on) { m_bTrimming = on ? 1 : 0; }

  // --- Special rows ---
  bool ShowsInputRow();
  bool IsPendingRow(int64_t row) override { return m_nPendingRow >= 0 && row == m_nPendingRow; }
  bool HasPendingRow() const { return m_nPendingRow >= 0; }
  void BeginPendingRow(std::vector<CValue>& values, int64_t position);
  void CancelPendingRow();
  void SetPlaceholderValue(const CValue& value) { m_oPlaceholderValue = value; }

  // --- Modified cells ---
  bool IsCellModified(int64_t row, int32_t column);
  void MarkCellModified(int64_t row, int32_t column);
  void UnmarkCellModified(int64_t row, int32_t column);
  void ClearModifiedMarks();
  size_t GetModifiedCellCount() const { return m_tabModifiedCells.size(); }

  // --- Filters on memory rows ---
  // Sets a column's filter: rows whose cell text does not start with it are hidden
  // (an empty text removes the filter). Answers whether the filters changed.
  bool SetColumnFilter(int32_t column, std::u16string_view text);
  bool RemoveColumnFilter(int32_t column) { return SetColumnFilter(column, u""); }
  void ApplyFilters();
  bool IsFiltered() const { return m_bFiltered != 0; }

  // --- Browsing ---
  // The rows known while browsing: the count when not browsing; otherwise the rows
  // read so far (read ahead in steps of 32 until `row` is reached), exact once the
  // end is known.
  int64_t GetKnownRowCount(int64_t row, bool& exact);

  // --- Editing ---
  int32_t GetSelectionMode() const { return m_nSelectionMode; }
  void SetSelectionMode(int32_t mode) { m_nSelectionMode = m_nEffectiveSelectionMode = mode; }
  int32_t GetBrowserMode() const { return m_nBrowserMode; }
  void SetBrowserMode(int32_t mode);
  int32_t GetTableOptions() const { return m_nTableOptions; }
  void SetTableOptions(int32_t options) { m_nTableOptions = options; }
  bool CanSelect() const { return !m_bSelectionSuspended && m_nEffectiveSelectionMode != 0; }
  bool AllowsEditKind() const;
  // Applies a row the browser posted: UTF-8 texts, one per column (count 0 and no
  // texts: a row click). False, with nothing changed, for a row, count, state or
  // column the table cannot take.
  bool ApplyPostedRow(int64_t displayRow, int32_t count, int32_t flag, const std::vector<std::string>* texts,
                      CXError* error);
  // The answer of the last applied row: the row number and 1 (existing) or 2
  // (inserted).
  const std::string& GetPostedRowAnswer() const { return m_sPostedAnswer; }
  // Leaves the current row: false when the exit event refuses or the row cannot be
  // written; a row that could not be written keeps the user's values and the error is
  // in `error`.
  bool LeaveRow(int64_t row, CXError* error);
  // Writes the current row to the data file (throws the data file's error).
  void WriteCurrentRow();

  // --- ICellTable (cell references) ---
  CElement* GetColumn(int32_t column) override { return GetTableColumn(column); }
  int32_t GetColumnKind(int32_t column) override;
  int64_t RunRowQuery(int32_t argument) override;
  bool IsValidRow(int64_t row, int32_t mode) override;
  void SetCellValue(int64_t row, int32_t column, const CValue& value) override;
  const CValue* GetCellValue(int64_t row, int32_t column) override;
  void SetDisplayedValue(int64_t row, int32_t column, const CValue& value) override;
  void GetDisplayedValue(int64_t row, int32_t column, CValue& value) override;
  void SetCellColours(int64_t row, int32_t column, int32_t property, uint32_t colour) override;
  bool GetCellColour(int64_t row, int32_t column, int32_t property, uint32_t& colour) override;
  int32_t GetCellAlignment(int64_t row, int32_t column, bool vertical) override;
  void SelectCell(int64_t row, int32_t column, bool select) override;
  bool IsCellSelected(int64_t row, int32_t column) override;
  void SetCellProperty63(int64_t row, int32_t column, const CValue& value) override;
  const CValue* GetCellProperty63(int64_t row, int32_t column) override;
  CCellData* GetCellDataOf(int64_t row, int32_t column) override { return GetCellData(row, column); }

  // --- Properties ---
  void GetProperty7(CValue& result) override;
  void GetProperty13(CValue& result) override;
  void SetProperty98(const CValue& value) override;
  void GetProperty98(CValue& result) override;
  void GetProperty100(CValue& result) override;

  // --- Saved state: the list's block, then the table's (621) ---
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 protected:
  void ReleaseRowData(CListRowEntry& entry) override;
  // Runs an event of the element through the host (0 without one).
  virtual int32_t RunTableEvent(CElement* element, int32_t event, CXError* error);
  // Adds (isNew) or modifies the record of the row in the data file; throws the data
  // file's error. Without a data file: 310039.
  virtual void WriteRowRecord(int64_t row, bool isNew);
  // Reads further rows of a browsed file; false when the end was reached.
  virtual bool ReadMoreRows(int32_t count);
  bool IsEndKnown() const { return m_bEndKnown != 0; }
  void SetBrowseState(int64_t lastRow, bool endKnown, int64_t endRow);

 private:
  std::unique_ptr<CTableCells> BuildCells(std::vector<CValue>& values, int64_t row);
  void SetRowCells(int64_t row, std::unique_ptr<CTableCells> cells);
  void ResetRowsForColumnChange();
  void OnColumnsChanged(int32_t removedIndex = -1);
  void ResizeAllRows(size_t count);
  bool RowPassesFilters(int64_t row, const CCompiledFilters& compiled);
  int64_t AppendCellsRow(std::unique_ptr<CTableCells> cells, int32_t flags);
  int64_t InsertCellsRow(std::unique_ptr<CTableCells> cells, int64_t position, int32_t flags);
  void RestoreHiddenRows();
  void DeleteAllColumns();

  std::vector<CTableColumn*> m_tabColumns;  // one reference each
  std::vector<int32_t> m_tabColumnOrder;
  int32_t m_nAutoColumns = 0;
  int32_t m_nCurrentColumn = -1;

  // Rows and cells.
  std::unique_ptr<CTableCells> m_pPendingRow;
  int64_t m_nPendingRow = -1;
  CValue m_oPlaceholderValue;
  struct CModifiedCell {
    int64_t nRow;
    int32_t nColumn;
  };
  std::vector<CModifiedCell> m_tabModifiedCells;
  int32_t m_bModified = 0;
  int32_t m_bTrimming = 0;
  // Rows hidden by the filters: the whole rows, in order, while filtered.
  struct CHiddenRow {
    std::u16string sText;
    std::unique_ptr<CTableCells> pCells;
  };
  std::vector<CHiddenRow> m_tabAllRows;
  int32_t m_bFiltered = 0;
  bool m_bRebuilding = false;                // the list's rows are rebuilt: their cells stay where they are
  CColumnFilterList m_tabFilters;
  int32_t m_nDefaultFilterOp = 0;
  CTextStyle m_oRowStyleOdd;
  CTextStyle m_oRowStyleEven;

  // Browsing.
  int64_t m_nLastRowRead = -1;
  int32_t m_bEndKnown = 1;
  int64_t m_nEndRow = 0;
  bool m_bBrowsing = false;

  // Options.
  int32_t m_nSelectionMode = 3;
  int32_t m_nEffectiveSelectionMode = 3;
  int32_t m_bSelectionSuspended = 0;
  int32_t m_nRowsPerPage = 0;
  int32_t m_nBrowserMode = 0;
  int32_t m_nTableOptions = kTableInitialOptions;
  int32_t m_nHostValue = 0;
  int32_t m_bQuietAdd = 0;
  std::string m_sPostedAnswer;

  // Column filters and header groups
 public:
  CColumnFilterList& GetFilterList() { return m_tabFilters; }
  // Sets the column's filter (replacing the one it had) and applies the filters.
  void AddColumnFilter(int32_t column, int32_t op, const CValue& value);
  // The filters of an exchange text (the browser's filter request): the list is
  // cleared; an empty text, one of a single character or a text the list reads whole
  // is applied and true answered; otherwise the list is cleared again (nothing
  // filtered) and false answered.
  bool SetFiltersFromText(std::u16string_view text);
  // Whether the filter list reads the exchange text whole (the table's filters stay).
  bool TestFilterText(std::u16string_view text);
  // The header grid (borrowed), made on first need with `create`; null otherwise.
  CHeaderGroupStore* GetHeaderGroups(bool create);

 private:
  // Holds the table's reference of its header grid; the grid forgets the table first.
  struct CHeaderGroupsHolder {
    CHeaderGroupStore* pStore = nullptr;
    CHeaderGroupsHolder() = default;
    CHeaderGroupsHolder(const CHeaderGroupsHolder&) = delete;
    CHeaderGroupsHolder& operator=(const CHeaderGroupsHolder&) = delete;
    ~CHeaderGroupsHolder();
  };
  CHeaderGroupsHolder m_pHeaderGroups;
};

}  // namespace qz
