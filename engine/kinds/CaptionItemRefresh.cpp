// Options: the title is refreshed as the caption.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyCaptionItem(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  if (ref.m_nProperty == kPropTitle) ref.m_nProperty = kPropCaption;
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRuleCaptionItem() { return RefreshRuleOfStages<&ApplyCaptionItem>(); }

}  // namespace qz
