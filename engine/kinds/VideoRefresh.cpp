// Videos: the value refreshes the whole video; else as a rating.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/RatingRefresh.h"

namespace qz {

namespace {

int32_t ApplyVideo(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  if (ref.m_nProperty == kPropValue) {
    ref.m_nProperty = -1;
    return kRefreshAccepted;
  }
  return ApplyRatingRule(page, element, ref);
}

}  // namespace

const CKindRefreshRule& RefreshRuleVideo() { return RefreshRuleOfStages<&ApplyVideo>(); }

}  // namespace qz
