// The check box as the cells of a table column (KindColumnCells.h): on or off, like
// the switch's, and a column of check boxes is not searched.
#include "controls/framework/registry/KindColumnCells.h"

namespace qz {

namespace {

class CCheckBoxColumnCells final : public COnOffColumnCells {
 public:
  void ApplyColumnDefaults(CColumnDefaults& column, CElement* /*control*/) const override {
    column.bSearchable = false;
  }
};

}  // namespace

const CKindColumnCells& ColumnCellsCheckBox() {
  static const CCheckBoxColumnCells cells;
  return cells;
}

}  // namespace qz
