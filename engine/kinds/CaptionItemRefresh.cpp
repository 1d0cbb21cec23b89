// Options: the title is refreshed as the caption.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CCaptionItemRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    if (ref.m_nProperty == 17) ref.m_nProperty = 3;
    return kRefreshAccepted;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleCaptionItem() {
  static const CCaptionItemRefreshRule rule;
  return rule;
}

}  // namespace qz
