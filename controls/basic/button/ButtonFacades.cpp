/*
 * Carries host calls to the button and link controls and to the action part in their button level.
 * CActionPartAccess works straight on the CImageRecord that CButtonLevelFacade passes it from
 * control.Action(), so a write there changes the control at once and there is no copy to commit.
 * The button and link facades forward to their control's own methods and translate between the
 * host's int32_t and the control's bool. Calls that may fail run inside GuardedEntry, as these
 * entry points are noexcept and an exception leaving one would end the process.
 */
#include "controls/basic/button/ButtonFacades.h"

#include "controls/basic/button/ButtonControl.h"
#include "controls/framework/control/ImageRecord.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/strings/RefString.h"

namespace qz {

// --- CActionPartAccess ---

void CActionPartAccess::SetActionKind(int32_t kind) noexcept { m_action.m_nKind = kind; }
int32_t CActionPartAccess::GetActionKind() noexcept { return m_action.m_nKind; }
void CActionPartAccess::SetActionFlag(int32_t flag) noexcept { m_action.m_nValue = flag; }
int32_t CActionPartAccess::GetActionFlag() noexcept { return m_action.m_nValue; }

// Assigning a fresh CRefString drops the former text, so null and an empty text leave the field in
// the same state.
void CActionPartAccess::SetActionText(const CRefString* text) noexcept {
  GuardedEntry([&] {
    if (text) {
      m_action.m_sImageName = *text;
    } else {
      m_action.m_sImageName = CRefString();
    }
  });
}
CRefString* CActionPartAccess::GetActionText() noexcept { return &m_action.m_sImageName; }

void CActionPartAccess::SetActionSecondText(const char16_t* text) noexcept {
  // Both a null pointer and a text whose first unit is zero are passed on as null.
  GuardedEntry([&] { m_action.m_sSecondText.Set(text && *text ? text : nullptr); });
}
const char16_t* CActionPartAccess::GetActionSecondText() noexcept {
  return GuardedEntry([&] { return m_action.m_sSecondText.GetText(); });
}

void CActionPartAccess::SetActionSecondWord(int32_t word) noexcept { m_action.m_nNumber = word; }
int32_t CActionPartAccess::GetActionSecondWord() noexcept { return m_action.m_nNumber; }

void CActionPartAccess::SetActionBytes(const CByteBuffer* bytes) noexcept {
  GuardedEntry([&] {
    if (bytes) {
      m_action.m_oImageBytes.Assign(bytes->GetData(), bytes->GetSize());
    } else {
      m_action.m_oImageBytes.Assign(nullptr, 0);
    }
  });
}
CByteBuffer* CActionPartAccess::GetActionBytes() noexcept { return &m_action.m_oImageBytes; }

// The outs are written before the switch, so a caller reads 0 in both for kind 3 and for unknown
// kinds. With kind 2 and a first word of 5 it gets flag 1, word 5 and the second text.
const char16_t* CActionPartAccess::QueryActionText(int32_t* flag, int32_t* word) noexcept {
  if (flag) *flag = 0;
  if (word) *word = 0;
  return GuardedEntry([&]() -> const char16_t* {
    switch (m_action.m_nKind) {
      case 2:
        if (flag) *flag = 1;
        if (word) *word = m_action.m_nCount;
        return m_action.m_sSecondText.GetText();
      case 3: return m_action.m_sSecondText.GetText();
      default: return nullptr;
    }
  });
}

void CActionPartAccess::SetActionFirstWord(int32_t word) noexcept { m_action.m_nCount = word; }
int32_t CActionPartAccess::GetActionFirstWord() noexcept { return m_action.m_nCount; }

// --- The facades ---

CButtonLevelFacade::CButtonLevelFacade(CButtonControl& control)
    : CControlFacade(control), m_second(*this, control.Action()) {}

CButtonFacade::CButtonFacade(CButtonControl& control) : CButtonLevelFacade(control), m_button(control) {}

CElementFacade* CButtonFacade::GetLinkCopy() noexcept {
  // The null given to GuardedEntry is the answer when making the copy fails.
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_button.MakeLinkCopy(); });
}

CLinkFacade::CLinkFacade(CLinkControl& control) : CButtonLevelFacade(control), m_link(control) {}

CElementFacade* CLinkFacade::GetButtonCopy() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_link.MakeButtonCopy(); });
}

void CLinkFacade::SetValueIsAddress(int32_t on) noexcept {
  GuardedEntry([&] { m_link.SetValueIsAddress(on != 0); });
}
int32_t CLinkFacade::IsValueAddress() noexcept {
  return GuardedEntry([&] { return m_link.IsValueAddress() ? 1 : 0; });
}

void CLinkFacade::SetAddressPrefix(int32_t on, const char16_t* prefix) noexcept {
  // A null prefix becomes an empty view, because a string view built from a null pointer is
  // undefined behaviour.
  GuardedEntry([&] { m_link.SetAddressPrefix(on != 0, prefix ? std::u16string_view(prefix) : std::u16string_view()); });
}
int32_t CLinkFacade::HasAddressPrefix() noexcept {
  return GuardedEntry([&] { return m_link.HasAddressPrefix() ? 1 : 0; });
}

}  // namespace qz
