// Check box options, list items, banner items, switch options and tree elements: their
// owner refreshes the same part whole.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

class COwnerItemRefreshRule final : public CAcceptingRefreshRule {
 public:
  int32_t MoveToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    return refresh::MoveTo(element, ref, element->GetOwner(), ref.WithProperty(-1));
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleOwnerItem() {
  static const COwnerItemRefreshRule rule;
  return rule;
}

}  // namespace qz
