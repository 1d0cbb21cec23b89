// Kinds the browser refreshes property by property as they change.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CAcceptRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    (void)ref;
    return kRefreshAccepted;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleAccept() {
  static const CAcceptRefreshRule rule;
  return rule;
}

}  // namespace qz
