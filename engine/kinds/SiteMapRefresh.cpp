// Site maps: their look, and a state change as visibility plus displayed value.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/SiteMapRefresh.h"

namespace qz {

namespace {

class CSiteMapRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    return ApplySiteMapRule(page, element, ref);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleSiteMap() {
  static const CSiteMapRefreshRule rule;
  return rule;
}

}  // namespace qz
