// The inner parts of internal pages and templates: background colour and cursor.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyContentPart(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  const int32_t p = ref.m_nProperty;
  return p == kPropBackColour || p == kPropMouseCursor ? kRefreshAccepted : kRefreshRefused;
}

}  // namespace

const CKindRefreshRule& RefreshRuleContentPart() { return RefreshRuleOfStages<&ApplyContentPart>(); }

}  // namespace qz
