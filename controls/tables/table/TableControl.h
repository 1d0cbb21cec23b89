#pragma once
// CTableControl: the table (kind 9, "TABLE"). It is a list whose memory rows carry one
// cell per column in their data word; the columns are elements of their own
// (CTableColumn) kept in column-index order, with a display order beside them.
//
// Rows are the list's rows (0-based, signed 64-bit). A row added by the list itself
// (texts of the list's own operations) has no cells until the table replaces it: its
// cells read as absent.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controls/framework/element/ElementSite.h"
#include "controls/framework/element/ExtraSwitches.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/basic/image/RowBackground.h"
#include "controls/framework/control/TableFamily.h"
#include "controls/framework/refs/RowStorage.h"
#include "controls/framework/styleparts/StylePartWrappers.h"
#include "controls/lists/list/ListControl.h"
#include "controls/tables/TableColumnHost.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/filter/ColumnFilter.h"
#include "controls/tables/table/TableBreaks.h"
#include "controls/tables/table/TableCells.h"
#include "controls/tables/table/TableSort.h"

namespace qz {

class CBreakPair;
class CPropertySnapshot;
class CXError;
class CHeaderGroupStore;

// Options of the table (m_nTableOptions). Bits 0 and 1 are kept for the host.
// The input row is shown (an empty row the browser fills to add one).
inline constexpr int32_t kTableInputRow = 0x4;
// A row is written to the data file when the browser leaves it.
inline constexpr int32_t kTableWriteOnLeave = 0x8;
// Texts compare by code unit; also no multiple selection in the browser-side modes, and
// selection mode 3 answered by a server-paged table that is not in state 0.
inline constexpr int32_t kTableCompareByCodeUnit = 0x10;
// The controls of the break bands and of the rows are linked to attribute columns of
// their values (RowControls.h).
inline constexpr int32_t kTableLinkRowControls = 0x20;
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

// The row attribute storage of a table (or looper, or tree-view table): what the
// references to a control of one row (TABLE[i].CONTROL) read and write. A control's
// property is kept row by row in its attribute column; the attribute index is the
// column's index and a row's value is the column's cell in that row.
class CRowAttributeStorage final : public IRowAttributeStorage {
 public:
  explicit CRowAttributeStorage(CTableControl& table) : m_rTable(table) {}

  const char16_t* GetName() override;
  int64_t GetCurrentRow() override;
  // Every row holding its cells is loaded; a row without them (past the rows, the
  // input placeholder) is not.
  bool RowChanged(int64_t row) override;
  // The column that keeps the control's value: the column itself or the control that
  // shows its cells (a control of the rows has its attribute column of property 1).
  bool FindValueAttribute(CElement* control, int32_t& index) override;
  CElement* FindAttribute(CElement* control, int32_t property, int32_t& index) override;
  // A new attribute column for the control's property (-1 when none could be made).
  void CreateAttribute(CElement* control, int32_t property, int32_t& index) override;
  void SetValue(int32_t index, int64_t row, const CValue& value) override;
  const CValue* GetValue(int32_t index, int64_t row) override;

 private:
  // The host that keeps the control's attribute columns: the cell-kind column holding
  // it, the break band holding it, else the table.
  ITableColumnHost& HostOf(CElement& control);

  CTableControl& m_rTable;
};

// The properties CTableControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_TABLE_PROPERTIES(X)      \
  X(3, Caption, Set, 15)            \
  X(7, Size, Get, 15)               \
  X(10, Colour, GetSet, 15)         \
  X(11, BackColour, GetSet, 15)     \
  X(13, Modified, GetSet, 15)       \
  X(14, Occurrence, Base, 15)       \
  X(21, DisplayedValue, Get, 0)     \
  X(22, SourceName, Set, 0)         \
  X(23, BrowseItem, Set, 15)        \
  X(24, DisplayItem, GetSet, 15)    \
  X(30, InitialContent, GetSet, 15) \
  X(31, Sorted, GetSet, 0)          \
  X(37, RowsPerPage, GetSet, 15)    \
  X(98, FilterOperator, GetSet, 15) \
  X(100, Columns, Get, 15)

class CTableControl : public CListControl,
                      public ITableColumnHost,
                      public ICellTable,
                      public ITableFamilyControl,
                      public IIndexedTable,
                      public IRowBackground,
                      public IElementSite,
                      public IRowStorageOwner,
                      public IExtraSwitches,
                      public IStyleSetAccess {
 public:
  explicit CTableControl(CElement* owner);
  ~CTableControl() override;

  int32_t GetTypeCode() const override { return kTypeTable; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // Switch 37 heads the automatic features of tables and loopers.
  std::span<const int32_t> GetExtraSwitches() const override {
    static constexpr int32_t kSwitches[] = {37};
    return kSwitches;
  }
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
  virtual int32_t FindColumnByItemName(std::u16string_view text);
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
  // The normalised attribute kind of a control's property: the number under which the
  // property is kept per row (EffectivePropertyNumber).
  static int32_t IsControlOfKind(CElement* control, int32_t property);

  // --- Header spans (no merged headers in this build) ---
  int32_t GetSpanWidth(int32_t column) const;
  virtual int32_t GetDisplayColumnCount() const;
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
  virtual bool DeleteRow(int64_t row, int32_t flags, CXError* error);
  void DeleteAllRows();
  std::u16string GetRowTabText(int64_t row);
  bool IsRowEmpty(int64_t row);
  bool IsModified() const { return m_bModified != 0; }
  void SetTrimming(bool on) { m_bTrimming = on ? 1 : 0; }

  // --- Special rows ---
  virtual bool ShowsInputRow();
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
  virtual bool AllowsEditKind();
  // The cell mode: input in the cells without row selection (effective selection
  // mode 5) in state 0.
  bool IsInCellMode() const { return m_nEffectiveSelectionMode == 5 && GetState() == 0; }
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
  // The row's record added (the pending row, a new copied row) or modified.
  void WriteRow(int64_t row);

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
  QZ_KIND_ACCESSORS(QZ_TABLE_PROPERTIES)
  // The flag word the language sets (function 34); no operation reads it yet.
  void SetLanguageFlagWord(int32_t word) { m_nLanguageFlagWord = word; }
  int32_t GetLanguageFlagWord() const { return m_nLanguageFlagWord; }

  // --- Saved state: the list's block, then the table's (621) ---
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  // The table's own level: its block, or with kLoadLegacy the compiled description's.
  void LoadTableLevel(CSerialStream& stream, const CSerialOptions& options);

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
    uint64_t nSerial = 0;  // names the row while filtered, whatever its cells become
  };
  std::vector<CHiddenRow> m_tabAllRows;
  int32_t m_bFiltered = 0;
  bool m_bRebuilding = false;                // the list's rows are rebuilt: their cells stay where they are
  CColumnFilterList m_tabFilters;
  int32_t m_nDefaultFilterOp = 0;
  CTextStyle m_oRowStyleOdd;
  CTextStyle m_oRowStyleEven;
  // The row styles are those of the style record (H1, H2 and the list part's
  // selected-row style), which saves and loads them: the table works on these copies,
  // taken when the record is made or loaded and put back before it is saved
  // (TableRowStyles.cpp).
 public:
  void CreateStyleSet() override;
  // The style set's two layout words as the style-set wrapper edits them: word 0 is the
  // record's V2, word 1 its colour K1 (saved with the record). The table's style set
  // keeps no texts.
  int32_t GetLayoutWord(int32_t i) override;
  void SetLayoutWord(int32_t i, int32_t word) override;
  bool GetStyleSetText(int32_t i, COwnedString& out) override;
  void SetStyleSetText(int32_t i, const char16_t* text) override;
  // Both layout words set: the table takes no clone of a column.
  bool HoldsBothLayoutWords();

 private:
  void TakeRowStylesFromRecord();
  void PutRowStylesIntoRecord();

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

  // Sorting, searching, breaks and row groups: the parts (TableSort.h, TableBreaks.h) and
  // the table's side of them (TableOrdering.cpp, TableGroups.cpp)
 public:
  // --- Comparing and sorting ---
  // -1, 0 or 1: NULLs (or two marked values) are equal, texts compare as the column
  // compares texts, other values through the runtime's operators, and values the
  // runtime cannot compare by their texts (a value without a text first; two such
  // values by their row numbers).
  int32_t CompareCells(const CValue& a, const CValue& b, int64_t rowA, int64_t rowB, int32_t column) {
    return m_oSort.CompareCells(a, b, rowA, rowB, column);
  }
  // Two texts as the column orders them (its own comparer, the code-unit order of
  // table option 0x10, else the list's comparer).
  int32_t CompareColumnTexts(int32_t column, const char16_t* a, const char16_t* b);
  int32_t CompareRowsOnColumn(int64_t a, int64_t b, int32_t column) { return m_oSort.CompareRows(a, b, column); }
  // Sorts the memory rows on the keys (first non-zero key decides; the order of rows
  // equal on every key is not kept). Flags: kSortKeepSpec keeps the keys in force.
  virtual bool SortRows(const int32_t* columns, const int32_t* directions, int32_t count, int32_t flags, int32_t word1,
                        int32_t word2);
  // The sort the browser and the language ask for: the column, then the previous sort
  // column as second key. False, with nothing changed, for a column that cannot sort.
  bool SortOnColumn(int32_t column, int32_t direction);
  // A sort on several columns at once (the browser's multi-column sort): the keys in
  // order, kept in force for rows added later when `keep`.
  bool SortByColumns(const std::vector<int32_t>& columns, const std::vector<int32_t>& directions, bool keep);
  // Sorting a table that browses a data file: through the browse item of the column.
  void SetSortColumn(int32_t column, int32_t direction, int32_t flags);
  // The sort on the column bound to that item; -1 when there is none.
  virtual int32_t SortByItemName(std::u16string_view item, int32_t direction);
  virtual void SetSortItem(std::u16string_view item, int32_t direction, int32_t flags, CXError* error);
  const std::u16string& GetStoredSortItem() const { return m_oSort.GetStoredSortItem(); }
  // The sort as text: keys separated by TAB, a '-' before a descending key.
  std::u16string GetSortText() { return m_oSort.GetSortText(GetSourceKind() != kSourceBrowsedFile, GetSortDirection()); }
  int32_t GetSortColumn() const { return m_oSort.GetSortColumn(); }
  int32_t GetSortDirection() const { return (GetOptions() & kListAscending) ? kSortAscending : kSortDescending; }
  bool HasStoredSortSpec() const { return m_oSort.HasStoredSpec(); }
  const CTableSortSpec& GetSortSpec() const { return m_oSort.GetSpec(); }
  void DiscardSortSpec(int32_t /*flags*/) { m_oSort.DiscardSpec(); }
  void StoreSortSpec(const CTableSortSpec& spec) { m_oSort.StoreSpec(spec); }
  // The current sort (the stored keys with the sort column first); null when the
  // table is not sorted or is empty.
  virtual std::unique_ptr<CTableSortSpec> SnapshotSort();
  virtual void ApplySortSnapshot(std::unique_ptr<CTableSortSpec> snapshot);
  // The row a new row of these values goes to under the keys: in front of the first
  // row that is not below it (0 for an empty table).
  virtual int64_t FindSortedPosition(const CTableSortSpec& spec, std::vector<CValue>& values);
  // The order of the row against new values (converted as the cells keep them), key by
  // key: negative when the row sorts before them, 0 when equal on every key.
  int32_t CompareRowToValues(const CTableSortSpec& spec, const std::vector<CValue>& values, int64_t row) {
    return m_oSort.CompareRowToValues(spec, values, row);
  }
  // A new row's values as the columns keep them in their cells (a value a column cannot
  // convert stays as it is).
  void PrepareSortValues(std::vector<CValue>& values) { m_oSort.PrepareValues(values); }
  bool IsColumnSortable(int32_t column);
  // The text comparer of the column bound to the item, else the module's default one.
  virtual CTextComparer GetColumnComparer(std::u16string_view item);
  // The first key of the data file's description; `out` unchanged (false) without one.
  bool GetFirstKeyItemName(const char16_t* source, std::u16string& out);

  // --- Searching ---
  // The first row from `start` whose cell in a searched column matches (memory
  // tables; -1 otherwise or when none).
  int64_t FindValue(const CValue& value, int32_t mode, int64_t start);
  virtual int64_t SearchColumn(const CValue& value, int32_t column, int32_t flags, int64_t start, CXError* error);
  int64_t SeekOrdered(const CValue& value, int32_t column, int32_t type, int64_t start);
  void SetSearchValue(const CValue& value) { m_oSort.SearchValue() = value; }
  const CValue& GetSearchValue() const { return m_oSort.GetSearchValue(); }

  // --- Breaks (see TableBreaks.h) ---
  virtual int32_t GetBreakCount() { return m_oBreaks.GetCount(); }
  virtual bool HasBreaks() { return m_oBreaks.GetCount() > 0; }
  CBreakPair* GetBreak(int32_t index) const { return m_oBreaks.GetBreak(index); }
  int32_t AddBreakAt(int32_t position);
  int32_t InsertBreak(int32_t position, CBreakPair* pair) { return m_oBreaks.InsertBreak(position, pair); }
  // The break leaves the table: its bands lose their owner. False outside the list.
  bool RemoveBreak(int32_t index) { return m_oBreaks.RemoveBreak(index); }
  bool SwapBreaks(int32_t a, int32_t b) { return m_oBreaks.SwapBreaks(a, b); }
  const char16_t* GetBreakText(int32_t index) const;
  void SetBreakText(int32_t index, const char16_t* text);
  int32_t GetBreakSavedColumn(int32_t index) const;
  void SetBreakSavedColumn(int32_t index, int32_t column);
  CElement* GetBand(int32_t index, bool header) const { return m_oBreaks.GetBand(index, header); }
  int32_t GetBandHeightOf(int32_t index, bool header) const { return m_oBreaks.GetBandHeightOf(index, header); }
  void SetBandHeight(int32_t index, bool header, int32_t height) { m_oBreaks.SetBandHeight(index, header, height); }
  // The break of the band (-1 when it is no band of the table); `header` 1 or 0.
  int32_t FindBreakOfBand(const CElement* band, int32_t& header) const {
    return m_oBreaks.FindBreakOfBand(band, header);
  }
  int32_t FindBreakOfElement(CElement* element, int32_t& header) const {
    return m_oBreaks.FindBreakOfElement(element, header);
  }
  // The run-time column, else the saved one when valid, else -1.
  int32_t GetBreakColumn(int32_t index) const { return m_oBreaks.GetBreakColumn(index); }
  void ResolveBreakColumns();

  // --- Group boundaries ---
  bool IsGroupBoundary(int64_t row, int32_t level, int32_t flags) { return m_oBreaks.IsGroupBoundary(row, level, flags); }
  bool IsHeaderAt(int32_t level, int64_t row) { return IsGroupBoundary(row, level, kBoundaryHeader); }
  bool IsFooterAt(int32_t level, int64_t row) { return IsGroupBoundary(row, level, 0); }
  bool GroupKeyDiffersFromNext(int32_t level, int64_t row) { return m_oBreaks.GroupKeyDiffersFromNext(level, row); }
  int64_t GetGroupBounds(int32_t level, int64_t row, bool backwards) {
    return m_oBreaks.GetGroupBounds(level, row, backwards);
  }

  // --- Row groups ---
  int32_t GetGroupState(int64_t row, int32_t level);
  void SetGroupState(int64_t row, int32_t level, int32_t state, int32_t flags);
  void ToggleGroup(int64_t row, int32_t level) { SetGroupState(row, level, GetGroupState(row, level) ? 0 : 1, 0); }
  void CollapseGroupsAt(int64_t row, int32_t flags = 0);
  void ExpandGroupsAt(int64_t row, int32_t flags = 0);
  void CollapseAllGroups();
  void ExpandAllGroups();
  int32_t GetFirstCollapsedLevel(int64_t row) const;
  virtual bool IsRowHiddenByGroups(int64_t row);
  virtual void GetRowGroupInfo(int64_t row, int32_t& hidden, int32_t& collapsed, int32_t& third, int32_t& level);
  virtual int64_t NextVisibleRow(int64_t row, int32_t flags);
  virtual int64_t PreviousVisibleRow(int64_t row, int32_t flags);
  void ReapplyCollapsedGroups();
  // Rows first to last marked as one collapsed group of the level.
  void MarkCollapsedGroup(int64_t first, int64_t last, int32_t level);
  void ClearTemporaryGroupMarks();
  bool HasGroupMarks() const { return m_oBreaks.HasGroupMarks(); }

  // --- Band heights ---
  int32_t GetBandHeight(int32_t level, bool header);
  virtual int32_t GetHeaderHeightAbove(int64_t row);
  virtual int32_t GetCollapsedGroupHeight(int64_t row);

  // --- Band events ---
  // The footers of the groups that ended before the row, then the headers of those
  // that start at it. False when the page stopped; the row context is kept.
  bool RunBreakEvents(int64_t row, CXError* error);
  // The footers of the last displayed row when it ended the data.
  virtual bool RunPendingFooters(CXError* error);

 protected:
  // A search of a table that browses a data file, on the column's bound item.
  virtual int64_t SearchFileByItem(int32_t column, const CValue& value, int32_t flags, int64_t start);
  // The page stopped after an event (neither bit 3 nor bit 0 of its flags word).
  bool IsPageStopped();

 private:
  int32_t GroupSort(const int32_t* columns, const int32_t* directions, int32_t count, int32_t flags);
  // Whether the item is one of the keys of the table's data file.
  bool IsKeyItemOfSource(const std::u16string& item);
  // A copied file's key column compares its texts with the file's collation.
  bool UsesFileCollation(int32_t column);
  // The rows marked for their display event run it; false when the page stopped.
  bool RunMarkedRowDisplayEvents();
  // The loaded row of the record (rows are read on until it is loaded); -1 when none.
  int64_t FindLoadedRowOfRecord(IHostRecordContext& context, int64_t record);
  int64_t SearchTexts(const CValue& value, int32_t column, int32_t flags, int64_t start);
  // A search of a table browsing in place goes on after the rows of its window: the
  // row of the first record beyond them that matches (the window then starts there),
  // -1 when none or when the table does not browse in place.
  int64_t SearchBeyondWindow(int64_t start, const std::function<bool(const CListRowEntry&)>& match);
  // The rows a search reads one by one from `start`: all of them, or in place the
  // window's (none from row 0: the file is read from its first record).
  int64_t SearchedRowCount(int64_t start);
  std::vector<int32_t>* RowLevels(int64_t row, bool create);
  bool RunBandEvent(int32_t index, bool header, int64_t contextRow, CXError* error);
  // The sort column follows its column when columns are swapped or deleted; a
  // deletion drops the stored keys.
  void SortFollowsSwap(int32_t a, int32_t b) { m_oSort.FollowSwap(a, b); }
  void SortFollowsDelete(int32_t index) { m_oSort.FollowDelete(index); }

  // The rows as the sort engine reads them.
  class CSortRows final : public ITableSortRows {
   public:
    explicit CSortRows(CTableControl& table) : m_table(table) {}
    int64_t GetSortRowCount() override;
    const CValue* GetHeldCell(int64_t row, int32_t column) override;
    const CValue* GetAnsweredCell(int64_t row, int32_t column) override;
    int32_t CompareKeyTexts(int32_t column, const char16_t* a, const char16_t* b) override;
    const char16_t* GetKeyColumnName(int32_t column) override;
    void PrepareKeyValue(int32_t column, CValue& value) override;

   private:
    CTableControl& m_table;
  };
  CSortRows m_oSortRows{*this};
  CTableSort m_oSort{m_oSortRows};
  int32_t m_nLanguageFlagWord = 0;
  // During a sort of a copied file: per column, 1 when it compares with the file's collation.
  std::vector<int8_t> m_tabSortCollation;
  // The rows as the breaks read them.
  class CGroupRows final : public ITableGroupRows {
   public:
    explicit CGroupRows(CTableControl& table) : m_table(table) {}
    bool IsGroupRow(int64_t row) override;
    const CValue* GetGroupCell(int32_t column, int64_t row) override;
    int32_t CompareGroupCells(const CValue& a, const CValue& b, int64_t rowA, int64_t rowB, int32_t column) override;
    bool IsInputPlaceholder(int64_t row) override;
    bool IsPending(int64_t row) override;
    bool HasRecordAboveRows() override;
    bool IsGroupColumn(int32_t column) const override;
    int32_t GetGroupLevelCount() override;

   private:
    CTableControl& m_table;
  };
  CGroupRows m_oGroupRows{*this};
  CTableBreaks m_oBreaks{m_oGroupRows, this};

  // Browser exchange, navigation, change tracking, saved content, options and printing
 public:
  // What the page's writer of the table window is handed.
  struct CTableWindow {
    int64_t nStart = 0;
    int32_t nCount = 0;
    int64_t nTotal = 0;
    int64_t nShown = 0;
    int64_t nFound = -1;
    bool bExact = true;
  };
  // Kinds of a change notification.
  static constexpr int32_t kChangeOneRow = 0;
  static constexpr int32_t kChangeRowsFrom = 1;
  static constexpr int32_t kChangeAllRows = 2;
  // The rows changed places (a sort): each row may show another row's content.
  static constexpr int32_t kChangeRowsReordered = 4;
  // The filters were applied again: the rows shown and their count changed.
  static constexpr int32_t kChangeFiltersApplied = 5;

  CElementFacade* CreateFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  // The saved content (bytes) in the control's value is never read as row texts.
  void PrepareOutput(int32_t argument) override;

  // The browser's request for a part of the table (scrolling, sorting, searching,
  // filtering); start and count -1 ask for the whole table. False when a search was
  // refused (nothing is written then).
  bool RequestWindow(CXError* error, int64_t start, int32_t count, int32_t extra, int32_t column, int32_t operation,
                     std::u16string_view text);
  // The rows the browser shows selected (';'-separated row numbers) and the column
  // clicked; false when the selection event fails.
  bool ApplyPostedSelection(std::u16string_view text, int32_t column, int64_t row, int32_t count, CXError* error);
  bool RunColumnClick(int32_t column, int32_t focus, CXError* error);
  // Sorts or searches as the browser asks; start, count and found row are updated.
  bool SortAndSearchFromBrowser(int32_t column, int32_t operation, std::u16string_view text, int32_t extra,
                                int64_t& start, int32_t& count, int64_t& found);
  // The row found (and selected), -1 when none, -2 when refused.
  int64_t SearchFromBrowser(int32_t column, bool descending, std::u16string_view text);
  int64_t RunColumnSearchEvent(int32_t column);
  void ComputeWindow(int64_t& start, int32_t& count, int64_t& total, int64_t& shown, bool& exact);

  // Navigation.
  int64_t GetTableNavigationTarget(int64_t row, std::u16string_view name);
  virtual void ScrollToPageOf(int64_t row);
  virtual void MakeRowVisiblePaged(int64_t row, int32_t flags);
  void ShowLastPage();
  virtual bool IsLastRowDisplayed();

  // The row display event, run for each row shown; the cell-change notification.
  virtual bool RunRowDisplayEvent(int64_t row);
  virtual void OnRowChanged(int64_t row, int32_t column, int32_t flags);
  bool RefreshRow(int64_t row);
  // The row after `row` (-1: the first) whose display event lets it show; -1 at the
  // end or when the page stopped.
  virtual int64_t NextRowWithDisplay(int64_t row);

  // Change tracking: the rows an answer must carry again.
  virtual void NotifyChange(int32_t property, int32_t kind, int64_t row, int64_t secondRow = -1);
  virtual void ResetTracking(int32_t mode);
  bool IsRowChanged(int64_t row);
  bool IsRowOrNeighbourChanged(int64_t row);
  void PruneTracking(int64_t start, int64_t count);
  void SuspendTracking(bool on) { m_bTrackingSuspended = on ? 1 : 0; }
  bool IsAllChanged() const { return m_bAllChanged != 0; }
  int64_t GetChangedFrom() const { return m_nChangedFrom; }
  int64_t GetLastChangedRow() const { return m_nLastChangedRow; }
  // The listed rows, sorted.
  const std::vector<int64_t>& GetChangedRows();

  // The writers' queries (26 to 36); false for a query the table does not answer.
  virtual bool QueryTableInfo(int32_t query, int32_t column, int64_t& out);
  // The host's queries: 26 to 34 as above (the sub-kind names the column), 36 with the
  // sub-kinds 1 to 5 runs the columns' event code 13, 15, 16, 17 or 18 in turn.
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;
  int32_t RunColumnsEventQuery(int32_t subKind);
  int32_t GetColumnEditState(int32_t column, int32_t mode, int32_t& flag);

  // The whole content as the control's value (bytes) and back.
  bool SaveContent();
  // (virtual: a tree gives the restored rows their nodes)
  virtual bool RestoreContent();

  // Selection modes and options.
  void SetConfiguredSelectionMode(int32_t mode);
  int32_t GetAnsweredSelectionMode();
  bool IsTableMultiSelect() const;
  // Selects the row as the table selects: added in multiple selection, else alone.
  void AddRowToSelection(int64_t row);
  // The option bits 0 and 1, kept for the host (other bits: false, nothing set).
  bool GetHostOption(int32_t bit) const { return (bit == 0 || bit == 1) && (m_nTableOptions & (1 << bit)) != 0; }
  void SetHostOption(int32_t bit, bool on);
  // The named options (kTable... above).
  bool IsInputRowShown() const { return (m_nTableOptions & kTableInputRow) != 0; }
  // Recounts the displayed rows.
  void SetInputRowShown(bool on);
  bool WritesRowOnLeave() const { return (m_nTableOptions & kTableWriteOnLeave) != 0; }
  void SetWriteRowOnLeave(bool on) { SetOptionBits(kTableWriteOnLeave, on); }
  bool ComparesByCodeUnit() const { return (m_nTableOptions & kTableCompareByCodeUnit) != 0; }
  void SetCompareByCodeUnit(bool on) { SetOptionBits(kTableCompareByCodeUnit, on); }
  bool LinksRowControls() const { return (m_nTableOptions & kTableLinkRowControls) != 0; }
  void SetLinkRowControls(bool on) { SetOptionBits(kTableLinkRowControls, on); }
  void SetOptionBits(int32_t bits, bool on) { m_nTableOptions = on ? (m_nTableOptions | bits) : (m_nTableOptions & ~bits); }
  int32_t GetRowsPerPage() const { return m_nRowsPerPage; }
  void SetRowsPerPage(int32_t rows);
  int32_t GetHostValue() const { return m_nHostValue; }
  void SetHostValue(int32_t value) { m_nHostValue = value; }
  bool GetQuietAdd() const { return m_bQuietAdd != 0; }
  void SetQuietAdd(bool on) { m_bQuietAdd = on ? 1 : 0; }
  int32_t GetBrowserSortColumn(bool& descending) const {
    descending = m_bBrowserSortDescending;
    return m_nBrowserSortColumn;
  }

  // Properties of the host protocol.
  // The sort item as the list takes it; the page is told of it as well.
  // The control's font, and the font of both row styles.
  void SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText, uint32_t colour) override;

  // Printing through the runtime's table-printing procedures; false when they are
  // not available (the lookup's error in `error`).
  bool PrintForHost(void* printObject, CXError* error);
  bool Print(int32_t option, CXError* error);
  bool IsPrinting() const { return m_bPrinting; }
  CTextStyle& GetSelectedRowStyle() { return m_oSelectedRowStyle; }
  // Replaces the display order when it names every column once; false otherwise.
  bool SetColumnOrder(const std::vector<int32_t>& order);
  // Whether the header grid is used (facade operations 14 and 15; saved with the grid).
  void SetHeaderGroupsUsed(bool on) { m_bHeaderGroups = on ? 1 : 0; }
  bool UsesHeaderGroups() const { return m_bHeaderGroups != 0; }
  // The table lets go of its header grid (a grid loaded without levels).
  void DropHeaderGroups();
  // The layout text the browser posted (UTF-8), kept for the page's code.
  virtual void ApplyPostedLayout(const std::string& text) { m_sPostedLayout = text; }
  const std::string& GetPostedLayout() const { return m_sPostedLayout; }

 protected:
  // The sort of a browser request: the column, then the previous sort column.
  virtual bool SortForBrowser(int32_t column, bool descending);
  // A filter request of the browser (operation 2 removes the column's filter).
  virtual bool FilterForBrowser(int32_t column, int32_t operation, std::u16string_view text);
  // Hands the window to the page's writer (nothing without a page).
  virtual void WriteTableWindow(const CTableWindow& window, CXError* error);
  // Finds a printing procedure of the runtime (false and the error when absent) and
  // calls it with its arguments (true when it answered non-zero).
  virtual bool FindPrintProcedure(const char16_t* name, void*& procedure, CXError* error);
  virtual bool CallPrintProcedure(void* procedure, std::vector<CValue>& arguments, CXError* error);
  bool RunPrintProcedure(const char16_t* name, std::vector<CValue>& arguments, CXError* error);
  // Runs a column's event code with `m_nCurrentColumn` set to it.
  int32_t RunColumnEventCode(int32_t column, int32_t event, CXError* error);

 private:
  std::vector<int64_t> m_tabChangedRows;
  bool m_bChangedSorted = true;
  int64_t m_nChangedFrom = -1;
  int32_t m_bAllChanged = 0;
  int32_t m_bTrackingSuspended = 0;
  int64_t m_nLastChangedRow = -1;
  bool m_bDisplayRunning = false;
  bool m_bSearchEventRunning = false;
  bool m_bPrinting = false;
  int32_t m_bHeaderGroups = 0;
  std::string m_sPostedLayout;
  int32_t m_nBrowserSortColumn = -1;
  bool m_bBrowserSortDescending = false;
  CTextStyle m_oSelectedRowStyle;
  // The facade reaches the edit snapshots and the last group row as they are.
  friend class CTableFacade;

  // Data-file records, edit snapshots, the table family's operations, row background
 public:
  // The table's flag that keeps the columns' values around a posted row (edit
  // snapshots), and the input state that skips them (2).
  void SetSnapshotFlag(bool on) { m_bSnapshotFlag = on; }
  void SetInputState(int32_t state) { m_nInputState = state; }
  // ITableFamilyControl: the row element of a 1-based row; the operation makes the
  // 1-based row current (1) or records why it cannot (0).
  CElement* MakeTableObject(intptr_t argument) override;
  intptr_t RunTableOperation(intptr_t value, CXError* error) override;
  // IRowBackground: the background of the current row (the row of a running per-row
  // event first): its first cell's own colour, else the row style's.
  bool GetCurrentRowBackColour(uint32_t& colour) override;
  // The text and background colours of GetEffectiveCellData without making the merged
  // style: false (colours untouched) when `nullForRow` and the row style applies.
  bool GetEffectiveCellColours(int64_t row, int32_t column, bool nullForRow, uint32_t& text, uint32_t& back);
  // The background of the row's first cell's own data, else the row style's.
  uint32_t GetFirstCellBackColour(int64_t row);

  // IElementSite: the table repeats the controls below it once per row. A column, and
  // the control that shows its cells (a cell-kind column's target), keep their value
  // in the column, which the site names for kind 1; any other property of a control
  // of the rows, of a break band or of a cell-kind column's cell is named by its
  // attribute column, when it has one. A control is shown in a row while a column
  // shows that row's cell through it (its cell control, its target or the cell).
  // The table is also the binding site of those controls: a control of its rows whose
  // binding was set is registered as a row control (it gets its value column when it
  // takes input or is bound to the table's source, RowControls.h).
  IElementSite* GetEventSite() override { return this; }
  IElementSite* GetBindingSite() override { return this; }
  void OnControlBound(CElement& control) override;
  CElement* FindKindControl(CElement& element, int32_t kind) override;
  bool RepeatsElement(CElement& element) override;
  CElement& GetSiteElement() override { return *this; }
  bool GetShownRow(CElement& element, int64_t& row) override;
  // The per-row properties of the controls of the rows: kept in attribute columns.
  IRowAttributeStorage* GetRowStorage() override { return &m_oRowStorage; }

 private:
  CRowAttributeStorage m_oRowStorage{*this};

 public:

  // IIndexedTable (TABLE[i]): columns by name, the row's colours (its first cell's own
  // data, which the row's colour properties set in every cell), the row from a text,
  // the breaks and the columns' inner containers.
  int32_t FindColumnIndex(const char16_t* name) override { return FindColumnIndexByName(name); }
  bool GetRowColour(int64_t row, int32_t property, uint32_t& colour) override;
  bool GetEffectiveRowTextColour(int64_t row, uint32_t& colour) override;
  void InsertOrReplaceRow(int64_t row, const CRefString& text) override;
  int32_t GetBreakPairCount() override { return GetBreakCount(); }
  CBreakPair* GetBreakPair(int32_t i) override { return GetBreak(i); }
  // A table's breaks carry no options word.
  bool BreakHasOption1(int32_t /*i*/) override { return false; }
  CElement* GetColumnContainer(int32_t column) override;
  bool HasCellData(int64_t row, int32_t column) override { return GetCellData(row, column) != nullptr; }

 private:
  // Deletes the record of a data-file row and then the row; false with the error in
  // `error` when the record stays.
  bool DeleteRecordRow(int64_t row, CXError* error);
  // The column values kept around a posted row; restored in reverse column order.
  void TakeEditSnapshots(int64_t row);
  void RestoreEditSnapshots();
  // Copies the data file's current value of the source's key item into the row's cell
  // of the column bound to it (an empty row inserted by InsertEmptyRowAt).
  void CopyKeyItemToRow(int64_t row);
  // Stores a cell's value as SetCellValue does, without the change notification: the
  // table's own re-reads of a row from its source (the row's display event is not run
  // again for each of its columns).
  bool StoreCellValue(int32_t column, int64_t row, const CValue& value);

  // Records into rows: the row source (and the list's own reading of a bound file)
  // hands each record's values; each column reads its item and stores the value.
 public:
  int32_t GetValueCount() override;
  void ReadRecordValues(IHostRecordContext* context, CValue* values, int32_t count, int32_t flags) override;
  int64_t AddRow(CValue* values, int32_t count, int32_t position, IHostContentElement* element) override;
  int32_t SetRow(int64_t row, CValue* values, int32_t count, int32_t position, IHostContentElement* element) override;
  // The source takes a new name: the list's, then every column's binding.
  virtual void OnSourceRenamed(const std::u16string& oldName, const std::u16string& newName);

 protected:
  void OnRecordRowAdded(IHostRecordContext& context, int64_t row) override;

 private:
  // One cell per column taking the values (moved); columns past `count` are empty.
  std::unique_ptr<CTableCells> CellsFromRecord(CValue* values, int32_t count);
  // The row's cells replaced (the all-rows copy follows while filtered).
  void ReplaceRowCells(CListRowEntry& entry, std::unique_ptr<CTableCells> cells);

  bool m_bSnapshotFlag = false;
  int32_t m_nInputState = 0;
  std::vector<std::unique_ptr<CPropertySnapshot>> m_tabEditSnapshots;
  bool m_bEditSnapshots = false;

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

  // Cell editing asked by the language: the row and column the table opens for input
 public:
  void BeginCellEdit(int64_t row, int32_t column) {
    m_nEditedCellRow = row;
    m_nEditColumn = column;
  }
  int64_t GetEditedCellRow() const { return m_nEditedCellRow; }
  int32_t GetEditColumn() const { return m_nEditColumn; }
  // The row a record edit works on: the current row; -1 with 310613 when the table reads
  // no rows from a source, or with 310614 while a new row waits to be written. With
  // `report` the error is raised on the control as a warning.
  virtual int64_t GetEditRow(bool report);

 private:
  int64_t m_nEditedCellRow = -1;
  int32_t m_nEditColumn = -1;

  // Line stepping and client mode (loopers answer otherwise), the break list in the
  // saved block, the page forgotten by the bands (TableBreakBands.cpp)
 public:
  void ForgetPage(CElement* page) override;
  // The table's init operation, which the page's init walk calls: the init event of
  // every band in break order, then the table's own, then its columns', while the page
  // goes on. Answers the table's own event's answer (0 when it did not run).
  int32_t RunInitEvent() override;
  // The row after (before) the row: the next visible row steps from it. Loopers step by
  // line with flags bit 0.
  virtual int64_t NextRowNumber(int64_t row, int32_t /*flags*/) { return row + 1; }
  virtual int64_t PreviousRowNumber(int64_t row, int32_t /*flags*/) { return row - 1; }
  // How the browser gets the rows: 2 the client state carries them, 1 the list part of
  // the AJAX answer; a table answers its browser mode.
  virtual int32_t GetClientMode() const { return m_nBrowserMode; }
  // The lowest break level whose group starts (ends) at the row, whether its band is
  // shown or not; -1 when none does.
  int32_t GetGroupStartLevel(int64_t row) {
    for (int32_t level = 0; level < GetBreakCount(); ++level) {
      if (IsGroupBoundary(row, level, kBoundaryHeader | kBoundaryAnyBand)) return level;
    }
    return -1;
  }
  int32_t GetGroupEndLevel(int64_t row) {
    for (int32_t level = 0; level < GetBreakCount(); ++level) {
      if (IsGroupBoundary(row, level, kBoundaryAnyBand)) return level;
    }
    return -1;
  }

 protected:
  // The break count, then each break pair's block.
  void SaveBreakList(CSerialStream& stream, const CSerialOptions& options);
  // Reads the count (checked against what remains) and the break pairs, made for the
  // table but not yet its breaks.
  void ReadBreakList(CSerialStream& stream, const CSerialOptions& options,
                     std::vector<std::unique_ptr<CElementRef>>& breaks);
  // The read breaks replace the table's (their group marks go with the old ones).
  void ReplaceBreaks(std::vector<std::unique_ptr<CElementRef>>& breaks);

 public:
  // One init event of a band, the table or a column, as the page runs init events.
  virtual int32_t RunInitEventOf(CElement* element);

  // Cell attributes: per-row property values of the controls that show the cells
 public:
  // Whether the control handles the attribute kind (a property number) as its own
  // value; the kind may be rewritten (a list's 30 becomes 63, a slider's 89 becomes 1).
  static bool IsValueAttribute(CElement* control, int32_t& kind);
  // Set (and kept) once a column applies a cell's own value with the row's properties.
  bool HasCellAttributes() const { return m_bCellAttributes != 0; }
  void MarkCellAttributes() { m_bCellAttributes = 1; }
  // The tree-view table's answer for its tree column (the column that draws the tree):
  // whether the column is it. A plain table has none.
  virtual bool IsTreeColumn(const CTableColumn* /*column*/) { return false; }

 private:
  int32_t m_bCellAttributes = 0;

  // Tree-view tables: what a derived table learns of its memory rows, to keep a
  // structure of its own in step with them
 protected:
  // Before a row is inserted at the position (throws to refuse it).
  virtual void BeforeRowInserted(int64_t /*position*/) {}
  // After a row got its place and cells; after a memory row was deleted; after all
  // rows went.
  virtual void AfterRowInserted(int64_t /*row*/) {}
  virtual void AfterRowDeleted(int64_t /*row*/) {}
  virtual void AfterAllRowsDeleted() {}

  // Filling from a data source the language hands over (TableFill.cpp)
 public:
  // What follows a fill of at most `count` records from the source: the table shows
  // its first row, which becomes the current and only selected row (an empty table
  // keeps none). The source is not read again.
  void AfterFill(int64_t count, int32_t source, CXError* error);
  // The first filled field of the source's first record (the first item whose value
  // is not empty); false when there is none. Raises what FillFromData raises when the
  // source designates nothing.
  static bool FillValueFromItem(CTableControl& table, int32_t source, CValue& value);

 protected:
  // Column j takes item j; with kFillItemsByName, the item named like the column's
  // bound item, else like the column; the columns left take the items left, in order.
  std::vector<int32_t> MapDataSourceItems(IHostDataSource& source, int32_t mode) override;
  // A row of one value per column (a column without an item gets its empty value).
  int64_t AddDataSourceRow(IHostDataSource& source, const std::vector<int32_t>& items) override;
  void ClearRowsForFill() override { DeleteAllRows(); }

  // While filtered: every row of the table, in order (the shown rows are a subset).
  std::vector<CHiddenRow>& AllRowsWhileFiltered() { return m_tabAllRows; }
  uint64_t NewHiddenRowSerial() { return ++m_nHiddenRowSerial; }
  // The shown rows are about to be rebuilt from the list of all rows (filtering again
  // or dropping the filters); the shown rows still hold their cells.
  virtual void BeforeRowsRebuilt() {}
  // The rows that pass the filters (kept[i] for entry i of the list of all rows); a
  // derived table may keep more. Answers whether it did.
  virtual bool KeepMoreFilteredRows(std::vector<uint8_t>& /*kept*/) { return false; }
  // The shown rows were rebuilt: serials[row] names the entry each row came from.
  virtual void AfterRowsRebuilt(const std::vector<uint64_t>& /*serials*/) {}

 private:
  uint64_t m_nHiddenRowSerial = 0;

  // Columns: the trimming option that attribute columns read with their bound values
 public:
  bool IsTrimming() const { return m_bTrimming != 0; }
  // Whether the page stopped (an event of a column's cell control runs only when not).
  bool HasPageStopped() { return IsPageStopped(); }

  // Saved content written and restored in place: rows keeping their cells' texts in
  // their own block
 private:
  // The content's cells read where they lie, row by row, when every one is a text or
  // empty in the usual framed form: true when restored, false when memory ran out (no
  // rows then); nothing, and nothing changed, when some cell needs the general reading.
  std::optional<bool> RestoreContentInPlace(const CValue& value);
  // The content written straight into the value's bytes when every row has its cells
  // and every cell is a text or empty; nothing, and nothing changed, otherwise.
  std::optional<bool> SaveContentInPlace();

  // The end of a request's whole-table access: the browser has every change
 public:
  // With -1 (the whole table went to the browser, or its list part told the browser
  // to drop what it keeps), the changed rows are forgotten.
  void OnAccessEnd(int32_t property) override;

  // Attribute columns: a new column attached to the control's property, with the break
  // band that holds the control
 public:
  // The column records the control (and its name) and the property number; an
  // attribute column also looks up the break band holding the control. Then the
  // control's binding is given to the column (CopyBindingToColumn).
  void AttachAttributeColumn(CTableColumn* column, CElement* control, int32_t property);

  // Rows whose records lie in different files: a tree-view table reads each level
  // from a file of its own
 protected:
  // The file that holds the row's record (the table's source).
  virtual std::u16string RecordFileOfRow(int64_t /*row*/) { return GetSourceName(); }
  // Whether the bound column's item is one of that file's (always, for a table).
  virtual bool IsColumnOfFile(const CTableColumn& /*column*/, const std::u16string& /*file*/) { return true; }
  // The record's items, set from the cells, just before the record is added or
  // modified: a derived table may set items of its own (a tree's link item).
  virtual void BeforeRecordWritten(IHostRecordContext& /*context*/, const char16_t* /*file*/) {}

  // A browsed file's rows in the row source's record window, their cells made for the
  // window's records (TableWindowRows.cpp)
 protected:
  bool KeepsFileRowsInWindow() const override;
  // A copied file's records are read one by one, each row's cells made from its record.
  bool CopiesFileThroughRowSource() const override { return false; }
  void* MakeWindowRowData(CValue* values, int32_t count) override;
  // The cells of every row the table holds: its memory rows, else the window's rows.
  void ForEachHeldRowCells(const std::function<void(CTableCells*)>& visit);
  // The saved position of a row's record (-1 when none): the memory row's, or the
  // window record's.
  int32_t RecordPositionOfRow(int64_t row);
  // The window placed on the record of that number, whose row becomes the selected
  // row (found from the record's place in the file, not by reading the rows
  // before it); the file's position is kept. The row, -1 when the record is not shown.
  int64_t ShowRecordInWindow(IHostRecordContext& context, int64_t record);
  // A window row whose group marks, modified-cell marks or unwritten cells must outlive
  // the window keeps its record; one left without any lets it go.
  void KeepWindowRowState(int64_t row);
  // Whether the row carries cells its record does not hold: changed and not written,
  // or marked modified.
  static bool CarriesUnwrittenCells(const CListRowEntry& entry);
  // The window row's cells were changed (unwritten) or written to its record.
  void NoteWindowRowEdited(int64_t row, bool unwritten);
  // Read again in another order: the kept records' group marks are dropped and the
  // collapsed groups of the window's rows set again over their new bounds.
  void AfterWindowReordered() override;

 public:
  // The browsed file's rows kept beside the window for what they carry.
  int32_t GetKeptRowCount() { return KeepsRowsInWindow() ? GetKeptRecordCount() : 0; }

  // Row groups over the rows of a table browsing its file in place (TableGroups.cpp):
  // the rows count from the window's first record, a group may start above the window
  // (row 0 then starts none) and run on below it (its rows are read into the window).
 public:
  // The first and last row of each group of the outermost break, among the rows the
  // table knows (in place: those read so far, the last group cut at the last of them);
  // none without breaks.
  std::vector<std::pair<int64_t, int64_t>> GetRowGroupRanges();

 private:
  // Whether the row is one of the table's; in place a row past those read so far is
  // read into the window (a read past the last record makes the end known).
  bool IsGroupRow(int64_t row);
  // The cell of the column in the row; row -1 is the record above the window (in place).
  const CValue* GroupCellValue(int32_t column, int64_t row);

  // One shown cell as the answer writer reads it, once per cell of its window: the
  // caller knows the column and its index (TableShownCells.cpp)
 public:
  // GetEffectiveCellColours for the column (null: the table's column of that index);
  // `text` and `back` are written only when it answers true.
  bool GetShownCellColours(int64_t row, int32_t index, const CTableColumn* column, bool nullForRow, uint32_t& text,
                           uint32_t& back);
  // GetCellValue for the column of that index.
  void GetShownCellValue(CValue& out, int64_t row, int32_t index, CTableColumn& column);

 private:
  // Set once a cell was given cell data (GetOrCreateCellData, the only maker): until
  // then no cell has colours of its own.
  int32_t m_bCellDataMade = 0;
};

}  // namespace qz
