// Organizers and schedulers: state changes and what is not their look refresh them
// whole.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/PlannerRefresh.h"

namespace qz {

namespace {

class CPlannerRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    return ApplyPlannerRule(page, element, ref);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRulePlanner() {
  static const CPlannerRefreshRule rule;
  return rule;
}

}  // namespace qz
