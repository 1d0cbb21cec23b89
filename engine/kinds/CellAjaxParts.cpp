// Cell controls: the common parts; as a table column's cells, a cell carries no value
// but the cell control's code for the row.
#include "engine/ajax/KindAjaxParts.h"

#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxRenderer.h"

namespace qz {

namespace {

class CCellAjaxParts final : public CKindAjaxParts {
 public:
  bool CellsCarryValue() const override { return false; }
  // A row that carries its index has its cells' code written by the browser's copy.
  void AfterCell(CAjaxAnswerWriter& writer, CElement* column, int64_t /*row*/,
                 const CAjaxRowContext& context) const override {
    constexpr int32_t kCodeCell = 0;
    if (!context.bHasRowIndex) writer.WriteCodeBlock(column, kCodeCell, &context);
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsCell() {
  static const CCellAjaxParts parts;
  return parts;
}

}  // namespace qz
