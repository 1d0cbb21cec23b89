// The inner parts of internal pages and templates: background colour and cursor.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CContentPartRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    const int32_t p = ref.m_nProperty;
    return p == 11 || p == 43 ? kRefreshAccepted : kRefreshRefused;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleContentPart() {
  static const CContentPartRefreshRule rule;
  return rule;
}

}  // namespace qz
