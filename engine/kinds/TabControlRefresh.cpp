// Tab controls: the value (the current pane) is refreshed; the rest as a site map.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/SiteMapRefresh.h"

namespace qz {

namespace {

int32_t ApplyTabControl(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  if (ref.m_nProperty == kPropValue) return kRefreshAccepted;
  return ApplySiteMapRule(page, element, ref);
}

}  // namespace

const CKindRefreshRule& RefreshRuleTabControl() { return RefreshRuleOfStages<&ApplyTabControl>(); }

}  // namespace qz
