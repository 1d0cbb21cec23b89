// Applets, menus and webcams: only their size, position, visibility and look.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyLookOnly(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  return refresh::AcceptInClass(ref.m_nProperty, kPropClassesFrame);
}

}  // namespace

const CKindRefreshRule& RefreshRuleLookOnly() { return RefreshRuleOfStages<&ApplyLookOnly>(); }

}  // namespace qz
