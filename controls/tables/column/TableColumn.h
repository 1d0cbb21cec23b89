#pragma once
// CTableColumn: a column of a table. It owns one control of the column's cell kind, the
// cell control, which stands for every cell of the column: the table hands each cell's
// value to the column to show, check or convert. The column adds what belongs to the
// column as a whole: its binding to a data item, width, caption, move/resize/sort/search
// options, a link to another control, a column-level text style, the filter operator and
// the saved values of a memory table's cells.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/element/ContainerElement.h"
#include "drawing/styles/TextStyle.h"
#include "foundation/values/Value.h"

namespace qz {

class CAttributeColumn;
class CCellTableColumn;
class CHeaderCell;
class CPropertySnapshot;
class CRefBuffer;
class CSerialStream;
class CTableControl;
class CVariableResolver;
class CXError;
class IHostDataItem;
class IHostExecution;
class IHostRecordContext;
class IHostItemDescription;
class ITableColumnHost;

// Option bits of a column.
inline constexpr uint32_t kColumnMovable = 0x1;
inline constexpr uint32_t kColumnResizable = 0x2;
inline constexpr uint32_t kColumnBound = 0x4;
inline constexpr uint32_t kColumnKeptOption = 0x8;
inline constexpr uint32_t kColumnSortable = 0x10;
inline constexpr uint32_t kColumnSearchable = 0x20;
inline constexpr uint32_t kColumnInitialFlags = 0x33;
// The binding record's automatic mark (attribute columns made at run time).
inline constexpr uint32_t kColumnAutomatic = 0x10000;

// The column block.
inline constexpr int32_t kColumnVersion = 619;
inline constexpr int32_t kColumnOldestVersion = 607;
inline constexpr int32_t kColumnNewestVersion = 699;
inline constexpr uint32_t kColumnLegacyMarker = 0xABBAABBAu;

// Filter operators a column accepts (property 98): -1, 0 and these.
inline constexpr int32_t kFirstFilterOperator = 31978;
inline constexpr int32_t kLastFilterOperator = 31989;

// What a column's colour word holds when there is no colour.
inline constexpr uint32_t kColumnColourNone = 0xFF000000u;
inline bool IsNoColour(uint32_t colour) { return colour == kColumnColourNone || colour == 0xFFFFFFFFu; }

// The property values of a control replaced while one cell is shown, put back
// afterwards: the control's own values in the order they were replaced, with the row
// they were taken for.
class CCellAttributeSnapshot {
 public:
  struct CEntry {
    int32_t nProperty = 0;
    CValue oValue;
  };
  std::vector<CEntry> tabEntries;
  int64_t nRow = -1;
  int64_t nCurrentRow = -1;
  int32_t bInUse = 0;
  // Set while the values applied include the cell's own value (the column asked).
  int32_t bOwnValue = 0;
};

// Whether a control of the kind takes numbers or dates (the edit family by its input
// kind). What else differs by the kind of a column's cells is the kind's
// CKindColumnCells (KindColumnCells.h).
bool IsNumericInputKind(int32_t kind, CElement* control);
bool IsDateInputKind(int32_t kind, CElement* control);

// The cells of one column, row by row, wherever the table keeps them.
class IColumnCells {
 public:
  // The cell value of the row; null when the row has no cell of the column.
  virtual CValue* CellOf(int64_t row) = 0;

 protected:
  ~IColumnCells() = default;
};

// The properties CTableColumn implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_TABLE_COLUMN_PROPERTIES(X)    \
  X(1, Value, GetSet, 15)                \
  X(2, TypeNumber, Get, 0)               \
  X(3, Caption, GetSet, 15)              \
  X(4, SecondText, Forward, 0)           \
  X(6, Width, GetSet, 15)                \
  X(8, InputCurrency, Forward, 0)        \
  X(9, ValueCurrency, Forward, 0)        \
  X(10, Colour, GetSet, 15)              \
  X(11, BackColour, GetSet, 15)          \
  X(14, Occurrence, ForwardGet, 0)       \
  X(19, StoredOption, ForwardGet, 0)     \
  X(20, Binding, GetSet, 15)             \
  X(21, DisplayedValue, Get, 0)          \
  X(27, ThirdText, Forward, 0)           \
  X(28, FilterValue, Forward, 0)         \
  X(30, InitialContent, Forward, 0)      \
  X(31, Sorted, Forward, 0)              \
  X(32, StorageFormat, Forward, 0)       \
  X(33, Groups, Forward, 0)              \
  X(39, Tooltip, Forward, 0)             \
  X(40, Sortable, GetSet, 15)            \
  X(53, HorizontalAlignment, GetSet, 15) \
  X(54, VerticalAlignment, GetSet, 15)   \
  X(56, CompareOptions, GetSet, 15)      \
  X(57, UnicodeOption, GetSet, 15)       \
  X(67, SourceKind, Forward, 0)          \
  X(96, HtmlCaption, Set, 0)             \
  X(98, FilterOperator, GetSet, 15)      \
  X(122, BackImage, Forward, 0)          \
  X(123, GaugeColour, Forward, 0)        \
  X(131, TitleTooltip, GetSet, 15)

class CTableColumn : public CCaptionedElement {
 public:
  // A column of the kind (a control type code) under the owner; named when `name` is
  // given. Throws what the control factory throws for a kind it cannot build.
  CTableColumn(CElement* owner, const char16_t* name, int32_t kind);
  ~CTableColumn() override;
  CTableColumn(const CTableColumn&) = delete;
  CTableColumn& operator=(const CTableColumn&) = delete;

  int32_t GetTypeCode() const override { return 56; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CTableColumn* AsColumn() override { return this; }
  uint32_t GetMemoryFootprint(int32_t unused) override;
  void SetOwner(CElement* owner) override;
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  void GetTextColour(uint32_t& colour) override;
  void GetBackColour(uint32_t& colour) override;

  // --- Kind and cell control ---
  // Releases the cell control and makes one of the new kind, with its defaults.
  void SetCellKind(int32_t kind);
  int32_t GetCellKind() const { return m_nCellKind; }
  CElement* GetCellControl() const { return m_pCellControl; }
  // The page is going away: the controls below the column and its cell control (with
  // what it holds) forget it, so that none is taken off its list once it is gone.
  void ForgetPage(CElement* page) override;

  // --- The table ---
  virtual ITableColumnHost* GetColumnHost();
  CTableControl* GetTable() { return GetOwner() ? GetOwner()->AsTable() : nullptr; }
  // The column's index in its table, -1 without a table.
  int32_t GetColumnIndex();
  // The column's index in that table (its own), -1 when the table does not hold it.
  int32_t GetColumnIndexIn(const CTableControl& table);
  // The index GetColumnIndexIn found last (to be checked against the table).
  int32_t GetColumnIndexHint() const { return m_nIndexHint; }

  // --- Options ---
  uint32_t GetColumnFlags() const { return m_nColumnFlags; }
  void SetColumnFlag(uint32_t bit, bool on) { m_nColumnFlags = on ? m_nColumnFlags | bit : m_nColumnFlags & ~bit; }
  // The two integers an image column sets (-1 for the other kinds).
  void SetImageIntegers(int32_t first, int32_t second) {
    m_nImageA = first;
    m_nImageB = second;
  }
  int32_t GetWidth() const { return m_nWidth; }
  bool IsWidthSet() const { return m_bWidthSet != 0; }
  int32_t GetFilterOperator() const { return m_nFilterOperator; }
  // False (and nothing changed) for an operator other than -1, 0 and 31978..31989.
  bool SetFilterOperator(int32_t op);
  int32_t GetComparisonOptions() const { return m_nComparisonOptions; }
  int32_t GetLinkKind() const { return m_nLinkKind; }
  uint32_t GetLinkOptions() const { return m_nLinkOptions; }
  const std::u16string& GetLinkTarget() const { return m_sLinkTarget; }
  const std::u16string& GetTooltipTitle() const { return m_sTooltipTitle; }
  const std::u16string& GetAutomaticName() const { return m_sAutomaticName; }
  void MarkAutomatic(const char16_t* name);
  // An attribute column's control (not referenced: it lives in the table's rows) and
  // the normalised property it shows.
  void SetAttributeTarget(CElement* control, int32_t kind) {
    m_pAttributeControl = control;
    m_nAttributeKind = kind;
  }
  CElement* GetAttributeControl() const { return m_pAttributeControl; }
  int32_t GetAttributeKind() const { return m_nAttributeKind; }
  bool IsAutomatic() const { return (m_nColumnFlags & kColumnAutomatic) != 0; }
  CTextStyle* GetStyle() const { return m_pStyle.get(); }
  CTextStyle& EnsureStyle();
  int32_t GetEffectiveState();
  // Whether the column takes input (mode 2: the tree-view table's rule for its tree
  // column, see CLinkedTableColumn).
  virtual bool AcceptsInput(int32_t mode = 0);
  bool IsInputColumn();
  virtual bool IsTextInput();
  virtual bool IsNumericInput();
  virtual bool IsDateInput();
  bool IsSortable();
  bool IsSearchable() { return IsSortable() && (m_nColumnFlags & kColumnSearchable) != 0; }
  // 0 merged with both neighbours, 1 with the right one, 2 with the left one, 3 not
  // movable, 4 movable. Merged headers are not kept by this build: 4 or 3.
  int32_t GetMoveMode() const { return (m_nColumnFlags & kColumnMovable) ? 4 : 3; }

  // --- Binding ---
  void BindToItem(const char16_t* text);
  void Unbind();
  bool IsBound() const { return (m_nColumnFlags & kColumnBound) != 0 && !m_sBoundItem.empty(); }
  const std::u16string& GetBoundItem() const { return m_sBoundItem; }
  // The item name: the bound text after its last '.'.
  std::u16string GetBoundItemName() const;
  void RenameSource(const std::u16string& oldName, const std::u16string& newName);

  // --- Values by kind ---
  virtual uint16_t GetValueType();
  // The type a value is kept as in the column's cells (by the value for columns whose
  // type depends on it).
  virtual uint16_t GetValueTypeFor(const CValue& /*value*/) { return GetValueType(); }
  virtual void ResetToEmptyValue(CValue& out);
  // The displayed form of a stored cell value (a value left empty shows nothing). True
  // when the result keeps its own type (a displayed value is otherwise made a text).
  virtual bool ConvertForDisplay(const CValue& stored, CValue& out);
  // The input form of a value for the row (-1: the current row); a non-zero answer is
  // the conversion's error code.
  virtual int32_t ConvertInput(CValue& value, int64_t row);
  // The value as the cell keeps it: converted to the column's type, the empty value of
  // the type when the conversion fails. Answers ConvertInput's error (out unchanged).
  int32_t StoreCellValue(CValue& out, const CValue& value, int64_t row);

  // --- Properties ---
  QZ_KIND_ACCESSORS(QZ_TABLE_COLUMN_PROPERTIES)

  // --- Saved state ---
  // The caption level, then the column block (619); the older layout (options bit 1)
  // reads the compiled description's column. A refused block leaves the column as it
  // was.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 protected:
  void ReleaseCellControl();
  void ApplyKindDefaults();
  // Whether the column's table shows its rows in the browser (its browser mode is set).
  bool ShowsRowsInBrowser();
  void LoadColumnBlock(CSerialStream& stream, const CSerialOptions& options);
  void LoadLegacyColumn(CSerialStream& stream, const CSerialOptions& options);

  uint32_t m_nColumnFlags = kColumnInitialFlags;
  int32_t m_nWidth = 100;
  int32_t m_bWidthSet = 0;
  int32_t m_nCellKind = 0;
  CElement* m_pCellControl = nullptr;  // one reference; its owner is the column
  int32_t m_nImageA = -1;
  int32_t m_nImageB = -1;
  std::u16string m_sBoundItem;
  std::u16string m_sDesignedBinding;
  std::unique_ptr<CTextStyle> m_pStyle;
  int32_t m_nLinkKind = 6;
  std::u16string m_sLinkTarget;
  std::u16string m_sTooltipTitle;
  int32_t m_nComparisonOptions = -1;
  uint32_t m_nLinkOptions = 0;
  CValue m_oSavedValues;
  int32_t m_nFilterOperator = -1;
  int32_t m_bProperty57 = 0;
  std::u16string m_sAutomaticName;
  CElement* m_pAttributeControl = nullptr;
  int32_t m_nAttributeKind = 0;
  // Older column layouts (below 616): an attribute column's target and property.
  std::u16string m_sLegacyTarget;
  int32_t m_nLegacyProperty = 0;
  std::u16string m_sShown;  // the display text being made (kept to reuse its room)

  // Data-item link, item description, forwarded properties, snapshots
 public:
  // The cell control's properties the column forwards (the Forward rows of its table)
  // go through ForwardSet and ForwardGet. For 8, 9, 28, 30, 31 and 32 (and the getters
  // of 14 and 19) a cell control without the property is no error: setters do nothing,
  // getters answer 0, false or an empty text.

  // The host description of the bound item of a table that reads a data file (kept
  // for the next call while the source and item are the same and it is still valid);
  // null otherwise.
  IHostItemDescription* GetItemDescription();

  // The data-item link (the item link of the column's variable resolver), through
  // which the table moves values between a row's cells and the bound item. Every
  // operation answers true and does nothing for a column without a bound item.
  // Binding failures record message 5887 with the column's name, the item and the
  // source in `error`.
  [[nodiscard]] bool BindDataItem(IHostExecution* context, const char16_t* source, const char16_t* item,
                                  CXError* error);
  [[nodiscard]] bool CheckDataItem(IHostExecution* context, const char16_t* source, CXError* error);
  void ResetDataItem();
  // The row's cell from the item (310027 when no cell reference can be made), and the
  // cell into the item (then read back, also after a failure of code 2424).
  [[nodiscard]] bool LoadCellFromItem(IHostExecution* context, int64_t row, CXError* error);
  [[nodiscard]] bool StoreCellToItem(IHostExecution* context, int64_t row, CXError* error);
  const std::u16string& GetResolvedSource() const { return m_sResolvedSource; }
  bool HasResolver() const { return m_pResolver != nullptr; }

  // What the column's facade sets: the width without marking it as set, the link.
  void SetWidthQuietly(int32_t width) { m_nWidth = width; }
  void SetLinkKind(int32_t kind) { m_nLinkKind = kind; }
  void SetLinkTarget(const char16_t* name) { m_sLinkTarget = name ? name : u""; }
  void SetLinkOptions(uint32_t options) { m_nLinkOptions = options; }
  CValue& SavedValues() { return m_oSavedValues; }
  CElementFacade* CreateFacade() override;

  // The column's property values kept around the application of a posted row, and
  // their restoring.
  void TakeSnapshot(CPropertySnapshot& snapshot, int64_t row);
  void RestoreSnapshot(CPropertySnapshot& snapshot);

 private:
  void ForwardSet(int32_t property, const CValue& value);
  void ForwardGet(int32_t property, CValue& result);
  void ReleaseItemDescription();
  [[nodiscard]] bool LinkFailed(const char16_t* item, const char16_t* source, CXError* error);
  CElement* MakeCellReference(int64_t row);

  CVariableResolver* m_pResolver = nullptr;  // one reference, made on first use
  std::u16string m_sResolvedSource;
  int32_t m_nIndexHint = 0;                     // the index GetColumnIndex found last
  IHostDataItem* m_pDescriptionItem = nullptr;  // one reference
  std::u16string m_sDescriptionSource;
  std::u16string m_sDescriptionItem;

  // Cell attributes, displayed values, saved column values, caption cell
 public:
  // The control that shows the column's cells and receives a row's own property values
  // (the cell control; the target of a cell-kind or attribute column; null: none).
  virtual CElement* GetCellAttributeControl() { return m_pCellControl; }
  // The property under which the cell's own value is applied with the row's properties
  // (0: the value is not applied).
  virtual int32_t GetOwnValueProperty() { return 0; }
  // Sets the row's own property values of the column's cell on the control, keeping
  // the control's values in the snapshot; RestoreCellAttributes puts them back.
  void ApplyCellAttributes(int64_t row, CCellAttributeSnapshot& snapshot);
  void RestoreCellAttributes(CCellAttributeSnapshot& snapshot);
  // The displayed value of the row's cell: the row's properties applied around
  // ConvertForDisplay. Mode 0: a text unless the conversion keeps the type; 1: the same,
  // but binary content stays binary; 2: always a text. `applied` says that the row's
  // properties are already on the control.
  void GetDisplayedValue(int64_t row, const CValue& raw, int32_t mode, CValue& out, bool applied = false) {
    if (applied) {
      ShowConverted(row, raw, mode, out);
    } else {
      ShowWithCellAttributes(row, raw, mode, out);
    }
  }
  // The cells of the column in every memory row into the saved-values value, and back
  // into the rows (as many as both have); false when nothing could be restored. A
  // combo-box column then selects in its list the value of the current row.
  void SaveColumnValues(int32_t column);
  bool RestoreColumnValues(int32_t column);
  // The row whose cell the column is showing through its control (from applying the
  // row's properties to putting the control's own back); -1 when none.
  int64_t GetDisplayRow() const { return m_nDisplayRow; }
  // The header grid's cell that shows the column's caption; null without a grid.
  CHeaderCell* GetCaptionCell();
  virtual CCellTableColumn* AsCellTableColumn() { return nullptr; }
  // A new element (no reference taken) that stands for the row's cell of the column.
  virtual CElement* CreateCellReference(CTableControl& table, int64_t row, int32_t column);

 private:
  // The caption of the header grid's cell follows the column's.
  void UpdateCaptionCell();
  // GetDisplayedValue with the row's properties applied around it, and once they are
  // on the control.
  void ShowWithCellAttributes(int64_t row, const CValue& raw, int32_t mode, CValue& out);
  void ShowConverted(int64_t row, const CValue& raw, int32_t mode, CValue& out);

 protected:
  // The row whose cell is being shown (GetDisplayedValue), -1 otherwise.
  int64_t m_nDisplayRow = -1;

  // Attribute casts, bound values read from records, binary content, init events,
  // column values in a content stream
 public:
  virtual CAttributeColumn* AsAttributeColumn() { return nullptr; }
  // The casts to the attribute column classes: each class answers itself for its own;
  // a looper's column also answers the table's while its target lies in a break band.
  virtual CAttributeColumn* AsTableAttributeColumn() { return nullptr; }
  virtual CAttributeColumn* AsCellAttributeColumn() { return nullptr; }
  virtual CAttributeColumn* AsLooperAttributeColumn() { return nullptr; }
  // The bound item's value in the current record of `file` (the column's empty value
  // when the item cannot be read); a file or memo reference becomes its content.
  virtual void ReadBoundValue(IHostRecordContext* context, const char16_t* file, CValue& value);
  // A file or memo reference (type 30) as its binary content (type 28): the content
  // the reference holds, else the content its provider gives, else, for a reference
  // that only names a file, that file when it really lies under a root of the page
  // (ReadNamedFile). False, with an empty binary value, when there is none.
  virtual bool LoadBinaryContent(CValue& value);
  // The same, for an image wanted at a size (width and height above 0; otherwise no
  // size): an image larger than that is reduced to fit inside it, its proportions
  // kept (ReduceImageContent); content that is no image is kept as it is.
  bool LoadBinaryContentAt(CValue& value, int32_t wantedWidth, int32_t wantedHeight);
  // The whole file of that name, opened under the page's site directory, physical site
  // root or request upload folder (a relative name below each in turn); its real path,
  // links resolved, must lie inside one of them. A file that lies outside is refused
  // with the warning 310173. False when nothing was read.
  bool ReadNamedFile(const char16_t* name, CRefBuffer& out);
  // The column's initialisation event (12); the table runs it for every column.
  virtual int32_t RunInitEvent(CXError* error);
  // The column's cells of `count` rows written to a stream, one saved value per row
  // (a row without a cell saves an empty value: false then); and read back into the
  // rows, where a value that does not read leaves that cell and the ones after it
  // with the column's empty value (false then). A combo-box column then selects in
  // its list the value of the current row.
  [[nodiscard]] bool WriteColumnValues(CSerialStream& stream, IColumnCells& cells, int64_t count);
  [[nodiscard]] bool ReadColumnValues(CSerialStream& stream, IColumnCells& cells, int64_t count);

  // A combo-box column's list selects the value of the table's current row (after the
  // column's values were read back).
  void SelectCurrentInCombo();

 private:
};

}  // namespace qz
