// Check boxes, maps and switches: a value change refreshes the whole control.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyValueWhole(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  if (ref.m_nProperty == kPropValue) ref.m_nProperty = -1;
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRuleValueWhole() { return RefreshRuleOfStages<&ApplyValueWhole>(); }

}  // namespace qz
