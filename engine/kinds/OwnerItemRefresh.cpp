// Check box options, list items, banner items and switch options: their owner
// refreshes the same part whole.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

class COwnerItemRefreshRule final : public CKindRefreshRule {
 public:
  int32_t MoveToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    return refresh::MoveTo(element, ref, element->GetOwner(), ref.WithProperty(-1));
  }
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    (void)ref;
    return kRefreshAccepted;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleOwnerItem() {
  static const COwnerItemRefreshRule rule;
  return rule;
}

}  // namespace qz
