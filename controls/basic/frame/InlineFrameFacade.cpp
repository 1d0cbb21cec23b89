/*
 * Forwards two calls to the inline frame inside GuardedEntry, since both are declared noexcept.
 */
#include "controls/basic/frame/InlineFrameFacade.h"

#include "controls/basic/frame/InlineFrameControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CInlineFrameFacade::CInlineFrameFacade(CInlineFrameControl& frame) : CControlFacade(frame), m_frame(frame) {}

void CInlineFrameFacade::SetSource(const char16_t* text) noexcept {
  GuardedEntry([&] { m_frame.SetSourceText(text ? std::u16string_view(text) : std::u16string_view()); });
}

const char16_t* CInlineFrameFacade::GetLocalPageName() noexcept {
  return GuardedEntry<const char16_t*>(u"", [&] {
    // The text is kept in a member because the returned pointer has to outlive this call.
    m_localName = m_frame.GetLocalPageName();
    return m_localName.c_str();
  });
}

}  // namespace qz
