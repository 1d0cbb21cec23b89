// Tree views: a whole refresh, a state change as a whole refresh, their look.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CTreeViewRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    int32_t& p = ref.m_nProperty;
    if (p == -1) return kRefreshAccepted;
    if (refresh::IsStateProperty(p)) {
      p = -1;
      return kRefreshAccepted;
    }
    return refresh::AcceptInClass(p, 127);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleTreeView() {
  static const CTreeViewRefreshRule rule;
  return rule;
}

}  // namespace qz
