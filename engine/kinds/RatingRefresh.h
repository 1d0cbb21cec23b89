#pragma once
// The rule of ratings, which videos share: size and position, value, caption and HTML
// caption; anything else is refused.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

inline int32_t ApplyRatingRule(IRefreshContext& /*page*/, CElement*& /*element*/, CPropertyRef& ref) {
  const int32_t p = ref.m_nProperty;
  return IsPropertyInClass(p, kPropClassPosition | kPropClassVisibility) ||
                 refresh::IsOneOf(p, {kPropValue, kPropCaption, kPropHtmlCaption})
             ? kRefreshAccepted
             : kRefreshRefused;
}

}  // namespace qz
