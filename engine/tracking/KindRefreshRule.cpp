/*
 * Picks the refresh rule for a type code or an element and supplies the default stages that a
 * kind's own rule falls back on. Lookups go through one table built from the catalogue, and a
 * tracked kind can answer with another rule. The stages share the element and the property
 * reference by reference, so what one stage writes is what the next one sees.
 */
#include "engine/tracking/KindRefreshRule.h"

#include "controls/framework/control/Control.h"
#include "controls/framework/element/KindCast.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/registry/KindObjectTable.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

int32_t CKindRefreshRule::MoveToShown(IRefreshContext&, CElement*&, CPropertyRef&) const { return kRefreshAccepted; }

// Overwrites both references without testing `table`, so the caller passes a real one; the
// property that changed is lost here, and Apply then judges the table's change instead.
int32_t CKindRefreshRule::InTableRow(IRefreshContext&, CElement*& element, CPropertyRef& ref, CElement* table) const {
  element = table;
  ref = CPropertyRef::Form2(-1);
  return kRefreshAccepted;
}

// Refusal is the default, so a kind that supplies no Apply stage lets no change through.
int32_t CKindRefreshRule::Apply(IRefreshContext&, CElement*&, CPropertyRef&) const { return kRefreshRefused; }

namespace {

// The rule of every code, from the catalogue's refresh column.
#define QZ_REFRESH_RULE_ROW(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, STYLE, VALUE, IMAGE, \
                            CLICK, ATTACHED, ORDER, REFRESH, PART, ...)                                                   \
  {CODE, &RefreshRule##REFRESH},
// Holds function addresses, not rule objects, so it is a compile-time constant and needs no rule
// to be constructed first.
constexpr CKindObjectTable<CKindRefreshRule> kRefreshRules{&RefreshRuleRefuse,
                                                           {QZ_CONTROL_TYPE_LIST(QZ_REFRESH_RULE_ROW)}};
#undef QZ_REFRESH_RULE_ROW

}  // namespace

const CKindRefreshRule& RefreshRuleOfKind(int32_t typeCode) { return kRefreshRules.Of(typeCode); }

const CKindRefreshRule& ITrackedKind::GetRefreshRule(int32_t typeCode) { return RefreshRuleOfKind(typeCode); }

const CKindRefreshRule& RefreshRuleOf(CElement* element) {
  return kRefreshRules.OfElement(element, &ITrackedKind::GetRefreshRule);
}

namespace refresh {

ITrackedKind* TrackedKindOf(CElement* element) { return KindCast<ITrackedKind>(element); }

uint32_t OptionsOf(CElement* element) {
  ITrackedKind* kind = TrackedKindOf(element);
  return kind ? kind->GetTrackingOptions() : 0;
}

// Tables answer the table cast; until every table kind is built, the table kinds of
// the catalogue count as well.
bool IsTableElement(CElement* element) {
  return element && (element->AsTable() || IsTableKind(element->GetTypeCode()));
}

// A null element, one that is no control, or a control without a record counts as not pending.
bool IsRefreshPending(CElement* element) {
  CControl* control = element ? element->AsControl() : nullptr;
  CRefreshRecord* record = control ? control->GetRefreshRecord() : nullptr;
  return record && record->bPending;
}

int32_t AcceptInClass(int32_t property, uint32_t mask) {
  return IsPropertyInClass(property, mask) ? kRefreshAccepted : kRefreshRefused;
}

// Both references are overwritten even when `target` is null: a verdict of 3 then comes back as 1
// and `element` is null, so a caller must check the answer before using it.
int32_t MoveTo(CElement*& element, CPropertyRef& ref, CElement* target, const CPropertyRef& moved, int32_t verdict) {
  element = target;
  ref = moved;
  return target ? verdict : kRefreshNothing;
}

}  // namespace refresh

}  // namespace qz
