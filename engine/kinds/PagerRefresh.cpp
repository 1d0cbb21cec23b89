// Pagers: anything but their look refreshes the value.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

namespace {

class CPagerRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    if (!IsPropertyInClass(ref.m_nProperty, 127)) ref.m_nProperty = 1;
    return kRefreshAccepted;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRulePager() {
  static const CPagerRefreshRule rule;
  return rule;
}

}  // namespace qz
