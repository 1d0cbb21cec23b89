// Social network links: the value (in display mode 3 only) is the displayed value;
// else size and position.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

namespace {

int32_t ApplySocialNetwork(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  int32_t& p = ref.m_nProperty;
  if (p != kPropValue) return refresh::AcceptInClass(p, kPropClassPosition | kPropClassVisibility);
  ITrackedKind* kind = refresh::TrackedKindOf(element);
  if (!kind || kind->GetSocialMode() != 3) return kRefreshRefused;
  p = kPropDisplayedValue;
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRuleSocialNetwork() { return RefreshRuleOfStages<&ApplySocialNetwork>(); }

}  // namespace qz
