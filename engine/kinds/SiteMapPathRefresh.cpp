// Site map paths: a state change adds a visibility refresh; what is not look is
// refreshed as the displayed value.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

int32_t ApplySiteMapPath(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  int32_t& p = ref.m_nProperty;
  if (IsPropertyInClass(p, kPropClassesButPlane) || p == kPropDisplayedValue) return kRefreshAccepted;
  if (refresh::IsStateProperty(p)) {
    page.RecordChange(element, CPropertyRef::Plain(kPropVisible));
    return kRefreshAccepted;
  }
  p = kPropDisplayedValue;
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRuleSiteMapPath() { return RefreshRuleOfStages<&ApplySiteMapPath>(); }

}  // namespace qz
