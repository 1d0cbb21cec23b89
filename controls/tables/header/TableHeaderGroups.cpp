// The table's header grid: made on first need, forgotten by the table on destruction.
#include "controls/tables/header/HeaderGroupStore.h"
#include "controls/tables/table/TableControl.h"

namespace qz {

CHeaderGroupStore* CTableControl::GetHeaderGroups(bool create) {
  if (!m_pHeaderGroups.pStore && create) m_pHeaderGroups.pStore = new CHeaderGroupStore(this);
  return m_pHeaderGroups.pStore;
}

CTableControl::CHeaderGroupsHolder::~CHeaderGroupsHolder() {
  if (!pStore) return;
  pStore->DetachTable();
  pStore->Release();
}

}  // namespace qz
