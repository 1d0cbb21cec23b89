// Charts: the title and image are the value; a chart that redraws on a value change
// is refreshed whole as well.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyChart(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  constexpr uint32_t kOptionRedrawOnValue = 1;
  int32_t& p = ref.m_nProperty;
  if (p == kPropTitle || p == kPropImage) p = kPropValue;
  if ((refresh::OptionsOf(element) & kOptionRedrawOnValue) && p == kPropValue)
    page.RecordChange(element, CPropertyRef::Plain(-1));
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRuleChart() { return RefreshRuleOfStages<&ApplyChart>(); }

}  // namespace qz
