// Pagers: anything but their look refreshes the value.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

int32_t ApplyPager(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  if (!IsPropertyInClass(ref.m_nProperty, kPropClassesButPlane)) ref.m_nProperty = kPropValue;
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRulePager() { return RefreshRuleOfStages<&ApplyPager>(); }

}  // namespace qz
