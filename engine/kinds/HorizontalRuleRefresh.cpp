// Horizontal rules: only their look.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyHorizontalRule(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  // Membership of this one class decides alone, so the page and the element are not consulted and
  // no further change is recorded here.
  return refresh::AcceptInClass(ref.m_nProperty, kPropClassVisibility);
}

}  // namespace

const CKindRefreshRule& RefreshRuleHorizontalRule() { return RefreshRuleOfStages<&ApplyHorizontalRule>(); }

}  // namespace qz
