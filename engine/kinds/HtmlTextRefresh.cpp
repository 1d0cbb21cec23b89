// HTML texts: the caption is the value; otherwise as a tab control.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/SiteMapRefresh.h"

namespace qz {

namespace {

class CHtmlTextRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    if (ref.m_nProperty == 3) ref.m_nProperty = 1;
    if (ref.m_nProperty == 1) return kRefreshAccepted;
    return ApplySiteMapRule(page, element, ref);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleHtmlText() {
  static const CHtmlTextRefreshRule rule;
  return rule;
}

}  // namespace qz
