// Breaks: the owner refreshes its rows.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

int32_t MoveBreakToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  // No property is tested here: whichever one changed, MoveTo gets the break's owner and the same
  // Form2(-1) reference, and its result is returned.
  return refresh::MoveTo(element, ref, element->GetOwner(), CPropertyRef::Form2(-1));
}

}  // namespace

const CKindRefreshRule& RefreshRuleBreak() { return RefreshRuleOfStages<&refresh::AcceptEvery, &MoveBreakToShown>(); }

}  // namespace qz
