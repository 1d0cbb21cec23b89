// Site map path elements: the path refreshes its displayed value.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

int32_t MoveSiteMapPathElementToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  return refresh::MoveTo(element, ref, element->GetOwner(), CPropertyRef::Plain(kPropDisplayedValue),
                         kRefreshAcceptedHere);
}

}  // namespace

const CKindRefreshRule& RefreshRuleSiteMapPathElement() {
  return RefreshRuleOfStages<nullptr, &MoveSiteMapPathElementToShown>();
}

}  // namespace qz
