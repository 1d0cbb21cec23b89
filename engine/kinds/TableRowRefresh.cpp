// Table rows: the table refreshes the row (its visibility in form 1).
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

namespace {

class CTableRowRefreshRule final : public CAcceptingRefreshRule {
 public:
  int32_t MoveToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    ITrackedKind* kind = refresh::TrackedKindOf(element);
    const int64_t row = kind ? kind->GetRowIndex() : -1;
    const CPropertyRef moved = ref.m_nProperty == 18 ? CPropertyRef::Form1(row, -1) : CPropertyRef::Form0(row, -1);
    return refresh::MoveTo(element, ref, element->GetOwner(), moved);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleTableRow() {
  static const CTableRowRefreshRule rule;
  return rule;
}

}  // namespace qz
