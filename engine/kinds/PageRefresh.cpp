// The page: its value and title are refreshed as its caption.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyPage(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  if (ref.m_nProperty == kPropValue || ref.m_nProperty == kPropTitle) ref.m_nProperty = kPropCaption;
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRulePage() { return RefreshRuleOfStages<&ApplyPage>(); }

}  // namespace qz
