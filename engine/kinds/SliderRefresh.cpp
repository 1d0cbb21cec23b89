// Sliders: value and bounds refresh the whole slider; else their look.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CSliderRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    int32_t& p = ref.m_nProperty;
    if (refresh::IsOneOf(p, {1, 64, 65, 89, 90})) {
      p = -1;
      return kRefreshAccepted;
    }
    return refresh::AcceptInClass(p, 6);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleSlider() {
  static const CSliderRefreshRule rule;
  return rule;
}

}  // namespace qz
