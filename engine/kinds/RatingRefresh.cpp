// Ratings: their size and position, value, caption and HTML caption.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/RatingRefresh.h"

namespace qz {

const CKindRefreshRule& RefreshRuleRating() { return RefreshRuleOfStages<&ApplyRatingRule>(); }

}  // namespace qz
