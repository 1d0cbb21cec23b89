// The cell-kind column (CellTableColumn.h).
#include "controls/tables/column/CellTableColumn.h"

#include <vector>

#include "controls/framework/element/SerialOptions.h"
#include "controls/tables/column/AttributeColumn.h"
#include "controls/framework/registry/KindColumnCells.h"
#include "controls/tables/column/RowControls.h"
#include "controls/tables/column/TableColumnFacade.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"

namespace qz {

namespace {

constexpr int32_t kCellColumnTextMode = kTextModeTaggedOrZero;
constexpr uint32_t kCellColumnCodePage = 1252;
constexpr int32_t kFindInCell = 12;

// Both exception types end as false, so callers can fall back to a default. Any other exception
// still reaches the caller.
bool TryGet(CElement* element, int32_t n, CValue& value) {
  if (!element) return false;
  try {
    element->GetPropertyByNumber(n, value);
    return true;
  } catch (const CXError&) {
  } catch (const CXPropNomImplemente&) {
  }
  return false;
}

}  // namespace

CCellTableColumn::CCellTableColumn(CElement* owner, const char16_t* name) : CTableColumn(owner, name, kTypeCell) {}

CCellTableColumn::~CCellTableColumn() { SetTarget(nullptr); }

// The new reference is taken before the old one is released, and the member already holds the new
// target when Release runs, so a deletion it sets off never finds the old pointer here. Passing
// the held target again changes no count.
void CCellTableColumn::SetTarget(CElement* target) {
  if (target == m_pTarget) return;
  if (target) target->AddRef();
  CElement* old = m_pTarget;
  m_pTarget = target;
  if (old) old->Release();
}

void CCellTableColumn::SetTargetName(const char16_t* name) {
  m_sTargetName = name ? name : u"";
  ResolveTarget();
}

// With no cell control or an empty name the held target is dropped, and the value methods below
// then go back to the plain column's rules.
void CCellTableColumn::ResolveTarget() {
  CElement* cell = GetCellControl();
  SetTarget(cell && !m_sTargetName.empty() ? cell->FindElement(m_sTargetName.c_str(), nullptr, kFindInCell) : nullptr);
}

// kCellControlProperty is read from the cell control even while a target is held; other properties
// come from the target, or from the cell control when there is none. An unreadable property gives
// the default text, and a null default gives an empty text.
void CCellTableColumn::GetCellPropertyOrText(int32_t n, CValue& value, const char16_t* defaultText) {
  CElement* source = (m_pTarget && n != kCellControlProperty) ? m_pTarget : GetCellControl();
  if (TryGet(source, n, value)) return;
  RequireRefOk(value.SetText(defaultText ? defaultText : u""));
}

// Without a target this answers false and does not turn to the cell control, unlike
// GetCellPropertyOrText.
bool CCellTableColumn::GetCellProperty(int32_t n, CValue& value) {
  if (!m_pTarget || n == kCellControlProperty) return false;
  return TryGet(m_pTarget, n, value);
}

void CCellTableColumn::SetCellProperty(int32_t n, const CValue& value, int32_t flags) {
  if (n == kCellControlProperty) return;
  CElement* target = m_pTarget ? m_pTarget : GetCellControl();
  if (!target) return;
  // Only a property that is not implemented is ignored; a CXError from the setter goes on to the
  // caller, whereas TryGet catches both.
  try {
    target->SetPropertyByNumber(n, value, flags);
  } catch (const CXPropNomImplemente&) {
    // A property the control does not have is left alone.
  }
}

// Null when the owner is not a column host. The methods that forward to the host test for this and
// answer false, -1, a null pointer or an empty name.
ITableColumnHost* CCellTableColumn::TableHost() { return dynamic_cast<ITableColumnHost*>(GetOwner()); }

bool CCellTableColumn::HasAttributeColumn(CElement* control, int32_t property) {
  // The target's value is kept by this column itself, so it counts as having a column already.
  // CreateAttributeColumnFor refuses the same pair.
  if (control && control == m_pTarget && property == kPropValue) return true;
  int32_t index = -1;
  return FindAttributeColumn(control, property, index) != nullptr;
}

CTableColumn* CCellTableColumn::FindAttributeColumn(CElement* control, int32_t property, int32_t& index) {
  index = -1;
  ITableColumnHost* host = TableHost();
  if (!host || !control || !control->GetName()) return nullptr;
  // Only a column of this cell's controls answers.
  CTableColumn* found = host->FindAttributeColumn(control, property, index);
  auto* attribute = dynamic_cast<CCellAttributeColumn*>(found);
  if (!attribute || attribute->GetCellColumn() != this) {
    // The host has already filled in the index of a column that belongs elsewhere, so it is reset
    // along with the null answer.
    index = -1;
    return nullptr;
  }
  return found;
}

namespace {

class CCellAttributeCreator final : public IAttributeColumnCreator {
 public:
  explicit CCellAttributeCreator(CCellTableColumn& column) : m_column(column) {}
  CTableColumn* Create(CTableControl& table, const char16_t* name) override {
    // The new column takes its own reference to the cell-kind column, so it can outlive the
    // table's hold on that column.
    return new CCellAttributeColumn(&table, name, &m_column);
  }

 private:
  CCellTableColumn& m_column;
};

}  // namespace

// The column is added to the table first and then attached to its control and property. The index
// stays -1 when there is no table or control, or when the pair is the target's own value.
CTableColumn* CCellTableColumn::CreateAttributeColumnFor(CElement* control, int32_t property, int32_t& index) {
  index = -1;
  CTableControl* table = GetTable();
  if (!table || !control || (control == m_pTarget && property == kPropValue)) return nullptr;
  const std::u16string name = table->MakeAttributeColumnName(control, property);
  CCellAttributeCreator creator(*this);
  CTableColumn* column = table->AddAttributeColumn(name.c_str(), creator, true, name.c_str(), index);
  table->AttachAttributeColumn(column, control, property);
  return column;
}

bool CCellTableColumn::IsBoundToTableSource(CElement* control) {
  ITableColumnHost* host = TableHost();
  return host && host->IsBoundToTableSource(control);
}

const char16_t* CCellTableColumn::GetTableName() {
  ITableColumnHost* host = TableHost();
  return host ? host->GetTableName() : u"";
}

int64_t CCellTableColumn::AddEmptyRow() {
  ITableColumnHost* host = TableHost();
  return host ? host->AddEmptyRow() : -1;
}

bool CCellTableColumn::IsInputPlaceholderRow(int64_t row) {
  ITableColumnHost* host = TableHost();
  return host && host->IsInputPlaceholderRow(row);
}

bool CCellTableColumn::SetCellValue(int32_t column, int64_t row, const CValue& value) {
  ITableColumnHost* host = TableHost();
  return host && host->SetCellValue(column, row, value);
}

const CValue* CCellTableColumn::GetCellValuePtr(int32_t column, int64_t row) {
  ITableColumnHost* host = TableHost();
  return host ? host->GetCellValuePtr(column, row) : nullptr;
}

bool CCellTableColumn::CopyBindingToColumn(CElement* control, CTableColumn* column, int32_t flag) {
  ITableColumnHost* host = TableHost();
  return host && host->CopyBindingToColumn(control, column, flag);
}

// Only the target maps to this column's index; for other controls the caller's columnIndex is left
// untouched.
bool CCellTableColumn::FindControlColumn(CElement* control, int32_t& columnIndex) {
  if (!control || control != m_pTarget) return false;
  columnIndex = GetColumnIndex();
  return true;
}

uint16_t CCellTableColumn::GetValueType() {
  return m_pTarget ? ColumnCellsOfKind(m_pTarget->GetTypeCode()).ValueType(m_pTarget) : CTableColumn::GetValueType();
}

void CCellTableColumn::ResetToEmptyValue(CValue& out) {
  if (m_pTarget) {
    ColumnCellsOfKind(m_pTarget->GetTypeCode()).EmptyValue(m_pTarget, out);
  } else {
    CTableColumn::ResetToEmptyValue(out);
  }
}

bool CCellTableColumn::IsTextInput() {
  return m_pTarget && ColumnCellsOfKind(m_pTarget->GetTypeCode()).TakesPlainText(m_pTarget);
}

bool CCellTableColumn::ConvertForDisplay(const CValue& stored, CValue& out) {
  if (!m_pTarget) return CTableColumn::ConvertForDisplay(stored, out);
  // The row comes from m_nDisplayRow, which ShowConverted sets around this call, because the
  // signature carries no row.
  return ConvertAttributeForDisplay(CAttributeRule{*this, m_pTarget, 1, false}, m_nDisplayRow, stored, out, m_sShown);
}

// The target kind's own conversion runs first and may change the value; a nonzero error from it
// ends the call. The shared attribute rules then either supply the value to keep or name a type.
// For a list target that type is 9, so a posted text "3" is converted to a row number. With wanted
// type 0 the value stays as it is.
int32_t CCellTableColumn::ConvertInput(CValue& value, int64_t row) {
  if (!m_pTarget) return CTableColumn::ConvertInput(value, row);
  const CKindColumnCells& cells = ColumnCellsOfKind(m_pTarget->GetTypeCode());
  if (const int32_t error = cells.ConvertPostedInput(ShowsRowsInBrowser(), m_pTarget, value, row); error != 0) return error;
  CValue out;
  uint16_t wanted = 0;
  if (ConvertAttributeInputFor(CAttributeRule{*this, m_pTarget, 1, false}, out, value, row, wanted)) {
    value = out;
  } else if (wanted != 0 && !value.IsEmpty()) {
    // The conversion works on a copy, so a failed one leaves the posted value as it was, and the
    // method still returns 0.
    CValue converted(value);
    if (converted.ConvertTo(wanted, nullptr, 0) == kValueDone) value = converted;
  }
  return 0;
}

void CCellTableColumn::PrepareOutput(int32_t argument) {
  // This comes first because the binding, the row controls and the value flag below all depend on
  // the target, and LoadState leaves none held.
  ResolveTarget();
  // A column without a binding of its own takes the target's.
  if (CControl* target = m_pTarget ? m_pTarget->AsControl() : nullptr; target && !IsBound()) {
    const char16_t* binding = target->GetBindingText();
    if (binding && *binding) BindToItem(binding);
  }
  // The cell's controls are written once per row: the cell's own pass says so.
  CTableColumn::PrepareOutput(argument | 0x10000);
  CContainerElement* cell = GetCellControl() ? GetCellControl()->AsContainer() : nullptr;
  if (cell) {
    // Every other control of the cell keeps its value per row in a column of its own.
    std::vector<CElement*> inside;
    cell->CollectChildren(inside, 0);
    for (CElement* control : inside) {
      // The target is skipped because its value is already this column's own; registering it would
      // keep that value twice.
      if (control != m_pTarget) RegisterRowControl(this, control);
    }
    cell->SetVisible(true, false);
  }
  // IsValueAttribute takes this by reference and may change it, so each output starts again from
  // 1.
  int32_t kind = 1;
  CTableControl* table = GetTable();
  if (m_pTarget && CTableControl::IsValueAttribute(m_pTarget, kind)) {
    // The bit is set or cleared at each output, so it follows a changed target. The table's mark
    // is only ever set here, since other columns may rely on it; ApplyCellAttributes checks that
    // mark before it applies a cell's own value.
    m_nFlags |= 1u;
    if (table) table->MarkCellAttributes();
  } else {
    m_nFlags &= ~1u;
  }
}

int32_t CCellTableColumn::RunInitEvent(CXError* error) {
  // The column's event runs before the cell's, so a page stopped by it skips the cell's event. The
  // cell's answer is dropped and the column's is returned.
  const int32_t answer = CTableColumn::RunInitEvent(error);
  if (CControl* cell = GetCellControl() ? GetCellControl()->AsControl() : nullptr) {
    CTableControl* table = GetTable();
    if (!table || !table->HasPageStopped()) static_cast<void>(cell->RunInitEvent());
  }
  return answer;
}

CElementFacade* CCellTableColumn::CreateFacade() {
  auto* facade = new CCellTableColumnFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void CCellTableColumn::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CTableColumn::SaveState(stream, options);
  // LoadState makes the same test at the same point; the two must stay alike, or the reader would
  // look for a block that was never written.
  if (options.nLevelType != -1) return;
  CStateBlockWriter block(stream, kCellColumnVersion);
  stream.WriteTaggedUtf8(m_sTargetName.c_str(), true);
  block.End();
}

void CCellTableColumn::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CTableColumn::LoadState(stream, options);
  if (options.nLevelType != -1) return;
  CStateBlockReader block(stream, kCellColumnVersion, kCellColumnNewestVersion);
  // The name is read into a local, so a failed read raises its error with the old target name
  // still in place.
  std::u16string name;
  if (!stream.ReadText(name, kCellColumnTextMode, kCellColumnCodePage)) ThrowModuleError(310011);
  block.End();
  // The target is found again before output.
  m_sTargetName = name;
  SetTarget(nullptr);
}

}  // namespace qz
