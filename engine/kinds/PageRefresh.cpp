// The page: its value and title are refreshed as its caption.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CPageRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    if (ref.m_nProperty == 1 || ref.m_nProperty == 17) ref.m_nProperty = 3;
    return kRefreshAccepted;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRulePage() {
  static const CPageRefreshRule rule;
  return rule;
}

}  // namespace qz
