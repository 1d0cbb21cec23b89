// Radio button options: the radio button refreshes its value, or, from the format
// that writes option parts, the whole control for a caption change.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

int32_t MoveRadioOptionToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  constexpr uint32_t kFormatCaptionRefresh = 7153;
  int32_t moved = kPropValue;
  if (ref.m_nProperty == kPropCaption || ref.m_nProperty == kPropHtmlCaption)
    moved = page.GetFormat() >= kFormatCaptionRefresh ? -1 : kPropValue;
  return refresh::MoveTo(element, ref, element->GetOwner(), ref.WithProperty(moved));
}

}  // namespace

const CKindRefreshRule& RefreshRuleRadioOption() {
  return RefreshRuleOfStages<&refresh::AcceptEvery, &MoveRadioOptionToShown>();
}

}  // namespace qz
