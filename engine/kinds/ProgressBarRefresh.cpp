// Progress bars: value and bounds refresh the whole bar; tooltip; else the look.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyProgressBar(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  int32_t& p = ref.m_nProperty;
  if (p == kPropValue || p == kPropMinimum || p == kPropMaximum) {
    p = -1;
    return kRefreshAccepted;
  }
  if (p == kPropTooltip) return kRefreshAccepted;
  return refresh::AcceptInClass(p, kPropClassesButPlane);
}

}  // namespace

const CKindRefreshRule& RefreshRuleProgressBar() { return RefreshRuleOfStages<&ApplyProgressBar>(); }

}  // namespace qz
