// Tree views: a whole refresh, a state change as a whole refresh, their look.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyTreeView(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  int32_t& p = ref.m_nProperty;
  if (p == -1) return kRefreshAccepted;
  if (refresh::IsStateProperty(p)) {
    p = -1;
    return kRefreshAccepted;
  }
  return refresh::AcceptInClass(p, kPropClassesButPlane);
}

}  // namespace

const CKindRefreshRule& RefreshRuleTreeView() { return RefreshRuleOfStages<&ApplyTreeView>(); }

}  // namespace qz
