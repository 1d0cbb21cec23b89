/*
 * Reads and writes the map control's public setting fields directly, with no guard because copying
 * an integer cannot throw. The map model is not told of a change.
 */
#include "controls/rich/map/MapFacade.h"

#include "controls/rich/map/MapControl.h"

namespace qz {

CMapFacade::CMapFacade(CMapControl& map) : CControlFacade(map), m_map(map) {}

int32_t CMapFacade::GetSetting() noexcept { return m_map.m_nFacadeSetting; }
void CMapFacade::SetSetting(int32_t value) noexcept { m_map.m_nFacadeSetting = value; }
int32_t CMapFacade::GetZoomControl() noexcept { return m_map.m_bZoomControl; }
// Stored as given: 5 reads back as 5, not 1.
void CMapFacade::SetZoomControl(int32_t on) noexcept { m_map.m_bZoomControl = on; }
int32_t CMapFacade::GetDoubleTapZoom() noexcept { return m_map.m_bDoubleTapZoom; }
void CMapFacade::SetDoubleTapZoom(int32_t on) noexcept { m_map.m_bDoubleTapZoom = on; }

}  // namespace qz
