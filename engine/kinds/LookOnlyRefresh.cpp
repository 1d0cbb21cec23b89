// Applets, menus and webcams: only their size, position, visibility and look.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CLookOnlyRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    return refresh::AcceptInClass(ref.m_nProperty, 15);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleLookOnly() {
  static const CLookOnlyRefreshRule rule;
  return rule;
}

}  // namespace qz
