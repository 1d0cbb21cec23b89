// The table as the site of the controls it repeats once per row (IElementSite): which
// column holds a control's property row by row, and the row a control is being shown
// in; and the row attribute storage over those columns (CRowAttributeStorage).
#include "controls/framework/element/Element.h"
#include "controls/framework/registry/PropertyList.h"
#include "controls/tables/TableColumnHost.h"
#include "controls/tables/column/CellTableColumn.h"
#include "controls/tables/column/RowControls.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"

namespace qz {

namespace table_site {

// Where an element lies in a table: the column it belongs to (the column itself, its
// cell control or what that holds; null: none) and the band of a break that holds it
// (null: none).
struct CPlaceInTable {
  CTableColumn* pColumn = nullptr;
  IBandColumnHost* pBand = nullptr;
};

bool IsSameOrBelow(const CElement& element, const CElement* container) {
  for (const CElement* e = &element; e; e = e->GetOwner()) {
    if (e == container) return true;
  }
  return false;
}

// The element shown through the column's cells: the cell of a cell-kind column (with
// every control inside it), else the control that takes a row's values.
CElement* ShownControlOf(CTableColumn& column) {
  if (column.AsCellTableColumn()) return column.GetCellControl();
  return column.GetCellAttributeControl();
}

// The element's place below the table; false when the table does not hold it.
bool PlaceOf(CTableControl& table, CElement& element, CPlaceInTable& place) {
  if (&element == &table) return false;
  CElement* below = &element;
  for (CElement* owner = element.GetOwner(); owner; below = owner, owner = owner->GetOwner()) {
    if (owner != &table) continue;
    place.pColumn = below->AsColumn();
    if (!place.pColumn) place.pBand = dynamic_cast<IBandColumnHost*>(below);
    return true;
  }
  return false;
}

// The host that keeps the attribute columns of an element of the table: the cell-kind
// column holding it, the break band holding it, else the table.
ITableColumnHost& HostOf(CTableControl& table, CElement& element) {
  CPlaceInTable place;
  if (PlaceOf(table, element, place)) {
    if (place.pColumn) {
      if (CCellTableColumn* cells = place.pColumn->AsCellTableColumn()) return *cells;
    } else if (place.pBand) {
      return place.pBand->BandColumnHost();
    }
  }
  return table;
}

}  // namespace table_site

CElement* CTableControl::FindKindControl(CElement& element, int32_t kind) {
  table_site::CPlaceInTable place;
  if (!table_site::PlaceOf(*this, element, place)) return nullptr;
  ITableColumnHost* host = this;
  if (CTableColumn* column = place.pColumn) {
    CCellTableColumn* cells = column->AsCellTableColumn();
    // The column keeps the value of the control that shows its cells.
    if (&element == column || &element == column->GetCellAttributeControl()) {
      return kind == kPropValue ? column : nullptr;
    }
    // The controls inside a cell-kind column's cell have their attribute columns
    // through that column; what else lies inside a column's control is the control's.
    if (!cells) return nullptr;
    host = cells;
  } else if (place.pBand) {
    host = &place.pBand->BandColumnHost();
  }
  // A control of the rows keeps its own value row by row: no column stands for it.
  if (kind == kPropValue) return nullptr;
  int32_t index = -1;
  return host->FindAttributeColumn(&element, kind, index);
}

bool CTableControl::RepeatsElement(CElement& element) {
  table_site::CPlaceInTable place;
  return table_site::PlaceOf(*this, element, place);
}

bool CTableControl::GetShownRow(CElement& element, int64_t& row) {
  if (!RepeatsElement(element)) return false;
  for (CTableColumn* column : m_tabColumns) {
    const int64_t shown = column->GetDisplayRow();
    if (shown < 0) continue;
    if (&element == column || table_site::IsSameOrBelow(element, table_site::ShownControlOf(*column))) {
      row = shown;
      return true;
    }
  }
  return false;
}

void CTableControl::OnControlBound(CElement& control) {
  // A column keeps the values of the control that shows its cells; what else lies in a
  // column belongs to that control, unless the column is of the cell kind.
  table_site::CPlaceInTable place;
  if (!table_site::PlaceOf(*this, control, place)) return;
  if (CTableColumn* column = place.pColumn) {
    if (&control == column || &control == column->GetCellAttributeControl() || !column->AsCellTableColumn()) return;
  }
  RegisterRowControl(&table_site::HostOf(*this, control), &control);
}

// ---- Row attribute storage ------------------------------------------------------------

ITableColumnHost& CRowAttributeStorage::HostOf(CElement& control) { return table_site::HostOf(m_rTable, control); }

const char16_t* CRowAttributeStorage::GetName() { return m_rTable.GetName(); }

int64_t CRowAttributeStorage::GetCurrentRow() { return m_rTable.GetCurrentRow(); }

bool CRowAttributeStorage::RowChanged(int64_t row) { return m_rTable.GetRowCells(row) == nullptr; }

bool CRowAttributeStorage::FindValueAttribute(CElement* control, int32_t& index) {
  index = -1;
  if (!control) return false;
  table_site::CPlaceInTable place;
  if (!table_site::PlaceOf(m_rTable, *control, place) || !place.pColumn) return false;
  CTableColumn* column = place.pColumn;
  if (control != column && control != column->GetCellAttributeControl()) return false;
  index = m_rTable.IndexOfColumn(column);
  return index >= 0;
}

CElement* CRowAttributeStorage::FindAttribute(CElement* control, int32_t property, int32_t& index) {
  index = -1;
  if (!control) return nullptr;
  return HostOf(*control).FindAttributeColumn(control, property, index);
}

void CRowAttributeStorage::CreateAttribute(CElement* control, int32_t property, int32_t& index) {
  index = -1;
  if (!control) return;
  if (!HostOf(*control).CreateAttributeColumnFor(control, property, index)) index = -1;
}

void CRowAttributeStorage::SetValue(int32_t index, int64_t row, const CValue& value) {
  static_cast<ITableColumnHost&>(m_rTable).SetCellValue(index, row, value);
}

const CValue* CRowAttributeStorage::GetValue(int32_t index, int64_t row) {
  if (!m_rTable.IsValidColumnIndex(index)) return nullptr;
  return m_rTable.GetCellValuePtr(index, row);
}

}  // namespace qz
