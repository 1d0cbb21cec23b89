#pragma once
// The orders of an organizer's appointments. An appointment is compared through what
// its planning object holds of it (CAppointmentKeys); for sorting many, each
// appointment is read once and its keys packed into integer words (AppointmentOrder.cpp).
//
// The general order takes its steps in this order, each only when its flag allows, the
// first difference deciding: resources without case (the key section of a resource
// that has one), sort keys (0x80, descending with 0x200), starts (unless 0x2), sort
// keys (0x100, descending with 0x200), all-day first (unless 0x4), starts of the
// series (unless 0x8), the later end first (unless 0x10), the later end of the series
// first (unless 0x40), titles by code unit (unless 0x20).
#include <cstdint>
#include <string>
#include <vector>

namespace qz {

class IPlanningAppointment;

// Flags of the general order.
inline constexpr uint32_t kOrderNoResource = 0x1;
inline constexpr uint32_t kOrderNoStart = 0x2;
inline constexpr uint32_t kOrderNoAllDay = 0x4;
inline constexpr uint32_t kOrderNoMasterStart = 0x8;
inline constexpr uint32_t kOrderNoEnd = 0x10;
inline constexpr uint32_t kOrderNoTitle = 0x20;
inline constexpr uint32_t kOrderNoMasterEnd = 0x40;
inline constexpr uint32_t kOrderSortKeyFirst = 0x80;
inline constexpr uint32_t kOrderSortKeyAfterStart = 0x100;
inline constexpr uint32_t kOrderSortKeyDescending = 0x200;

// The flag sets the painters and the client-state writer use.
inline constexpr uint32_t kOrderSets[] = {0x1, 0x300, 0x344, 0x144, 0x80};

// The painters' orders (1: the layout's; 2 and 3: the layout's when all-day appointments
// are mixed with the timed ones; 4: the drawing order) as flag sets of the general order.
// The layout's order leaves resources aside; mixed, the sort keys decide before the ends
// and all-day appointments get no precedence; the drawing order puts the sort keys first.
constexpr uint32_t PainterOrderFlags(int32_t order) {
  switch (order) {
    case 2: return kOrderSets[3];  // 0x144
    case 3: return kOrderSets[2];  // 0x344
    case 4: return kOrderSets[4];  // 0x80
    default: return kOrderSets[0];  // 0x1
  }
}

// What the orders read of one appointment.
struct CAppointmentKeys {
  std::u16string sResource;  // folded: its key section when it has one, without case
  std::u16string sTitle;
  int64_t nStart = 0;  // milliseconds since 1970 of the wall clock
  int64_t nEnd = 0;
  int64_t nMasterStart = 0;  // the series' (its own without a series)
  int64_t nMasterEnd = 0;
  int32_t nSortKey = 0;
  int32_t nLane = 0;
  int32_t bAllDay = 0;
  int32_t bDeferred = 0;
  IPlanningAppointment* pAppointment = nullptr;  // not held
};

// The keys of an appointment.
CAppointmentKeys ReadAppointmentKeys(IPlanningAppointment& appointment);
// A resource text as the order compares it.
std::u16string FoldResource(const char16_t* resource);

// -1, 0, 1.
int32_t CompareAppointmentKeys(uint32_t flags, const CAppointmentKeys& a, const CAppointmentKeys& b);
// The order of the appointments of one period: unmarked before deferred, sort keys,
// starts, lanes, titles.
int32_t CompareKeysForDisplay(const CAppointmentKeys& a, const CAppointmentKeys& b);

// Sorts the appointments (each read once, nothing asked of them while sorting) by the
// general order or, with `display`, by the period's order. Stable, so that equal
// appointments keep their places. Null entries are dropped.
void SortAppointments(std::vector<IPlanningAppointment*>& list, uint32_t flags, bool display = false);

}  // namespace qz
