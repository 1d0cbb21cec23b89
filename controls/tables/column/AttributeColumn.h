#pragma once
// Attribute columns: hidden columns that keep, per row, the value of one property of a
// control placed in the rows (its visibility in row 3, its colour in row 7...). The
// column's cell control is a static text; its value type, empty value and the checks of
// a posted value follow the target property instead.
//
// The classes differ only in where the target is looked for and how its controls
// reach the table: in the table (CTableAttributeColumn), inside the cell of a
// cell-kind column (CCellAttributeColumn), or in a looper, whose targets may lie in a
// break's band (CLooperAttributeColumn, beside the looper).
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/framework/registry/PropertyList.h"
#include "controls/tables/column/TableColumn.h"

namespace qz {

// Option bits.
inline constexpr uint32_t kAttributeAutomatic = 0x1;      // made on demand, not saved
inline constexpr uint32_t kAttributeValueOfTarget = 0x2;  // the property is the target's value
inline constexpr uint32_t kAttributeOfBreak = 0x4;        // serves as a break's column
inline constexpr uint32_t kAttributeInHeader = 0x8;       // the target lies in the break's header

// The attribute block.
inline constexpr int32_t kAttributeVersion = 1000;
inline constexpr int32_t kAttributeNewestVersion = 1099;

// Start and length of field n (from 0) of a text whose fields are separated by
// `separator`, within the first `length` characters; false when the text has fewer
// than n + 1 fields.
bool FindFieldSpan(int32_t n, std::u16string_view text, int32_t length, std::u16string_view separator, int32_t& start,
                   int32_t& count);

// What the per-property rules of attribute columns read: the column that applies them
// (its column host finds the sibling of a range pair), the target, the property, and
// whether the column was made on demand.
struct CAttributeRule {
  CTableColumn& column;
  CElement* target;
  int32_t property;
  bool automatic;
};

// A posted value checked and converted for the target property (see
// CAttributeColumn::ConvertAttributeInput).
int32_t ConvertAttributeInputFor(const CAttributeRule& rule, CValue& out, const CValue& value, int64_t row,
                                 uint16_t& wantedType);
// The display form of a value of the target property for the row (after the static
// cell's conversion, which copies it): true when the result keeps its type.
bool ConvertAttributeForDisplay(const CAttributeRule& rule, int64_t row, const CValue& stored, CValue& out,
                                std::u16string& shown);
bool RangePairTextFor(const CAttributeRule& rule, int64_t row, std::u16string& out);

class CAttributeColumn : public CTableColumn {
 public:
  CAttributeColumn(CElement* owner, const char16_t* name);
  ~CAttributeColumn() override;

  int32_t GetTypeCode() const override { return 41; }
  uint32_t GetObjectSize() override { return sizeof(*this); }

  const std::u16string& GetTargetName() const { return m_sTargetName; }
  void SetTargetName(const char16_t* name);
  CElement* GetTarget() const { return m_pTarget; }
  // Holds a reference to the new target, releases the old one.
  void SetTarget(CElement* target);
  int32_t GetProperty() const { return m_nProperty; }
  void SetProperty(int32_t property);
  uint32_t GetOptionBits() const { return m_nOptionBits; }
  void SetOptionBits(uint32_t bits, bool on) { m_nOptionBits = on ? (m_nOptionBits | bits) : (m_nOptionBits & ~bits); }
  // Finds the target again when none is held (before output).
  void ResolveTarget();

  // The value type of a value of the column: by the target property.
  uint16_t GetAttributeValueType(const CValue& value) const;
  // A posted value checked and converted for the target property. 1 when handled (out
  // holds the value to keep), 0 when not: `wantedType` may then name the type the
  // caller converts to (9, a row number, for list and combo targets; 0 none). A value
  // the rules refuse is not handled; an image the image rules refuse raises their error.
  int32_t ConvertAttributeInput(CValue& out, const CValue& value, int64_t row, uint16_t& wantedType);
  // The display text of the range pair of the row ("low,high"); false when the column
  // is not one of a range pair.
  bool RangePairText(int64_t row, std::u16string& out);

  // Saved state: the column's blocks, then the attribute block (1000).
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // --- The column's value rules, by the target property ---
  uint16_t GetValueType() override;
  uint16_t GetValueTypeFor(const CValue& value) override { return GetAttributeValueType(value); }
  void ResetToEmptyValue(CValue& out) override;
  bool ConvertForDisplay(const CValue& stored, CValue& out) override;
  int32_t ConvertInput(CValue& value, int64_t row) override;
  // The target's own value of the property, read once and kept; false when it cannot
  // be read (nothing kept then).
  bool GetCachedTargetValue(CValue& out);
  CElement* GetCellAttributeControl() override { return m_pTarget; }
  int32_t GetOwnValueProperty() override { return (m_nOptionBits & kAttributeValueOfTarget) ? m_nProperty : 0; }
  int32_t GetBreakIndex() const { return m_nBreakIndex; }
  bool IsTargetInHeader() const { return (m_nOptionBits & kAttributeInHeader) != 0; }
  // The break whose header (or footer) band holds the target; -1: none.
  void SetBreakBand(int32_t index, bool header) {
    m_nBreakIndex = index;
    SetOptionBits(kAttributeInHeader, index >= 0 && header);
  }
  // Looks up again the break whose band holds the target (none without a target or
  // a table).
  void LookUpBreakBand();
  // The column host of the target's controls: that of the break band holding the
  // target, else the table's.
  ITableColumnHost* GetColumnHost() override;
  // Made on demand for a (control, property) pair: marked so by the column or by the
  // table that made it.
  bool IsAutomaticColumn() const { return (m_nOptionBits & kAttributeAutomatic) != 0 || IsAutomatic(); }
  CAttributeColumn* AsAttributeColumn() override { return this; }
  // The column's read, then, for the value of a target that is no edit, the text
  // trimmed at both ends when the table trims its texts.
  void ReadBoundValue(IHostRecordContext* context, const char16_t* file, CValue& value) override;
  // The column's rule, with the image wanted at the target's inner size unless the
  // target is a thumbnail or has a thumbnail column of its own (looked up once, for
  // properties other than the value).
  bool LoadBinaryContent(CValue& value) override;
  // Before the page is written: the target found again, its break band, and whether
  // the property is the target's own value.
  void PrepareOutput(int32_t argument) override;
  CElementFacade* CreateFacade() override;

 protected:
  // Where the target is looked for.
  virtual CElement* FindTarget();
  CAttributeRule Rule() {
    return CAttributeRule{*this, m_pTarget, m_nProperty, IsAutomaticColumn()};
  }

 private:
  std::u16string m_sTargetName;
  CElement* m_pTarget = nullptr;  // one reference
  int32_t m_nProperty = kPropValue;
  uint32_t m_nOptionBits = 8;
  int32_t m_nBreakIndex = -1;
  CValue m_oTargetValueCache;
  int32_t m_nThumbnailIndex = -2;
};

class CTableAttributeColumn final : public CAttributeColumn {
 public:
  using CAttributeColumn::CAttributeColumn;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CAttributeColumn* AsTableAttributeColumn() override { return this; }
};

class CCellAttributeColumn final : public CAttributeColumn {
 public:
  // Holds a reference to the cell-kind column, which the table may delete first.
  CCellAttributeColumn(CElement* owner, const char16_t* name, CTableColumn* cellColumn)
      : CAttributeColumn(owner, name), m_pCellColumn(cellColumn) {
    if (m_pCellColumn) m_pCellColumn->AddRef();
  }
  ~CCellAttributeColumn() override {
    if (m_pCellColumn) m_pCellColumn->Release();
  }
  CCellAttributeColumn(const CCellAttributeColumn&) = delete;
  CCellAttributeColumn& operator=(const CCellAttributeColumn&) = delete;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CAttributeColumn* AsCellAttributeColumn() override { return this; }
  CTableColumn* GetCellColumn() const { return m_pCellColumn; }
  // The controls of the cell reach the table through the cell-kind column.
  ITableColumnHost* GetColumnHost() override {
    return m_pCellColumn ? m_pCellColumn->GetColumnHost() : CAttributeColumn::GetColumnHost();
  }

 protected:
  // In the table, then inside the cell of the cell-kind column.
  CElement* FindTarget() override;

 private:
  CTableColumn* m_pCellColumn;  // the cell-kind column (one reference)
};

}  // namespace qz
