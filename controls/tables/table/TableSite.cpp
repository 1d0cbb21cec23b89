// The table as the site of the controls it repeats once per row (IElementSite): which
// column holds a control's property row by row, and the row a control is being shown
// in.
#include "controls/framework/element/Element.h"
#include "controls/framework/registry/PropertyList.h"
#include "controls/tables/TableColumnHost.h"
#include "controls/tables/column/CellTableColumn.h"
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

}  // namespace qz
