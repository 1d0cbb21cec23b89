#pragma once
// CListControl: the list box (kind 7, "LIST") and the row model the table family
// builds on. Rows live in memory (texts added by program, by the page description or
// from the browser) or come from a data file read through the host's record context:
// a list browsing a file holds the records of its displayed page (and one row more)
// in its row source's record window, while a file loaded into the list (or a table
// browsing one) keeps its records as memory rows.
//
// Rows are numbered from 0 (signed 64-bit; -1 is no row); the language sees them
// 1-based. The selection keeps the order in which rows were selected, with an index
// beside it so that testing and removing a row does not walk the selection.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/lists/ListRowSource.h"
#include "controls/lists/RowSourceClient.h"
#include "controls/lists/list/RowSelection.h"
#include "foundation/values/TextComparer.h"
#include "foundation/values/Value.h"

namespace qz {

class IHostRecordContext;
class IHostDataSource;
class IHostItemBinder;
struct CListRowStyles;

// What a list asks of the combo box that owns it.
class IListComboOwner {
 public:
  // The list's valid current row becomes the combo box's.
  virtual void TakeListCurrentRow() = 0;
  // The list's rows carry keys (a file loaded with a stored item).
  virtual void NoteKeyedItems() = 0;

 protected:
  ~IListComboOwner() = default;
};

// One memory row: five 32-bit words on the 32-bit build.
struct CListRowEntry {
  char16_t* pText;  // owned (new[]); may hold a stored value between two ESC "K" markers
  // The row's own styles (a CListRowStyles of ListRowStyles.h, null until first
  // used); the table family keeps its row's cells in this word instead.
  void* pStyles;
  int32_t nPosition;  // saved data-file position of the row's record, -1 none
  uint32_t nFlags;    // kRowSelected, kRowRedisplay, the table family's group states
  int32_t nElement;   // handle of the row's element of a variable (kind 3), -1 none
};
static_assert(sizeof(void*) != 4 || sizeof(CListRowEntry) == 20, "a memory row is five 32-bit words");

// The memory rows of a list, with a stamp that moves at every access that may change
// them (any access through a non-const path): what is computed from the rows (the
// count of shown rows before a row, kept by a pager) holds while the stamp is the same.
class CRowEntries : public std::vector<CListRowEntry> {
  using Base = std::vector<CListRowEntry>;

 public:
  uint64_t Stamp() const { return m_nStamp; }

  using Base::operator[];
  using Base::begin;
  using Base::end;
  using Base::rbegin;
  using Base::rend;
  using Base::data;
  reference operator[](size_type i) { return Touched().Base::operator[](i); }
  iterator begin() { return Touched().Base::begin(); }
  iterator end() { return Touched().Base::end(); }
  reverse_iterator rbegin() { return Touched().Base::rbegin(); }
  reverse_iterator rend() { return Touched().Base::rend(); }
  CListRowEntry* data() { return Touched().Base::data(); }
  template <class... Args>
  iterator insert(Args&&... args) { return Touched().Base::insert(std::forward<Args>(args)...); }
  template <class... Args>
  iterator erase(Args&&... args) { return Touched().Base::erase(std::forward<Args>(args)...); }
  void push_back(const CListRowEntry& entry) { Touched().Base::push_back(entry); }
  void pop_back() { Touched().Base::pop_back(); }
  void clear() { Touched().Base::clear(); }
  void resize(size_type n) { Touched().Base::resize(n); }
  void swap(Base& other) { Touched().Base::swap(other); }

 private:
  CRowEntries& Touched() {
    ++m_nStamp;
    return *this;
  }
  uint64_t m_nStamp = 0;
};

// Row flags.
inline constexpr uint32_t kRowSelected = 0x1;
inline constexpr uint32_t kRowRedisplay = 0x20;
inline constexpr uint32_t kRowHidden = 0x200;
inline constexpr uint32_t kRowStepped = 0x780;  // stepped over by visible-row stepping
inline constexpr uint32_t kRowGroupSwap = 0x3400;
inline constexpr uint32_t kRowCallerMark = 0x4000;
// The row's text is a counted text shared by several rows (NewSharedRowText), not a
// text of its own.
inline constexpr uint32_t kRowSharedText = 0x80000000u;
// A table's row of a browsed file whose cells were changed and not written to its
// record yet (the table keeps the record until they are).
inline constexpr uint32_t kRowUnwrittenEdit = 0x40000000u;

// The row colour properties (LIST[i]): text and background.
inline constexpr int32_t kRowColourText = 10;
inline constexpr int32_t kRowColourBack = 11;

// Option bits of the list.
inline constexpr uint32_t kListBrowseProcedures = 0x1;
inline constexpr uint32_t kListMultiSelect = 0x2;
inline constexpr uint32_t kListWindowed = 0x4;
inline constexpr uint32_t kListExtraFirstRow = 0x8;
inline constexpr uint32_t kListTableBit = 0x10;
inline constexpr uint32_t kListAscending = 0x20;
inline constexpr uint32_t kListKeySections = 0x40;
inline constexpr uint32_t kListInitialOptions = 0x60;

// Validation modes (ValidateRow).
inline constexpr int32_t kRowMustExist = 0;
inline constexpr int32_t kRowMustExistIndex = 1;
inline constexpr int32_t kRowTestOnly = 2;
inline constexpr int32_t kRowTestNoReadAhead = 3;
inline constexpr int32_t kRowTestMayRead = 4;

// Flags of the text searches.
inline constexpr int32_t kFindWhole = 0x1;
inline constexpr int32_t kFindTrim = 0x2;
inline constexpr int32_t kFindLinear = 0x8;
inline constexpr int32_t kFindExactCase = 0x10;
inline constexpr int32_t kFindInsertion = 0x40;

// Flags of AppendItem / AddItemSorted.
inline constexpr int32_t kAddCountOnly = 0x2;
inline constexpr int32_t kAddCallerMark = 0x1000;

// The saved block.
inline constexpr int32_t kListVersion = 618;
inline constexpr int32_t kListOldestVersion = 600;
inline constexpr int32_t kListNewestVersion = 699;

inline constexpr int32_t kUnlimitedPage = 0x7FFFFFFF;
inline constexpr int32_t kDefaultBrowseBatch = 100;
inline constexpr int32_t kDefaultLoadBatch = 10000;

// The browse codes of BrowseStep.
inline constexpr int32_t kBrowseBegin = 0;
inline constexpr int32_t kBrowseNext = 1;
inline constexpr int32_t kBrowsePrevious = 2;
inline constexpr int32_t kBrowseEnd = 3;

// Events of the list.
inline constexpr int32_t kEventSelectionChange = 27;
inline constexpr int32_t kEventInitContent = 29;

// Bits of SelectWithEvent.
inline constexpr int32_t kSelectMakeCurrent = 0x1;
inline constexpr int32_t kSelectRunEvent = 0x2;
inline constexpr int32_t kSelectForceEvent = 0x4;
inline constexpr int32_t kSelectUnlessBrowser = 0x8;  // not while the browser's own choice is posted
inline constexpr int32_t kSelectAdd = 0x10;

// The properties CListControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_LIST_PROPERTIES(X)           \
  X(1, Value, GetSet, 15)               \
  X(14, Occurrence, Get, 15)            \
  X(15, Empty, Get, 15)                 \
  X(21, DisplayedValue, Get, 15)        \
  X(22, SourceName, GetSet, 15)         \
  X(23, BrowseItem, GetSet, 15)         \
  X(24, DisplayItem, GetSet, 15)        \
  X(25, StoredItem, GetSet, 15)         \
  X(26, MemorySource, GetSet, 15)       \
  X(28, FilterValue, GetSet, 15)        \
  X(29, NoBrowseProcedures, GetSet, 15) \
  X(30, InitialContent, GetSet, 15)     \
  X(31, Sorted, GetSet, 15)             \
  X(36, CurrentValue, Get, 15)          \
  X(56, CompareOptions, GetSet, 15)     \
  X(63, Content, GetSet, 15)            \
  X(67, SourceKind, GetSet, 15)         \
  X(69, MultiSelection, GetSet, 15)

class CListControl : public CControl, public IRowSourceClient, public IIndexedList {
 public:
  explicit CListControl(CElement* owner);
  ~CListControl() override;
  CListControl(const CListControl&) = delete;
  CListControl& operator=(const CListControl&) = delete;

  int32_t GetTypeCode() const override { return kTypeList; }
  CListControl* AsRowList() override { return this; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  uint32_t GetMemoryFootprint(int32_t unused) override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CElementFacade* CreateFacade() override;
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override;
  void PrepareOutput(int32_t argument) override;
  [[nodiscard]] int32_t ApplyPendingValue(int32_t flags) override;
  void Detach(void* record) override;

  // --- Rows ---
  int32_t GetSourceKind() const { return m_nSourceKind; }
  void SetSourceKind(int32_t kind);
  int64_t GetRowCount() const;
  bool IsEmpty() const { return GetRowCount() == 0; }
  // The number of memory entries.
  int64_t GetEntryCount() const { return static_cast<int64_t>(m_tabRows.size()); }
  // 1 when the row can be used in the mode, else 0 (with the mode's error in `error`
  // when one is given).
  int32_t ValidateRow(int64_t row, int32_t mode, CXError* error);
  const CListRowEntry* GetRowEntry(int64_t row) const;
  // The row's stored text (null when none); row 0 of a list with the extra first
  // row shown is its caption.
  const char16_t* GetRowText(int64_t row) const;
  void GetRowDisplayValue(CValue& out, int64_t row, int32_t flags);
  // The text the row shows: its stored text without key section and ESC formatting.
  void GetRowShownText(CValue& out, int64_t row) const;
  uint32_t RowFlags(int64_t row) const;
  // Moves whenever the memory rows may have changed.
  uint64_t GetRowsStamp() const { return m_tabRows.Stamp(); }

  int64_t GetCurrentRow() const;
  int64_t GetValidCurrentRow() const;
  void SetCurrentRow(int64_t row, int32_t mode);

  // --- Selection ---
  bool IsMultiSelect() const { return (m_nOptions & kListMultiSelect) != 0; }
  bool IsSelected(int64_t row) const;
  int64_t GetSelectedRow(int64_t index) const;
  int64_t GetSelectedRowInOrder(int64_t n) const;
  int64_t GetSelectionCount() const { return static_cast<int64_t>(m_oSelection.Size()); }
  const std::vector<int64_t>& GetSelection() const { return m_oSelection.Rows(); }
  void SelectExclusive(int64_t row);
  void SelectOnlyRow(int64_t row) { SelectExclusive(row); }
  void AddToSelection(int64_t row);
  void RemoveFromSelection(int64_t row);
  void ClearSelection();
  void SelectAll();
  void SelectRange(int64_t to);
  void SelectRow(int64_t row, bool keepPosition, bool tableFlag);
  // The rows of a ';'-separated list (1-based unless told otherwise): junk entries
  // are passed over, rows at or beyond the count stand as -1.
  std::vector<int64_t> ParseRowListText(std::u16string_view text, bool oneBased) const;
  // With `runEvent`, the selection-change event runs afterwards.
  void SelectFromText(std::u16string_view text, int32_t mode, bool oneBased, bool runEvent = false);
  // Selection by program, with the selection-change event when the bits ask for it
  // (and the browser is not posting its own choice). 0 when the page stopped or the
  // error object holds an error.
  int32_t SelectWithEvent(int64_t row, int32_t bits, int32_t mode, CXError* error);
  // Event 27 (forced or in the page's run mode); 0 when the page stopped or failed.
  int32_t RunSelectionEvent(bool forced, CXError* error);
  // Event 29, once, when the host has code for it on the list or its combo box.
  void RunInitContentEvent();
  int64_t GetDisplayEventRow() const { return m_nDisplayEventRow; }
  void SetDisplayEventRow(int64_t row) { m_nDisplayEventRow = row < 0 ? -1 : row; }

  // --- Memory rows ---
  // New row number; -1 for a browsed file (kind 1) or when memory runs out.
  int64_t AppendItem(std::u16string_view text, int32_t flags);
  int64_t InsertItemAt(std::u16string_view text, int64_t position, int32_t flags);
  // At the row's sorted place when the list sorts: before every row equal to it.
  int64_t AddItemSorted(const CValue& value, int32_t flags);
  int64_t AddItemSortedText(std::u16string_view text, int32_t flags);
  void DeleteMemoryRow(int64_t row, int32_t flags);
  void ClearRows();
  void SetContentFromText(const CValue& value, int32_t flags);
  // From `first` on (the rows before it stay where they are).
  void SortRows(bool ascending, int64_t first = 0);
  int32_t MoveRow(int64_t from, int64_t to);
  int32_t SwapRows(int64_t a, int64_t b);
  int32_t CompareRows(int64_t a, int64_t b) const;

  // --- Searching ---
  // An equal row, -1 when none; with kFindInsertion, the first equal row or the place
  // where the key belongs.
  int64_t FindTextBinary(std::u16string_view key, int32_t flags, int64_t start) const;
  int64_t FindTextLinear(std::u16string_view text, int32_t flags, int64_t start) const;
  int64_t Seek(const CValue& value, int32_t flags, int64_t start);
  int64_t ValueToRow(const CValue& value);
  void SetValueByRow(const CValue& value);
  // The text shown for a value: for a bound file with a stored item, the display item
  // of the record whose stored item holds the value (the file's current record is put
  // back); otherwise the text of the row the value designates. Empty when none.
  void GetTextForValue(const CValue& value, std::u16string& out);
  void GetRowStoredValue(int64_t row, bool displayFlag, CValue& out);

  // --- Browse loop ---
  int32_t BrowseBegin();
  int32_t BrowseNext();
  int32_t BrowsePrevious();
  void BrowseEnd();
  int32_t BrowseStep(int32_t code);
  int64_t GetBrowseRow() const { return m_nBrowseRow; }

  // --- Displayed range and scrolling ---
  int32_t GetPageSize() const { return m_nPageSize <= 0 ? kUnlimitedPage : m_nPageSize; }
  void SetPageSize(int32_t rows) { m_nPageSize = rows < 0 ? 0 : rows; }
  int64_t GetFirstDisplayedRow() const { return m_nFirstDisplayed; }
  int32_t GetDisplayedCount() const { return m_nDisplayedCount; }
  int32_t ComputeDisplayedRange(int64_t first);
  void UpdateDisplayedRange();
  void ScrollToRow(int64_t row);
  int32_t ScrollToTop();
  int32_t ScrollToEnd();
  int32_t ScrollDownOne();
  int32_t ScrollUpOne();
  int32_t PageDown();
  int32_t PageUp();
  void ShowRow(int64_t row);
  bool IsRowDisplayed(int64_t row, int32_t flags) const;
  void MakeRowVisible(int64_t row, int32_t flags);
  void SetFirstDisplayedRow(int64_t row);
  int64_t GetFirstRowForBottom(int64_t row) const;
  int64_t NextVisibleRow(int64_t row, int32_t flags) const;
  int64_t PrevVisibleRow(int64_t row, int32_t flags) const;

  // --- Navigation ---
  // The row a pager button's name leads to from `row`; -1 for an empty list or an
  // unknown name (names compare exactly). The page moves set `pageMove`.
  int64_t GetNavigationTarget(int64_t row, std::u16string_view name, bool& pageMove) const;

  // --- A bound data file (the host's record context) ---
  // Records read in browse-item order into memory rows (310039 without a context).
  void LoadDataFile(const char16_t* source, const char16_t* display, const char16_t* browse, const char16_t* stored);
  // At most `maximum` records (0: all) of the file; flag bit 1 keeps the rows.
  void FillFromFile(const char16_t* file, int64_t maximum, int32_t flags);
  // The bound file read again from its start: the page and one row more first.
  void Refresh(int32_t mode, CXError* error);
  // Reads further records until the row is loaded (-1: all); answers the row count.
  int64_t ComputeRowCount(int64_t row);
  bool HasRecordsLeft() const { return m_bRecordsLeft != 0; }
  // The display functions of the language, on the file's current record (the file's
  // position is put back afterwards). ShowCurrentRecord selects and shows the row of
  // the current record (the last row when the file has none); RefreshOnCurrentRecord
  // reads the file again and selects the row of the current record, or the row that
  // was selected when that record is not valid or is the selected row's;
  // RefreshFromFile reads the file again keeping the first displayed row, the
  // current row and the selection where the rows still exist.
  void ShowCurrentRecord();
  void RefreshOnCurrentRecord();
  void RefreshFromFile();
  // Makes the row's record the file's current record: 1 when it was reached. With
  // flag 0x100 a record that cannot be reached raises warning 310642 on the control,
  // and the list is read again before a second try.
  int32_t PositionSourceOnRow(int64_t row, int32_t flags);
  int64_t GetRecordsRead() const { return m_nRecordsRead; }

  // --- Position tokens ---
  // The text of the row's position token; empty with 310115/310116 in `error` when
  // the bound file cannot give one, or when the list is not bound.
  std::string GetRowPositionText(int64_t row, int32_t mode, CXError* error);
  // 1 when the token's row was reached, 0 when the token cannot be read.
  int32_t GotoRowPosition(int64_t row, int32_t mode, const char* text, int32_t* found, CXError* error);

  // --- Items and options ---
  uint32_t GetOptions() const { return m_nOptions; }
  void SetOption(uint32_t bit, bool on) { m_nOptions = on ? m_nOptions | bit : m_nOptions & ~bit; }
  const std::u16string& GetSourceName() const { return m_sSourceName; }
  void SetSourceName(const char16_t* name) { m_sSourceName = name ? name : u""; }
  const std::u16string& GetBrowseItem() const { return m_sBrowseItem; }
  void SetBrowseItem(const char16_t* item);
  const std::u16string& GetDisplayItem() const { return m_sDisplayItem; }
  void SetDisplayItem(const char16_t* item) { m_sDisplayItem = item ? item : u""; }
  const std::u16string& GetStoredItem() const { return m_sStoredItem; }
  void SetStoredItem(const char16_t* item) { m_sStoredItem = item ? item : u""; }
  int32_t GetSortMode() const { return m_nSortMode; }
  void SetSortMode(int32_t mode) { m_nSortMode = mode; }
  int32_t GetBrowseBatch() const { return m_nBrowseBatch; }
  void SetBrowseBatch(int32_t rows) { m_nBrowseBatch = rows; }
  int32_t GetLoadBatch() const { return m_nLoadBatch; }
  void SetLoadBatch(int32_t rows) { m_nLoadBatch = rows; }
  int32_t GetComparerOptions() const { return m_oComparer.m_nOptions; }
  void SetComparerOptions(int32_t options) { m_oComparer.m_nOptions = options; }
  const CValue& GetInitialContent() const { return m_oInitialContent; }
  void SetExtraFirstRow(bool on, const CValue& caption, const CValue& value);
  bool HasExtraFirstRow() const { return (m_nOptions & kListExtraFirstRow) != 0; }
  const CValue& GetExtraCaption() const { return m_oExtraCaption; }
  const CValue& GetExtraValue() const { return m_oExtraValue; }
  bool IsBrowsingDataFile() const;
  bool IsBound() const { return m_nSourceKind != kSourceInMemory; }
  // Bound to a language variable: a source name ":NAME" (or "@:NAME").
  bool IsBoundToVariable() const;
  int32_t CompareTexts(const char16_t* a, const char16_t* b) const;

  // The combo box that owns the list (null for a list of its own).
  IListComboOwner* GetOwnerComboBox() const;

  // --- Properties ---
  QZ_KIND_ACCESSORS(QZ_LIST_PROPERTIES)

  // --- Saved state ---
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  // The list's own level: the saved block, or the compiled description (no length).
  // Read whole before the list takes it: a refused level leaves the list unchanged.
  void LoadListLevel(CSerialStream& stream, bool description);

  // --- IRowSourceClient ---
  int32_t GetWriteCapabilities() override { return 0; }
  bool IsMemoryContent() override { return m_nSourceKind == kSourceMemoryContent; }
  int64_t GetMaxRows() override { return m_nLoadBatch > 0 ? m_nLoadBatch : 100000; }
  int32_t GetValueCount() override { return 1; }
  int64_t AddRow(CValue* values, int32_t count, int32_t position, IHostContentElement* element) override;
  int32_t SetRow(int64_t row, CValue* values, int32_t count, int32_t position, IHostContentElement* element) override;
  const char16_t* GetFileName() override { return m_sSourceName.c_str(); }
  const char16_t* GetBrowseItemName() override { return m_sBrowseItem.c_str(); }
  bool IsAscending() override { return (m_nOptions & kListAscending) != 0; }
  bool CanBind(IHostRecordContext* context) override {
    return !m_oRowSource.GetContentName().empty() || context != nullptr || RecordContext() != nullptr;
  }
  void ReadRecordValues(IHostRecordContext* context, CValue* values, int32_t count, int32_t flags) override;
  int32_t WriteRecordValues(IHostRecordContext*, int64_t, CXError*) override { return 0; }
  int32_t GetRowPosition(int64_t row, int32_t* position) override;
  int32_t ModifyRecord(IHostRecordContext*, const char16_t*) override { return 0; }
  int32_t AddRecord(IHostRecordContext*, const char16_t*) override { return 0; }
  int32_t DeleteRecord(IHostRecordContext*, const char16_t*) override { return 0; }
  bool UsesKeyedContent() override { return !m_oRowSource.GetContentName().empty() && !m_sSourceName.empty(); }
  bool RequiresKeyedContent() override { return false; }
  // The content service of the host object of the control's context holder.
  IHostContentContext* GetExecutionContext() override;
  const char16_t* GetControlName() override { return GetName(); }
  // The rows of a variable (kind 3, ListContent.cpp): the display item and the stored
  // item bound to the variable's elements, read into the rows and written back.
  int32_t BeginElementBinding(IHostContentElement* content, CXError* error) override;
  void EndElementBinding() override;
  int32_t ReadElementValues(CValue* values, int32_t count, IHostContentElement* element, CXError* error) override;
  int32_t AttachElement(int64_t row, IHostContentElement* element, CXError* error) override;
  int32_t WriteElementValues(int64_t row, IHostContentElement* element, CXError* error) override;
  int32_t GetRowElement(int64_t row, IHostContentElement** element) override;
  ITreeLinkDescription* GetLinkDescription() override { return nullptr; }
  void Report(int32_t level, int32_t error, std::initializer_list<CMessageInsert> parameters) override;
  IHostCountedObject* GetSourceDescription() override { return nullptr; }

  // --- Row styles (ListRowStyles.cpp) ---
  // The row's own styles, made on first use as a copy of the list's row styles; null
  // for a row without entry (or when memory runs out).
  // Not for the table family, whose rows keep their cells in the styles word.
  CListRowStyles* EnsureRowStyles(int64_t row);
  const CListRowStyles* GetRowStyles(int64_t row) const;
  bool KeepsRowStyles() const { return const_cast<CListControl*>(this)->AsTable() == nullptr; }
  // The colour of a row (property 10: text, 11: background): the row's own, else the
  // list's row style (the selected rows' style for a selected row).
  uint32_t GetRowColour(int64_t row, int32_t property) const;
  void SetRowColour(int64_t row, int32_t property, uint32_t colour);

  // --- IIndexedList (LIST[i]) ---
  void GetRowText(int64_t row, int32_t mode, CValue& out) override;
  void StoreRowValue(int64_t row, const CValue& value) override;
  int64_t FindRow(const CValue& value) override;
  uint32_t GetRowFlags(int64_t row) override { return RowFlags(row) & ~kRowUnwrittenEdit; }
  void SetRowFlags(int64_t row, uint32_t flags) override;
  void RedrawRow(int64_t) override {}
  bool IsRowHidden(int64_t row) override { return (RowFlags(row) & kRowHidden) != 0; }
  bool ReadStoredValueFromFile(int64_t, CValue&) override { return false; }
  bool GetStoredRowValue(int64_t row, CValue& out) override;
  void SelectRow(int64_t row, bool select) override;
  bool IsRowSelected(int64_t row) override { return IsSelected(row); }
  bool GetRowStyleColour(int64_t row, int32_t property, uint32_t& colour) override;
  void SetRowStyleColour(int64_t row, int32_t property, uint32_t colour) override;

  // The host's record context of the element's data context (null without one).
  virtual IHostRecordContext* RecordContext();

  // --- Reading a bound file through the row source ---
  // The element the running per-row event (54) works on: the row's element for memory
  // content, null for a file's record and outside the event.
  IHostContentElement* GetRowEventElement() override { return m_pRowEventElement; }
  // True while the row source is bound to the list's file (from a refresh to the next
  // change of binding) and reads its records.
  bool IsReadingThroughSource() const { return m_bSourceBound != 0; }

 protected:
  // The 1-based row and the name errors carry: the control's name, else its owner's.
  const char16_t* NameForErrors() const;
  void ShiftRowsFrom(int64_t position, int64_t delta);
  void OnRowDeleted(int64_t row);
  void OnRowMoved(int64_t from, int64_t to);
  void OnRowsSwapped(int64_t a, int64_t b);
  void ReleaseRowEntry(CListRowEntry& entry);
  // What a derived list keeps in a row's data word (the table's cells), freed with the
  // row. Not called by the list's destructor: a derived list frees its rows' data in
  // its own.
  virtual void ReleaseRowData(CListRowEntry& /*entry*/) {}
  // A row was made from the file's current record (the list keeps the display text;
  // the table reads the record into the row's cells).
  virtual void OnRecordRowAdded(IHostRecordContext& /*context*/, int64_t /*row*/) {}
  CListRowEntry* MutableRowEntry(int64_t row) { return const_cast<CListRowEntry*>(GetRowEntry(row)); }
  void SetRowSelectedFlag(int64_t row, bool on);
  void TakeComboCurrentRow();
  void SelectFromRowList(std::u16string_view text, int32_t mode, bool oneBased);
  // The key a new row is sorted by: a text holding ESC formatting (a multilingual or
  // formatted text) by its plain text, when the comparer's options ask for it.
  std::u16string SortKey(std::u16string_view text) const;
  // SetContentFromText: the lines appended in their sorted order, with the
  // comparer's default options.
  template <typename KeyOf, typename TextOf>
  void AppendLinesInPreparedOrder(size_t count, KeyOf keyOf, TextOf textOf, int32_t flags);
  // A table whose rows the browser selects by itself (its browser-side mode).
  virtual bool HasBrowserSideMode() const { return false; }

 private:
  // File reading (FillFromFile, Refresh, ComputeRowCount).
  int64_t ReadRecords(IHostRecordContext& context, int64_t maximum);
  void AddRecordRow(IHostRecordContext& context);
  // LoadDataFile and FillFromFile: the records (at most `maximum`, 0: all) through the
  // row source.
  void ReadWholeFileThroughSource(IHostRecordContext& context, int64_t maximum);
  void ResetFileReading();
  // The displayed range, the first row selected (unless mode bit 1) and the content
  // event of a file read to its end, after a refresh.
  void AfterRefresh(int32_t mode);
  // The loaded row (reading further records when `readAhead`) whose record has that
  // number; -1 when none.
  int64_t FindRowOfRecord(IHostRecordContext& context, int64_t record, bool readAhead);
  bool IsBoundToFile() const;
  // A copied file bound through the row source, which loads it (CopiesFileThroughRowSource).
  bool LoadsCopiedFileThroughRowSource() const {
    return m_nSourceKind == kSourceCopiedFile && m_bSourceBound != 0 && CopiesFileThroughRowSource();
  }
  // The row source bound to the list's file (the search value, the browse procedures
  // and the per-row event with it); false with the binding's error in `error`.
  bool BindRowSource(IHostRecordContext* context, CXError* error);
  void UnbindRowSource();
  // The first or the next record the row source accepts (1), 0 at the end or when the
  // per-row event stops the reading.
  int32_t ReadSourceRecord(bool first);

  // What the row source asks of the list, answered from the list's data. A member of
  // its own: several of its questions share their names with the list's operations.
  class CSourceOwner final : public IListRowSourceOwner {
   public:
    explicit CSourceOwner(CListControl& list) : m_list(list) {}
    IRowSourceClient* GetRowSourceClient() override { return &m_list; }
    int32_t GetSourceKind() override { return m_list.m_nSourceKind; }
    const char16_t* GetBoundSourceName() override { return m_list.GetRowSourceFile(); }
    int32_t GetOptionsWord() override { return static_cast<int32_t>(m_list.m_nOptions & kListBrowseProcedures); }
    // Only a list whose rows are the window's browses in place (the table family keeps
    // its rows' cells in memory rows).
    bool IsBrowsingDataFile() override { return m_list.BrowsesInPlace(); }
    // A list box without page size shows its browse batch at most.
    int32_t GetFirstPageRows() override {
      const int32_t page = m_list.GetPageSize();
      const bool batch = page == kUnlimitedPage && m_list.GetTypeCode() == kTypeList && m_list.m_nBrowseBatch > 0;
      return batch ? m_list.m_nBrowseBatch : page;
    }
    // A sorted list loads every record before it sorts them.
    bool MayFillFirstPageOnly() override { return m_list.m_nSortMode == 0; }
    bool HasValueFilters() override { return false; }
    bool AreValueFiltersSuspended() override { return false; }
    int32_t TestValueFilters(CValue*, int32_t) override { return 1; }
    int32_t QueryHostEvent(int32_t event, int32_t defaultValue) override;
    void RunRowEvent(IHostContentElement* element, CXError* error, CValue& result) override;
    void RunBrowseProcedure(int32_t event, CXError* error) override;
    void ReportDataError(const CXError& error) override;
    int32_t GetTypeCode() override { return m_list.GetTypeCode(); }
    void UpdateRowCountDisplay() override {
      if (m_list.KeepsRowsInWindow()) m_list.RecountWindowRows();
    }
    const char16_t* GetSearchItem() override { return u""; }
    int64_t GetDeclarationExtra() override { return 0; }
    bool IsPageFlag3() override { return m_list.IsPageFlag3(); }
    void SendTextToRequest(const char16_t* text) override;
    void ReserveMemoryRows(int64_t count) override;
    void DeleteMemoryRow(int64_t row) override { m_list.DeleteMemoryRow(row, 0); }
    void SwapMemoryRows(int64_t a, int64_t b) override { static_cast<void>(m_list.SwapRows(a, b)); }
    // A sorted list sorts its rows' texts itself, below the extra first row.
    bool WantsOwnSort() override { return false; }
    bool UsesOwnComparer() override { return m_list.m_nSortMode != 0; }
    void SortRows() override { m_list.SortRows(true, m_list.HasExtraFirstRow() ? 1 : 0); }

   private:
    CListControl& m_list;
  };

  CValue m_oInitialContent;
  CTextComparer m_oComparer{CTextComparer::kOptionsPerCall};
  int32_t m_nSortMode = 0;
  CValue m_oExtraCaption;
  CValue m_oExtraValue;
  uint32_t m_nOptions = kListInitialOptions;
  int64_t m_nFirstDisplayed = 0;
  int32_t m_nDisplayedCount = 0;
  int32_t m_nPageSize = 0;
  int64_t m_nCurrentRow = -1;
  CRowSelection m_oSelection;
  CRowEntries m_tabRows;
  CValue m_oFilterValue;
  std::u16string m_sSourceName;
  std::u16string m_sBrowseItem;
  std::u16string m_sDisplayItem;
  std::u16string m_sStoredItem;
  std::u16string m_sDescriptionBrowseItem;
  int64_t m_nDisplayEventRow = -1;
  int64_t m_nBrowseRow = -1;
  std::vector<int64_t> m_tabBrowseStack;
  int32_t m_nBrowseBatch = kDefaultBrowseBatch;
  int32_t m_nSourceKind = kSourceInMemory;
  int32_t m_nLoadBatch = 0;
  int32_t m_bReading = 0;           // re-entrance guard of ComputeRowCount
  int32_t m_bInitContentRun = 0;    // event 29 ran since the last fill
  int32_t m_bInitContentGuard = 0;  // event 29 is running
  // File reading: records left to read, the position after the last record read
  // (-1: none), and the records read so far.
  int32_t m_bRecordsLeft = 0;
  int32_t m_nReadPosition = -1;
  int64_t m_nRecordsRead = 0;
  int32_t m_bRead = 0;  // the bound file was read since the last binding change
  std::string m_sPositionText;
  // The bound file's reading: the row source, what it asks of the list, and the
  // element of the running per-row event.
  CSourceOwner m_oSourceOwner{*this};
  CListRowSource m_oRowSource;
  IHostContentElement* m_pRowEventElement = nullptr;
  int32_t m_bSourceBound = 0;
  // The rows of a variable: the binders of the display and stored items while the
  // row source reads, and the elements the rows keep (by handle; freed handles are
  // taken again).
  IHostItemBinder* m_pDisplayBinder = nullptr;
  IHostItemBinder* m_pStoredBinder = nullptr;
  std::vector<IHostContentElement*> m_tabElements;
  std::vector<int32_t> m_tabFreeElements;
  int32_t KeepElement(IHostContentElement* element);
  void ReleaseElement(int32_t handle);
  IHostContentElement* ElementOfRow(int64_t row) const;

  // Filling from a data source the language hands over (ListFillFromData.cpp)
 public:
  // Mode bit of FillFromData: a table's columns take the item of their name.
  static constexpr int32_t kFillItemsByName = 0x2;
  // Replaces the rows with the records of the host's data source designated by the
  // handle (by `name` when one is given): at most `count` records (0: all). A list
  // box row shows the display item (the first item when the source has no item of
  // that name) with the stored item as its key section when the list names one.
  // Raises 310039 without a data context, the context's error when the source
  // designates nothing or a read fails (the rows read before stay), 310027 when a row
  // cannot be made.
  void FillFromData(int32_t source, const char16_t* name, int64_t count, int32_t mode);

  // Filling from a data file by its items (ListLoadDataFile.cpp).
  // The data file a data source the language hands over reads (0: the list's own data
  // file). Raises 310039 without a data context or when the number designates no file.
  std::u16string DataFileOf(int32_t source);
  // The host's kind number of a data file (0 when the context does not tell).
  int32_t DataFileKind(const std::u16string& file);
  // Replaces the rows with the file's records in the order of the browse item, each
  // row showing the display item with the stored item as its key section. Given items
  // replace the list's (null keeps one) and the file becomes the list's data file; an
  // empty display item is the file's first item. A combo box whose list then has a
  // stored item is told that its items carry keys. Raises 310039 without a data
  // context, the context's error when a read fails (the rows read before stay), 310027
  // when a row cannot be made.
  void LoadDataFile(const std::u16string& file, const char16_t* display, const char16_t* browse,
                    const char16_t* stored);

 protected:
  // The source item each value of a new row comes from (-1: none).
  virtual std::vector<int32_t> MapDataSourceItems(IHostDataSource& source, int32_t mode);
  // The source's current record as a new row: the row, -1 when it could not be made.
  virtual int64_t AddDataSourceRow(IHostDataSource& source, const std::vector<int32_t>& items);
  // Every row goes before a fill.
  virtual void ClearRowsForFill() { ClearRows(); }
  // The index of the source's item of that name (ignoring ASCII case); -1 when none.
  static int32_t FindDataSourceItem(IHostDataSource& source, std::u16string_view name);

  // Sorting a browsed file: what the row source and the list know that decides whether
  // the browse may change its item (ListBrowseSortState.cpp)
 public:
  struct CBrowseSortState {
    bool bRestricting = false;   // a search value holds the browse to the records equal to it
    bool bOwnerAllows = true;    // no records are being read, no per-row event or browse procedure runs
    int32_t nFileKind = 0;       // the host's kind number of the bound file (0: none given)
    std::u16string sKeyInForce;  // the item of the file's active filter (empty: none)
  };
  CBrowseSortState GetBrowseSortState();

  // --- A browsed file's rows in the row source's record window (ListWindowRows.cpp) ---
  // A list or a table bound to a browsed file (kind 1) holds only the records of its
  // displayed page, and one row more, in its row source's window (a table's cells
  // with them); other rows are read when asked for (the last two so read stay held).
  // The row count is the row source's: counted ahead in batches, and capped at the
  // browse batch for a list box.
 public:
  bool KeepsRowsInWindow() const { return m_bWindowRows != 0; }
  // True when the last count was capped at the browse batch.
  bool IsCountCapped() const { return m_bCountCapped != 0; }

 protected:
  // Whether a browsed file's rows stay in the window (a derived list that needs every
  // row in memory answers false).
  virtual bool KeepsFileRowsInWindow() const { return true; }
  // Whether a copied file is loaded by the row source, which stops at the maximum
  // (GetMaxRows) and counts the rest in batches; a derived list that reads its own
  // records' cells answers false and reads the file record by record itself.
  virtual bool CopiesFileThroughRowSource() const { return true; }
  // What a window row keeps in its data word, made from the record's values (the
  // table's cells); freed through ReleaseRowData with the row. The first value is
  // read first: it is the row's text.
  virtual void* MakeWindowRowData(CValue* /*values*/, int32_t /*count*/) { return nullptr; }
  // The window's records released while the derived list can still free their data
  // (its destructor calls it).
  void ReleaseWindowRows() { ResetFileReading(); }
  // The window placed on `count` rows from `first` (an answer about rows other than
  // the displayed page reads them together rather than one at a time).
  void LoadWindowRows(int64_t first, int32_t count);
  // The saved position of a row's record (-1 when none), reading the row when needed.
  int32_t RowPositionId(int64_t row);
  // Each entry the window's rows, the held rows and the records the row source keeps
  // (marked, kept, current and second) hold, once (a table follows a change of its
  // columns in them).
  void ForEachLoadedWindowEntry(const std::function<void(CListRowEntry&)>& visit);
  // The row's record kept (keep) while the window moves away from it, or let go: a
  // kept row comes back as it was left. False when the row has no record.
  bool KeepWindowRecord(int64_t row, bool keep);
  // The records kept so; DropKeptWindowRecords lets them all go.
  int32_t GetKeptRecordCount() { return m_oRowSource.Kept().Count(); }
  void DropKeptWindowRecords() { m_oRowSource.Kept().Clear(); }
  // Each record kept beside the window offered with its row entry (which `keep` may
  // change); those `keep` answers false for are let go.
  void FilterKeptWindowRecords(const std::function<bool(CListRowEntry&)>& keep);
  // The file was read again into the window in another order (a new browse item or
  // direction) than the one before: what the kept records carry about their
  // neighbours (a table's group marks) no longer holds.
  virtual void AfterWindowReordered() {}

 private:
  // A row object of the window: a row entry as a memory row has it (its position
  // stays with the record).
  struct CListRowObject final : IRowObject {
    CListRowEntry entry{nullptr, nullptr, -1, 0, -1};
  };
  // What the row source asks of the list about its window.
  class CWindowOwner final : public IListWindowOwner {
   public:
    explicit CWindowOwner(CListControl& list) : m_list(list) {}
    IRowObject* MakeRowObject(CValue* values, int32_t count) override;
    void ReleaseRowEntry(IRowObject* object, IHostContentElement* element) override;
    void RowChanged(int64_t, int32_t) override {}
    bool HasPendingCurrentRow() override { return false; }
    bool ShowsExtraFirstRow() override { return m_list.HasExtraFirstRow(); }
    bool RowMatchesValues(int64_t, IRowObject*) override { return false; }
    void UpdateRecord(CRowRecord&, int32_t, int32_t) override {}
    void ScrollToRow(int64_t row) override { m_list.ScrollToRow(row); }
    bool KeepsLastPosition() override { return false; }
    int64_t GetOwnerRowCount() override { return m_list.GetRowCount(); }
    void SendTextToRequest(const char16_t* text) override;

   private:
    CListControl& m_list;
  };
  // The entry of a row of the window; with `load`, a row outside it is read (its
  // record then held); null when the row has no record.
  const CListRowEntry* WindowRowEntry(int64_t row, bool load) const;
  // The row count taken from the row source (capped, with the extra first row).
  void RecountWindowRows();
  // The row source's window put on the displayed page (and one row more).
  void PlaceWindow();
  void RefreshWindowRows(int32_t mode, CXError* error);
  // The window placed on the file's current record (the data context stands on it;
  // the caller puts the file back): the list's row of the record, -1 when it has none.
  int64_t PlaceWindowOnCurrentRecord();
  void ReleaseHeldRows();
  void SetExtraEntryText();

  // Rows sharing one text: a restored table's rows all take its empty-values text, so
  // that adding and freeing many rows does not allocate a text per row.
 public:
  // A counted text held by its maker (one hold), for AppendSharedTextRow; null when
  // memory runs out.
  static char16_t* NewSharedRowText(std::u16string_view text);
  // Drops one hold on a shared text; the text goes with the last.
  static void ReleaseSharedRowText(char16_t* text);
  // Appends a row whose text is the shared text (taking a hold on it): the row's
  // position, -1 when the row cannot be added.
  int64_t AppendSharedTextRow(char16_t* shared, int32_t flags);
  // Room for `count` more rows, so that adding them does not move the rows again.
  void ReserveRows(size_t count) { m_tabRows.reserve(m_tabRows.size() + count); }

 protected:
  // Property 30's value itself, for a derived list that writes its content over the
  // bytes of its last one.
  CValue& MutableInitialContent() { return m_oInitialContent; }

 private:
  // Frees the row's text, owned or shared, and clears it.
  static void ReleaseRowText(CListRowEntry& entry);

  CWindowOwner m_oWindowOwner{*this};
  int32_t m_bWindowRows = 0;  // the rows are the window's (from a refresh to the next reset)
  // The order of the window's last reading: its browse item and direction (-1 none yet).
  std::u16string m_sWindowOrderItem;
  int32_t m_nWindowOrderWay = -1;
  int64_t m_nWindowRowCount = 0;
  int32_t m_bCountCapped = 1;
  CListRowEntry m_oExtraEntry{nullptr, nullptr, -1, 0, -1};  // the extra first row (its caption owned)
  CRowPosition m_aHeldRows[2];
  int32_t m_nNextHeld = 0;

  // --- The browse loop over a browsed file and finding a stored value's row by seeking
  // (ListFileBrowse.cpp) ---
  // A list keeping a browsed file's rows in its window walks the file itself in its
  // browse loop: the file's position is saved at the start and put back at the end,
  // each step reads the next (or previous) record the row source accepts, and the
  // browse row answers the record just read rather than a row of the window.
 private:
  bool BrowsesFileRecords() const { return KeepsRowsInWindow() && m_bSourceBound != 0; }
  int32_t BeginFileBrowse();
  int32_t StepFileBrowse(bool forward);
  bool ReadBrowseRecord(int32_t step, int64_t row);
  void EndFileBrowse();
  // The record the browse read as the browse row's entry (null when the browse holds
  // none for that row).
  const CListRowEntry* BrowseRecordEntry(int64_t row) const;
  // The row of the record whose stored item holds the value, found by a seek in the
  // file (not by reading the rows before it); -1 when none. `handled` is false when
  // the file cannot be sought that way (browse procedures, a search value).
  int64_t SeekStoredValueRow(const CValue& value, bool& handled);
  // In place: a row of the page, else the window restarts at the record found.
  int64_t SeekStoredValueInPlace(const CValue& value);
  // An enclosing browse of the file: the position saved at its start and its record.
  struct CFileBrowseFrame {
    int32_t nSavedPosition = -1;
    std::unique_ptr<CRowPosition> pRecord;
  };
  // The browses' records go (the row source is unbound).
  void ReleaseFileBrowses();
  std::vector<CFileBrowseFrame> m_tabFileBrowses;
  int32_t m_nFileBrowseSaved = -1;
  CRowPosition m_oBrowseRecord;  // the record read last by the active browse, at its row

  // --- Browsing a file in place (option bit 2, ListInPlaceRows.cpp) ---
  // A list keeping a browsed file's rows in its window that browses in place holds
  // only its page of records: its rows are counted from the window's first record,
  // the first displayed row stays 0, and scrolling moves the window through the file
  // (the current row and the selection move with their records; rows that leave the
  // top leave the selection). The row count is the rows read up to the end once the
  // end was met, open-ended before. Tables (and the kinds built on them) keep their
  // window of records but still move their first displayed row through it: their
  // cells, searches and row groups count rows from the file's first record.
 public:
  bool BrowsesInPlace() const { return KeepsRowsInWindow() && IsBrowsingDataFile(); }
  // The first displayed row is 0; in place, the window holds the file's first record.
  bool IsAtTop() const;
  // Option bit 2: a bound file is read again from its start when the change decides
  // whether the list browses in place (its rows would otherwise be numbered the other
  // way).
  void SetWindowedBrowsing(bool on);

 protected:
  // In place: the first record whose row entry `match` accepts, after the window (from
  // the file's first record with `fromFirst`): its row. A record of the page keeps its
  // row; another becomes the window's first record (the selection and the current row
  // go, as the old row numbers mean nothing now). -1 when no record matches, the
  // window staying as it was.
  int64_t SeekRecordInPlace(bool fromFirst, const std::function<bool(const CListRowEntry&)>& match);

 private:
  // The row source's row of a list row (not the extra first row).
  int64_t SourceRowOf(int64_t row) const;
  // The records the window holds in place: the page (the browse batch without one).
  int32_t InPlaceSlots() const;
  // The window moved by `delta` records: 1 when it moved.
  int32_t MoveWindowRows(int64_t delta);
  // The rows moved up by `moved` (the window moved down by that many records).
  void FollowWindowMove(int64_t moved);
  int32_t ScrollInPlaceToTop();
  int32_t ScrollInPlaceToEnd();
  // SelectRow in place: -1 moves the window up one row and selects row 0, the row
  // after the last loaded row moves it down one and selects the new last row, a row
  // not displayed is refused. False when refused.
  bool PrepareInPlaceSelection(int64_t& row);
  // Around a refresh in place: copies of the positions of the page's records (none
  // when the list does not browse in place), and the window restarted on the first of
  // them whose record can still be read (the copies are freed): the rows dropped from
  // the top of the page, whose records went from the file.
  std::vector<int32_t> KeepInPlacePage();
  int64_t ReturnInPlaceTo(const std::vector<int32_t>& positions);
  // In place, a record that is not one of the page's: the window restarts on it (the
  // file's current record moves there). Its row, -1 when it cannot be read or the list
  // does not browse in place.
  int64_t ShowRecordInPlace(IHostRecordContext& context, int64_t record);

  // Linked levels: a tree-view table reads its levels through the row source
  // (ListLinkedLevels.cpp)
 protected:
  // The file the row source binds: the source name, or a tree's level-0 file.
  virtual const char16_t* GetRowSourceFile() { return m_sSourceName.c_str(); }
  // Reads the client's linked levels, depth first, each row under its parent; the row
  // source stays bound for the rows' later operations. False with the reading's
  // error in `error`.
  virtual bool ReadLinkedLevels(IHostRecordContext* context, CXError* error);
  // Goes on with a paused reading until the row is read or the levels end (row -1:
  // to the end); answers the row count.
  int64_t ContinueLinkedLevels(int64_t row);
  CListRowSource& RowSource() { return m_oRowSource; }
  // After every row entry was released at once outside the row operations (a new
  // source kind, a refresh, a detached copy): a tree drops the nodes of those rows.
  virtual void AfterRowEntriesReleased() {}

  // In place, the record just above the window (ListInPlaceRows.cpp): what a group
  // that starts before the window's first row is compared with.
 protected:
  // The entry of the record before the window's first record: null when the list does
  // not browse in place or the window holds the file's first record. Read once per
  // window start and held (with the record it is above) until the window moves.
  const CListRowEntry* EntryAboveWindow();

 private:
  CRowPosition m_oAboveWindow;    // the record above the window (none: no record there)
  CRowPosition m_oAboveWindowOf;  // the window's first record when it was read
                                  // Read once or twice per displayed cell
 protected:
  // GetRowEntry inline for a row held in memory (not a window's row); null otherwise.
  const CListRowEntry* MemoryRowEntry(int64_t row) const {
    return !KeepsRowsInWindow() && row >= 0 && row < GetEntryCount() ? &m_tabRows[size_t(row)] : nullptr;
  }
};

}  // namespace qz
