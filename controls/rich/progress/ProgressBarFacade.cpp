/*
 * Exposes the progress bar's two display flags and its mask text, each call going through
 * GuardedEntry to the control.
 */
#include "controls/rich/progress/ProgressBarFacade.h"

#include "controls/rich/progress/ProgressBarControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CProgressBarFacade::CProgressBarFacade(CProgressBarControl& bar) : CControlFacade(bar), m_bar(bar) {}

void CProgressBarFacade::SetShowText(int32_t on) noexcept {
  GuardedEntry([&] { m_bar.SetDisplayFlag(kProgressShowText, on != 0); });
}
int32_t CProgressBarFacade::GetShowText() noexcept {
  return GuardedEntry([&] { return (m_bar.GetDisplayFlags() & kProgressShowText) ? 1 : 0; });
}
void CProgressBarFacade::SetEmptyIfZero(int32_t on) noexcept {
  GuardedEntry([&] { m_bar.SetDisplayFlag(kProgressEmptyIfZero, on != 0); });
}
int32_t CProgressBarFacade::GetEmptyIfZero() noexcept {
  return GuardedEntry([&] { return (m_bar.GetDisplayFlags() & kProgressEmptyIfZero) ? 1 : 0; });
}

void CProgressBarFacade::SetMask(const char16_t* text) noexcept {
  // A null pointer becomes an empty mask, with which GetDisplayedText returns the bare decimal
  // text.
  GuardedEntry([&] { m_bar.SetMaskText(text ? std::u16string_view(text) : std::u16string_view()); });
}

// The pointer leads into the control's own string, so it must not be used after the mask is next
// set or the control is gone.
const char16_t* CProgressBarFacade::GetMask() noexcept {
  return GuardedEntry<const char16_t*>(u"", [&] { return m_bar.GetMaskText().c_str(); });
}

}  // namespace qz
