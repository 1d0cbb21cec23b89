#include "controls/basic/imagemap/ImageMapFacade.h"

#include "controls/basic/imagemap/ImageMapControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CElementFacade* CImageMapZones::CreateZone() {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_map.CreateZone(); });
}
void CImageMapZones::RemoveZone(CElementFacade* zone) {
  GuardedEntry([&] { m_map.RemoveZone(zone); });
}
CElementFacade* CImageMapZones::GetZone(int32_t index) {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_map.GetZone(index); });
}
int32_t CImageMapZones::GetZoneCount() { return m_map.GetZoneCount(); }
void CImageMapZones::RenameZones() {
  GuardedEntry([&] { m_map.RenameZones(); });
}

CImageMapFacade::CImageMapFacade(CImageMapControl& map) : CImageFacade(map), m_map(map), m_zones(map) {}

int32_t CImageMapFacade::LoadAsImage(const CByteBuffer* buffer, CXError* error) noexcept {
  return GuardedEntry<int32_t>(0, error, [&] {
    if (!buffer) return 0;
    m_map.LoadAsImage(*buffer, nullptr);
    return 1;
  });
}

int32_t CImageMapFacade::SaveAsImage(CByteBuffer* buffer) noexcept {
  return GuardedEntry<int32_t>(0, [&] {
    if (!buffer) return 0;
    m_map.SaveAsImage(*buffer);
    return 1;
  });
}

}  // namespace qz
