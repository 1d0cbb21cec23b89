#pragma once
// CImageMapControl: the clickable image map (MAP, type 22). An image with a list of
// zones: each zone is a child link element whose action part holds whatever the host
// stores for it (the map keeps no geometry of its own). The map holds one reference
// on each zone and names them after itself: its name, "L", the zone's index.
//
// Removing a zone releases exactly one reference, the map's, and only when the zone
// is the map's: a zone of another map, or one already removed, is left alone (the
// caller's own reference is the caller's to release).
//
// The engine side lives in engine/kinds/ImageMapKind.cpp, which also makes the
// registry's elements of the kind.
#include <cstdint>
#include <memory>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/indexed/ChildLinkList.h"

namespace qz {

class CByteBuffer;
class CElementFacade;

// The saved block: 1072 written, 1 to 1199 read. The compiled description has no map
// header below 1071 and no zones below 1071; below 1072 its action flag is 2.
inline constexpr int32_t kImageMapVersion = 1072;
inline constexpr int32_t kImageMapOldestVersion = 1;
inline constexpr int32_t kImageMapNewestVersion = 1199;
inline constexpr int32_t kImageMapFirstHeaderVersion = 1071;
inline constexpr int32_t kImageMapHeaderlessVersion = 1070;
// The action part of a map: kind 1, flag 2.
inline constexpr int32_t kImageMapActionKind = 1;
inline constexpr int32_t kImageMapActionFlag = 2;

class CImageMapControl : public CImageControl {
 public:
  explicit CImageMapControl(CElement* owner);
  ~CImageMapControl() override;

  int32_t GetTypeCode() const override { return kTypeImageMap; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  uint32_t GetMemoryFootprint(int32_t unused) override;
  // The 16 rows {property, parent or -1, flag} the host is answered.
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CElementFacade* CreateFacade() override;

  // --- Zones ---
  // A new zone appended and named "<map>L<index>"; its facade with one reference,
  // null when memory runs out (the half-made zone released).
  CElementFacade* CreateZone();
  // Drops the zone behind the facade from the map (the map's reference released);
  // anything else is left as it is. The other zones keep their names.
  void RemoveZone(CElementFacade* zone);
  // The facade of zone i (one reference), null outside the list.
  CElementFacade* GetZone(int32_t index);
  int32_t GetZoneCount() const { return m_pZones->Count(); }
  // Names every zone after its position.
  void RenameZones();
  CChildLinkElement* GetZoneElement(int32_t index) const;

  // The map saved and loaded as an image control (type 8).
  void SaveAsImage(CByteBuffer& buffer);
  void LoadAsImage(const CByteBuffer& buffer, IHostLocale* locale);

  // The image's blocks, then block 1072 with the zones (see above for the compiled
  // form). A refused block leaves the zones and the action part as they were.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 protected:
  // The image's levels inside the compiled form (between the map's header and its zones).
  virtual void LoadCompiledImage(CSerialStream& stream, const CSerialOptions& options) {
    CImageControl::LoadState(stream, options);
  }

 private:
  void LoadCompiledState(CSerialStream& stream, const CSerialOptions& options);

  std::unique_ptr<CChildLinkList> m_pZones;
};

}  // namespace qz
