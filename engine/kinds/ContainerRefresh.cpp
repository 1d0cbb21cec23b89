// Internal pages, composite controls, templates, popups and panes: their
// look without the background image.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyContainer(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  return refresh::AcceptInClass(ref.m_nProperty, 0xDF);
}

}  // namespace

const CKindRefreshRule& RefreshRuleContainer() { return RefreshRuleOfStages<&ApplyContainer>(); }

}  // namespace qz
