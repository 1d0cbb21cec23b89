// Loopers: a whole refresh keeps its row form; properties outside the look classes
// refresh the rows; a tooltip change refreshes the rows as well.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/kinds/ListLikeRefresh.h"

namespace qz {

namespace {

class CLooperRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    return ApplyLooperRule(page, element, ref);
  }
};

}  // namespace

const CKindRefreshRule& RefreshRuleLooper() {
  static const CLooperRefreshRule rule;
  return rule;
}

}  // namespace qz
