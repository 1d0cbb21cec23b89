#pragma once
// CMapControl: the map (MAP), a map of a public map service drawn by the browser. The
// server keeps a few display settings (image, map mode, the zoom-control and
// double-tap options and one setting the host gives its meaning), and hands position,
// marker and route operations to the map model, the client state the browser receives
// as the map's JSON state (the engine's side makes it). Without a model the operations
// do nothing and answer 0.
//
// The zoom lives in the model: property 107 sets and reads it there, as does the
// posted state's "m_nZoom". The map implements no other zoom property.
#include <cstdint>
#include <string>

#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/rich/map/MapMarker.h"

namespace qz {

inline constexpr int32_t kMapVersion = 1;
inline constexpr int32_t kMapOldestVersion = 1;
inline constexpr int32_t kMapNewestVersion = 100;
inline constexpr int32_t kMapDefaultMode = 1;
// The most markers and routes a map holds, positions a route has and positions all its
// routes have together: what the page's code or a posted state would add past them is
// refused (310123 with the bound).
inline constexpr int32_t kMapMostMarkers = 10000;
inline constexpr int32_t kMapMostRoutes = 1000;
inline constexpr int32_t kMapMostRoutePositions = 10000;
inline constexpr int32_t kMapMostPositions = 100000;

#define QZ_MAP_PROPERTIES(X)  \
  X(1, Value, Set, 0)         \
  X(34, Image, GetSet, 0)     \
  X(106, MapMode, GetSet, 0)  \
  X(107, MapSetting, GetSet, 0)

// What the map asks of its client state.
class IMapModel {
 public:
  virtual void CenterOnCoordinates(double latitude, double longitude, bool animate, bool runChangeCode) = 0;
  virtual void CenterOnAddress(const std::u16string& address, bool animate, bool runChangeCode) = 0;
  virtual void SetMapMode(int32_t mode) = 0;
  virtual int32_t SetZoom(int32_t zoom) = 0;
  virtual int32_t GetZoom() = 0;
  // 1 when added (a marker of the same name already there keeps its place: 1 too); 0
  // when the map holds kMapMostMarkers already.
  virtual int32_t AddMarker(CMapItemObject& marker, bool changed) = 0;
  virtual int32_t MarkerCount() const = 0;
  virtual int32_t RouteCount() const = 0;
  // The marker of that name: 0 when there is none.
  virtual int32_t RemoveMarker(const std::u16string& name) = 0;
  virtual int32_t UpdateMarker(CMapItemObject& marker) = 0;
  virtual void RemoveAllMarkers() = 0;
  // Takes the positions over; answers the route's identifier, -1 when the map holds
  // kMapMostRoutes already, the route has more than kMapMostRoutePositions or the routes
  // would have more than kMapMostPositions together.
  virtual int32_t AddRoute(std::vector<CGeoPosition>& positions, const CMapRouteStyle& style, int32_t id) = 0;
  // The identifier as decimal text, above 0; 0 when no route has it.
  virtual int32_t RemoveRoute(const std::u16string& id) = 0;
  virtual void RemoveAllRoutes() = 0;

 protected:
  ~IMapModel() = default;
};

class CMapControl : public CControl {
 public:
  explicit CMapControl(CElement* owner);

  int32_t GetTypeCode() const override { return kTypeMap; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;

  QZ_KIND_ACCESSORS(QZ_MAP_PROPERTIES)

  // Block 1: the image, the map mode and the three settings.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // The operations of the map's functions; 0 without a model.
  int32_t CenterOnCoordinates(double latitude, double longitude, bool animate, bool runChangeCode);
  int32_t CenterOnAddress(const std::u16string& address, bool animate, bool runChangeCode);
  int32_t AddMarker(CMapItemObject& marker, bool changed);
  int32_t RemoveMarker(const std::u16string& name);
  int32_t UpdateMarker(CMapItemObject& marker);
  int32_t RemoveAllMarkers();
  int32_t RemoveAllRoutes();
  // The route's identifier, -1 without a model.
  int32_t AddRoute(std::vector<CGeoPosition>& positions, const CMapRouteStyle& style, int32_t id);
  int32_t RemoveRoute(const std::u16string& id);
  // Whether the model takes no further marker or route (false without a model).
  bool MarkersFull();
  bool RoutesFull();

  const std::u16string& GetImage() const { return m_sImage; }
  int32_t GetMapMode() const { return m_nMapMode; }
  int32_t m_nFacadeSetting = 0;
  int32_t m_bZoomControl = 1;
  int32_t m_bDoubleTapZoom = 1;

  // The map model; none at this level (the engine's map answers its client state).
  virtual IMapModel* GetMapModel() { return nullptr; }

 private:
  std::u16string m_sImage;
  int32_t m_nMapMode = kMapDefaultMode;
};

}  // namespace qz
