// Horizontal rules: only their look.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CHorizontalRuleRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    return refresh::AcceptInClass(ref.m_nProperty, 4);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleHorizontalRule() {
  static const CHorizontalRuleRefreshRule rule;
  return rule;
}

}  // namespace qz
