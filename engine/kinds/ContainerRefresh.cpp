// Internal pages, composite controls, templates, popups and panes: their
// look without the background image.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyContainer(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  return refresh::AcceptInClass(ref.m_nProperty, kPropClassesAll & ~kPropClassFont);
}

}  // namespace

const CKindRefreshRule& RefreshRuleContainer() { return RefreshRuleOfStages<&ApplyContainer>(); }

}  // namespace qz
