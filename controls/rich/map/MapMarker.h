#pragma once
// The map's markers, positions and routes as the module keeps them.
//
// CMapItemObject is one marker: a counted object with its generated identifier, its
// texts (image path, description, name), its click action, its alignment and its
// position. Identifiers come from one process-wide counter that starts at the tick
// count the first time an identifier is needed (a once-only start, safe when two
// threads ask first together) and is raised by an atomic increment.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/values/Value.h"

namespace qz {

// One geographic position: an address text, or coordinates; the marker name or image
// text that came with it.
struct CGeoPosition {
  std::u16string sAddress;
  double dLatitude = 0;
  double dLongitude = 0;
  std::u16string sText;
};

// The style a route is drawn with; opacity 0 to 255.
inline constexpr int32_t kRouteDefaultMode = 4;
inline constexpr uint32_t kRouteDefaultColour = 0xFF8787;
inline constexpr int32_t kRouteDefaultThickness = 8;

struct CMapRouteStyle {
  int32_t nMode = kRouteDefaultMode;
  uint32_t nColour = kRouteDefaultColour;
  int32_t nOpacity = 255;
  int32_t nThickness = kRouteDefaultThickness;
};

struct CMapRoute {
  std::vector<CGeoPosition> aPositions;
  CMapRouteStyle oStyle;
  int32_t nId = -1;
};

// Marker alignments 0 to 4.
inline constexpr int32_t kMarkerAlignmentCount = 5;

// A language value can hold a marker as an element reference (one count of its own).
class CMapItemObject final : public IValueObject {
 public:
  CMapItemObject();
  CMapItemObject(const CMapItemObject&) = delete;
  CMapItemObject& operator=(const CMapItemObject&) = delete;

  void AddRef() override { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
  void Release() override {
    if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int32_t GetRefCount() const { return m_nRefCount.load(std::memory_order_relaxed); }

  // A new identifier; the texts, the action and the position emptied.
  void Reset();
  // Copies the other marker's identifier, texts, action, alignment and position.
  void AssignFrom(const CMapItemObject& other);

  const std::u16string& GetId() const { return m_sId; }
  std::u16string sImage;
  std::u16string sDescription;
  std::u16string sName;
  CValue oAction;
  int32_t nAlignment = 0;
  bool bHasPosition = false;
  double dLatitude = 0;
  double dLongitude = 0;

 private:
  ~CMapItemObject() = default;

  std::atomic<int32_t> m_nRefCount{1};
  std::u16string m_sId;
};

// The next marker identifier (the first is the tick count at first use plus one).
int32_t NextMarkerId();

}  // namespace qz
