// Combo boxes: one inside a table is refreshed with its table.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

int32_t MoveComboToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  CElement* enclosing = element->FindEnclosing(0);
  if (enclosing && IsTableKind(enclosing->GetTypeCode())) {
    return refresh::MoveTo(element, ref, enclosing, CPropertyRef::Form2(-1));
  }
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRuleCombo() { return RefreshRuleOfStages<&refresh::AcceptEvery, &MoveComboToShown>(); }

}  // namespace qz
