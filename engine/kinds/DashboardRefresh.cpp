// Dashboards: their look; properties 100 to 105 refresh the whole dashboard.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

int32_t ApplyDashboard(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  // Bound by reference, so the -1 stored below reaches the caller in place of the single property;
  // a copy would lose it.
  int32_t& p = ref.m_nProperty;
  // Properties of these classes leave here with their own number kept.
  if (IsPropertyInClass(p, kPropClassesButPlane)) return kRefreshAccepted;
  if (refresh::InRange(p, kPropColumns, kPropSpacingY)) {
    p = -1;
    return kRefreshAccepted;
  }
  return kRefreshRefused;
}

}  // namespace

const CKindRefreshRule& RefreshRuleDashboard() { return RefreshRuleOfStages<&ApplyDashboard>(); }

}  // namespace qz
