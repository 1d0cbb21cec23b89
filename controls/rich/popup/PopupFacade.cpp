/*
 * Passes the mode and delay calls through GuardedEntry to the popup's plain accessors. The methods
 * are noexcept, so an exception that got out of one would end the program. Values are handed on
 * without a range check.
 */
#include "controls/rich/popup/PopupFacade.h"

#include "controls/rich/popup/PopupControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CPopupFacade::CPopupFacade(CPopupControl& popup) : CControlTemplateFacade(popup), m_popup(popup) {}

void CPopupFacade::SetPopupMode(int32_t mode) noexcept {
  GuardedEntry([&] { m_popup.SetPopupMode(mode); });
}
int32_t CPopupFacade::GetPopupMode() noexcept {
  return GuardedEntry([&] { return m_popup.GetPopupMode(); });
}
void CPopupFacade::SetPopupDelay(int32_t delay) noexcept {
  GuardedEntry([&] { m_popup.SetPopupDelay(delay); });
}
int32_t CPopupFacade::GetPopupDelay() noexcept {
  return GuardedEntry([&] { return m_popup.GetPopupDelay(); });
}

}  // namespace qz
