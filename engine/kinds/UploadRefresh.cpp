// Uploads: everything but the value.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CUploadRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    (void)page;
    (void)element;
    return ref.m_nProperty == 1 ? kRefreshRefused : kRefreshAccepted;
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleUpload() {
  static const CUploadRefreshRule rule;
  return rule;
}

}  // namespace qz
