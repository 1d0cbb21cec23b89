// Internal pages, cells, composite controls, templates, popups and panes: their
// look without the background image.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CContainerRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    return refresh::AcceptInClass(ref.m_nProperty, 0xDF);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleContainer() {
  static const CContainerRefreshRule rule;
  return rule;
}

}  // namespace qz
