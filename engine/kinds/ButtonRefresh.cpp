// Buttons: the value is refreshed as the caption.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CButtonRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    if (ref.m_nProperty == 1) ref.m_nProperty = 3;
    return kRefreshAccepted;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleButton() {
  static const CButtonRefreshRule rule;
  return rule;
}

}  // namespace qz
