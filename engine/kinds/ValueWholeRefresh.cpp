// Check boxes, maps and switches: a value change refreshes the whole control.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CValueWholeRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    if (ref.m_nProperty == 1) ref.m_nProperty = -1;
    return kRefreshAccepted;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleValueWhole() {
  static const CValueWholeRefreshRule rule;
  return rule;
}

}  // namespace qz
