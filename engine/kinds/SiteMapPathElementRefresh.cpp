// Site map path elements: the path refreshes its displayed value.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

class CSiteMapPathElementRefreshRule final : public CKindRefreshRule {
 public:
  int32_t MoveToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    return refresh::MoveTo(element, ref, element->GetOwner(), CPropertyRef::Plain(21), kRefreshAcceptedHere);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleSiteMapPathElement() {
  static const CSiteMapPathElementRefreshRule rule;
  return rule;
}

}  // namespace qz
