// The state a map's browser posts (one JSON object: centre, zoom, markers, routes), read
// through the map's handler with the host's JSON service (the stand-in host's, reached
// through the map's page) into a map that already holds a marker and a route. The first byte says how often the text is
// posted (1 + its value modulo 3: a state posted again must leave the same markers); the rest
// is the posted text. No input may crash, hang or leak a parsed value; the map then holds
// no more markers, routes or positions than its bounds, each marker is found again by its
// name and no two share one, every marker image is empty, an http(s) address or a path
// inside the site, and the client state is one JSON object that cannot end a script.
//
// The stand-in (libqzhostrt.so) is found in the build's library folder beside bin/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "engine/ModuleFrame.h"
#include "engine/PageEngine.h"
#include "engine/PageExports.h"
#include "engine/browser/JsonCheck.h"
#include "engine/host/HostInterfaces.h"
#include "engine/kinds/MapKind.h"
#include "engine/page/Page.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/HtmlText.h"
#include "foundation/values/ValueHooks.h"
#include "foundation/writers/JsObjectWriter.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KindFuzzSupport.h"
#include "platform/Module.h"

namespace map_posted_fuzz {

using namespace qz;

// An image the map may keep: empty, an http(s) address, or a relative path with no
// scheme (a colon in a later segment names none) that never climbs above its folder.
bool IsKeptImage(const std::u16string& image) {
  if (image.empty() || IsHttpUrl(image.c_str())) return true;
  if (image[0] == u'/' || image[0] == u'\\') return false;
  // A scheme: a colon before the first separator, query or fragment.
  const size_t colon = image.find(u':');
  if (colon != std::u16string::npos && colon < image.find_first_of(u"/\\?#")) return false;
  const size_t end = image.find_first_of(u"?#");
  const std::u16string_view path = std::u16string_view(image).substr(0, end);
  int32_t depth = 0;
  size_t start = 0;
  while (start <= path.size()) {
    size_t cut = path.find_first_of(u"/\\", start);
    if (cut == std::u16string_view::npos) cut = path.size();
    const std::u16string_view part = path.substr(start, cut - start);
    if (part == u"..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != u".") {
      ++depth;
    }
    start = cut + 1;
  }
  return true;
}

// The client state as the answer writes it.
std::string StateText(CMapClientState& state) {
  CJsObjectWriter writer;
  writer.AppendByte('{');
  (void)state.WriteStateMembers(true, writer);
  writer.AppendByte('}');
  return std::string(writer.View());
}

void Post(CMapKind& map, const std::string& text) {
  CIfacePtr<CElementFacade> facade(map.GetFacade());
  auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
  if (!handler) std::abort();
  CXError error;
  const char* left = handler->ParsePostedValue(text.c_str(), &error);
  if (text.c_str()[0] != '\0' && left != nullptr) std::abort();  // the state (up to its first NUL) is consumed
  handler->Release();
}

}  // namespace map_posted_fuzz

extern "C" int QzFuzz_map_posted(const uint8_t* data, size_t size) {
  using namespace map_posted_fuzz;
  const fuzz::CFuzzStandInHost& host = fuzz::CFuzzStandInHost::Attached();
  if (size == 0 || size > 0x100000) return 0;
  const int32_t live = host.LiveJsonObjects();
  const int32_t posts = 1 + data[0] % 3;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // The map stands on a page attached to the host's execution object, so that the posted
  // text reaches the host's JSON service through the page's browser services.
  static IHostExecution* const execution =
      static_cast<IHostExecution*>(host.Get<void* (*)()>("HostStub_GetExecutionObject")());
  auto* page = new CPage(nullptr, 0);
  page->SetAlias("PAGE");
  page->GetContextHolder()->Attach(execution, page);
  auto* map = dynamic_cast<CMapKind*>(fuzz::MakeOwnedControl(kTypeMap, *page));
  if (!map) std::abort();
  CMapClientState& state = map->GetClientState();
  {
    auto* marker = new CMapItemObject();
    marker->sName = u"before";
    if (map->AddMarker(*marker, true) != 1) std::abort();
    marker->Release();
    std::vector<CGeoPosition> positions(2);
    if (map->AddRoute(positions, CMapRouteStyle{}, 3) != 3) std::abort();
  }

  std::u16string first;
  for (int32_t i = 0; i < posts; ++i) {
    Post(*map, text);
    const std::string written = StateText(state);
    if (!IsSingleJsonValue(written.data(), written.size())) std::abort();
    if (written.find('<') != std::string::npos) std::abort();
    // Posting the same state again leaves the same markers (a route posted without
    // identifier gets a new one each time).
    std::u16string markers;
    for (int32_t m = 0; m < state.MarkerCount(); ++m) markers += state.Marker(m).sName + u'\n' + state.Marker(m).sImage + u'\n';
    if (i == 0) first = markers;
    if (markers != first) std::abort();
  }

  if (state.MarkerCount() < 0 || state.MarkerCount() > kMapMostMarkers) std::abort();
  if (state.RouteCount() < 0 || state.RouteCount() > kMapMostRoutes) std::abort();
  if (state.PositionCount() > size_t{kMapMostPositions}) std::abort();
  std::set<std::u16string> names;
  for (int32_t i = 0; i < state.MarkerCount(); ++i) {
    const CMapItemObject& held = state.Marker(i);
    if (!names.insert(held.sName).second) std::abort();
    if (!IsKeptImage(held.sImage)) std::abort();
    auto* probe = new CMapItemObject();
    probe->sName = held.sName;
    const bool found = map->UpdateMarker(*probe) == 1;
    probe->Release();
    if (!found) std::abort();
  }
  auto* absent = new CMapItemObject();
  absent->sName = u"\u2603 no marker has this name";
  const bool foundAbsent = names.count(absent->sName) == 0 && map->UpdateMarker(*absent) != 0;
  absent->Release();
  if (foundAbsent) std::abort();

  page->GetContextHolder()->Detach(false, false);
  page->Release();
  if (host.LiveJsonObjects() != live) std::abort();
  return 0;
}
