/*
 * Forwards the facade's calls to the image map, wrapped in GuardedEntry because the methods are
 * noexcept and an exception leaving one would end the program. Zone calls that return a facade
 * answer null on failure, and the saved-form calls answer 0. The reference calls of the zones'
 * interface act on the whole facade, not on a count of their own.
 */
#include "controls/basic/imagemap/ImageMapFacade.h"

#include "controls/basic/imagemap/ImageMapControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

void CImageMapZones::Delete() noexcept {
  GuardedEntry([&] { m_facade.Delete(); });
}
void CImageMapZones::AddRef() noexcept {
  GuardedEntry([&] { m_facade.AddRef(); });
}
int32_t CImageMapZones::Release() noexcept {
  return GuardedEntry([&] { return m_facade.Release(); });
}
CElementFacade* CImageMapZones::CreateZone() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_map.CreateZone(); });
}
void CImageMapZones::RemoveZone(CElementFacade* zone) noexcept {
  GuardedEntry([&] { m_map.RemoveZone(zone); });
}
CElementFacade* CImageMapZones::GetZone(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_map.GetZone(index); });
}
int32_t CImageMapZones::GetZoneCount() noexcept {
  return GuardedEntry([&] { return m_map.GetZoneCount(); });
}
void CImageMapZones::RenameZones() noexcept {
  GuardedEntry([&] { m_map.RenameZones(); });
}

// The zones' constructor asks the facade for its element, which works because the CImageFacade
// base is built before the members.
CImageMapFacade::CImageMapFacade(CImageMapControl& map) : CImageFacade(map), m_map(map), m_zones(*this, map) {}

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
