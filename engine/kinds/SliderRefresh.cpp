// Sliders: value and bounds refresh the whole slider; else their look.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplySlider(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  int32_t& p = ref.m_nProperty;
  if (refresh::IsOneOf(p, {kPropValue, kPropMinimum, kPropMaximum, kPropLowerValue, kPropUpperValue})) {
    p = -1;
    return kRefreshAccepted;
  }
  return refresh::AcceptInClass(p, kPropClassPosition | kPropClassVisibility);
}

}  // namespace

const CKindRefreshRule& RefreshRuleSlider() { return RefreshRuleOfStages<&ApplySlider>(); }

}  // namespace qz
