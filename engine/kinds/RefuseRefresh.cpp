// Kinds whose changes the browser cannot refresh: every stage keeps the defaults, so
// nothing of the kind is refreshed by itself.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

const CKindRefreshRule& RefreshRuleRefuse() { return RefreshRuleOfStages<nullptr>(); }

}  // namespace qz
