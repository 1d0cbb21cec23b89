// Buttons: the value is refreshed as the caption.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyButton(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  if (ref.m_nProperty == kPropValue) ref.m_nProperty = kPropCaption;
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRuleButton() { return RefreshRuleOfStages<&ApplyButton>(); }

}  // namespace qz
