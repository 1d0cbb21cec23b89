// Animations: their size, position, visibility and look, value and caption.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

class CFlashRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    const int32_t p = ref.m_nProperty;
    return IsPropertyInClass(p, 15) || p == 1 || p == 3 ? kRefreshAccepted : kRefreshRefused;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleFlash() {
  static const CFlashRefreshRule rule;
  return rule;
}

}  // namespace qz
