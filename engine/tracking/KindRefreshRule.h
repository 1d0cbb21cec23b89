#pragma once
// What a change of a kind's property refreshes in the browser during an AJAX request.
// Each kind's rule is an object of its own file (engine/kinds/), named by the refresh
// column of its catalogue row; a kind class may also answer another through
// ITrackedKind::GetRefreshRule. The page runs the stages in order: MoveToShown, then,
// for an element inside a table row, InTableRow, then Apply on the element the change
// ended at, then its own per-property rule.
#include <cstdint>
#include <initializer_list>

#include "controls/framework/registry/ControlTypeList.h"
#include "engine/tracking/PropertyRef.h"

namespace qz {

class CElement;
class ITrackedKind;

// The verdicts of a stage.
inline constexpr int32_t kRefreshRefused = 0;   // the change cannot be refreshed (error 310xxx)
inline constexpr int32_t kRefreshNothing = 1;   // nothing to record
inline constexpr int32_t kRefreshAccepted = 2;  // go on with the next stage
// MoveToShown only: accepted, and the element it moved to is final (no table row check).
inline constexpr int32_t kRefreshAcceptedHere = 3;

// What a rule may ask of the page.
class IRefreshContext {
 public:
  // Records a further change (all stages run for it).
  virtual void RecordChange(CElement* element, const CPropertyRef& ref) = 0;
  // The page's format number.
  virtual uint32_t GetFormat() const = 0;

 protected:
  ~IRefreshContext() = default;
};

class CKindRefreshRule {
 public:
  // A change of a row, an item or a part moves to the element that shows it.
  virtual int32_t MoveToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const;
  // The element lies inside a table's row: by default the table refreshes the row.
  virtual int32_t InTableRow(IRefreshContext& page, CElement*& element, CPropertyRef& ref, CElement* table) const;
  // What the kind lets the browser refresh (it may rename the property or record more).
  virtual int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const;

 protected:
  ~CKindRefreshRule() = default;
};

// A stage of a rule as a plain function.
using RefreshStageFn = int32_t (*)(IRefreshContext& page, CElement*& element, CPropertyRef& ref);

// The rule made of the given stages: `ApplyStage` for Apply, `MoveStage` for MoveToShown;
// a null stage keeps the default. A kind whose rule differs only there writes its stages
// as functions and answers RefreshRuleOfStages<&Apply...>() from its RefreshRule<suffix>.
template <RefreshStageFn ApplyStage, RefreshStageFn MoveStage = nullptr>
const CKindRefreshRule& RefreshRuleOfStages() {
  class CStagedRefreshRule final : public CKindRefreshRule {
   public:
    int32_t MoveToShown(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
      if constexpr (MoveStage != nullptr) {
        return MoveStage(page, element, ref);
      } else {
        return CKindRefreshRule::MoveToShown(page, element, ref);
      }
    }
    int32_t Apply(IRefreshContext& page, CElement*& element, CPropertyRef& ref) const override {
      if constexpr (ApplyStage != nullptr) {
        return ApplyStage(page, element, ref);
      } else {
        return CKindRefreshRule::Apply(page, element, ref);
      }
    }
  };
  static const CStagedRefreshRule rule;
  return rule;
}

// The rule the catalogue row of the type code names (the refusing rule for codes
// without a row).
const CKindRefreshRule& RefreshRuleOfKind(int32_t typeCode);
// The rule of an element: its kind's answer when it is a tracked kind, else its row's.
const CKindRefreshRule& RefreshRuleOf(CElement* element);

// The rules the catalogue names, each defined in its kind's file.
#define QZ_DECLARE_REFRESH_RULE(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, STYLE, VALUE, \
                                IMAGE, CLICK, ATTACHED, ORDER, REFRESH, PART, ...)                                     \
  const CKindRefreshRule& RefreshRule##REFRESH();
QZ_CONTROL_TYPE_LIST(QZ_DECLARE_REFRESH_RULE)
#undef QZ_DECLARE_REFRESH_RULE

// Helpers of the rules.
namespace refresh {

inline bool IsOneOf(int32_t value, std::initializer_list<int32_t> list) {
  for (int32_t item : list) {
    if (item == value) return true;
  }
  return false;
}
inline bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }
// The properties whose change a kind's rule turns into a state refresh.
inline bool IsStateProperty(int32_t property) { return IsOneOf(property, {kPropState, kPropEnabled, kPropGreyed}); }

ITrackedKind* TrackedKindOf(CElement* element);
// The option word of a tracked kind (0 for other elements).
uint32_t OptionsOf(CElement* element);
// A table, or an element of a table kind not built yet.
bool IsTableElement(CElement* element);
// A control whose refresh is already pending.
bool IsRefreshPending(CElement* element);
// Accepted when the property is in the classes of the mask, refused otherwise.
int32_t AcceptInClass(int32_t property, uint32_t mask);
// The Apply stage of a kind that lets the browser refresh every change that reaches it.
inline int32_t AcceptEvery(IRefreshContext& /*page*/, CElement*& /*element*/, CPropertyRef& /*ref*/) {
  return kRefreshAccepted;
}
// Moves the change to `target` (nothing to record without one).
int32_t MoveTo(CElement*& element, CPropertyRef& ref, CElement* target, const CPropertyRef& moved,
               int32_t verdict = kRefreshAccepted);

}  // namespace refresh

}  // namespace qz
