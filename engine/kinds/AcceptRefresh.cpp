// Kinds the browser refreshes property by property as they change.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CAcceptRefreshRule final : public CAcceptingRefreshRule {};

}  // namespace

const CKindRefreshRule& RefreshRuleAccept() {
  static const CAcceptRefreshRule rule;
  return rule;
}

}  // namespace qz
