// Organizers and schedulers: state changes and what is not their look refresh them
// whole.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/PlannerRefresh.h"

namespace qz {

const CKindRefreshRule& RefreshRulePlanner() { return RefreshRuleOfStages<&ApplyPlannerRule>(); }

}  // namespace qz
