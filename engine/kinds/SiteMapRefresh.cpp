// Site maps: their look, and a state change as visibility plus displayed value.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/SiteMapRefresh.h"

namespace qz {

const CKindRefreshRule& RefreshRuleSiteMap() { return RefreshRuleOfStages<&ApplySiteMapRule>(); }

}  // namespace qz
