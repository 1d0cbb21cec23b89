// Check box options, list items, banner items, switch options and tree elements: their
// owner refreshes the same part whole.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

int32_t MoveOwnerItemToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  return refresh::MoveTo(element, ref, element->GetOwner(), ref.WithProperty(-1));
}

}  // namespace

const CKindRefreshRule& RefreshRuleOwnerItem() {
  return RefreshRuleOfStages<&refresh::AcceptEvery, &MoveOwnerItemToShown>();
}

}  // namespace qz
