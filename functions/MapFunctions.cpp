/*
 * Checks the arguments of each map call, runs it on the map control and hands back a boolean, a
 * route identifier or nothing. Each map work first passes its control through MapOf, which sets
 * the error itself, so a null map just ends the call with false, the neutral result or no result.
 * Coordinates are checked before the map is touched, and Changed runs only after the map has
 * reported success, so a refused call leaves no change recorded. The forms of one function share a
 * body that takes the number of declared arguments and reads no further than that. The credential
 * work alone needs no map: it hands its text to the page engine's map service.
 */
#include "functions/MapFunctions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "controls/rich/map/MapControl.h"
#include "controls/rich/map/MapPosition.h"
#include "engine/PageEngine.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueArray.h"
#include "functions/ListCallSupport.h"
#include "functions/PaneElementFunctions.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

constexpr uint32_t kResultText = 0x79;
constexpr int32_t kMaxOpacityPercent = 100;

// Each entry of arguments points at the argument's value, so this reads through one more level.
// The cast is unchecked: T must be exactly the declared type. A pointer read this way is borrowed,
// as no reference is added.
template <typename T>
T Argument(void* const* arguments, int32_t i) {
  return *static_cast<const T*>(arguments[i]);
}

// The map argument: no control is 310034, another kind the element error naming the
// map; both null.
CMapControl* MapOf(const CLanguageCall& call, CElement* element) {
  if (!element) {
    call.SetError(errors::kErrNoPage);
    return nullptr;
  }
  // Both the type code and the cast must agree. An element with the map's code that is not a
  // CMapControl falls through to the element error below.
  if (element->GetTypeCode() == kTypeMap) {
    if (auto* map = dynamic_cast<CMapControl*>(element)) return map;
  }
  call.RaiseElementError(element, kMsgMap);
  return nullptr;
}

// std::to_string writes six decimals, so 91.5 appears in the error text as 91.500000. Its
// characters are plain ASCII, which is why they can be widened one by one.
std::u16string DecimalText(double x) {
  const std::string text = std::to_string(x);
  return std::u16string(text.begin(), text.end());
}

// 310204 for the latitude, then 310205 for the longitude; false after either.
bool CheckCoordinates(const CLanguageCall& call, double latitude, double longitude) {
  if (!IsValidLatitude(latitude)) {
    call.SetError(errors::kErrPartlyDone, DecimalText(latitude).c_str());
    return false;
  }
  if (!IsValidLongitude(longitude)) {
    call.SetError(errors::kErrPartlyDoneWithDetail, DecimalText(longitude).c_str());
    return false;
  }
  return true;
}

// A marker without a position passes unchecked, since its latitude and longitude then mean
// nothing.
bool CheckMarkerCoordinates(const CLanguageCall& call, const CMapItemObject& marker) {
  return !marker.bHasPosition || CheckCoordinates(call, marker.dLatitude, marker.dLongitude);
}

// A value as a position: any value that converts to text is the address of the
// position (its coordinates 0).
bool ReadGeoPosition(const CValue& value, CGeoPosition& out) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return false;
  out.sAddress = text.GetText();
  return true;
}

void Changed(CMapControl& map) { RecordWholeChange(&map); }

// Adds the marker and records the change. When the map answers 0, the error carries the marker's
// name, whereas a bad coordinate has already set its own error in the check.
bool AddMarker(const CLanguageCall& call, CMapControl& map, CMapItemObject& marker) {
  if (!CheckMarkerCoordinates(call, marker)) return false;
  if (map.AddMarker(marker, true) == 0) {
    call.SetError(errors::kErrValueIgnoredWithDetail, marker.sName.c_str());
    return false;
  }
  Changed(map);
  return true;
}

bool AddMarkerAt(const CLanguageCall& call, CMapControl& map, double latitude, double longitude) {
  // The check comes before the allocation, so a refused position creates no marker and uses up no
  // identifier.
  if (!CheckCoordinates(call, latitude, longitude)) return false;
  auto* marker = new CMapItemObject();
  marker->bHasPosition = true;
  marker->dLatitude = latitude;
  marker->dLongitude = longitude;
  // A marker made here is named by its identifier, so that two never share a name.
  marker->sName = marker->GetId();
  bool added = false;
  // This function owns the reference that came with new and gives it up on both paths. After the
  // release the marker lives on only if the map took a reference of its own, so marker must not be
  // used past that point.
  try {
    added = AddMarker(call, map, *marker);
  } catch (...) {
    marker->Release();
    throw;
  }
  marker->Release();
  return added;
}

}  // namespace

// Clamping comes first so that the result always fits one byte: 150 counts as 100 and gives 255,
// and -5 gives 0. The multiplication precedes the integer division to keep precision, so 50 gives
// 12750 / 100 = 127.
int32_t RouteOpacityByte(int32_t percent) {
  const int32_t kept = std::clamp(percent, 0, kMaxOpacityPercent);
  return kept * 255 / kMaxOpacityPercent;
}

// 307: (map, positions [, mode [, colour [, opacity % [, thickness]]]]), `count` of them.
int32_t AddMapRoute(const CLanguageCall& call, void* const* arguments, uint32_t resultWord, int32_t count) {
  CMapControl* map = MapOf(call, Argument<CElement*>(arguments, 0));
  const auto* values = count > 1 ? Argument<const CValueArray*>(arguments, 1) : nullptr;
  std::vector<CGeoPosition> positions;
  // A route needs at least two positions. With fewer, or without a map, read starts false and the
  // loop does not run.
  bool read = map && values && values->Count() >= 2;
  for (int32_t i = 0; read && i < values->Count(); ++i) {
    const CValue* value = (*values)[i];
    CGeoPosition position;
    // The first null or unconvertible value ends the loop, and the whole route is dropped rather
    // than drawn with a gap. The positions gathered so far go with the vector.
    read = value && ReadGeoPosition(*value, position);
    if (read) positions.push_back(std::move(position));
  }
  if (!read) {
    call.HandBackNeutral(resultWord);
    return 0;
  }
  // Each optional argument is read only if count says it was declared. The default opacity goes
  // through the same conversion as a given one: 60 percent becomes 153.
  CMapRouteStyle style;
  style.nMode = count > 2 ? Argument<int32_t>(arguments, 2) : kRouteDefaultMode;
  style.nColour = count > 3 ? static_cast<uint32_t>(Argument<int32_t>(arguments, 3)) : kRouteDefaultColour;
  style.nOpacity = RouteOpacityByte(count > 4 ? Argument<int32_t>(arguments, 4) : 60);
  style.nThickness = count > 5 ? Argument<int32_t>(arguments, 5) : kRouteDefaultThickness;
  const int32_t id = map->AddRoute(positions, style, -1);
  // A negative identifier means that no route was made; 0 and above are handed back as decimal
  // text.
  if (id < 0) {
    call.HandBackNeutral(resultWord);
    return 0;
  }
  Changed(*map);
  const std::string digits = std::to_string(id);
  CRefString text;
  text.AssignText(std::u16string(digits.begin(), digits.end()).c_str());
  // data points into text's own buffer, so text has to stay alive until HandBack has run. HandBack
  // receives the address of the pointer, not the pointer itself.
  const char16_t* data = text.IsEmpty() ? nullptr : text.GetText();
  call.HandBack(&data, kResultText);
  return 0;
}

// 308 form 1: (map, marker).
int32_t AddMapMarkerWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CMapControl* map = MapOf(call, Argument<CElement*>(arguments, 0));
  auto* marker = Argument<CMapItemObject*>(arguments, 1);
  HandBackBoolean(call, map && marker && AddMarker(call, *map, *marker));
  return 0;
}

// 308 form 2: (map, geographic position).
int32_t AddMapMarkerAtPositionWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CMapControl* map = MapOf(call, Argument<CElement*>(arguments, 0));
  auto* position = Argument<IHostGeoPosition*>(arguments, 1);
  // The position object is only read for its two numbers; the marker is built from them and keeps
  // no link to the object.
  HandBackBoolean(call, map && position && AddMarkerAt(call, *map, position->GetLatitude(), position->GetLongitude()));
  return 0;
}

// 308 form 3: (map, latitude, longitude).
int32_t AddMapMarkerAtWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CMapControl* map = MapOf(call, Argument<CElement*>(arguments, 0));
  HandBackBoolean(call,
                  map && AddMarkerAt(call, *map, Argument<double>(arguments, 1), Argument<double>(arguments, 2)));
  return 0;
}

// 310: (map, marker): the marker of that name takes the marker's data.
int32_t UpdateMapMarkerWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CMapControl* map = MapOf(call, Argument<CElement*>(arguments, 0));
  auto* marker = Argument<CMapItemObject*>(arguments, 1);
  // The order matters: the coordinates are checked before UpdateMarker, so a bad position cannot
  // reach the existing marker. If UpdateMarker answers 0, the result is false and no error is set
  // here.
  bool done = map && marker && CheckMarkerCoordinates(call, *marker) && map->UpdateMarker(*marker) != 0;
  if (done) Changed(*map);
  HandBackBoolean(call, done);
  return 0;
}

// 311: (map, route identifier).
int32_t RemoveMapRouteWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CMapControl* map = MapOf(call, Argument<CElement*>(arguments, 0));
  const bool done = map && map->RemoveRoute(list_args::Text(arguments, 1)) != 0;
  if (done) Changed(*map);
  HandBackBoolean(call, done);
  return 0;
}

// 312: (), (map) every marker; (map, marker or name) that marker. Without a map, the
// control whose code runs.
int32_t RemoveMapMarkers(const CLanguageCall& call, void* const* arguments, int32_t count) {
  // With count 0 the argument array is not touched. The current control still goes through MapOf,
  // so running this from the code of another kind of control raises the element error.
  CMapControl* map = MapOf(call, count > 0 ? Argument<CElement*>(arguments, 0) : GetCurrentControl(call));
  bool done = false;
  if (map && count < 2) {
    done = map->RemoveAllMarkers() != 0;
  } else if (map) {
    CRefString name;
    // The second argument is taken as text whatever its kind, so a marker and a plain name follow
    // the same path. If the conversion fails, the map is not asked and the result is false.
    done = CValue::CopyAsString(list_args::Value(arguments, 1), 0, nullptr, name) == kValueDone &&
           map->RemoveMarker(name.GetText()) != 0;
  }
  if (done) Changed(*map);
  HandBackBoolean(call, done);
  return 0;
}

// 313: (), (map): every marker and every route.
int32_t ClearMap(const CLanguageCall& call, void* const* arguments, int32_t count) {
  CMapControl* map = MapOf(call, count > 0 ? Argument<CElement*>(arguments, 0) : GetCurrentControl(call));
  // The single | is deliberate: both removals have to run. With || the routes would stay whenever
  // removing the markers had succeeded.
  if (map && (map->RemoveAllMarkers() | map->RemoveAllRoutes())) Changed(*map);
  return 0;
}

// The forms of 312 and 313 differ only in the count they pass on. It must match the stub's
// declared arguments, because the shared body reads the array according to it.
int32_t RemoveAllMapMarkersWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return RemoveMapMarkers(call, arguments, 0);
}
int32_t RemoveMapMarkersWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return RemoveMapMarkers(call, arguments, 1);
}
int32_t RemoveMapMarkerWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return RemoveMapMarkers(call, arguments, 2);
}
int32_t ClearCurrentMapWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ClearMap(call, arguments, 0);
}
int32_t ClearMapWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ClearMap(call, arguments, 1);
}

// 314: (map, position): centred on its address, or its coordinates.
int32_t CentreMapWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CMapControl* map = MapOf(call, Argument<CElement*>(arguments, 0));
  CGeoPosition position;
  if (!map || !ReadGeoPosition(list_args::Value(arguments, 1), position)) return 0;
  // ReadGeoPosition fills only the address, so this branch is reached when the value converts to
  // empty text, and it uses the coordinates the position was built with.
  if (position.sAddress.empty()) {
    if (CheckCoordinates(call, position.dLatitude, position.dLongitude) &&
        map->CenterOnCoordinates(position.dLatitude, position.dLongitude, true, false)) {
      Changed(*map);
    }
  } else if (map->CenterOnAddress(position.sAddress, true, false)) {
    Changed(*map);
  } else {
    // Only a failed address sets an error here; a failed centring on coordinates ends without one.
    call.SetError(errors::kErrAddressNotFound, position.sAddress.c_str());
  }
  return 0;
}

// 319: the texts, joined by "&" in UTF-8, become the map service's credential; a text
// that does not convert is 310009 with its position and keeps nothing.
int32_t SetMapServiceCredentialWork(const CLanguageCall& call, void* const*, uint32_t) {
  std::string joined;
  CValue value;
  // Positions count from 1, and the loop ends when GetArgument finds no further argument. The
  // return on a failed conversion comes before SetCredential, so the credential already in use
  // stays.
  for (int32_t position = 1; call.GetArgument(position, value); ++position) {
    CRefString text;
    if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) {
      call.SetError(errors::kErrArgumentNotText, position);
      return 0;
    }
    // The separator depends on the text joined so far, not on the position: "a" and "b" give
    // "a&b", while an empty first text followed by "b" gives just "b".
    if (!joined.empty()) joined += '&';
    joined += platform::Utf16ToUtf8(text.GetText());
  }
  if (CPageEngine* engine = GetPageEngine()) engine->MapService().SetCredential(std::move(joined));
  return 0;
}

}  // namespace qz
