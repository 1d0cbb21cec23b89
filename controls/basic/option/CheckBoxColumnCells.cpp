// The check box as the cells of a table column (KindColumnCells.h): on or off, like
// the switch's, and a column of check boxes is not searched.
#include "controls/framework/registry/KindColumnCells.h"
#include "controls/tables/column/TableColumn.h"

namespace qz {

namespace {

class CCheckBoxColumnCells final : public COnOffColumnCells {
 public:
  void ApplyColumnDefaults(CTableColumn& column, CElement* /*control*/) const override {
    column.SetColumnFlag(kColumnSearchable, false);
  }
};

}  // namespace

const CKindColumnCells& ColumnCellsCheckBox() {
  static const CCheckBoxColumnCells cells;
  return cells;
}

}  // namespace qz
