// Links: the value is the address when the link says so, else the caption.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CLinkRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    if (ref.m_nProperty == 1) ref.m_nProperty = (refresh::OptionsOf(element) & kOptionValueIsAddress) ? 38 : 3;
    return kRefreshAccepted;
  }

 private:
  static constexpr uint32_t kOptionValueIsAddress = 1;
};

}  // namespace

const CKindRefreshRule& RefreshRuleLink() {
  static const CLinkRefreshRule rule;
  return rule;
}

}  // namespace qz
