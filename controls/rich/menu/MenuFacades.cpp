/*
 * Puts the menu control and its menu options behind calls that take and answer plain integers,
 * text pointers and facades. The two classes add only a reference to their control or option, so a
 * getter reads what the element holds at that moment. The work of an operation runs in a lambda
 * inside GuardedEntry; the operations are noexcept, so an exception leaving one would end the
 * process. A caller enters the tree at GetRootOption and goes down through GetOption or
 * GetMenuOption; InsertOption goes the other way, from a facade back to its element.
 */
#include "controls/rich/menu/MenuFacades.h"

#include "controls/framework/element/SerialOptions.h"
#include "controls/rich/menu/MenuControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/serial/SerialStream.h"

namespace qz {

// --- CMenuFacade ---

CMenuFacade::CMenuFacade(CMenuControl& menu) : CControlFacade(menu), m_menu(menu) {}

CElementFacade* CMenuFacade::GetRootOption() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_menu.Root().GetFacade(); });
}
void CMenuFacade::SetOrientation(int32_t vertical) noexcept {
  GuardedEntry([&] { m_menu.Root().SetOrientation(vertical != 0); });
}
int32_t CMenuFacade::GetVertical() noexcept {
  return GuardedEntry([&] { return m_menu.Root().GetVertical(); });
}
void CMenuFacade::SetOptionCaptionMode(int32_t mode) noexcept {
  GuardedEntry([&] { m_menu.SetOptionCaptionMode(mode); });
}
int32_t CMenuFacade::GetOptionCaptionMode() noexcept {
  return GuardedEntry([&] { return m_menu.GetOptionCaptionMode(); });
}

// --- CMenuOptionFacade ---

CMenuOptionFacade::CMenuOptionFacade(CMenuOption& option) : COptionElementFacade(option), m_option(option) {}

// Null is turned into the empty text, so it clears the caption.
void CMenuOptionFacade::SetCaptionText(const char16_t* text) noexcept {
  GuardedEntry([&] { m_option.SetCaptionText(text ? text : u""); });
}
// The separator state is the option bit kBitOlder, whatever that name suggests; GetSeparator tests
// the same bit.
void CMenuOptionFacade::SetSeparator(int32_t on) noexcept {
  GuardedEntry([&] { m_option.SetOptionBit(COptionElement::kBitOlder, on != 0); });
}
int32_t CMenuOptionFacade::GetSeparator() noexcept {
  return GuardedEntry([&] { return (m_option.GetOptionBits() & COptionElement::kBitOlder) != 0; });
}
void CMenuOptionFacade::SetSelected(int32_t on) noexcept {
  GuardedEntry([&] { m_option.SetOptionBit(COptionElement::kBitSelected, on != 0); });
}
int32_t CMenuOptionFacade::GetSelected() noexcept {
  return GuardedEntry([&] { return (m_option.GetOptionBits() & COptionElement::kBitSelected) != 0; });
}
// A null buffer is left alone and nothing is saved.
void CMenuOptionFacade::SaveOptionLevel(CByteBuffer* buffer) noexcept {
  GuardedEntry([&] {
    if (!buffer) return;
    CSerialStream stream(0, 0);
    // Both type values are kTypeOption, which keeps this to the option-element level;
    // SaveAllLevels is the call for the whole option.
    m_option.SaveState(stream, CSerialOptions{0, kTypeOption, kTypeOption});
    // The bytes are handed over while the stream, a local of this body, still lives.
    buffer->Assign(stream.GetData(), static_cast<int32_t>(stream.GetLength()));
  });
}
int32_t CMenuOptionFacade::RunSelection(CXError* error) noexcept {
  // The guard and RunAction get the same error object, so the caller has one place to look.
  return GuardedEntry<int32_t>(0, error, [&] { return m_option.RunAction(error); });
}
// Kept in the option bit kBitPre707, which GetSubMenuAllowed reads back.
void CMenuOptionFacade::SetSubMenuAllowed(int32_t on) noexcept {
  GuardedEntry([&] { m_option.SetOptionBit(COptionElement::kBitPre707, on != 0); });
}
int32_t CMenuOptionFacade::GetSubMenuAllowed() noexcept {
  return GuardedEntry([&] { return (m_option.GetOptionBits() & COptionElement::kBitPre707) != 0; });
}

int32_t CMenuOptionFacade::HasNoSubOption() noexcept {
  return GuardedEntry([&] { return m_option.GetSubOptionCount() == 0; });
}
void CMenuOptionFacade::InsertOption(CElementFacade* option, int32_t position) noexcept {
  GuardedEntry([&] {
    // A facade of an element that is no option gives null here and is ignored like a null facade.
    auto* element = option ? dynamic_cast<COptionElement*>(&option->GetElement()) : nullptr;
    // An option already in this list is refused, so this call cannot be used to move one.
    if (!element || position < -1 || m_option.IndexOfSubOption(element) >= 0) return;
    // An option cannot hold itself nor an option above it.
    for (CElement* above = &m_option; above; above = above->GetOwner()) {
      // The walk starts at this option itself. With A holding B and B holding C, inserting A into
      // C meets C, B, then A and stops; going on would close a ring of owners.
      if (above == element) return;
    }
    // The position is shifted by one: -1, the least accepted, passes 0, and 0 passes 1.
    // CreateOption passes its position unshifted.
    m_option.InsertSubOption(element, position + 1);
  });
}
CElementFacade* CMenuOptionFacade::CreateOption(const char16_t* name, int32_t position, int32_t menuOption) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    int32_t kind = kTypeOption;
    if (menuOption) kind = kTypeMenuOption;
    COptionElement* made = m_option.CreateSubOption(name, position, kind);
    return made ? made->GetFacade() : nullptr;
  });
}
void CMenuOptionFacade::RemoveOption(int32_t index) noexcept {
  // The option is looked up first because RemoveSubOption takes both the option and its index.
  GuardedEntry([&] { m_option.RemoveSubOption(m_option.GetSubOption(index), index); });
}
CElementFacade* CMenuOptionFacade::GetMenuOption(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    COptionElement* option = m_option.GetSubOption(index);
    // A plain option at this index answers null here, though GetOption hands it out.
    return option && option->AsMenuOption() ? option->GetFacade() : nullptr;
  });
}
CElementFacade* CMenuOptionFacade::GetOption(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    COptionElement* option = m_option.GetSubOption(index);
    return option ? option->GetFacade() : nullptr;
  });
}
void CMenuOptionFacade::SaveAllLevels(CByteBuffer* buffer) noexcept {
  GuardedEntry([&] {
    if (buffer) m_option.SaveAllLevels(*buffer);
  });
}
int32_t CMenuOptionFacade::GetOptionCount() noexcept {
  return GuardedEntry([&] { return m_option.GetSubOptionCount(); });
}
void CMenuOptionFacade::SetOrientation(int32_t vertical) noexcept {
  GuardedEntry([&] { m_option.SetOrientation(vertical != 0); });
}
int32_t CMenuOptionFacade::GetVertical() noexcept {
  return GuardedEntry([&] { return m_option.GetVertical(); });
}
void CMenuOptionFacade::SetItemHeight(int32_t height) noexcept {
  GuardedEntry([&] { m_option.SetItemHeight(height); });
}
int32_t CMenuOptionFacade::GetItemHeight() noexcept {
  return GuardedEntry([&] { return m_option.GetItemHeight(); });
}
void CMenuOptionFacade::SetItemWidth(int32_t width) noexcept {
  GuardedEntry([&] { m_option.SetItemWidth(width); });
}
int32_t CMenuOptionFacade::GetItemWidth() noexcept {
  return GuardedEntry([&] { return m_option.GetItemWidth(); });
}

}  // namespace qz
