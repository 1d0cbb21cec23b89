// The static texts as the cells of a table column (KindColumnCells.h).
#include "controls/framework/registry/KindColumnCells.h"

namespace qz {

namespace {

// A static text shows the text as it stands.
class CStaticColumnCells final : public CKindColumnCells {
 public:
  bool TakesPlainText(CElement* /*control*/) const override { return true; }
};

// HTML texts reach the browser's scripts as HTML.
class CHtmlColumnCells final : public CKindColumnCells {
 public:
  EClientCellKind ClientCellKind() const override { return EClientCellKind::kHtml; }
};

}  // namespace

const CKindColumnCells& ColumnCellsStatic() {
  static const CStaticColumnCells cells;
  return cells;
}

const CKindColumnCells& ColumnCellsHtml() {
  static const CHtmlColumnCells cells;
  return cells;
}

}  // namespace qz
