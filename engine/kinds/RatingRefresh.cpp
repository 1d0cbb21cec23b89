// Ratings: their size and position, value, caption and HTML caption.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/RatingRefresh.h"

namespace qz {

namespace {

class CRatingRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    return ApplyRatingRule(page, element, ref);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleRating() {
  static const CRatingRefreshRule rule;
  return rule;
}

}  // namespace qz
