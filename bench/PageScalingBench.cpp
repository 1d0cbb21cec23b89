// What one request costs per operation as the page grows: the same work on a page of
// 500 controls and on a page of 5,000 must cost about the same per operation.
//   posted values  1,000 names looked up as posted values are, half of them names no
//                  element bears, each found one marked changed;
//   list changes   1,000 changes of a list that pagers follow (each change also
//                  refreshes the list's pagers);
//   removals       1,000 controls taken off the page's element list and listed again.
// Counters: nanoseconds per operation of each kind (thread processor time); compare the
// two page sizes.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "engine/page/Page.h"
#include "engine/tracking/TrackedKind.h"

namespace page_scaling_bench {

constexpr int32_t kEditType = 2;
constexpr int32_t kListType = 11;
constexpr int32_t kPagerType = 21;
constexpr int32_t kRefreshedProperty = 4;
constexpr int32_t kOperations = 1000;
constexpr int32_t kPagers = 4;

class CScalingControl final : public qz::CControl, public qz::ITrackedKind {
 public:
  CScalingControl(int32_t type, const std::string& alias) : CControl(nullptr, 0), m_type(type) {
    const std::u16string name(alias.begin(), alias.end());
    CElement::SetName(name.c_str());
    SetAlias(alias.c_str());
  }
  int32_t GetTypeCode() const override { return m_type; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  const char16_t* GetPagedListName() override { return m_pagedList.empty() ? nullptr : m_pagedList.c_str(); }

  int32_t m_type;
  std::u16string m_pagedList;
};

// A page of `controls` edits, with one list and a few pagers following it spread
// through the page.
struct CScalingPage {
  explicit CScalingPage(int32_t controls) : page(new qz::CPage(nullptr, 0)) {
    page->SetAlias("PAGE");
    list = Add(kListType, "LST");
    for (int32_t i = 0; i < controls; ++i) {
      if (i % (controls / kPagers) == controls / (2 * kPagers)) {
        Add(kPagerType, "PAGER_" + std::to_string(i))->m_pagedList = u"LST";
      }
      edits.push_back(Add(kEditType, "EDT_" + std::to_string(i)));
    }
    page->Open(nullptr);
  }
  ~CScalingPage() { page->Release(); }
  CScalingControl* Add(int32_t type, const std::string& alias) {
    auto* control = new CScalingControl(type, alias);
    page->AddChild(control, true);
    control->Release();
    return control;
  }
  qz::CPage* page;
  CScalingControl* list = nullptr;
  std::vector<CScalingControl*> edits;
};

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_PageCostPerOperation(benchmark::State& state) {
  const auto controls = static_cast<int32_t>(state.range(0));
  CScalingPage bench(controls);
  // The posted names: known ones scattered through the page, alternating with names
  // no element bears.
  std::vector<std::string> posted;
  for (int32_t i = 0; i < kOperations; ++i) {
    posted.push_back(i % 2 == 0 ? "EDT_" + std::to_string((static_cast<int64_t>(i) * 7919) % controls)
                                : "UNKNOWN_" + std::to_string(i));
  }
  std::vector<qz::CControl*> removed;
  for (int32_t i = 0; i < kOperations; ++i) {
    removed.push_back(bench.edits[static_cast<size_t>((static_cast<int64_t>(i) * 104729) % controls)]);
  }
  // One request first, untimed: the page as it serves requests once opened (the
  // first search after the tree was made walks it and indexes it).
  bench.page->BeginRequestTracking();
  for (const std::string& name : posted) benchmark::DoNotOptimize(bench.page->FindElementByName(name.c_str(), false));
  bench.page->EndRequestTracking();
  double postSeconds = 0;
  double listSeconds = 0;
  double removalSeconds = 0;
  for (auto _ : state) {
    bench.page->BeginRequestTracking();
    double start = ThreadSeconds();
    int32_t found = 0;
    for (const std::string& name : posted) {
      if (qz::CElement* element = bench.page->FindElementByName(name.c_str(), false)) {
        qz::MarkPropertyModified(element, kRefreshedProperty);
        ++found;
      }
    }
    postSeconds += ThreadSeconds() - start;
    start = ThreadSeconds();
    for (int32_t i = 0; i < kOperations; ++i) qz::MarkPropertyModified(bench.list, 1);
    listSeconds += ThreadSeconds() - start;
    const size_t recorded = bench.page->AccessList().Size();
    bench.page->EndRequestTracking();
    if (found != kOperations / 2) state.SkipWithError("posted names not found");
    // Every known name, the list and its pagers.
    if (recorded < static_cast<size_t>(kPagers + 1)) state.SkipWithError("pagers not refreshed");

    start = ThreadSeconds();
    for (qz::CControl* control : removed) {
      if (bench.page->RemoveElement(control) == 0) bench.page->AddControl(control);
    }
    removalSeconds += ThreadSeconds() - start;
  }
  const double runs = static_cast<double>(state.iterations()) * kOperations;
  state.counters["ns_per_post"] = postSeconds * 1e9 / runs;
  state.counters["ns_per_list_change"] = listSeconds * 1e9 / runs;
  state.counters["ns_per_removal"] = removalSeconds * 1e9 / runs;
}
BENCHMARK(BM_PageCostPerOperation)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace page_scaling_bench
