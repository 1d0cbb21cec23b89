// Hs controls: their size, position, visibility, look, value and property 72.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

int32_t ApplyHs(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  const int32_t p = ref.m_nProperty;
  return IsPropertyInClass(p, kPropClassesFrame | kPropClassColours) || p == kPropValue || p == kPropCollapsed
             ? kRefreshAccepted
             : kRefreshRefused;
}

}  // namespace

const CKindRefreshRule& RefreshRuleHs() { return RefreshRuleOfStages<&ApplyHs>(); }

}  // namespace qz
