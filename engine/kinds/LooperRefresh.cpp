// Loopers: a whole refresh keeps its row form; properties outside the look classes
// refresh the rows; a tooltip change refreshes the rows as well.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/ListLikeRefresh.h"

namespace qz {

const CKindRefreshRule& RefreshRuleLooper() { return RefreshRuleOfStages<&ApplyLooperRule>(); }

}  // namespace qz
