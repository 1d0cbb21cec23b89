// A row's own property values of the control that shows a column's cells, applied
// around the display of one cell; the displayed value; the saved values of the
// column's memory rows; the caption cell of the header grid.
#include <string>
#include <utility>

#include "controls/framework/element/PageSite.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/tables/column/ColumnValues.h"
#include "controls/framework/registry/KindColumnCells.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/header/HeaderCell.h"
#include "controls/tables/header/HeaderGroupStore.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/core/Holders.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Colour.h"

namespace qz {

namespace cell_attributes {

constexpr uint32_t kPageFlag3 = 0x8;

bool TryGet(CElement& control, int32_t property, CValue& out) {
  if (property == kPropVisible) {
    // The control's own visibility, not the one its owners give it.
    out.SetBoolean(control.IsVisibleSelf() != 0);
    return true;
  }
  try {
    control.GetPropertyByNumber(property, out);
    return true;
  } catch (const CXError&) {
  } catch (const CXPropNomImplemente&) {
  }
  return false;
}

bool TrySet(CElement& control, int32_t property, const CValue& value) {
  try {
    control.SetPropertyByNumber(property, value, 0);
    return true;
  } catch (const CXError&) {
  } catch (const CXPropNomImplemente&) {
  }
  return false;
}

bool IsColourProperty(int32_t property) {
  return property == kPropColour || property == kPropBackColour || property == kPropGaugeColour;
}

bool IsColourTextType(uint8_t code) { return IsWideTextCode(code); }

// A colour given as a text becomes the colour word; the unset colour ("transparent",
// an empty text) and a text that names no colour are passed on as they are.
void PrepareColour(const CValue& stored, CValue& out) {
  out = stored;
  if (!IsColourTextType(stored.GetTypeCode())) return;
  CRefString text;
  if (CValue::CopyAsString(stored, 0, nullptr, text) != kValueDone || !text.GetText()) return;
  uint32_t colour = 0;
  double alpha = 0;
  if (!ParseCssColour(text.GetText(), colour, alpha)) return;
  out.Clear();
  out.SetInt(static_cast<int32_t>(colour));
}

// Keeps the control's value of the property, then sets the row's. A property whose
// value cannot be read is not set either: it could not be put back for the next row.
void ApplyOne(CElement& control, CCellAttributeSnapshot& snapshot, int32_t property, const CValue& stored) {
  CCellAttributeSnapshot::CEntry kept;
  kept.nProperty = property;
  if (!TryGet(control, property, kept.oValue)) return;
  CValue value;
  if (IsColourProperty(property)) {
    PrepareColour(stored, value);
  } else {
    value = stored;
  }
  if (!TrySet(control, property, value)) return;
  snapshot.tabEntries.push_back(std::move(kept));
}

}  // namespace cell_attributes

bool CTableControl::IsValueAttribute(CElement* control, int32_t& kind) {
  if (!control) return false;
  CElement* owner = control->GetOwner();
  if (kind == kPropVisible && owner && owner->GetTypeCode() == kTypeDispPane) return true;
  return ColumnCellsOfKind(control->GetTypeCode()).IsValueAttribute(control, kind);
}

void CTableColumn::ApplyCellAttributes(int64_t row, CCellAttributeSnapshot& snapshot) {
  CTableControl* table = GetTable();
  CElement* control = GetCellAttributeControl();
  if (!table || !control) return;
  const int32_t column = GetColumnIndex();
  const CCellData* data = table->GetCellData(row, column);
  const CPropertyEntryMap* map = data ? data->GetProperties() : nullptr;
  const int32_t own = table->HasCellAttributes() ? GetOwnValueProperty() : 0;
  if (own == 0 && (!map || map->GetCount() == 0)) return;
  // The mark goes back to what it was, also when a setter throws.
  struct CInUse {
    CCellAttributeSnapshot& snapshot;
    int32_t previous;
    ~CInUse() { snapshot.bInUse = previous; }
  } inUse{snapshot, snapshot.bInUse};
  snapshot.bInUse = 1;
  if (own != 0) {
    snapshot.nRow = row;
    snapshot.nCurrentRow = table->GetCurrentRow();
    snapshot.bOwnValue = 1;
    ColumnCellsOfKind(control->GetTypeCode()).BeforeRowValue(control, row, snapshot.nCurrentRow);
  }
  if (map) {
    map->ForEach(
        [&](int32_t property, const CValue& value) { cell_attributes::ApplyOne(*control, snapshot, property, value); });
  }
  if (own != 0) {
    if (const CValue* value = table->GetCellValuePtr(column, row)) {
      cell_attributes::ApplyOne(*control, snapshot, own, *value);
    }
  }
}

void CTableColumn::RestoreCellAttributes(CCellAttributeSnapshot& snapshot) {
  CElement* control = GetCellAttributeControl();
  if (control) {
    // Backwards: a property applied twice (from the map, then as the cell's own value)
    // ends with the control's value from before the first.
    for (auto entry = snapshot.tabEntries.rbegin(); entry != snapshot.tabEntries.rend(); ++entry) {
      static_cast<void>(cell_attributes::TrySet(*control, entry->nProperty, entry->oValue));
    }
  }
  snapshot.tabEntries.clear();
  if (snapshot.bOwnValue) {
    if (control) ColumnCellsOfKind(control->GetTypeCode()).AfterRowValue(control, snapshot.nRow, snapshot.nCurrentRow);
    snapshot.nRow = snapshot.nCurrentRow = -1;
    snapshot.bOwnValue = 0;
  }
}

void CTableColumn::ShowWithCellAttributes(int64_t row, const CValue& raw, int32_t mode, CValue& out) {
  // The control stands for the row from the first of the row's values it takes to the
  // last of its own it gets back.
  const CScopedRestore displayRow(&m_nDisplayRow);
  m_nDisplayRow = row;
  CCellAttributeSnapshot snapshot;
  ApplyCellAttributes(row, snapshot);
  // The control gets its own values back however the conversion ends.
  struct CRestore {
    CTableColumn& column;
    CCellAttributeSnapshot& snapshot;
    ~CRestore() {
      if (!snapshot.tabEntries.empty() || snapshot.bOwnValue) column.RestoreCellAttributes(snapshot);
    }
  } restore{*this, snapshot};
  ShowConverted(row, raw, mode, out);
}

void CTableColumn::ShowConverted(int64_t row, const CValue& raw, int32_t mode, CValue& out) {
  const CScopedRestore displayRow(&m_nDisplayRow);
  m_nDisplayRow = row;
  const bool keepType = ConvertForDisplay(raw, out);
  const uint8_t type = out.GetTypeCode();
  const bool binary = type == kTypeBinary || type == kTypeBinary + 1;
  const bool makeText = mode == 2 || (!keepType && !(mode == 1 && binary));
  if (!makeText || CValue::IsTextType(type) || out.IsEmpty()) return;
  CRefString text;
  if (CValue::CopyAsString(out, 0, nullptr, text) != kValueDone) return;
  RequireRefOk(out.SetText(text.GetText() ? text.GetText() : u""));
}

// ---- Saved values of memory rows ----------------------------------------------------

void CTableColumn::SaveColumnValues(int32_t column) {
  CTableControl* table = GetTable();
  if (!table) return;
  qz::SaveColumnValues(*table, column, m_oSavedValues);
}

bool CTableColumn::RestoreColumnValues(int32_t column) {
  CTableControl* table = GetTable();
  if (!table || !qz::RestoreColumnValues(*table, column, m_oSavedValues)) return false;
  SelectCurrentInCombo();
  return true;
}

// ---- Caption cell -------------------------------------------------------------------

CHeaderCell* CTableColumn::GetCaptionCell() {
  CTableControl* table = GetTable();
  CHeaderGroupStore* groups = table ? table->GetHeaderGroups(false) : nullptr;
  const int32_t index = GetColumnIndex();
  if (!groups || index < 0) return nullptr;
  return groups->GetCaptionCell(table->GetDisplayPosition(index));
}

void CTableColumn::UpdateCaptionCell() {
  // Pages with flag 3 keep the grid's captions apart from the columns'.
  IPageSite* page = GetPage();
  if (page && (page->GetFlagsWord() & cell_attributes::kPageFlag3) != 0) return;
  CHeaderCell* cell = GetCaptionCell();
  if (!cell) return;
  COwnedString caption;
  GetCaptionText(caption);
  cell->SetCaption(caption.GetText() ? caption.GetText() : u"");
}

void CTableColumn::SetProperty96(const CValue& value) {
  SetCaption(value);
  UpdateCaptionCell();
}

}  // namespace qz
