// Kinds the browser refreshes property by property as they change.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

const CKindRefreshRule& RefreshRuleAccept() { return RefreshRuleOfStages<&refresh::AcceptEvery>(); }

}  // namespace qz
