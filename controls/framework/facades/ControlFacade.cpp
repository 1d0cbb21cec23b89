/*
 * Forwards the host's child, option, group and caption calls to the captioned element behind the
 * facade. Each entry is noexcept and runs its work as a lambda inside GuardedEntry, because an
 * exception leaving a noexcept function would end the process. Where a fallback is passed, null or
 * 0, it stands for failure in the host's terms. Children cross this boundary as facades, never as
 * element pointers. The facade keeps no state of its own: options and caption state are read from
 * the element on each call.
 */
#include "controls/framework/facades/ControlFacade.h"

#include "controls/framework/control/Control.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {
namespace {

constexpr uint32_t kOptionResizableChildren = 0x1;
constexpr int32_t kCaptionDynamic = 2;
constexpr int32_t kCaptionEvaluated = 3;

// Any nonzero `on` sets the bit, and the other bits are kept: word 0x3 with bit 0x1 turned off
// gives 0x2.
uint32_t WithBit(uint32_t word, uint32_t bit, int32_t on) { return on ? (word | bit) : (word & ~bit); }

}  // namespace

CControlFacade::CControlFacade(CControl& control) : CElementFacade(control) {}

CControlFacade::CControlFacade(CCaptionedElement& item) : CElementFacade(item) {}

// For facades made from a CControl only. One made from a captioned item that is not a control must
// go through Item() instead.
CControl& CControlFacade::GetControl() const { return *GetElement().AsControl(); }

// The cast is unchecked and relies on the constructors, which accept nothing but a CControl or a
// CCaptionedElement.
CCaptionedElement& CControlFacade::Item() const { return static_cast<CCaptionedElement&>(GetElement()); }

int32_t CControlFacade::GetChildCount() noexcept {
  return GuardedEntry([&] { return Item().GetChildCount(); });
}

void CControlFacade::SetOption0(int32_t on) noexcept {
  // Both options live in one word, so it is read, changed in one bit and written back; writing the
  // bit alone would clear the other option.
  GuardedEntry([&] { Item().SetOptions(WithBit(Item().GetOptions(), kOptionResizableChildren, on)); });
}

CElementFacade* CControlFacade::GetChildFacade(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return FacadeOf(Item().GetChild(index)); });
}

CElementFacade* CControlFacade::FindChildFacadeByName(const char16_t* name) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return Item().GetChildFacadeByName(name); });
}

void CControlFacade::AddChild(CElementFacade* child) noexcept {
  GuardedEntry([&] { Item().AddChildFromFacade(child); });
}

int32_t CControlFacade::RemoveChild(CElementFacade* child) noexcept {
  // The fallback 0 equals the answer for a child that was not removed, so the host cannot tell an
  // exception from a plain refusal.
  return GuardedEntry<int32_t>(0, [&] { return Item().RemoveChildFromFacade(child) ? 1 : 0; });
}

int32_t CControlFacade::CountDescendants() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return Item().CountDescendants(); });
}

CElementFacade* CControlFacade::GetDescendantFacade(int32_t n) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return Item().GetDescendantFacade(n); });
}

void CControlFacade::MoveChild(CElementFacade* child, int32_t position) noexcept {
  GuardedEntry([&] { Item().MoveChild(child, position); });
}

int32_t CControlFacade::GetOption0() noexcept {
  return GuardedEntry([&] { return (Item().GetOptions() & kOptionResizableChildren) != 0; });
}

void CControlFacade::SetOption1(int32_t on) noexcept {
  GuardedEntry([&] { Item().SetOptions(WithBit(Item().GetOptions(), CContainerElement::kOptionNoSavedClones, on)); });
}

int32_t CControlFacade::GetOption1() noexcept {
  return GuardedEntry(
      [&]() -> int32_t { return (Item().GetOptions() & CContainerElement::kOptionNoSavedClones) != 0; });
}

const char16_t* CControlFacade::GetGroups() noexcept {
  return GuardedEntry([&] { return Item().GetGroups(); });
}

void CControlFacade::SetGroups(const char16_t* groups) noexcept {
  GuardedEntry([&] { Item().SetGroups(groups); });
}

void CControlFacade::SetExtra(int32_t extra) noexcept {
  GuardedEntry([&] { Item().SetExtra(extra); });
}

void CControlFacade::SetKeyedValues(int32_t key, int32_t valuesPerRow, const CValue* values) noexcept {
  GuardedEntry([&] { Item().KeyedValues().AddRow(key, valuesPerRow, values); });
}

void CControlFacade::SetDynamicCaption(int32_t on) noexcept {
  GuardedEntry([&] {
    CCaptionedElement& control = Item();
    if (on) {
      // Replaces whatever state the caption had, including 3.
      control.SetCaptionState(kCaptionDynamic);
    } else if (control.GetCaptionState() == kCaptionDynamic) {
      // Reached from state 2 only. A caption in state 3 stays there, so IsDynamicCaption still
      // answers 1 after the host has turned the option off.
      control.SetCaptionState(0);
    }
  });
}

int32_t CControlFacade::IsDynamicCaption() noexcept {
  return GuardedEntry([&]() -> int32_t {
    const int32_t state = Item().GetCaptionState();
    return state == kCaptionDynamic || state == kCaptionEvaluated;
  });
}

}  // namespace qz
