// Tab panes: caption, title, tooltip and HTML caption; visibility and state refresh
// the tab control.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

int32_t ApplyTabPane(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  const int32_t p = ref.m_nProperty;
  if (refresh::IsOneOf(p, {3, 17, 39, 96})) return kRefreshAccepted;
  if (refresh::IsOneOf(p, {12, 18, 116, 117})) {
    if (CElement* enclosing = element->FindEnclosing(0)) page.RecordChange(enclosing, CPropertyRef::Plain(1));
    return kRefreshAccepted;
  }
  return kRefreshRefused;
}

}  // namespace

const CKindRefreshRule& RefreshRuleTabPane() { return RefreshRuleOfStages<&ApplyTabPane>(); }

}  // namespace qz
