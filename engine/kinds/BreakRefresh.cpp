// Breaks: the owner refreshes its rows.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

class CBreakRefreshRule final : public CAcceptingRefreshRule {
 public:
  int32_t MoveToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    return refresh::MoveTo(element, ref, element->GetOwner(), CPropertyRef::Form2(-1));
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleBreak() {
  static const CBreakRefreshRule rule;
  return rule;
}

}  // namespace qz
