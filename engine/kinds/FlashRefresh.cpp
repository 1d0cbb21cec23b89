// Animations: their size, position, visibility and look, value and caption.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

int32_t ApplyFlash(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  const int32_t p = ref.m_nProperty;
  return IsPropertyInClass(p, kPropClassesFrame) || p == kPropValue || p == kPropCaption ? kRefreshAccepted
                                                                                         : kRefreshRefused;
}

}  // namespace

const CKindRefreshRule& RefreshRuleFlash() { return RefreshRuleOfStages<&ApplyFlash>(); }

}  // namespace qz
