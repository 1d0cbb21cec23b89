// The image as the cells of a table column (KindColumnCells.h).
#include "controls/basic/image/ImageControl.h"
#include "controls/framework/registry/KindColumnCells.h"

namespace qz {

namespace {

class CImageColumnCells final : public CKindColumnCells {
 public:
  // An image column is neither sorted nor searched, and its image takes the column's
  // display kind.
  void ApplyColumnDefaults(CColumnDefaults& column, CElement* control) const override {
    column.bSortable = false;
    column.bSearchable = false;
    column.bImageIntegers = true;
    column.nImageA = 1;
    column.nImageB = 1;
    if (CImageControl* image = control ? control->AsImage() : nullptr) image->SetDisplayKind(kColumnDisplayKind);
  }
  bool KeepsReferencedContent() const override { return true; }
  EClientCellKind ClientCellKind() const override { return EClientCellKind::kImage; }

 private:
  static constexpr uint32_t kColumnDisplayKind = 10;
};

}  // namespace

const CKindColumnCells& ColumnCellsImage() {
  static const CImageColumnCells cells;
  return cells;
}

}  // namespace qz
