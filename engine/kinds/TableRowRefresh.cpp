// Table rows: the table refreshes the row (its visibility in form 1).
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

namespace {

// Moves a change on a table row to the row's owner, with the row number carried in the new
// reference. An element that is no tracked kind gives row -1, and the reference still moves.
int32_t MoveTableRowToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  ITrackedKind* kind = refresh::TrackedKindOf(element);
  const int64_t row = kind ? kind->GetRowIndex() : -1;
  const CPropertyRef moved =
      ref.m_nProperty == kPropVisible ? CPropertyRef::Form1(row, -1) : CPropertyRef::Form0(row, -1);
  return refresh::MoveTo(element, ref, element->GetOwner(), moved);
}

}  // namespace

// The stages are listed in the order accept, then move, and the first filters out no property.
const CKindRefreshRule& RefreshRuleTableRow() {
  return RefreshRuleOfStages<&refresh::AcceptEvery, &MoveTableRowToShown>();
}

}  // namespace qz
