#pragma once
// Loopers: a looper repeats its child controls once per row of a table whose columns
// are mostly attribute columns (the values of the repeated controls' properties, one
// cell per row). CLooperControl (kind 11, "LOOP") and CLLoopControl (kind 77, "LLOOP").
//
// Rows are grouped by the table's breaks and group states (TableBreaks.h): each break
// pair holds a header and a footer band (CBreakControl). Several rows can share one
// display line (property 100); with breaks, each group starts a new line.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/registry/KindProperties.h"
#include "controls/basic/image/RowBackground.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/tables/column/AttributeColumn.h"
#include "controls/tables/column/RowControls.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/strings/OwnedString.h"

namespace qz {

class CBreakControl;
class CBreakPair;
class CTableStyleRecord;

// The looper's block.
inline constexpr int32_t kLooperVersion = 911;
inline constexpr int32_t kLooperOldestVersion = 900;
inline constexpr int32_t kLooperNewestVersion = 999;
// The marker in front of the version of the older layout.
inline constexpr uint32_t kLooperLegacyTag = 0xA12E45E5u;
// The storage-mode block of CLLoopControl.
inline constexpr int32_t kLLoopVersion = 15001;
inline constexpr int32_t kLLoopNewestVersion = 15099;

// An attribute column of a looper: the values of one property of one repeated control,
// which may lie in the header or footer band of a break.
class CLooperAttributeColumn : public CAttributeColumn {
 public:
  CLooperAttributeColumn(CElement* owner, const char16_t* name) : CAttributeColumn(owner, name) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CAttributeColumn* AsLooperAttributeColumn() override { return this; }
  // While its target lies in a break band, the column also serves as one of the
  // table's own attribute columns.
  CAttributeColumn* AsTableAttributeColumn() override { return GetBreakIndex() >= 0 ? this : nullptr; }
};

// The properties CLooperControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_LOOPER_PROPERTIES(X)                   \
  X(20, Binding, GetSet, 0)                       \
  X(98, FilterOperator, Base, 15)                 \
  X(100, Columns, GetSet, 15) /* rows per line */ \
  X(109, AnimationDuration, GetSet, 15)

class CLooperControl : public CTableControl {
 public:
  explicit CLooperControl(CElement* owner);
  ~CLooperControl() override;

  int32_t GetTypeCode() const override { return kTypeLooper; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CLooperControl* AsLooper() override { return this; }
  CElementFacade* CreateFacade() override;
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  void PrepareOutput(int32_t argument) override;

  // --- Lines ---
  int32_t GetRowsPerLine() const { return m_nRowsPerLine; }
  void SetRowsPerLine(int32_t rows) { m_nRowsPerLine = rows < 1 ? 1 : rows; }
  bool HasSeveralRowsPerLine() const { return m_nRowsPerLine > 1; }
  bool HasLinesWithBreaks() { return m_nRowsPerLine >= 2 && HasBreaks(); }
  // The display columns of a looper are the rows of a line.
  int32_t GetDisplayColumnCount() const override { return m_nRowsPerLine; }
  // The row of the next (previous) line in the same place, with flag bit 0 and
  // several rows per line; else the next (previous) row. With breaks each group
  // starts its own line: the target is clamped to the last row of a short line.
  int64_t NextRowNumber(int64_t row, int32_t flags) override;
  int64_t PreviousRowNumber(int64_t row, int32_t flags) override;
  // The line (0-based) and the place in it of a row.
  void LineOfRow(int64_t row, int64_t& line, int32_t& place);

  // --- Input ---
  // A visible, active input control among the looper's descendants.
  bool HasActiveInputControl();
  // Input in the cells and an active input control in the rows (the kind is not looked at).
  bool AllowsEditKind() override;
  // The input row: the table's option bit 2 and input allowed, whatever the browser mode.
  bool ShowsInputRow() override;
  bool NoColumnAcceptsInput(int32_t flag, int32_t kind);

  // --- Columns ---
  CTableColumn* CreateColumn(const char16_t* name, int32_t kind) override;
  CTableColumn* AddPlainAttributeColumn(const char16_t* name, const char16_t* automaticName, int32_t& index) override;
  // A looper attribute column made on demand for the control's property.
  // The index of the first column bound to the item text or item name; -1 when none.
  int32_t FindColumnByItemName(std::u16string_view text) override;
  // Loopers compare texts with the module's default comparer, whatever the column.
  CTextComparer GetColumnComparer(std::u16string_view item) override;
  // Sets the target of attribute column n and looks up the band holding it; false when
  // there is no such column or no target.
  bool SetColumnTarget(int32_t n, CElement* target, int32_t property);
  // The column host the target's controls register with: the band's when the target
  // lies in a band, else the looper's.
  ITableColumnHost* GetColumnTargetHost(int32_t n);
  // The number of attribute columns of property 1 or 3, and the n-th of them.
  int32_t CountValueColumns() const;
  CTableColumn* GetValueColumn(int32_t n) const;

  // --- Rows ---
  // A new looper row element (one reference).
  CElement* MakeRowElement(int64_t row);
  CElementFacade* GetRowElementFacade(int64_t row);

  // --- Breaks (the table's, with the looper's shorthands) ---
  // A new break pair grouping by the column of that name (or bound item); the index.
  // The break's column is resolved at once (output preparation resolves it again).
  int32_t AddBreak(const char16_t* column);
  bool RowStartsGroup(int64_t row) { return GetGroupStartLevel(row) >= 0; }
  bool RowEndsGroup(int64_t row) { return GetGroupEndLevel(row) >= 0; }

  // --- What the client writer asks ---
  // The writer of the browser's state is used in place of the table's painter: with
  // browser-side rows, with breaks, or in an AJAX request.
  virtual bool UsesClientStateWriter();
  // 1 the rows are written by the list part of the AJAX answer, 2 in the state.
  int32_t GetClientMode() const override { return GetBrowserMode() == 0 ? 1 : 2; }

  // --- Properties ---
  QZ_KIND_ACCESSORS(QZ_LOOPER_PROPERTIES)
  // Not a looper's property.
  int32_t GetProperty109Stored() const { return m_nProperty109; }
  uint32_t GetOptionWord() const { return m_nOptionWord; }
  void SetOptionBit0(bool on) { m_nOptionWord = on ? (m_nOptionWord | 1u) : (m_nOptionWord & ~1u); }
  int32_t GetExtraInteger() const { return m_nExtraInteger; }
  void SetExtraInteger(int32_t value) { m_nExtraInteger = value; }
  const COwnedString& GetExtraText() const { return m_sExtraText; }
  void SetExtraText(const char16_t* text) { m_sExtraText.Set(text); }
  // The two row heights of the looper's lines: words V7 and V8 of the table style
  // record, saved with it; 0 and nothing kept without a record.
  void SetRowHeights(int32_t first, int32_t second);
  int32_t GetRowHeight(int32_t i) const;

  // --- The background of the current row (the table's answer, for the looper's rows) ---
  bool GetCurrentRowBackColour(uint32_t& colour) override;

  // --- Saved state: the table's blocks, then the looper's (911) ---
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  // The looper's own level (after the table's blocks), in either layout.
  void LoadLooperLevel(CSerialStream& stream, const CSerialOptions& options);

 protected:
  // The column a looper makes (the engine's kind answers its own class).
  virtual CTableColumn* CreateLooperColumn(const char16_t* name);

 private:
  void LoadLegacyLevel(CSerialStream& stream, const CSerialOptions& options);
  // The first and last row of the group of the deepest level holding the row.
  void GroupOfRow(int64_t row, int64_t& first, int64_t& last);
  CTableStyleRecord* TableStyle() const;

  int32_t m_nRowsPerLine = 1;
  uint32_t m_nOptionWord = 0;
  int32_t m_nProperty109 = 150;
  int32_t m_nExtraInteger = 0;
  COwnedString m_sExtraText;
};

// The looper that keeps its rows in a storage of the mode it is given.
class CLLoopControl : public CLooperControl {
 public:
  explicit CLLoopControl(CElement* owner);
  ~CLLoopControl() override;

  int32_t GetTypeCode() const override { return kTypeLLooper; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  bool UsesClientStateWriter() override { return true; }

  // The same mode without `force` changes nothing; mode 0 keeps a placeholder.
  void SetStorageMode(int32_t mode, bool force);
  int32_t GetStorageMode() const { return m_nStorageMode; }
  bool HasPlaceholder() const { return m_pPlaceholder != nullptr; }

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 private:
  struct CPlaceholder {};
  int32_t m_nStorageMode = -1;
  std::unique_ptr<CPlaceholder> m_pPlaceholder;
};

// The row of a looper (LOOPER[i]).
class CLooperRowElement final : public CTableRowElement {
 public:
  CLooperRowElement(CLooperControl* looper, int64_t row) : CTableRowElement(looper, row) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // A column: itself on the current row, else a cell reference of this row; a control
  // of the rows: a reference to it on this row.
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  // Hiding a row: 310146 while the looper has row groups or several rows per line.
  void SetProperty18(const CValue& value) override;

 private:
  CLooperControl* Looper() const;
};

}  // namespace qz
