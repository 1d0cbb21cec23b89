// Calendars: as organizers; a calendar that is an edit's popup inside a table row is
// refreshed by itself unless its refresh is pending.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"
#include "engine/kinds/PlannerRefresh.h"

namespace qz {

namespace {

class CCalendarRefreshRule final : public CKindRefreshRule {
 public:
  int32_t InTableRow(IRefreshContext& page, CElement*& element, CPropertyRef& ref, CElement* table) const override {
    (void)page;
    CElement* owner = element->GetOwner();
    if (owner && owner->GetTypeCode() == kTypeEdit)
      return refresh::IsRefreshPending(element) ? kRefreshNothing : kRefreshAccepted;
    return CKindRefreshRule::InTableRow(page, element, ref, table);
  }
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    return ApplyPlannerRule(page, element, ref);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleCalendar() {
  static const CCalendarRefreshRule rule;
  return rule;
}

}  // namespace qz
