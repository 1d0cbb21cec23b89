// Edits (and formatted statics): the value is refreshed as the displayed value; the
// options may refuse it or ask for the whole edit; a state change refreshes the
// calendar popup.
#include "engine/tracking/KindRefreshRule.h"

#include "engine/tracking/TrackedKind.h"

namespace qz {

namespace {

int32_t ApplyEdit(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  constexpr uint32_t kOptionAssistedInput = 0x2;
  constexpr uint32_t kOptionNoRefresh = 0x8;
  constexpr uint32_t kOptionTokenInput = 0x400;
  int32_t& p = ref.m_nProperty;
  if (p == kPropValue) p = kPropDisplayedValue;
  if (p == kPropDisplayedValue) {
    const uint32_t options = refresh::OptionsOf(element);
    if (options & kOptionNoRefresh) return kRefreshNothing;
    if (options & (kOptionTokenInput | kOptionAssistedInput)) page.RecordChange(element, CPropertyRef::Plain(-1));
    return kRefreshAccepted;
  }
  if (refresh::IsStateProperty(p)) {
    ITrackedKind* kind = refresh::TrackedKindOf(element);
    if (CElement* popup = kind ? kind->GetCalendarPopup() : nullptr)
      page.RecordChange(popup, CPropertyRef::Plain(kPropState));
  }
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRuleEdit() { return RefreshRuleOfStages<&ApplyEdit>(); }

}  // namespace qz
