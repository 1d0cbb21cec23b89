// HTML texts: the caption is the value; otherwise as a tab control.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/SiteMapRefresh.h"

namespace qz {

namespace {

int32_t ApplyHtmlText(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  if (ref.m_nProperty == 3) ref.m_nProperty = 1;
  if (ref.m_nProperty == 1) return kRefreshAccepted;
  return ApplySiteMapRule(page, element, ref);
}

}  // namespace

const CKindRefreshRule& RefreshRuleHtmlText() { return RefreshRuleOfStages<&ApplyHtmlText>(); }

}  // namespace qz
