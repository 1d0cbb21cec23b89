// Row and cell references: the enclosing table refreshes the row.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

namespace {

// Climbs from the element's owner to the nearest table and moves the refresh there, to the row the
// tracked kind reports, or -1 if the element is no tracked kind. Without a table above, MoveTo
// gets null.
int32_t MoveCellRefToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  ITrackedKind* kind = refresh::TrackedKindOf(element);
  CElement* table = element->GetOwner();
  while (table && !refresh::IsTableElement(table)) table = table->GetOwner();
  return refresh::MoveTo(element, ref, table, CPropertyRef::Form0(kind ? kind->GetRowIndex() : -1, -1));
}

}  // namespace

const CKindRefreshRule& RefreshRuleCellRef() {
  return RefreshRuleOfStages<&refresh::AcceptEvery, &MoveCellRefToShown>();
}

}  // namespace qz
