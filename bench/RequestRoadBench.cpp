// The request road of a page as a host drives it, over the stand-in host with its call
// record off: the module is attached; each request arrives with posted values and the
// page's JSON state; the page applies them while it tracks its changes, writes its AJAX
// answer through the host's web-server service and saves its state for the next request.
// Two ways of keeping the page between requests:
//   Loaded: the page is loaded from the state the last request saved, every request;
//   Open:   the page stays open from request to request (its state is still saved);
//           the controls that did not change copy their bytes of the last save;
//   OpenRebuilt: the same, every control written again at each save (as when every
//           control changed, or before unchanged controls kept their bytes).
// Pages of 200 and 2,000 controls (cells of type 3 holding nine edits each). Counters:
// "requests_per_s_per_core" (CPU time of the thread), "us_per_request", and
// "road_over_compress": the request's time over the codec's compression alone of the
// page's state (timed apart on the state of the turn before, which differs from the one
// the request saved only in the posted values; the floor of a request that saves);
// "bytes_per_control": what a page loaded from its state holds on the heap per control
// (the allocator's statistics before and after the load); "bytes_per_control_after_request":
// the same after the page's first request (its saved state and every control the request
// reached included; the saved output itself not counted).
// Before timing, the state one request saved is loaded into a new page and must hold the
// request's posted values (else the run stops with an error).
//   qzbench --benchmark_filter=RequestRoad --benchmark_repetitions=5
//           --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <ctime>
#include <utility>
#include <map>
#include <string>
#include <vector>

#include "bench/PairTiming.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/element/KeptState.h"
#include "controls/framework/element/SavedChildren.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/ModuleFrame.h"
#include "engine/PageEngine.h"
#include "engine/page/Page.h"
#include "engine/tracking/TrackedKind.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/serial/LzwCodec.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueHooks.h"
#include "platform/Module.h"
#include "standins/host/HostStub.h"
#include "standins/host/HostWebServerStub.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace request_road_bench {

using namespace qz;

constexpr int32_t kValue = 1;
constexpr int32_t kDisplayedText = 21;
constexpr int32_t kTypeCell = 3;
constexpr int32_t kTypeEditControl = 2;
constexpr int kPostedValues = 10;
constexpr const char* kJsonState = "{\"M_OVARIABLESPAGE\":{\"gnEtape\":2}}";

// An edit or a cell of the road's page: its value saved with it (as its caption, a text
// of the control's saved blocks), other properties in a table; every change reported to
// the page.
class CRoadControl final : public CControl, public ITrackedKind {
 public:
  explicit CRoadControl(int32_t type) : CControl(nullptr, 0), m_nType(type) {}
  int32_t GetTypeCode() const override { return m_nType; }
  uint32_t GetObjectSize() override { return sizeof(*this); }

  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t /*notify*/) override {
    if (property == kDisplayedText) property = kValue;
    if (property == kValue) {
      CControl::SetCaption(value);
    } else {
      m_tabProperties[property].Assign(value);
    }
    MarkPropertyModified(this, property);
  }
  void GetPropertyByNumber(int32_t property, CValue& result) override {
    if (property == kDisplayedText) property = kValue;
    if (property == kValue) {
      COwnedString text;
      GetCaptionText(text);
      RequireRefOk(result.SetText(text.GetText() ? text.GetText() : u""));
      return;
    }
    auto it = m_tabProperties.find(property);
    if (it == m_tabProperties.end()) throw CXPropNomImplemente();
    result.Assign(it->second);
  }

 private:
  int32_t m_nType;
  std::map<int32_t, CValue> m_tabProperties;
};

CElement* MakeRoadControl(int32_t type, CContainerElement* /*owner*/) {
  return type == kTypeCell || type == kTypeEditControl ? new CRoadControl(type) : nullptr;
}

// The page as its designer made it, saved: its bytes are the first request's state.
CByteBuffer DesignedState(int32_t controls) {
  auto* page = new CPage(nullptr, 0);
  page->AfterCreate();
  page->SetName(u"PAGE_ROAD");
  CContainerElement* cell = nullptr;
  for (int32_t i = 0; i < controls; ++i) {
    const bool isCell = i % 10 == 0;
    auto* control = new CRoadControl(isCell ? kTypeCell : kTypeEditControl);
    const std::string alias = (isCell ? "CELL_" : "EDT_") + std::to_string(i);
    const std::u16string name(alias.begin(), alias.end());
    control->SetName(name.c_str());
    control->SetSize(120, 24);
    CContainerElement* parent = isCell || cell == nullptr ? page : cell;
    parent->AddChild(control, true);
    control->Release();
    if (isCell) cell = control;
  }
  CByteBuffer state;
  page->SaveToBuffer(state);
  page->Release();
  return state;
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The module attached to the stand-in host (once for the process), the host's call
// record off.
struct CRoadHost {
  standin::HostStubClient host{QZ_LIB_DIR};
  standin::HostWebClient web{host.Handle()};
  bool ok = false;
  CRoadHost() {
    if (!host.IsLoaded() || !web.IsLoaded()) return;
    platform::SetModuleDirectory(QZ_LIB_DIR);
    // The module's exports are shared with the LE_ module in this program: the
    // commands the exports run are called directly.
    InitLibrary(nullptr);
    CAttachBlock block{12, host.Handle(), 0, 0, nullptr};
    ok = RunModuleCommand(kCommandAttach, &block) == 1 && GetPageEngine() != nullptr &&
         bInitVKConvFromVM(host.Handle(), 2, 1) == 1;
    host.SetRecording(false);
  }
};

CRoadHost& RoadHost() {
  static auto* host = new CRoadHost();  // the module stays attached to the end
  return *host;
}

// The text a request's posted value carries for the control of posted index i.
std::u16string PostedText(int turn, int i) {
  return u"posted " + std::u16string(1, char16_t(u'a' + (turn + i) % 26));
}

// One request on the page: the posted values through the controls' facades, the JSON
// state, the answer, the saved state.
void RunRequest(CRoadHost& road, CPage& page, const std::vector<std::string>& posted, int turn, CByteBuffer& state,
                bool rebuild) {
  void* request = road.web.NewRequest();
  road.web.SetThreadRequest(request);
  road.web.SetAnswer(request, "GetRequestKind", 1);
  page.BeginRequestTracking();
  IPageEngineMain* main = GetPageEngine()->GetMainInterface();
  for (size_t i = 0; i < posted.size(); ++i) {
    CElement* element = page.FindElementByName(posted[i].c_str(), false);
    if (!element) continue;
    const std::u16string text = PostedText(turn, int(i));
    CValue value;
    RequireRefOk(value.SetText(text.c_str()));
    CIfacePtr<CElementFacade> facade(element->GetFacade());
    if (facade) (void)main->SetPropertyByNumber(facade.Get(), kValue, value);
  }
  CXError jsonError;
  (void)page.ApplyPostedJson(kJsonState, nullptr, &jsonError);
  (void)page.WriteRequestAnswer(1, nullptr, nullptr, nullptr);
  if (rebuild) ForgetAllKeptStates();
  page.SaveToBuffer(state);
  road.web.SetThreadRequest(nullptr);
  road.web.FreeRequest(request);
}

// The plain bytes of the page's state that the codec compresses (its coded region).
std::vector<uint8_t> PlainRegion(CPage& page) {
  CSerialStream plain(0, 65536);
  page.WriteHeader(plain, CSerialOptions::CSerialOptionsWithBit(1));
  const uint8_t* start = plain.GetData() + plain.GetCodedRegionStart();
  return std::vector<uint8_t>(start, plain.GetData() + plain.GetLength());
}

// The codec's compression alone of those bytes.
double CompressSeconds(const std::vector<uint8_t>& region) {
  CLzwCodec codec;
  std::vector<uint8_t> coded(static_cast<size_t>(codec.MaxCodedSize(region.size())));
  codec.SetInput(region.data(), region.size());
  codec.SetOutput(coded.data(), coded.size());
  const double start = ThreadSeconds();
  benchmark::DoNotOptimize(codec.Compress());
  return ThreadSeconds() - start;
}

// True when the page holds the posted values of the request of that turn.
bool HoldsPostedValues(CPage& page, const std::vector<std::string>& posted, int turn) {
  for (size_t i = 0; i < posted.size(); ++i) {
    CElement* element = page.FindElementByName(posted[i].c_str(), false);
    CControl* control = element ? element->AsControl() : nullptr;
    if (!control) return false;
    CValue value;
    control->GetPropertyByNumber(kValue, value);
    const char16_t* text = value.GetTextPtr();
    if (!text || PostedText(turn, int(i)) != text) return false;
  }
  return true;
}

enum class RoadKind { Loaded, Open, OpenRebuilt };

void RequestRoad(benchmark::State& state, RoadKind kind) {
  const bool loadEachRequest = kind == RoadKind::Loaded;
  qzbench::FixAllocator();
  CRoadHost& road = RoadHost();
  if (!road.ok) {
    state.SkipWithError("the module did not attach to the stand-in host");
    return;
  }
  ControlServices().framework.savedChildFactory.store(&MakeRoadControl);
  const auto controls = static_cast<int32_t>(state.range(0));
  CByteBuffer saved = DesignedState(controls);
  std::vector<std::string> posted;
  for (int i = 0; i < kPostedValues; ++i) {
    const int n = (i * 37 + 1) % controls;
    posted.push_back((n % 10 == 0 ? "CELL_" : "EDT_") + std::to_string(n));
  }
  auto load = [&] {
    auto* page = new CPage(nullptr, 0);
    page->AfterCreate();
    page->LoadFromBuffer(saved.GetData(), static_cast<size_t>(saved.GetSize()), false, nullptr);
    return page;
  };
  const size_t heapBefore = mallinfo2().uordblks;
  CPage* open = load();
  const double bytesPerControl = static_cast<double>(mallinfo2().uordblks - heapBefore) / controls;
  // One request outside the timing: the heap the page holds after it, and the posted
  // values in the state it saved.
  double bytesPerControlAfterRequest = 0;
  {
    CByteBuffer probeState;
    const size_t probeBefore = mallinfo2().uordblks;
    CPage* probe = load();
    RunRequest(road, *probe, posted, 7, probeState, false);
    const size_t probeAfter = mallinfo2().uordblks;
    bytesPerControlAfterRequest =
        (static_cast<double>(probeAfter - probeBefore) - static_cast<double>(probeState.GetSize())) / controls;
    probe->Release();
    auto* reloaded = new CPage(nullptr, 0);
    reloaded->AfterCreate();
    reloaded->LoadFromBuffer(probeState.GetData(), static_cast<size_t>(probeState.GetSize()), false, nullptr);
    const bool holds = HoldsPostedValues(*reloaded, posted, 7);
    reloaded->Release();
    if (!holds) {
      open->Release();
      ControlServices().framework.savedChildFactory.store(nullptr);
      state.SkipWithError("the state a request saved does not hold its posted values");
      return;
    }
  }
  if (loadEachRequest) {
    open->Release();
    open = nullptr;
  }
  std::vector<uint8_t> previous;  // the state's plain region as the turn before left it
  double road_seconds = 0;
  double compress_seconds = 0;
  int turn = 0;
  for (auto _ : state) {
    CByteBuffer next;
    const double start = ThreadSeconds();
    CPage* page = open ? open : load();
    RunRequest(road, *page, posted, turn++, next, kind == RoadKind::OpenRebuilt);
    if (!open) page->Release();
    road_seconds += ThreadSeconds() - start;
    saved = std::move(next);
    // The yardstick codes the state of the turn before: the road has just coded this
    // turn's, so the codec's tables hold a neighbouring state's entries, as they did when
    // the road coded its own. (Coding the very bytes just coded would find the whole
    // dictionary in the cache, which no request ever does.)
    CPage* measured = open ? open : load();
    std::vector<uint8_t> region = PlainRegion(*measured);
    if (!open) measured->Release();
    compress_seconds += CompressSeconds(previous.empty() ? region : previous);
    previous = std::move(region);
  }
  if (open) open->Release();
  ControlServices().framework.savedChildFactory.store(nullptr);
  const double requests = static_cast<double>(state.iterations());
  state.counters["requests_per_s_per_core"] = requests / road_seconds;
  state.counters["us_per_request"] = road_seconds * 1e6 / requests;
  state.counters["state_bytes"] = static_cast<double>(saved.GetSize());
  state.counters["road_over_compress"] = road_seconds / compress_seconds;
  state.counters["bytes_per_control"] = bytesPerControl;
  state.counters["bytes_per_control_after_request"] = bytesPerControlAfterRequest;
}

BENCHMARK_CAPTURE(RequestRoad, Loaded, RoadKind::Loaded)
    ->Name("RequestRoad/Loaded")
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RequestRoad, Open, RoadKind::Open)
    ->Name("RequestRoad/Open")
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RequestRoad, OpenRebuilt, RoadKind::OpenRebuilt)
    ->Name("RequestRoad/OpenRebuilt")
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace request_road_bench
