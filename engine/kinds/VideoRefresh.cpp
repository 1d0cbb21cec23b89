// Videos: the value refreshes the whole video; else as a rating.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/RatingRefresh.h"

namespace qz {

namespace {

class CVideoRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    if (ref.m_nProperty == 1) {
      ref.m_nProperty = -1;
      return kRefreshAccepted;
    }
    return ApplyRatingRule(page, element, ref);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleVideo() {
  static const CVideoRefreshRule rule;
  return rule;
}

}  // namespace qz
