#pragma once
// CImageMapFacade: the facade of the image map. Its first interface is the image
// facade's with the map's saved form as an image added; its third interface holds
// the zone operations, reached through GetZones (the second, the action part, is the
// button family's).
#include <cstdint>

#include "controls/basic/image/ImageFacade.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

class CByteBuffer;
class CImageMapControl;
class CXError;

// The zone operations of an image map's facade, after the four operations every
// interface of the facade begins with (they act on the facade).
class QZ_HOST_CALLED CImageMapZones {
 public:
  CImageMapZones(CElementFacade& facade, CImageMapControl& map)
      : m_facade(facade), m_element(facade.GetElement()), m_map(map) {}
  CImageMapZones(const CImageMapZones&) = delete;
  CImageMapZones& operator=(const CImageMapZones&) = delete;
  virtual ~CImageMapZones() = default;
  virtual void Delete() noexcept;                                      // 0
  virtual void AddRef() noexcept;                                      // 1
  virtual int32_t Release() noexcept;                                  // 2
  virtual CElement& GetElement() const noexcept { return m_element; }  // 3
  // A new zone's facade with one reference; null when memory runs out.
  virtual CElementFacade* CreateZone() noexcept;  // 4
  // The zone leaves the map (the map's reference released); an unknown zone is
  // left alone.
  virtual void RemoveZone(CElementFacade* zone) noexcept;  // 5
  // The facade of zone i with one reference; null when i is outside the list.
  virtual CElementFacade* GetZone(int32_t index) noexcept;  // 6
  virtual int32_t GetZoneCount() noexcept;                  // 7
  virtual void RenameZones() noexcept;                      // 8

 private:
  CElementFacade& m_facade;
  CElement& m_element;
  CImageMapControl& m_map;
};

class CImageMapFacade : public CImageFacade {
 public:
  explicit CImageMapFacade(CImageMapControl& map);

  // The control from a buffer holding an image control's saved form: 1, or 0 with
  // the reason in the error object.
  virtual int32_t LoadAsImage(const CByteBuffer* buffer, CXError* error) noexcept;
  // The control saved as an image control: 1, 0 without a buffer.
  virtual int32_t SaveAsImage(CByteBuffer* buffer) noexcept;
  ~CImageMapFacade() override = default;

  CImageMapZones& GetZones() { return m_zones; }

 private:
  CImageMapControl& m_map;
  CImageMapZones m_zones;
};

}  // namespace qz
