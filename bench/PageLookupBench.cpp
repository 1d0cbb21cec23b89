// The page's two hot paths in one run. Lookups: 1,000,000 finds by name on a page of
// 2,000 controls through the page's alias cache, against absl::flat_hash_map holding
// the same names (counter "rate_vs_absl": the page's lookups per second over the
// map's). Changes: 10,000 and 100,000 distinct property changes recorded in one
// request on one page (counter "ns_per_change"; flat when the access list's check
// stays constant).
#include <absl/container/flat_hash_map.h>
#include <absl/strings/string_view.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "engine/page/Page.h"

namespace page_lookup_bench {

class CLookupBenchControl final : public qz::CControl {
 public:
  explicit CLookupBenchControl(const std::string& alias) : CControl(nullptr, 0) {
    const std::u16string name(alias.begin(), alias.end());
    CElement::SetName(name.c_str());
    SetAlias(alias.c_str());
  }
  int32_t GetTypeCode() const override { return 2; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

struct CBenchPage {
  explicit CBenchPage(int32_t controls) : page(new qz::CPage(nullptr, 0)) {
    page->SetAlias("PAGE");
    for (int32_t i = 0; i < controls; ++i) {
      names.push_back("CTL_" + std::to_string(i));
      auto* control = new CLookupBenchControl(names.back());
      page->AddChild(control, true);
      control->Release();
      elements.push_back(control);
    }
  }
  ~CBenchPage() { page->Release(); }
  qz::CPage* page;
  std::vector<std::string> names;
  std::vector<qz::CElement*> elements;
};

// The thread's processor time: the machine is shared, and time spent preempted would
// fall on whichever side happened to be running.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
double Seconds(double start) { return ThreadSeconds() - start; }

void BM_PageLookupByName(benchmark::State& state) {
  constexpr int32_t kControls = 2000;
  constexpr int32_t kLookups = 1000000;
  CBenchPage bench(kControls);
  absl::flat_hash_map<std::string, qz::CElement*> peer;
  for (int32_t i = 0; i < kControls; ++i) {
    peer.emplace(bench.names[static_cast<size_t>(i)], bench.elements[static_cast<size_t>(i)]);
    bench.page->FindElementByName(bench.names[static_cast<size_t>(i)].c_str(), false);  // fills the cache
  }
  // A fixed scattered order of names, the same for both.
  std::vector<const char*> order;
  for (int32_t i = 0; i < kLookups; ++i) {
    order.push_back(bench.names[static_cast<size_t>((static_cast<int64_t>(i) * 7919) % kControls)].c_str());
  }
  double pageSeconds = 0;
  double peerSeconds = 0;
  for (auto _ : state) {
    // Each pass times the map first and the page second, then the other way round, so
    // that neither profits from caches the other warmed.
    for (int32_t pass = 0; pass < 2; ++pass) {
      for (int32_t which = 0; which < 2; ++which) {
        const double start = ThreadSeconds();
        if ((which ^ pass) == 0) {
          for (const char* name : order) {
            auto it = peer.find(absl::string_view(name));
            benchmark::DoNotOptimize(it == peer.end() ? nullptr : it->second);
          }
          peerSeconds += Seconds(start);
        } else {
          for (const char* name : order) benchmark::DoNotOptimize(bench.page->FindElementByName(name, false));
          pageSeconds += Seconds(start);
        }
      }
    }
  }
  const double runs = 2.0 * static_cast<double>(state.iterations()) * kLookups;
  state.counters["page_ns_per_lookup"] = pageSeconds * 1e9 / runs;
  state.counters["absl_ns_per_lookup"] = peerSeconds * 1e9 / runs;
  state.counters["rate_vs_absl"] = peerSeconds / pageSeconds;
}
BENCHMARK(BM_PageLookupByName)->Unit(benchmark::kMillisecond)->Iterations(5);

// Properties an edit control lets the browser refresh as they are.
constexpr int32_t kRefreshedProperties[] = {4, 5, 6, 10, 11, 18, 21, 27, 34, 39,
                                            41, 42, 43, 47, 48, 49, 50, 51, 52, 53};

void BM_PageRecordChanges(benchmark::State& state) {
  // One page of 5,000 controls for both sizes, so that only the number of changes in
  // the request differs: each control gets the first changes/5,000 properties.
  constexpr int32_t kControls = 5000;
  const auto changes = static_cast<int32_t>(state.range(0));
  const int32_t perControl = changes / kControls;
  CBenchPage bench(kControls);
  double seconds = 0;
  for (auto _ : state) {
    bench.page->BeginRequestTracking();
    const double start = ThreadSeconds();
    for (int32_t i = 0; i < perControl; ++i) {
      for (qz::CElement* element : bench.elements) qz::MarkPropertyModified(element, kRefreshedProperties[i]);
    }
    seconds += Seconds(start);
    if (bench.page->AccessList().Size() != static_cast<size_t>(changes)) state.SkipWithError("changes lost");
    bench.page->EndRequestTracking();
  }
  state.counters["ns_per_change"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * changes);
}
BENCHMARK(BM_PageRecordChanges)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace page_lookup_bench
