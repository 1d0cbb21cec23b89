// Images, image maps and thumbnails: while an animation runs, a new value or image
// refreshes the whole image.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/tracking/TrackedKind.h"

namespace qz {

namespace {

int32_t ApplyImage(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  int32_t& p = ref.m_nProperty;
  ITrackedKind* kind = refresh::TrackedKindOf(element);
  if ((p == kPropValue || p == kPropImage) && kind && kind->IsAnimationOn()) p = -1;
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRuleImage() { return RefreshRuleOfStages<&ApplyImage>(); }

}  // namespace qz
