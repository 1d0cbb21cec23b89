/*
 * Sorts an array of value pointers in place, handing the list itself to static callbacks as their
 * context, while its owner decides the order.
 */
#include "foundation/values/ValueSortList.h"

#include "foundation/containers/SortByCallbacks.h"
#include "foundation/values/Value.h"

namespace qz {

void CValueSortList::SortValues() {
  if (m_pOwner == nullptr) return;
  SortByCallbacks(this, Count(), &CompareEntries, &SwapEntries);
}

int CValueSortList::CompareEntries(void* context, int32_t i, int32_t j) {
  auto* list = static_cast<CValueSortList*>(context);
  return list->m_pOwner->CompareValues(*(*list)[i], *(*list)[j], list->GetOption());
}

void CValueSortList::SwapEntries(void* context, int32_t i, int32_t j) {
  auto* list = static_cast<CValueSortList*>(context);
  // Exchanges the pointers, not the values, then has the owner exchange the same two indexes.
  CValue* value = (*list)[i];
  (*list)[i] = (*list)[j];
  (*list)[j] = value;
  list->m_pOwner->SwapParallelEntries(i, j);
}

}  // namespace qz
