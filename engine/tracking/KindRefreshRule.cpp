#include "engine/tracking/KindRefreshRule.h"

#include <array>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/KindCast.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

int32_t CKindRefreshRule::MoveToShown(IRefreshContext&, CElement*&, CPropertyRef&) const { return kRefreshAccepted; }

int32_t CKindRefreshRule::InTableRow(IRefreshContext&, CElement*& element, CPropertyRef& ref, CElement* table) const {
  element = table;
  ref = CPropertyRef::Form2(-1);
  return kRefreshAccepted;
}

int32_t CKindRefreshRule::Apply(IRefreshContext&, CElement*&, CPropertyRef&) const { return kRefreshRefused; }

namespace {

using RefreshRuleFn = const CKindRefreshRule& (*)();

// The rule of every code, from the catalogue's refresh column.
constexpr std::array<RefreshRuleFn, kControlTypeCount> MakeRuleTable() {
  std::array<RefreshRuleFn, kControlTypeCount> rules{};
  for (RefreshRuleFn& rule : rules) rule = &RefreshRuleRefuse;
#define QZ_REFRESH_RULE_ROW(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, STYLE, VALUE, IMAGE, \
                            CLICK, ATTACHED, ORDER, REFRESH, PART)                                                     \
  rules[CODE] = &RefreshRule##REFRESH;
  QZ_CONTROL_TYPE_LIST(QZ_REFRESH_RULE_ROW)
#undef QZ_REFRESH_RULE_ROW
  return rules;
}
constexpr std::array<RefreshRuleFn, kControlTypeCount> kRefreshRules = MakeRuleTable();

}  // namespace

const CKindRefreshRule& RefreshRuleOfKind(int32_t typeCode) {
  const auto index = static_cast<uint32_t>(typeCode);
  return index < static_cast<uint32_t>(kControlTypeCount) ? kRefreshRules[index]() : RefreshRuleRefuse();
}

const CKindRefreshRule& ITrackedKind::GetRefreshRule(int32_t typeCode) { return RefreshRuleOfKind(typeCode); }

const CKindRefreshRule& RefreshRuleOf(CElement* element) {
  const int32_t type = element->GetTypeCode();
  ITrackedKind* kind = refresh::TrackedKindOf(element);
  return kind ? kind->GetRefreshRule(type) : RefreshRuleOfKind(type);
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

bool IsRefreshPending(CElement* element) {
  CControl* control = element ? element->AsControl() : nullptr;
  CRefreshRecord* record = control ? control->GetRefreshRecord() : nullptr;
  return record && record->bPending;
}

int32_t AcceptInClass(int32_t property, uint32_t mask) {
  return IsPropertyInClass(property, mask) ? kRefreshAccepted : kRefreshRefused;
}

int32_t MoveTo(CElement*& element, CPropertyRef& ref, CElement* target, const CPropertyRef& moved, int32_t verdict) {
  element = target;
  ref = moved;
  return target ? verdict : kRefreshNothing;
}

}  // namespace refresh

int32_t CAcceptingRefreshRule::Apply(IRefreshContext& /*page*/, CElement*& /*element*/, CPropertyRef& /*ref*/) const {
  return kRefreshAccepted;
}

}  // namespace qz
