// Calendar elements and child links: the owner refreshes the same part whole.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

int32_t MoveOwnerPartToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  return refresh::MoveTo(element, ref, element->GetOwner(), ref.WithProperty(-1), kRefreshAcceptedHere);
}

}  // namespace

const CKindRefreshRule& RefreshRuleOwnerPart() { return RefreshRuleOfStages<nullptr, &MoveOwnerPartToShown>(); }

}  // namespace qz
