// Tab panes: caption, title, tooltip and HTML caption; visibility and state refresh
// the tab control.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

int32_t ApplyTabPane(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  const int32_t p = ref.m_nProperty;
  if (refresh::IsOneOf(p, {kPropCaption, kPropTitle, kPropTooltip, kPropHtmlCaption})) return kRefreshAccepted;
  if (refresh::IsOneOf(p, {kPropState, kPropVisible, kPropEnabled, kPropGreyed})) {
    if (CElement* enclosing = element->FindEnclosing(0)) page.RecordChange(enclosing, CPropertyRef::Plain(kPropValue));
    return kRefreshAccepted;
  }
  return kRefreshRefused;
}

}  // namespace

const CKindRefreshRule& RefreshRuleTabPane() { return RefreshRuleOfStages<&ApplyTabPane>(); }

}  // namespace qz
