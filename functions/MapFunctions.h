#pragma once
// The map functions (MapFunctions.cpp): routes (307, 311), markers (308, 310, 312),
// clearing (313) and centring (314) of a map control, and the map service's credential
// (319). Every change marks the map wholly changed, so that the next answer carries
// its new state.
//
// Arguments of the host's types: a marker is the module's marker object
// (CMapItemObject), a geographic position the host's position interface
// (IHostGeoPosition), and the positions of a route a counted array of language values
// (CValueArray), each a position read as ReadGeoPosition reads a value.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

// The byte a route's opacity percentage gives: the percentage taken to 0 to 100 first
// (the style holds one byte), then percentage × 255 / 100 truncated.
int32_t RouteOpacityByte(int32_t percent);

// 307 with `count` declared arguments.
int32_t AddMapRoute(const CLanguageCall& call, void* const* arguments, uint32_t resultWord, int32_t count);
template <int32_t Count>
int32_t AddMapRouteWork(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return AddMapRoute(call, arguments, resultWord, Count);
}
QZ_STUB_WORK(AddMapMarkerWork)
QZ_STUB_WORK(AddMapMarkerAtPositionWork)
QZ_STUB_WORK(AddMapMarkerAtWork)
QZ_STUB_WORK(UpdateMapMarkerWork)
QZ_STUB_WORK(RemoveMapRouteWork)
QZ_STUB_WORK(RemoveAllMapMarkersWork)
QZ_STUB_WORK(RemoveMapMarkersWork)
QZ_STUB_WORK(RemoveMapMarkerWork)
QZ_STUB_WORK(ClearCurrentMapWork)
QZ_STUB_WORK(ClearMapWork)
QZ_STUB_WORK(CentreMapWork)
QZ_STUB_WORK(SetMapServiceCredentialWork)

inline constexpr CBuiltStub kMapStubs[] = {
    {307, 1, &AddMapRouteWork<2>},
    {307, 2, &AddMapRouteWork<3>},
    {307, 3, &AddMapRouteWork<4>},
    {307, 4, &AddMapRouteWork<5>},
    {307, 5, &AddMapRouteWork<6>},
    {307, 6, &AddMapRouteWork<2>},
    {307, 7, &AddMapRouteWork<3>},
    {307, 8, &AddMapRouteWork<4>},
    {307, 9, &AddMapRouteWork<5>},
    {307, 10, &AddMapRouteWork<6>},
    {308, 1, &AddMapMarkerWork},
    {308, 2, &AddMapMarkerAtPositionWork},
    {308, 3, &AddMapMarkerAtWork},
    {310, 1, &UpdateMapMarkerWork},
    {311, 1, &RemoveMapRouteWork},
    {312, 1, &RemoveAllMapMarkersWork},
    {312, 2, &RemoveMapMarkersWork},
    {312, 3, &RemoveMapMarkerWork},
    {313, 1, &ClearCurrentMapWork},
    {313, 2, &ClearMapWork},
    {314, 1, &CentreMapWork},
    {319, 1, &SetMapServiceCredentialWork},
};

}  // namespace qz
