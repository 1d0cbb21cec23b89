#pragma once
// The rule of calendars, organizers and schedulers: a state change, or any change
// outside their size, position and visibility, refreshes them whole.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

inline int32_t ApplyPlannerRule(IRefreshContext& /*page*/, CElement*& /*element*/, CPropertyRef& ref) {
  int32_t& p = ref.m_nProperty;
  if (refresh::IsStateProperty(p) || !IsPropertyInClass(p, kPropClassesFrame & ~kPropClassSize)) p = -1;
  return kRefreshAccepted;
}

}  // namespace qz
