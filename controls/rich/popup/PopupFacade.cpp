#include "controls/rich/popup/PopupFacade.h"

#include "controls/rich/popup/PopupControl.h"

namespace qz {

CPopupFacade::CPopupFacade(CPopupControl& popup) : CControlTemplateFacade(popup), m_popup(popup) {}

void CPopupFacade::SetPopupMode(int32_t mode) noexcept { m_popup.SetPopupMode(mode); }
int32_t CPopupFacade::GetPopupMode() noexcept { return m_popup.GetPopupMode(); }
void CPopupFacade::SetPopupDelay(int32_t delay) noexcept { m_popup.SetPopupDelay(delay); }
int32_t CPopupFacade::GetPopupDelay() noexcept { return m_popup.GetPopupDelay(); }

}  // namespace qz
