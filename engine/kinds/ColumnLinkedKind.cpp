// The tree-view table's column as the engine meets it (catalogue row 68): the list
// writer's answers of a plain column.
#include "controls/tables/column/LinkedTableColumn.h"
#include "engine/kinds/TableKind.h"

namespace qz {

namespace column_linked_kind {

class CLinkedTableColumnKind final : public CLinkedTableColumn,
                                     public CTableColumnAjax,
                                     public IAjaxColumnOwner,
                                     public ITrackedKind {
 public:
  // Row 68: an edit column without a name.
  explicit CLinkedTableColumnKind(CElement* owner) : CLinkedTableColumn(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  CElement* GetColumnTable() override { return GetOwner(); }
  int32_t GetColumnIndex() override { return CTableColumn::GetColumnIndex(); }

 protected:
  CTableColumn& Column() override { return *this; }
};

}  // namespace column_linked_kind

int32_t CreateLinkedTableColumn(CElement** out, CElement* parent) {
  *out = new column_linked_kind::CLinkedTableColumnKind(parent);
  return 1;
}

}  // namespace qz
