#pragma once
// A column whose cells hold a cell control with other controls inside (kind 39). One of
// them, named by the target name, is the target: the column's value is the target's,
// and the controls inside the cell reach the table through this column, which answers
// as their column host.
#include <cstdint>
#include <string>

#include "controls/tables/TableColumnHost.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"

namespace qz {

// The cell-kind column's block.
inline constexpr int32_t kCellColumnVersion = 1401;
inline constexpr int32_t kCellColumnNewestVersion = 1501;
// The pseudo property read from the cell control itself.
inline constexpr int32_t kCellControlProperty = -100;

class CCellTableColumn : public CTableColumn, public ITableColumnHost {
 public:
  CCellTableColumn(CElement* owner, const char16_t* name);
  ~CCellTableColumn() override;

  uint32_t GetObjectSize() override { return sizeof(*this); }
  ITableColumnHost* GetColumnHost() override { return this; }

  const std::u16string& GetTargetName() const { return m_sTargetName; }
  // Sets the name and finds the target again.
  void SetTargetName(const char16_t* name);
  CElement* GetTarget() const { return m_pTarget; }
  // The element of the target name inside the cell control (null: none).
  void ResolveTarget();

  // The target's property n (the cell control's for -100 or without a target); the
  // default text when it cannot be read.
  void GetCellPropertyOrText(int32_t n, CValue& value, const char16_t* defaultText);
  // The target's property n; false without a target, for -100 and when it cannot be read.
  bool GetCellProperty(int32_t n, CValue& value);
  // On the target (nothing for -100), without a target on the cell control.
  void SetCellProperty(int32_t n, const CValue& value, int32_t flags);
  bool AcceptsInput(int32_t /*mode*/ = 0) override { return false; }

  // --- The column's value rules, by the target's kind ---
  uint16_t GetValueType() override;
  void ResetToEmptyValue(CValue& out) override;
  bool IsTextInput() override;
  bool IsNumericInput() override { return m_pTarget && IsNumericInputKind(m_pTarget->GetTypeCode(), m_pTarget); }
  bool IsDateInput() override { return m_pTarget && IsDateInputKind(m_pTarget->GetTypeCode(), m_pTarget); }
  // The attribute columns' display rule for the target's value (property 1).
  bool ConvertForDisplay(const CValue& stored, CValue& out) override;
  // The combo rule with the target as cell control, then the attribute columns' rule
  // for the target's value.
  int32_t ConvertInput(CValue& value, int64_t row) override;
  CElement* GetCellAttributeControl() override { return m_pTarget ? m_pTarget : GetCellControl(); }
  int32_t GetOwnValueProperty() override { return (m_nFlags & 1u) ? 1 : 0; }
  CCellTableColumn* AsCellTableColumn() override { return this; }
  // Before the page is written: the target found again (and its binding taken when
  // the column has none), the cell's pass, and whether the target's value is a row
  // property.
  void PrepareOutput(int32_t argument) override;
  CElementFacade* CreateFacade() override;
  // The column's initialisation event, then the cell control's own.
  int32_t RunInitEvent(CXError* error) override;

  // --- ITableColumnHost: the table's answers, seen from the controls in the cell ---
  bool HasAttributeColumn(CElement* control, int32_t property) override;
  CTableColumn* FindAttributeColumn(CElement* control, int32_t property, int32_t& index) override;
  CTableColumn* CreateAttributeColumnFor(CElement* control, int32_t property, int32_t& index) override;
  bool IsBoundToTableSource(CElement* control) override;
  const char16_t* GetTableName() override;
  int64_t AddEmptyRow() override;
  bool IsInputPlaceholderRow(int64_t row) override;
  bool SetCellValue(int32_t column, int64_t row, const CValue& value) override;
  const CValue* GetCellValuePtr(int32_t column, int64_t row) override;
  // The table (the column's and the host's answer are one).
  CTableControl* GetTable() override { return CTableColumn::GetTable(); }
  // The element the cell's controls stop at when they look for a container's column.
  CElement* GetTable2() override { return this; }
  bool CopyBindingToColumn(CElement* control, CTableColumn* column, int32_t flag) override;
  // The column of the target (this column's index), false for other controls.
  bool FindControlColumn(CElement* control, int32_t& columnIndex);

  // Saved state: the column's blocks, then the target name (block 1401).
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 private:
  ITableColumnHost* TableHost();
  void SetTarget(CElement* target);

  std::u16string m_sTargetName;
  CElement* m_pTarget = nullptr;  // one reference
  uint32_t m_nFlags = 0;          // bit 0: property 1 is a value attribute of the target
};

}  // namespace qz
