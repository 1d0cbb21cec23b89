// Progress bars: value and bounds refresh the whole bar; tooltip; else the look.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CProgressBarRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    int32_t& p = ref.m_nProperty;
    if (p == 1 || p == 64 || p == 65) {
      p = -1;
      return kRefreshAccepted;
    }
    if (p == 39) return kRefreshAccepted;
    return refresh::AcceptInClass(p, 127);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleProgressBar() {
  static const CProgressBarRefreshRule rule;
  return rule;
}

}  // namespace qz
