// The list as the cells of a table column.
#include "controls/lists/list/ListColumnCells.h"

#include "controls/framework/registry/PropertyList.h"

namespace qz {

bool CListColumnCells::IsValueAttribute(CElement* /*control*/, int32_t& property) const {
  if (property == kPropInitialContent) {
    property = kPropContent;
    return true;
  }
  return property == kPropContent;
}

namespace {

class CListOwnColumnCells final : public CListColumnCells {};

}  // namespace

const CKindColumnCells& ColumnCellsList() {
  static const CListOwnColumnCells cells;
  return cells;
}

}  // namespace qz
