// Horizontal rules: only their look.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyHorizontalRule(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  return refresh::AcceptInClass(ref.m_nProperty, 4);
}

}  // namespace

const CKindRefreshRule& RefreshRuleHorizontalRule() { return RefreshRuleOfStages<&ApplyHorizontalRule>(); }

}  // namespace qz
