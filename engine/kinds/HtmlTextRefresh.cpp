// HTML texts: the caption is the value; otherwise as a tab control.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/SiteMapRefresh.h"

namespace qz {

namespace {

int32_t ApplyHtmlText(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  if (ref.m_nProperty == kPropCaption) ref.m_nProperty = kPropValue;
  if (ref.m_nProperty == kPropValue) return kRefreshAccepted;
  return ApplySiteMapRule(page, element, ref);
}

}  // namespace

const CKindRefreshRule& RefreshRuleHtmlText() { return RefreshRuleOfStages<&ApplyHtmlText>(); }

}  // namespace qz
