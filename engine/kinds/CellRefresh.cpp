// Cells: their look without the background image, as the other containers, and their
// caption, which the browser shows.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz {

namespace {

constexpr int32_t kCaption = 3;

int32_t ApplyCell(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  if (ref.m_nProperty == kCaption) return kRefreshAccepted;
  return refresh::AcceptInClass(ref.m_nProperty, kPropClassesAll & ~kPropClassFont);
}

}  // namespace

const CKindRefreshRule& RefreshRuleCell() { return RefreshRuleOfStages<&ApplyCell>(); }

}  // namespace qz
