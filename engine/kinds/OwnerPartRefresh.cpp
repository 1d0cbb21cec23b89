// Calendar elements and child links: the owner refreshes the same part whole.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

class COwnerPartRefreshRule final : public CKindRefreshRule {
 public:
  int32_t MoveToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    return refresh::MoveTo(element, ref, element->GetOwner(), ref.WithProperty(-1), kRefreshAcceptedHere);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleOwnerPart() {
  static const COwnerPartRefreshRule rule;
  return rule;
}

}  // namespace qz
