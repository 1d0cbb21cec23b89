// Links: the value is the address when the link says so, else the caption.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyLink(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  constexpr uint32_t kOptionValueIsAddress = 1;
  (void)page;
  if (ref.m_nProperty == kPropValue)
    ref.m_nProperty = (refresh::OptionsOf(element) & kOptionValueIsAddress) ? kPropUrl : kPropCaption;
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRuleLink() { return RefreshRuleOfStages<&ApplyLink>(); }

}  // namespace qz
