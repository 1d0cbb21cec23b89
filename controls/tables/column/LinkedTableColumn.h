#pragma once
// CLinkedTableColumn: the column of a tree-view table (type code 68). It has no fields
// of its own: its heights and tree options (properties 72, 87, 88) are its table's, its
// cells are reached through tree-view cell references, and the check-box column that
// draws the tree refuses the browser's input.
#include <cstdint>

#include "controls/framework/registry/ControlTypeList.h"
#include "controls/tables/column/TableColumn.h"

namespace qz {

class CLinkedTableColumn : public CTableColumn {
 public:
  // An edit column unless the kind is given (the tree-view table gives the page
  // description's kind).
  explicit CLinkedTableColumn(CElement* owner, const char16_t* name = nullptr, int32_t kind = kTypeEdit)
      : CTableColumn(owner, name, kind) {}

  int32_t GetTypeCode() const override { return 68; }
  uint32_t GetObjectSize() override { return sizeof(*this); }

  // False outside a table and, in mode 2, for the check-box column that is its
  // table's tree column; otherwise the plain column's rule.
  bool AcceptsInput(int32_t mode = 0) override;
  CElement* CreateCellReference(CTableControl& table, int64_t row, int32_t column) override;

#define QZ_LINKED_COLUMN_TABLE_PROPERTIES(X) X(72) X(87) X(88)
#define QZ_LINKED_COLUMN_DECLARE(P)                  \
  void SetProperty##P(const CValue& value) override; \
  void GetProperty##P(CValue& result) override;
  QZ_LINKED_COLUMN_TABLE_PROPERTIES(QZ_LINKED_COLUMN_DECLARE)
#undef QZ_LINKED_COLUMN_DECLARE
};

}  // namespace qz
