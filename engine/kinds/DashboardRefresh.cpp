// Dashboards: their look; properties 100 to 105 refresh the whole dashboard.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

class CDashboardRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    int32_t& p = ref.m_nProperty;
    if (IsPropertyInClass(p, 127)) return kRefreshAccepted;
    if (refresh::InRange(p, 100, 105)) {
      p = -1;
      return kRefreshAccepted;
    }
    return kRefreshRefused;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleDashboard() {
  static const CDashboardRefreshRule rule;
  return rule;
}

}  // namespace qz
