// Combo boxes: one inside a table is refreshed with its table.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

class CComboRefreshRule final : public CAcceptingRefreshRule {
 public:
  int32_t MoveToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    CElement* enclosing = element->FindEnclosing(0);
    if (enclosing && IsTableKind(enclosing->GetTypeCode())) {
      return refresh::MoveTo(element, ref, enclosing, CPropertyRef::Form2(-1));
    }
    return kRefreshAccepted;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleCombo() {
  static const CComboRefreshRule rule;
  return rule;
}

}  // namespace qz
