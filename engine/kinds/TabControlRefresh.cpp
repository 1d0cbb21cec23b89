// Tab controls: the value (the current pane) is refreshed; the rest as a site map.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/SiteMapRefresh.h"

namespace qz {

namespace {

class CTabControlRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    if (ref.m_nProperty == 1) return kRefreshAccepted;
    return ApplySiteMapRule(page, element, ref);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleTabControl() {
  static const CTabControlRefreshRule rule;
  return rule;
}

}  // namespace qz
