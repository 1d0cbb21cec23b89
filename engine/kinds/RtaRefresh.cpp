// Rich text areas: value and title are the HTML caption; caption; their look.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

int32_t ApplyRta(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  int32_t& p = ref.m_nProperty;
  if (IsPropertyInClass(p, 127)) return kRefreshAccepted;
  if (p == 1 || p == 17) {
    p = 96;
    return kRefreshAccepted;
  }
  return p == 3 || p == 96 ? kRefreshAccepted : kRefreshRefused;
}

}  // namespace

const CKindRefreshRule& RefreshRuleRta() { return RefreshRuleOfStages<&ApplyRta>(); }

}  // namespace qz
