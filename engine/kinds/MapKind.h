#pragma once
// The map as the engine meets it. Its client state, CMapClientState, is the map's
// model: it keeps what the page's code asked of the map since the last answer (the
// centre, the zoom, the animation, the markers and the routes) and writes them as the
// map's JSON state (the AJAX answer's client parts 14 and 15). Its browser helper
// reads the state the browser posts back (one JSON object) into the model, so that
// markers and routes the visitor placed come back to the page's code and to the next
// answer. The host's query 35 answers the parameters of the map service's script
// address. Elements of the registry's row 92 are of this class.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "controls/framework/browser/EventHelper.h"
#include "controls/rich/map/MapControl.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

inline constexpr int32_t kQueryMapServiceParameters = 35;

// The centre before the page's code sets one.
inline constexpr double kMapDefaultLatitude = 48.856558;
inline constexpr double kMapDefaultLongitude = 2.350966;
inline constexpr int32_t kMapDefaultZoom = 3;

class CMapClientState final : public CClientState, public IMapModel {
 public:
  explicit CMapClientState(CMapControl& map);
  ~CMapClientState() override;

  int32_t WriteStaticMembers(bool last, CJsObjectWriter& writer) override;
  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;

  // IMapModel
  void CenterOnCoordinates(double latitude, double longitude, bool animate, bool runChangeCode) override;
  void CenterOnAddress(const std::u16string& address, bool animate, bool runChangeCode) override;
  void SetMapMode(int32_t /*mode*/) override {}
  int32_t SetZoom(int32_t zoom) override { return m_nZoom = zoom; }
  int32_t GetZoom() override { return m_nZoom; }
  int32_t AddMarker(CMapItemObject& marker, bool changed) override;
  int32_t RemoveMarker(const std::u16string& name) override;
  int32_t UpdateMarker(CMapItemObject& marker) override;
  void RemoveAllMarkers() override;
  int32_t AddRoute(std::vector<CGeoPosition>& positions, const CMapRouteStyle& style, int32_t id) override;
  int32_t RemoveRoute(const std::u16string& id) override;
  void RemoveAllRoutes() override {
    m_aRoutes.clear();
    m_nPositionCount = 0;
  }

  int32_t MarkerCount() const override { return static_cast<int32_t>(m_aMarkers.size()); }
  int32_t RouteCount() const override { return static_cast<int32_t>(m_aRoutes.size()); }
  // The positions of all the routes.
  size_t PositionCount() const { return m_nPositionCount; }
  const CGeoPosition& GetCentre() const { return m_oCentre; }
  // Marker n (from 0) of the markers held.
  const CMapItemObject& Marker(int32_t n) const { return *m_aMarkers[static_cast<size_t>(n)].pItem; }

 private:
  struct CMarkerHolder {
    CMapItemObject* pItem;
    bool bChanged;
  };
  CMarkerHolder* FindMarker(const std::u16string& name);

  CMapControl& m_map;
  CGeoPosition m_oCentre;
  bool m_bCallChangeCode = false;
  bool m_bAnimate = false;
  int32_t m_nZoom = kMapDefaultZoom;
  // The markers in their order, and where each name stands among them.
  std::vector<CMarkerHolder> m_aMarkers;
  std::unordered_map<std::u16string, size_t> m_markerIndex;
  std::vector<CMapRoute> m_aRoutes;
  size_t m_nPositionCount = 0;  // of all the routes
};

// Reads a posted map state into the map: markers, routes, centre and zoom, taken only
// once the whole state is read. A state refused changes nothing: a text that is not a
// JSON object; a marker or route array longer than the map holds, or routes with more
// positions in all (310123 with the bound); a number member that is not a number of its
// range (310157 with the member's name: latitudes from -90 to 90, longitudes from -180
// to 180, the zoom, a route's mode and thickness from 0, its opacity from 0 to 255, a
// marker's alignment among the alignments, integers where whole numbers go).
inline constexpr int32_t kMapStateRead = 0;
inline constexpr int32_t kMapStateRefused = 1;
inline constexpr int32_t kMapStateNumberRefused = 2;
int32_t ReadPostedMapState(CMapControl& map, const char* text, CXError* error);

class CMapEventHelper final : public CControlEventHelper {
 public:
  explicit CMapEventHelper(CMapControl& map) : CControlEventHelper(&map), m_map(map) {}
  // The posted state is consumed: nothing is left for the host to set.
  const char* ParsePostedValue(const char* text, CXError* error) override;
  // "MARQUEUR": the value (a JSON object of a marker's members) becomes a new marker
  // that the target (a CValue) refers to. False for any other name, or when the value
  // is no such object (the target unchanged).
  bool VisitMember(const char* name, int32_t nameLength, const char* value, int32_t valueLength, void* target,
                   CXError* error) override;

 private:
  CMapControl& m_map;
};

class CMapKind final : public CMapControl, public ITrackedKind {
 public:
  explicit CMapKind(CElement* owner) : CMapControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  CMapClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CMapClientState>(*this);
    return *m_pClientState;
  }
  IMapModel* GetMapModel() override { return &GetClientState(); }
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override {
    return mode == kBrowserHelperMode ? new CMapEventHelper(*this) : nullptr;
  }
  // The browser's state is read by the map's helper, made when the host first asks.
  IPostedValueHandler* GetPostedValueHandler() override {
    if (!GetEventHelper()) CreatePainterAndHelper(kBrowserHelperMode, kBrowserHelperMode);
    return CMapControl::GetPostedValueHandler();
  }
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;

 private:
  std::unique_ptr<CMapClientState> m_pClientState;
};

}  // namespace qz
