// Inline frames: the address and value refresh the displayed value; else the look.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyInlineFrame(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  int32_t& p = ref.m_nProperty;
  if (p == kPropUrl || p == kPropValue) {
    p = kPropDisplayedValue;
    return kRefreshAccepted;
  }
  return refresh::AcceptInClass(p, kPropClassesFrame);
}

}  // namespace

const CKindRefreshRule& RefreshRuleInlineFrame() { return RefreshRuleOfStages<&ApplyInlineFrame>(); }

}  // namespace qz
