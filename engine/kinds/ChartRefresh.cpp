// Charts: the title and image are the value; a chart that redraws on a value change
// is refreshed whole as well.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CChartRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    int32_t& p = ref.m_nProperty;
    if (p == 17 || p == 34) p = 1;
    if ((refresh::OptionsOf(element) & kOptionRedrawOnValue) && p == 1)
      page.RecordChange(element, CPropertyRef::Plain(-1));
    return kRefreshAccepted;
  }

 private:
  static constexpr uint32_t kOptionRedrawOnValue = 1;
};

}  // namespace

const CKindRefreshRule& RefreshRuleChart() {
  static const CChartRefreshRule rule;
  return rule;
}

}  // namespace qz
