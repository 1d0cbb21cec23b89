// Tables: the caption and title refresh the caption; the rest as a looper.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/ListLikeRefresh.h"

namespace qz {

namespace {

class CTableRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    if (ref.m_nProperty == 3 || ref.m_nProperty == 17) {
      ref.m_nProperty = 3;
      return kRefreshAccepted;
    }
    return ApplyLooperRule(page, element, ref);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleTable() {
  static const CTableRefreshRule rule;
  return rule;
}

}  // namespace qz
