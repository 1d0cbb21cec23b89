#pragma once
// The rule site maps share with tab controls and HTML texts: their look; a state change
// refreshes the visibility and the displayed value; anything else is refused.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

inline int32_t ApplySiteMapRule(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  int32_t& p = ref.m_nProperty;
  if (IsPropertyInClass(p, kPropClassesButPlane)) return kRefreshAccepted;
  if (refresh::IsStateProperty(p)) {
    page.RecordChange(element, CPropertyRef::Plain(kPropVisible));
    p = kPropDisplayedValue;
    return kRefreshAccepted;
  }
  return kRefreshRefused;
}

}  // namespace qz
