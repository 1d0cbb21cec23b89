#include "controls/framework/facades/ControlFacade.h"

#include "controls/framework/control/Control.h"

namespace qz {
namespace {

constexpr uint32_t kOptionResizableChildren = 0x1;
constexpr int32_t kCaptionDynamic = 2;
constexpr int32_t kCaptionEvaluated = 3;

template <typename T, typename Fn>
T GuardedControl(T failure, Fn&& fn) {
  try {
    return fn();
  } catch (...) {
    return failure;
  }
}

template <typename Fn>
void GuardedControlVoid(Fn&& fn) {
  try {
    fn();
  } catch (...) {
  }
}

uint32_t WithBit(uint32_t word, uint32_t bit, int32_t on) { return on ? (word | bit) : (word & ~bit); }

}  // namespace

CControlFacade::CControlFacade(CVisualElement& element) : CElementFacade(element) {}

CControl& CControlFacade::GetControl() const { return *GetElement().AsControl(); }

CVisualElement& CControlFacade::Visual() const { return *GetElement().AsVisual(); }

int32_t CControlFacade::GetChildCount() { return Visual().GetChildCount(); }

void CControlFacade::SetOption0(int32_t on) {
  Visual().SetOptions(WithBit(Visual().GetOptions(), kOptionResizableChildren, on));
}

CElementFacade* CControlFacade::GetChildFacade(int32_t index) {
  return GuardedControl<CElementFacade*>(nullptr, [&] { return FacadeOf(Visual().GetChild(index)); });
}

CElementFacade* CControlFacade::FindChildFacadeByName(const char16_t* name) {
  return GuardedControl<CElementFacade*>(nullptr, [&] { return Visual().GetChildFacadeByName(name); });
}

void CControlFacade::AddChild(CElementFacade* child) {
  GuardedControlVoid([&] { Visual().AddChildFromFacade(child); });
}

int32_t CControlFacade::RemoveChild(CElementFacade* child) {
  return GuardedControl<int32_t>(0, [&] { return Visual().RemoveChildFromFacade(child) ? 1 : 0; });
}

int32_t CControlFacade::CountDescendants() {
  return GuardedControl<int32_t>(0, [&] { return Visual().CountDescendants(); });
}

CElementFacade* CControlFacade::GetDescendantFacade(int32_t n) {
  return GuardedControl<CElementFacade*>(nullptr, [&] { return Visual().GetDescendantFacade(n); });
}

void CControlFacade::MoveChild(CElementFacade* child, int32_t position) {
  GuardedControlVoid([&] { Visual().MoveChild(child, position); });
}

int32_t CControlFacade::GetOption0() { return (Visual().GetOptions() & kOptionResizableChildren) != 0; }

void CControlFacade::SetOption1(int32_t on) {
  Visual().SetOptions(WithBit(Visual().GetOptions(), CContainerElement::kOptionNoSavedClones, on));
}

int32_t CControlFacade::GetOption1() {
  return (Visual().GetOptions() & CContainerElement::kOptionNoSavedClones) != 0;
}

const char16_t* CControlFacade::GetGroups() { return Visual().GetGroups(); }

void CControlFacade::SetGroups(const char16_t* groups) {
  GuardedControlVoid([&] { Visual().SetGroups(groups); });
}

void CControlFacade::SetExtra(int32_t extra) { Visual().SetExtra(extra); }

void CControlFacade::SetKeyedValues(int32_t key, int32_t valuesPerRow, const CValue* values) {
  GuardedControlVoid([&] { Visual().KeyedValues().AddRow(key, valuesPerRow, values); });
}

void CControlFacade::SetDynamicCaption(int32_t on) {
  CVisualElement& control = Visual();
  if (on) {
    control.SetCaptionState(kCaptionDynamic);
  } else if (control.GetCaptionState() == kCaptionDynamic) {
    control.SetCaptionState(0);
  }
}

int32_t CControlFacade::IsDynamicCaption() {
  const int32_t state = Visual().GetCaptionState();
  return state == kCaptionDynamic || state == kCaptionEvaluated;
}

}  // namespace qz
