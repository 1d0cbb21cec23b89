// Rich text areas: value and title are the HTML caption; caption; their look.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

int32_t ApplyRta(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  int32_t& p = ref.m_nProperty;
  if (IsPropertyInClass(p, kPropClassesButPlane)) return kRefreshAccepted;
  if (p == kPropValue || p == kPropTitle) {
    p = kPropHtmlCaption;
    return kRefreshAccepted;
  }
  return p == kPropCaption || p == kPropHtmlCaption ? kRefreshAccepted : kRefreshRefused;
}

}  // namespace

const CKindRefreshRule& RefreshRuleRta() { return RefreshRuleOfStages<&ApplyRta>(); }

}  // namespace qz
