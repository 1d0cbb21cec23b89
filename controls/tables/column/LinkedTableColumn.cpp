// The tree-view table's column (LinkedTableColumn.h).
#include "controls/tables/column/LinkedTableColumn.h"

#include "controls/framework/refs/SubElementRefs.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/PropNomImplemente.h"

namespace qz {

// Without a table the answer is false before the base rule is asked; the null test must stay
// first, as the next check calls the table.
bool CLinkedTableColumn::AcceptsInput(int32_t mode) {
  CTableControl* table = GetTable();
  if (!table) return false;
  // All three conditions must hold to refuse: a check box tree column asked with mode 0 still gets
  // the base answer.
  if (mode == 2 && GetCellKind() == kTypeCheckBox && table->IsTreeColumn(this)) return false;
  return CTableColumn::AcceptsInput(mode);
}

// Called by MakeCellReference, which has already ruled out a null table and negative indexes, so
// LoadCellFromItem and StoreCellToItem work on tree rows through this override.
CElement* CLinkedTableColumn::CreateCellReference(CTableControl& table, int64_t row, int32_t column) {
  return new CTreeRowCellRef(&table, row, column);
}

// The table's own properties; outside a table the column has none.
#define QZ_LINKED_COLUMN_DEFINE(P)                               \
  void CLinkedTableColumn::SetProperty##P(const CValue& value) { \
    CTableControl* table = GetTable();                           \
    if (!table) PropertyNotImplemented();                        \
    table->SetPropertyByNumber(P, value, 1);                     \
  }                                                              \
  void CLinkedTableColumn::GetProperty##P(CValue& result) {      \
    CTableControl* table = GetTable();                           \
    if (!table) PropertyNotImplemented();                        \
    table->GetPropertyByNumber(P, result);                       \
  }
// Each listed property gets a setter and getter that keep nothing in the column, so a value set
// through one column is the whole table's. PropertyNotImplemented throws, which keeps the null
// table from being used.
QZ_LINKED_COLUMN_TABLE_PROPERTIES(QZ_LINKED_COLUMN_DEFINE)
#undef QZ_LINKED_COLUMN_DEFINE

}  // namespace qz
