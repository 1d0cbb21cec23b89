// Hs controls: their size, position, visibility, look, value and property 72.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

class CHsRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    const int32_t p = ref.m_nProperty;
    return IsPropertyInClass(p, 31) || p == 1 || p == 72 ? kRefreshAccepted : kRefreshRefused;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleHs() {
  static const CHsRefreshRule rule;
  return rule;
}

}  // namespace qz
