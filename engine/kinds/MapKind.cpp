/*
 * Holds what a map shows on the server, writes it as JSON members for the browser and takes back
 * the state the browser posts. Page code and posted state both end in CMapClientState, which keeps
 * its own counted copies of markers, an index from marker name to place, and a running total of
 * route positions. A posted text is walked by nested visitors that collect everything in their own
 * storage; ReadPostedMapState hands it to the map only after the whole walk has succeeded. A limit
 * or number refused deep in the walk passes up through flags and the error object. CMapEventHelper
 * starts that reading, and CMapKind routes the host's queries to the client state or the map
 * service's parameters.
 */
#include "engine/kinds/MapKind.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "controls/framework/element/HostQuery.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/ResourcePaths.h"
#include "controls/rich/map/MapServiceParameters.h"
#include "engine/host/HostJsonContent.h"
#include "engine/PageEngine.h"
#include "engine/host/PostedJson.h"
#include "engine/browser/HtmlWriters.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/strings/HtmlText.h"
#include "foundation/values/Colour.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The top of the 24-bit colour range; CRouteVisitor brings a posted colour above it down to this
// value.
constexpr uint32_t kLargestRouteColour = 0xFFFFFF;

// Identifiers of routes the caller gave none: one process-wide counter, the first 1.
std::atomic<int32_t> g_nRouteCounter{0};

// A coordinate in its shortest form that reads back to the same double, so that a
// position sent to the browser and posted back does not move.
void AddCoordinateMember(CJsObjectWriter& writer, const char* name, bool last, double x) {
  // to_chars would spell these values "inf" or "nan", which are not JSON numbers, so they take the
  // writer's own path for reals.
  if (!std::isfinite(x)) {
    writer.AddRealMember(name, last, x);
    return;
  }
  // The shortest round-trip form of a double needs at most 24 characters, as in
  // "-2.2250738585072014e-308", so 32 leave room and the conversion's error code needs no test.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, x);
  writer.AddMember(name, last, false, text, static_cast<int32_t>(written.ptr - text));
}

// Passes false for the last-member flag, so the caller must write another member after this one.
void AddTextMember(CJsObjectWriter& writer, const char* name, const std::u16string& text) {
  writer.AddWideStringMember(name, false, kJsEscaped, text.c_str(), static_cast<int32_t>(text.size()));
}

// An address replaces the coordinates in the output: a position that has both is sent with its
// address alone. Either branch ends with a member marked as last, which is why the optional text
// can come first.
void WritePosition(CJsObjectWriter& writer, const CGeoPosition& position, bool last) {
  writer.AppendByte('{');
  if (!position.sText.empty()) AddTextMember(writer, "m_sImage", position.sText);
  if (!position.sAddress.empty()) {
    writer.AddWideStringMember("m_sAdresse", true, kJsEscaped, position.sAddress.c_str(),
                               static_cast<int32_t>(position.sAddress.size()));
  } else {
    AddCoordinateMember(writer, "m_dLatitude", false, position.dLatitude);
    AddCoordinateMember(writer, "m_dLongitude", true, position.dLongitude);
  }
  writer.EndObject(last);
}

// The decimal route identifier of a text: above 0, digits only; 0 otherwise.
int32_t RouteIdOf(const std::u16string& text) {
  // INT32_MAX has ten digits, so a longer text is turned away before any arithmetic; leading zeros
  // count towards the ten.
  if (text.empty() || text.size() > 10) return 0;
  int64_t n = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    // Ten digits reach at most 9999999999, which an int64_t holds, so the range test can wait
    // until after the loop. "42" gives 4, then 4 * 10 + 2 = 42; "2147483648" is one above
    // INT32_MAX and gives 0.
    n = n * 10 + (c - u'0');
  }
  return n > 0 && n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
}

}  // namespace

CMapClientState::CMapClientState(CMapControl& map) : CClientState(&map), m_map(map) {
  m_oCentre.dLatitude = kMapDefaultLatitude;
  m_oCentre.dLongitude = kMapDefaultLongitude;
}

CMapClientState::~CMapClientState() {
  // Each holder owns one count on its marker, taken in AddMarker, and nothing else gives it back
  // when the model goes.
  for (CMarkerHolder& holder : m_aMarkers) holder.pItem->Release();
}

// Writing has a side effect: the request to run the change code is sent once and then cleared, so
// calling this twice for one answer would lose it in the second text.
int32_t CMapClientState::WriteStaticMembers(bool last, CJsObjectWriter& writer) {
  WriteImageMember(&m_map, m_map.GetImage().c_str(), true, "m_sImage", writer);
  writer.WriteBoolean("m_bAppelPCodeModif", false, m_bCallChangeCode);
  m_bCallChangeCode = false;
  writer.AddIntegerMember("m_eModeCarte", false, m_map.GetMapMode());
  writer.WriteBoolean("m_bControleZoom", false, m_map.m_bZoomControl != 0);
  writer.WriteBoolean("m_bAutoriseZoomParDoubleTap", last, m_map.m_bDoubleTapZoom != 0);
  return 1;
}

int32_t CMapClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  // Address and coordinates exclude each other here as well. The centring methods keep that
  // workable by clearing whichever form they do not set.
  if (!m_oCentre.sAddress.empty()) {
    AddTextMember(writer, "m_sAdresse", m_oCentre.sAddress);
  } else {
    AddCoordinateMember(writer, "m_dLatitude", false, m_oCentre.dLatitude);
    AddCoordinateMember(writer, "m_dLongitude", false, m_oCentre.dLongitude);
  }
  writer.WriteBoolean("m_bAnimation", false, m_bAnimate);
  writer.AddIntegerMember("m_nZoom", false, m_nZoom);
  writer.AddMemberName("m_tabMarqueurs");
  writer.AppendByte('[');
  // Markers are written in vector order, which is the order they were added; RemoveMarker keeps
  // that order when it closes a gap.
  for (size_t i = 0; i < m_aMarkers.size(); ++i) {
    const CMapItemObject& item = *m_aMarkers[i].pItem;
    writer.AppendByte('{');
    WriteImageMember(&m_map, item.sImage.c_str(), false, "m_sImage", writer);
    AddTextMember(writer, "m_sDescription", item.sDescription);
    AddTextMember(writer, "m_sNom", item.sName);
    writer.AddValueTextMember("m_sActionClic", false, kJsEscaped, item.oAction);
    writer.AddIntegerMember("m_eAlignement", false, item.nAlignment);
    AddCoordinateMember(writer, "m_dLatitude", false, item.dLatitude);
    AddCoordinateMember(writer, "m_dLongitude", true, item.dLongitude);
    // The flag is true for the final element only, so that no comma follows it: with three
    // markers, i = 2 gives 2 + 1 == 3.
    writer.EndObject(i + 1 == m_aMarkers.size());
  }
  writer.AppendByte(']');
  writer.AppendByte(',');
  writer.AddMemberName("m_tabItineraires");
  writer.AppendByte('[');
  for (size_t i = 0; i < m_aRoutes.size(); ++i) {
    const CMapRoute& route = m_aRoutes[i];
    writer.AppendByte('{');
    writer.AddMemberName("m_tabPositions");
    writer.AppendByte('[');
    for (size_t p = 0; p < route.aPositions.size(); ++p) {
      WritePosition(writer, route.aPositions[p], p + 1 == route.aPositions.size());
    }
    writer.AppendByte(']');
    writer.AppendByte(',');
    writer.AddIntegerMember("m_nMode", false, route.oStyle.nMode);
    // The route's opacity travels in its own member below, so the colour itself is written with a
    // fixed 0xFF.
    writer.AddColourMember("m_cCouleur", false, 0, true, route.oStyle.nColour, 0xFF);
    writer.AddIntegerMember("m_nOpacite", false, route.oStyle.nOpacity);
    writer.AddIntegerMember("m_nEpaisseur", false, route.oStyle.nThickness);
    writer.AddIntegerMember("m_nID", true, route.nId);
    writer.EndObject(i + 1 == m_aRoutes.size());
  }
  writer.AppendByte(']');
  // The routes array is the last member of this group, so the caller's flag decides its comma; the
  // markers array above has a comma in every case because the routes follow it.
  if (!last) writer.AppendByte(',');
  return 1;
}

void CMapClientState::CenterOnCoordinates(double latitude, double longitude, bool animate, bool runChangeCode) {
  m_oCentre.dLatitude = latitude;
  m_oCentre.dLongitude = longitude;
  // The address must go, since WriteStateMembers prefers it and would otherwise send the old
  // address instead of these coordinates.
  m_oCentre.sAddress.clear();
  // The flag is only raised here, never lowered: a later move with runChangeCode false does not
  // cancel a request still waiting for WriteStaticMembers.
  if (runChangeCode) m_bCallChangeCode = true;
  m_bAnimate = animate;
}

void CMapClientState::CenterOnAddress(const std::u16string& address, bool animate, bool runChangeCode) {
  // The old coordinates are dropped along with the centre they described. With an empty address
  // the state is written from these zeros.
  m_oCentre.dLatitude = 0;
  m_oCentre.dLongitude = 0;
  m_oCentre.sAddress = address;
  if (runChangeCode) m_bCallChangeCode = true;
  m_bAnimate = animate;
}

// Looks the name up in the index instead of scanning the markers. The pointer leads into the
// vector, so it holds only until a marker is added or removed.
CMapClientState::CMarkerHolder* CMapClientState::FindMarker(const std::u16string& name) {
  const auto found = m_markerIndex.find(name);
  return found == m_markerIndex.end() ? nullptr : &m_aMarkers[found->second];
}

// Stores a copy, so later changes to the caller's marker reach the map only through UpdateMarker.
// A name already held counts as success and leaves the existing marker as it is, even when the map
// is full; 0 means there was no room for a new name.
int32_t CMapClientState::AddMarker(CMapItemObject& marker, bool changed) {
  if (FindMarker(marker.sName)) return 1;
  if (MarkerCount() >= kMapMostMarkers) return 0;
  CMapItemObject* item = new CMapItemObject();
  try {
    item->AssignFrom(marker);
    m_aMarkers.push_back({item, changed});
  } catch (...) {
    // The vector did not take the pointer, so the count from the creation is still ours to give
    // back.
    item->Release();
    throw;
  }
  try {
    // The vector and the index must agree, so a failure here takes the new marker out of the
    // vector again before passing the exception on.
    m_markerIndex.emplace(item->sName, m_aMarkers.size() - 1);
  } catch (...) {
    m_aMarkers.pop_back();
    item->Release();
    throw;
  }
  return 1;
}

int32_t CMapClientState::RemoveMarker(const std::u16string& name) {
  const auto found = m_markerIndex.find(name);
  if (found == m_markerIndex.end()) return 0;
  const size_t at = found->second;
  CMapItemObject* item = m_aMarkers[at].pItem;
  m_markerIndex.erase(found);
  m_aMarkers.erase(m_aMarkers.begin() + static_cast<std::ptrdiff_t>(at));
  // Every marker after the gap has moved down by one, and its index entry must follow. Removing
  // place 1 of A, B, C leaves C at place 1, so its entry goes from 2 to 1. The cost grows with the
  // number of markers behind the one removed.
  for (size_t i = at; i < m_aMarkers.size(); ++i) m_markerIndex[m_aMarkers[i].pItem->sName] = i;
  item->Release();
  return 1;
}

int32_t CMapClientState::UpdateMarker(CMapItemObject& marker) {
  CMarkerHolder* holder = FindMarker(marker.sName);
  if (!holder) return 0;
  // The marker was found under this same name, so the copy leaves the name, and with it the index
  // entry, valid.
  holder->pItem->AssignFrom(marker);
  holder->bChanged = true;
  return 1;
}

void CMapClientState::RemoveAllMarkers() {
  std::vector<CMarkerHolder> markers;
  // The list is emptied before the first release, so the model is already in its final, consistent
  // state while the markers go.
  markers.swap(m_aMarkers);
  m_markerIndex.clear();
  for (CMarkerHolder& holder : markers) holder.pItem->Release();
}

int32_t CMapClientState::AddRoute(std::vector<CGeoPosition>& positions, const CMapRouteStyle& style, int32_t id) {
  // The subtraction cannot wrap around, because this same test keeps m_nPositionCount from passing
  // kMapMostPositions. Were the limit 100 with 90 held, a route of 10 would fit and one of 11
  // would give -1.
  if (RouteCount() >= kMapMostRoutes || positions.size() > size_t{kMapMostRoutePositions} ||
      positions.size() > size_t{kMapMostPositions} - m_nPositionCount) {
    return -1;
  }
  CMapRoute route;
  // Takes the caller's positions without copying them, leaving the caller's vector empty. A
  // refusal returns before this point and leaves it untouched.
  route.aPositions.swap(positions);
  route.oStyle = style;
  // An identifier of -1 asks for a generated one. fetch_add returns the value before the addition,
  // so the first call gets 0 + 1 = 1. The counter only has to give distinct numbers, hence the
  // relaxed order.
  route.nId = id != -1 ? id : g_nRouteCounter.fetch_add(1, std::memory_order_relaxed) + 1;
  m_aRoutes.push_back(std::move(route));
  // Counted only after the route is stored, so a failed insertion leaves the total right.
  // RemoveRoute takes the same amount off again.
  m_nPositionCount += m_aRoutes.back().aPositions.size();
  return m_aRoutes.back().nId;
}

// Answers 0 both for a text that is no identifier and for one that no route carries. When several
// routes share an identifier, the first in order goes.
int32_t CMapClientState::RemoveRoute(const std::u16string& id) {
  const int32_t n = RouteIdOf(id);
  if (n <= 0) return 0;
  const auto found = std::find_if(m_aRoutes.begin(), m_aRoutes.end(), [n](const CMapRoute& r) { return r.nId == n; });
  if (found == m_aRoutes.end()) return 0;
  // Must come before the erase, which invalidates the iterator and the size read through it.
  m_nPositionCount -= found->aPositions.size();
  m_aRoutes.erase(found);
  return 1;
}

// --- the posted state ---

namespace {

// A number member within [least, most] (an integer or a real of the JSON text).
bool ReadNumber(const CPostedJsonMember& value, double least, double most, double& out) {
  const int32_t kind = value.GetKind();
  if (kind != kHostJsonInteger && kind != kHostJsonReal) return false;
  CValue read;
  if (!value.ReadValue(read)) return false;
  // A value that does not convert becomes NaN. Every comparison with NaN is false, so the negated
  // test below refuses it, where a plain "x < least || x > most" would let it through.
  const double x = read.GetDouble(std::nan(""));
  if (!(x >= least && x <= most)) return false;
  out = x;
  return true;
}

// A whole-number member within [least, most] (an integer of the JSON text).
bool ReadInteger(const CPostedJsonMember& value, int32_t least, int32_t most, int32_t& out) {
  // The kind is tested first, so a number the JSON reader classes as a real is refused even when
  // it has no fraction.
  if (value.GetKind() != kHostJsonInteger) return false;
  CValue read;
  int32_t n = 0;
  if (!value.ReadValue(read) || read.GetInt(n) != 0 || n < least || n > most) return false;
  out = n;
  return true;
}

// A member whose number is not one the map takes: the member's name in error 310157,
// and the answer that ends the walk (a state refused changes nothing).
int32_t RefuseMember(std::u16string_view name, CXError* error) {
  RefusePostedValue(error, platform::Utf16ToUtf8(name));
  return kPostedJsonFailed;
}

// Degrees, the same on both sides of zero; the bounds apply alike to markers, route positions and
// the map's centre.
constexpr double kLatitudeBound = 90;
constexpr double kLongitudeBound = 180;
constexpr int32_t kLargestInteger = std::numeric_limits<int32_t>::max();

// Reads into a local first, so a member of the wrong kind or a failed read leaves the caller's
// text as it was.
bool ReadText(const CPostedJsonMember& value, std::u16string& out) {
  if (value.GetKind() != kHostJsonText) return false;
  std::u16string text;
  if (!value.ReadText(text)) return false;
  out = std::move(text);
  return true;
}

// Whether a relative address names a scheme ("javascript:", "data:"...): a colon
// before its first "/", "?" or "#".
bool HasScheme(std::u16string_view text) {
  const size_t colon = text.find(u':');
  // A backslash ends the search too. "a:b" has its colon at 1 and no separator, and 1 is below
  // npos, so it names a scheme; "img/a:b.png" has its slash at 3 before the colon at 5, so it does
  // not.
  return colon != std::u16string_view::npos && colon < text.find_first_of(u"/\\?#");
}

// A marker image the browser names: kept when it is an http(s) address, or a relative
// path that stays inside the site; anything else (an address of another scheme,
// "javascript:" or "data:", an absolute server path, a path above the site) is dropped.
// Decided by the text alone: what the server's folders hold is never looked at, so
// that the answer tells a visitor nothing about them.
std::u16string PostedMarkerImage(const std::u16string& text) {
  if (text.empty() || IsHttpUrl(text.c_str())) return text;
  // Only the part before a "?" or "#" is checked as a path, so dots or slashes in a query do not
  // count. Without either mark, substr receives npos and the whole text is checked.
  if (!IsRelativePath(text.c_str()) || HasScheme(text) || !PathStaysInside(text.substr(0, text.find_first_of(u"?#")))) {
    return {};
  }
  return text;
}

// Fills one marker from its JSON object. Texts of the wrong kind and unknown names are passed
// over, while a number out of range ends the walk with an error. Used for the elements of a posted
// state and for the single marker of CMapEventHelper::VisitMember.
class CMarkerVisitor final : public IPostedJsonVisitor {
 public:
  explicit CMarkerVisitor(CMapItemObject& marker) : m_marker(marker) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    std::u16string text;
    if (name == u"m_sImage") {
      if (ReadText(value, text)) m_marker.sImage = PostedMarkerImage(text);
    } else if (name == u"m_sDescription") {
      (void)ReadText(value, m_marker.sDescription);
    } else if (name == u"m_sNom") {
      (void)ReadText(value, m_marker.sName);
    } else if (name == u"m_sActionClic") {
      CValue action;
      if (value.ReadValue(action)) m_marker.oAction.Assign(action);
    } else if (name == u"m_dLatitude") {
      if (!ReadNumber(value, -kLatitudeBound, kLatitudeBound, m_marker.dLatitude)) return RefuseMember(name, error);
      // Either coordinate on its own marks the marker as placed; the other keeps the value it
      // already had.
      m_marker.bHasPosition = true;
    } else if (name == u"m_dLongitude") {
      if (!ReadNumber(value, -kLongitudeBound, kLongitudeBound, m_marker.dLongitude)) return RefuseMember(name, error);
      m_marker.bHasPosition = true;
    } else if (name == u"m_eAlignement") {
      // Alignments run from 0, so the last one accepted is the count less one.
      if (!ReadInteger(value, 0, kMarkerAlignmentCount - 1, m_marker.nAlignment)) return RefuseMember(name, error);
    }
    return kPostedJsonGoOn;
  }

 private:
  CMapItemObject& m_marker;
};

// The members of one position: an address, or coordinates.
class CPositionVisitor final : public IPostedJsonVisitor {
 public:
  explicit CPositionVisitor(CGeoPosition& position) : m_position(position) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    if (name == u"m_sAdresse") {
      (void)ReadText(value, m_position.sAddress);
    } else if (name == u"m_dLatitude") {
      if (!ReadNumber(value, -kLatitudeBound, kLatitudeBound, m_position.dLatitude)) return RefuseMember(name, error);
    } else if (name == u"m_dLongitude") {
      if (!ReadNumber(value, -kLongitudeBound, kLongitudeBound, m_position.dLongitude)) {
        return RefuseMember(name, error);
      }
    }
    return kPostedJsonGoOn;
  }
  bool bChanged = false;

 private:
  CGeoPosition& m_position;
};

// A posted array longer than the map holds: its bound as the error, and the answer
// that ends the walk.
int32_t RefuseBeyond(int32_t bound, bool& refused, CXError* error) {
  // The flag lets the visitor one level up tell a full array from other failures and repeat the
  // refusal with the same bound.
  refused = true;
  if (error) error->SetError(errors::kErrRowLimit, bound);
  return kPostedJsonFailed;
}

// The positions of one route; `total` counts those of every route of the post.
class CPositionArrayVisitor final : public IPostedJsonVisitor {
 public:
  CPositionArrayVisitor(std::vector<CGeoPosition>& positions, size_t& total) : m_positions(positions), m_total(total) {}
  int32_t VisitMember(std::u16string_view /*name*/, CPostedJsonMember& value, CXError* error) override {
    // Elements that are not objects are skipped and use up none of the limits.
    if (value.GetKind() != kHostJsonObject) return kPostedJsonGoOn;
    // Tested before the element is read, so an array of exactly the limit passes and the next
    // object is refused. The second test does the same for the positions of all routes together.
    if (m_positions.size() >= size_t{kMapMostRoutePositions}) {
      nBound = kMapMostRoutePositions;
      return RefuseBeyond(nBound, bRefused, error);
    }
    if (m_total >= size_t{kMapMostPositions}) {
      nBound = kMapMostPositions;
      return RefuseBeyond(nBound, bRefused, error);
    }
    CGeoPosition position;
    CPositionVisitor visitor(position);
    if (value.WalkMembers(visitor, error) != 1) return kPostedJsonFailed;
    m_positions.push_back(std::move(position));
    ++m_total;
    return kPostedJsonGoOn;
  }
  bool bRefused = false;
  int32_t nBound = 0;  // the bound that refused the array

 private:
  std::vector<CGeoPosition>& m_positions;
  size_t& m_total;
};

// Collects one route in m_route, which CMapArrayVisitor moves out after a complete walk. The
// position total belongs to that visitor and is shared by reference, so that the limit covers all
// the routes of the post.
class CRouteVisitor final : public IPostedJsonVisitor {
 public:
  explicit CRouteVisitor(size_t& total) : m_total(total) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    std::u16string text;
    if (name == u"m_tabPositions") {
      // The route's own positions (a second array replaces the first); the map's markers
      // are not the route's to clear.
      if (value.GetKind() == kHostJsonArray) {
        // Positions about to be discarded must leave the shared total first, or they would count
        // twice. With 12 in total, 5 of them this route's, the second array starts from 7.
        m_total -= m_route.aPositions.size();
        m_route.aPositions.clear();
        CPositionArrayVisitor visitor(m_route.aPositions, m_total);
        if (value.WalkElements(visitor, error) != 1) {
          // Without the flag the failure came from inside a position, whose error is kept; with
          // it, the bound is handed on so that the outer array can report it.
          if (!visitor.bRefused) return kPostedJsonFailed;
          nBound = visitor.nBound;
          return RefuseBeyond(nBound, bRefused, error);
        }
      }
    } else if (name == u"m_nMode") {
      if (!ReadInteger(value, 0, kLargestInteger, m_route.oStyle.nMode)) return RefuseMember(name, error);
    } else if (name == u"m_cCouleur") {
      uint32_t colour = 0;
      double alpha = -1;
      // A colour that cannot be read is ignored rather than refused, and the route keeps the one
      // it had. The alpha is read but not used, since opacity has its own member.
      if (ReadText(value, text) && ParseCssColour(text, colour, alpha)) {
        m_route.oStyle.nColour = std::min(colour, kLargestRouteColour);
      }
    } else if (name == u"m_nOpacite") {
      if (!ReadInteger(value, 0, 255, m_route.oStyle.nOpacity)) return RefuseMember(name, error);
    } else if (name == u"m_nEpaisseur") {
      if (!ReadInteger(value, 0, kLargestInteger, m_route.oStyle.nThickness)) return RefuseMember(name, error);
    } else if (name == u"m_nID") {
      // The whole int32_t range is accepted, including -1, for which AddRoute generates an
      // identifier.
      if (!ReadInteger(value, std::numeric_limits<int32_t>::min(), kLargestInteger, m_route.nId)) {
        return RefuseMember(name, error);
      }
    }
    return kPostedJsonGoOn;
  }
  CMapRoute m_route;
  bool bRefused = false;
  int32_t nBound = 0;

 private:
  size_t& m_total;
};

// Lets unique_ptr hold a counted marker: the count is given back through Release instead of
// deleting an object that others may still refer to.
struct CMarkerRelease {
  void operator()(CMapItemObject* marker) const { marker->Release(); }
};

// The elements of "m_tabMarqueurs" / "m_tabItineraires", read whole before the map
// takes them: an array longer than the map holds leaves the map's as it was.
class CMapArrayVisitor final : public IPostedJsonVisitor {
 public:
  explicit CMapArrayVisitor(bool markers) : m_bMarkers(markers) {}
  int32_t VisitMember(std::u16string_view /*name*/, CPostedJsonMember& value, CXError* error) override {
    if (value.GetKind() != kHostJsonObject) return kPostedJsonGoOn;
    if (m_bMarkers) {
      if (m_markers.size() >= size_t{kMapMostMarkers}) return RefuseBeyond(kMapMostMarkers, bRefused, error);
      // Owned from the start, so a refused member or an exception during the walk releases the
      // half-read marker.
      std::unique_ptr<CMapItemObject, CMarkerRelease> marker(new CMapItemObject());
      CMarkerVisitor visitor(*marker);
      if (value.WalkMembers(visitor, error) != 1) return kPostedJsonFailed;
      m_markers.push_back(std::move(marker));
    } else {
      if (m_routes.size() >= size_t{kMapMostRoutes}) return RefuseBeyond(kMapMostRoutes, bRefused, error);
      CRouteVisitor visitor(m_nPositions);
      if (value.WalkMembers(visitor, error) != 1) {
        // A refusal inside the route may stem from either position limit, so the route's own bound
        // is reported here rather than kMapMostRoutes.
        return visitor.bRefused ? RefuseBeyond(visitor.nBound, bRefused, error) : kPostedJsonFailed;
      }
      m_routes.push_back(std::move(visitor.m_route));
    }
    return kPostedJsonGoOn;
  }
  // The map's markers or routes become those read.
  void ApplyTo(CMapControl& map) {
    // The posted list replaces the old one whole, so the old entries go first: they take up no
    // room under the limits, and a marker with the same name does not block the posted one. An
    // empty array therefore clears the map's list.
    if (m_bMarkers) {
      (void)map.RemoveAllMarkers();
      for (const auto& marker : m_markers) (void)map.AddMarker(*marker, false);
    } else {
      (void)map.RemoveAllRoutes();
      for (CMapRoute& route : m_routes) (void)map.AddRoute(route.aPositions, route.oStyle, route.nId);
    }
  }
  bool bRefused = false;

 private:
  bool m_bMarkers;
  std::vector<std::unique_ptr<CMapItemObject, CMarkerRelease>> m_markers;
  std::vector<CMapRoute> m_routes;
  size_t m_nPositions = 0;  // of every route read
};

// The members of the posted state, kept until the whole state is read: a state refused
// changes nothing.
class CMapStateVisitor final : public IPostedJsonVisitor {
 public:
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    if (name == u"m_sAdresse") {
      if (ReadText(value, m_position.sAddress)) bPositionChanged = true;
    } else if (name == u"m_dLatitude") {
      if (!ReadNumber(value, -kLatitudeBound, kLatitudeBound, m_position.dLatitude)) return Refuse(name, error);
      bPositionChanged = true;
    } else if (name == u"m_dLongitude") {
      if (!ReadNumber(value, -kLongitudeBound, kLongitudeBound, m_position.dLongitude)) return Refuse(name, error);
      bPositionChanged = true;
    } else if (name == u"m_bAnimation") {
      // Any other kind leaves the default, which is to animate.
      if (value.GetKind() == kHostJsonBoolean || value.GetKind() == kHostJsonInteger) {
        CValue read;
        if (value.ReadValue(read)) bAnimate = read.GetAsBoolean(1) != 0;
      }
    } else if (name == u"m_nZoom") {
      int32_t zoom = 0;
      if (!ReadInteger(value, 0, kLargestInteger, zoom)) return Refuse(name, error);
      m_nZoom = zoom;
    } else if (name == u"m_tabMarqueurs" || name == u"m_tabItineraires") {
      if (value.GetKind() != kHostJsonArray) return kPostedJsonGoOn;
      auto visitor = std::make_unique<CMapArrayVisitor>(name == u"m_tabMarqueurs");
      if (value.WalkElements(*visitor, error) != 1) {
        // A walk that failed without reaching a limit is classed as a refused number, which makes
        // ParsePostedValue pass its error on to the host.
        bNumberRefused = !visitor->bRefused;
        return kPostedJsonFailed;
      }
      (name == u"m_tabMarqueurs" ? m_pMarkers : m_pRoutes) = std::move(visitor);
    }
    return kPostedJsonGoOn;
  }

  // What the state holds, given to the map.
  void ApplyTo(CMapControl& map) {
    // Each part is optional: a zoom, marker list or route list that was not posted leaves the
    // map's own in place, whereas a posted zoom of 0 is applied.
    if (m_nZoom) {
      if (IMapModel* model = map.GetMapModel()) (void)model->SetZoom(*m_nZoom);
    }
    if (m_pMarkers) m_pMarkers->ApplyTo(map);
    if (m_pRoutes) m_pRoutes->ApplyTo(map);
    // Without this, a state that names no centre would move the map to the visitor's initial
    // position.
    if (!bPositionChanged) return;
    // The address wins when both forms were posted. The final false means that a move made in the
    // browser does not ask for the change code to run.
    if (!m_position.sAddress.empty()) {
      (void)map.CenterOnAddress(m_position.sAddress, bAnimate, false);
    } else {
      (void)map.CenterOnCoordinates(m_position.dLatitude, m_position.dLongitude, bAnimate, false);
    }
  }

  // A number the map does not take refused the state (its error set).
  bool bNumberRefused = false;

 private:
  int32_t Refuse(std::u16string_view name, CXError* error) {
    bNumberRefused = true;
    return RefuseMember(name, error);
  }

  CGeoPosition m_position;
  bool bPositionChanged = false;
  bool bAnimate = true;
  std::optional<int32_t> m_nZoom;
  std::unique_ptr<CMapArrayVisitor> m_pMarkers;
  std::unique_ptr<CMapArrayVisitor> m_pRoutes;
};

}  // namespace

int32_t ReadPostedMapState(CMapControl& map, const char* text, CXError* error) {
  CMapStateVisitor visitor;
  // Nothing has touched the map when this fails: what was read lives in the visitor and is
  // released with it. The flag then separates a refused number from the other failures, a passed
  // limit among them.
  if (!ReadPostedJson(BrowserServicesOf(map), text, kHostJsonObject, visitor, error)) {
    return visitor.bNumberRefused ? kMapStateNumberRefused : kMapStateRefused;
  }
  visitor.ApplyTo(map);
  return kMapStateRead;
}

const char* CMapEventHelper::ParsePostedValue(const char* text, CXError* error) {
  // A null or empty text goes back as it came. Any other text yields null, even when refused, so
  // that the host has no value left to set.
  if (!text || !*text) return text;
  // The service's errors stay with the helper: a text that is not a state changes
  // nothing further. A state holding more than the map holds is the host's to know.
  CXError local;
  const int32_t read = ReadPostedMapState(m_map, text, &local);
  // Just two kinds of failure reach the caller: a refused number, and an array over its limit,
  // recognised by its error identifier since its result is the general kMapStateRefused.
  if (error && (read == kMapStateNumberRefused || local.GetId() == errors::kErrRowLimit)) error->CopyFrom(local);
  // The next answer carries the state as the server kept it (what it dropped, gone).
  if (auto* map = dynamic_cast<CMapKind*>(&m_map)) (void)map->GetClientState().UpdatePosition(-1, 0, 0);
  return nullptr;
}

bool CMapEventHelper::VisitMember(const char* name, int32_t nameLength, const char* value, int32_t valueLength,
                                   void* target, CXError* /*error*/) {
  static constexpr std::string_view kMarkerMember = "MARQUEUR";
  if (!name || !value || !target || nameLength < 0 || valueLength < 0) return false;
  // Compared by length, as the name need not end with a zero; the match is exact, including case.
  if (std::string_view(name, size_t(nameLength)) != kMarkerMember) return false;
  // The posted bytes are the browser's UTF-8; the service reads a terminated text.
  const std::string text(value, size_t(valueLength));
  // This function holds the marker's first count until the end, and every way out, the exception
  // included, must give it back.
  auto* marker = new CMapItemObject();
  bool made = false;
  try {
    CMarkerVisitor visitor(*marker);
    CXError local;
    // The target is touched only when the whole object was read, because && stops at a failed
    // read.
    made = ReadPostedJson(BrowserServicesOf(m_map), text.c_str(), kHostJsonObject, visitor, &local) &&
           static_cast<CValue*>(target)->SetElementRef(marker) == kValueDone;
  } catch (...) {
    marker->Release();
    throw;
  }
  // After a success this leaves the target's count alone in charge; after a failure it is the last
  // count, and the marker goes.
  marker->Release();  // the target holds its own count
  return made;
}

int32_t CMapKind::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  switch (kind) {
    case kQueryStaticMembers:
    case kQueryStateMembers: return AnswerFromClientState(GetClientState(), kind, answer);
    case kQueryMapServiceParameters: {
      CPageEngine* engine = GetPageEngine();
      // A map with no page engine answers with an empty text rather than failing.
      const std::string parameters =
          engine ? BuildMapServiceParameters(engine->MapService().GetCredential(),
                                             engine->MapService().GetExtraParameters())
                 : std::string();
      // The result 100 is treated as a shortage of memory and raised as the standard exception, so
      // a 1 is returned only when the text was stored.
      if (answer.oResult.SetBufferFromText(parameters.c_str()) == 100) throw std::bad_alloc();
      return 1;
    }
    default: return CMapControl::QueryInfo(query, answer);
  }
}

// Row 92 of the kind catalogue.
int32_t CreateMap(CElement** out, CElement* parent) { return CreateKind<CMapKind>(out, parent); }

}  // namespace qz
