#include "controls/rich/map/MapMarker.h"

#include <mutex>

#include "foundation/time/Clock.h"

namespace qz {

namespace {

std::atomic<int32_t> g_nMarkerCounter{0};
std::once_flag g_markerCounterStart;

}  // namespace

int32_t NextMarkerId() {
  // The start is taken once, even when two threads ask for their first identifier at
  // the same time; the increment is atomic.
  std::call_once(g_markerCounterStart, [] {
    g_nMarkerCounter.store(static_cast<int32_t>(GetClock().GetTickCount()), std::memory_order_relaxed);
  });
  return static_cast<int32_t>(
      static_cast<uint32_t>(g_nMarkerCounter.fetch_add(1, std::memory_order_acq_rel)) + 1u);
}

CMapItemObject::CMapItemObject() { Reset(); }

void CMapItemObject::Reset() {
  m_sId.clear();
  const std::string digits = std::to_string(NextMarkerId());
  m_sId.assign(digits.begin(), digits.end());
  sImage.clear();
  sDescription.clear();
  sName.clear();
  oAction.Clear();
  nAlignment = 0;
  bHasPosition = false;
  dLatitude = dLongitude = 0;
}

void CMapItemObject::AssignFrom(const CMapItemObject& other) {
  if (&other == this) return;
  m_sId = other.m_sId;
  sImage = other.sImage;
  sDescription = other.sDescription;
  sName = other.sName;
  oAction.Assign(other.oAction);
  nAlignment = other.nAlignment;
  bHasPosition = other.bHasPosition;
  dLatitude = other.dLatitude;
  dLongitude = other.dLongitude;
}

}  // namespace qz
