// Tables: the caption and title refresh the caption; the rest as a looper.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/ListLikeRefresh.h"

namespace qz {

namespace {

int32_t ApplyTable(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  if (ref.m_nProperty == 3 || ref.m_nProperty == 17) {
    ref.m_nProperty = 3;
    return kRefreshAccepted;
  }
  return ApplyLooperRule(page, element, ref);
}

}  // namespace

const CKindRefreshRule& RefreshRuleTable() { return RefreshRuleOfStages<&ApplyTable>(); }

}  // namespace qz
