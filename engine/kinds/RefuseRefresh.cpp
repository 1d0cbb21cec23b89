// Kinds whose changes the browser cannot refresh: the default rule.
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

class CRefuseRefreshRule final : public CKindRefreshRule {
 public:
  // Every stage keeps the defaults: nothing of the kind is refreshed by itself.
};

}  // namespace

const CKindRefreshRule& RefreshRuleRefuse() {
  static const CRefuseRefreshRule rule;
  return rule;
}

}  // namespace qz
