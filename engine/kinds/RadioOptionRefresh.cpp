// Radio button options: the radio button refreshes its value, or, from the format
// that writes option parts, the whole control for a caption change.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

class CRadioOptionRefreshRule final : public CAcceptingRefreshRule {
 public:
  int32_t MoveToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
    int32_t moved = 1;
    if (ref.m_nProperty == 3 || ref.m_nProperty == 96) moved = page.GetFormat() >= kFormatCaptionRefresh ? -1 : 1;
    return refresh::MoveTo(element, ref, element->GetOwner(), ref.WithProperty(moved));
  }

 private:
  static constexpr uint32_t kFormatCaptionRefresh = 7153;
};

}  // namespace

const CKindRefreshRule& RefreshRuleRadioOption() {
  static const CRadioOptionRefreshRule rule;
  return rule;
}

}  // namespace qz
