#pragma once
// The rule tables and loopers share: a whole refresh keeps a row form; changes of their
// size, position, visibility and look stay; a tooltip change refreshes the rows as
// well; anything else refreshes the rows.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

inline int32_t ApplyLooperRule(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  const int32_t p = ref.m_nProperty;
  if (p == -1) {
    if (!refresh::IsOneOf(ref.m_nForm, {0, 1, 2})) ref = CPropertyRef::Form2(-1);
    return kRefreshAccepted;
  }
  if (IsPropertyInClass(p, kPropClassesFrame)) return kRefreshAccepted;
  if (p == kPropTooltip) {
    page.RecordChange(element, CPropertyRef::Form2(-1));
    return kRefreshAccepted;
  }
  ref = CPropertyRef::Form2(-1);
  return kRefreshAccepted;
}

}  // namespace qz
