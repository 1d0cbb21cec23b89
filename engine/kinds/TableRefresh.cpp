// Tables: the caption and title refresh the caption; the rest as a looper.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/ListLikeRefresh.h"

namespace qz {

namespace {

int32_t ApplyTable(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  if (ref.m_nProperty == kPropCaption || ref.m_nProperty == kPropTitle) {
    ref.m_nProperty = kPropCaption;
    return kRefreshAccepted;
  }
  return ApplyLooperRule(page, element, ref);
}

}  // namespace

const CKindRefreshRule& RefreshRuleTable() { return RefreshRuleOfStages<&ApplyTable>(); }

}  // namespace qz
