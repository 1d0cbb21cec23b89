// Uploads: everything but the value.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

int32_t ApplyUpload(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  return ref.m_nProperty == kPropValue ? kRefreshRefused : kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRuleUpload() { return RefreshRuleOfStages<&ApplyUpload>(); }

}  // namespace qz
