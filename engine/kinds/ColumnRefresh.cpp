// Table columns: value and displayed value refresh the current row; tooltip changes
// the column; caption, title and property 131 stay; text colour and font refresh the
// table (unless a table in AJAX mode 1 refreshes the column only); visibility adds a
// table refresh; the rest refreshes the table.
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/element/Element.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

namespace {

int32_t MoveColumnToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  CElement* owner = element->GetOwner();
  const int32_t p = ref.m_nProperty;
  if (p == kPropValue || p == kPropDisplayedValue) {
    ITrackedKind* kind = refresh::TrackedKindOf(owner);
    return refresh::MoveTo(element, ref, owner, CPropertyRef::Form0(kind ? kind->GetCurrentRow() : -1, -1));
  }
  if (p == kPropTooltip) return refresh::MoveTo(element, ref, owner, ref);
  if (refresh::IsOneOf(p, {kPropCaption, kPropTitle, kPropTitleTooltip})) return kRefreshAccepted;
  if (p == kPropColour || refresh::InRange(p, kPropFont, kPropFontSize) || p == kPropHorizontalAlignment ||
      p == kPropVerticalAlignment) {
    ITrackedKind* kind = refresh::TrackedKindOf(owner);
    if (refresh::IsTableElement(owner) && kind && kind->GetAjaxModeWord() == 1) return kRefreshAccepted;
    return refresh::MoveTo(element, ref, owner, CPropertyRef::Form2(-1));
  }
  if (p == kPropVisible) {
    if (owner) page.RecordChange(owner, CPropertyRef::Form2(-1));
    return kRefreshAccepted;
  }
  return refresh::MoveTo(element, ref, owner, CPropertyRef::Form2(-1));
}

int32_t ApplyColumn(IRefreshContext& page, CElement*& element, CPropertyRef& ref) {
  (void)page;
  (void)element;
  if (ref.m_nProperty == kPropTitle) ref.m_nProperty = kPropCaption;
  return kRefreshAccepted;
}

}  // namespace

const CKindRefreshRule& RefreshRuleColumn() { return RefreshRuleOfStages<&ApplyColumn, &MoveColumnToShown>(); }

}  // namespace qz
