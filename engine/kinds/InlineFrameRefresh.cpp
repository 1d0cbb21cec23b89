// Inline frames: the address and value refresh the displayed value; else the look.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CInlineFrameRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    int32_t& p = ref.m_nProperty;
    if (p == 38 || p == 1) {
      p = 21;
      return kRefreshAccepted;
    }
    return refresh::AcceptInClass(p, 15);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleInlineFrame() {
  static const CInlineFrameRefreshRule rule;
  return rule;
}

}  // namespace qz
