// Naming a page: every control of a page of n controls whose names give no alias
// (digits only) registers its alias, so each takes the next free "EDT_n". With the
// page's alias index the cost per control stays flat; the searching algorithm (the
// peer, on smaller pages) looks for every candidate number through the whole tree.
// The counters give nanoseconds per control.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageAliases.h"
#include "controls/framework/element/PageSite.h"

namespace {

class CBenchControl final : public qz::CControl {
 public:
  explicit CBenchControl(qz::CElement* owner) : CControl(owner, 0) { CElement::SetName(u"123"); }
  int32_t GetTypeCode() const override { return 2; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CBenchAliases final : public qz::IPageAliases {
 public:
  int32_t GetAliasMode() override { return 0; }
  int32_t TakeAliasCounter() override { return m_counter++; }
  void EnterInAliasMap(const char*, qz::CElement*) override {}
  qz::CPageAliasIndex* GetAliasIndex() override { return indexed ? &index : nullptr; }
  bool indexed = true;
  qz::CPageAliasIndex index;
  int32_t m_counter = 1;
};

class CBenchPage final : public qz::CVisualElement, public qz::IPageSite {
 public:
  CBenchPage() : CVisualElement(nullptr, 0) {}
  int32_t GetTypeCode() const override { return 1; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  qz::IPageSite* GetPage() override { return this; }
  qz::CHostObjectHolder* GetContextHolder() override { return &m_holder; }
  uint32_t GetFlagsWord() override { return 0; }
  void SetFlagsBits(uint32_t) override {}
  int32_t GetRunMode() override { return 0; }
  void RecordPropertyChange(qz::CElement*, const qz::CPropertyChange&) override {}
  int32_t GetCreatorVersion() override { return 24; }
  qz::CHostObjectHolder* GetPageHolder() override { return &m_holder; }
  qz::CElement* GetPageElement() override { return this; }
  qz::IPageAliases* GetAliases() override { return &aliases; }
  CBenchAliases aliases;
  qz::CHostObjectHolder m_holder;
};

// Builds a page of n controls, then times the registration of all of them.
double NanosecondsPerControl(int32_t n, bool indexed) {
  auto page = std::make_unique<CBenchPage>();
  page->aliases.indexed = indexed;
  std::vector<CBenchControl*> controls;
  controls.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    auto* control = new CBenchControl(page.get());
    page->AddChild(control, true);
    control->Release();
    controls.push_back(control);
  }
  page->aliases.index.Reserve(static_cast<size_t>(n) + 1);  // the page knows its element count
  const auto start = std::chrono::steady_clock::now();
  for (CBenchControl* control : controls) control->RegisterNames(2, nullptr, nullptr, page.get());
  const auto stop = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(controls.back()->GetAlias());
  return std::chrono::duration<double, std::nano>(stop - start).count() / n;
}

// The machine is shared: each size is measured in turn several times and the fastest
// run of each counts.
void BM_NamePageWithAliasIndex(benchmark::State& state) {
  double small = 1e300, large = 1e300;
  for (auto _ : state) {
    for (int round = 0; round < 9; ++round) {
      small = std::min(small, NanosecondsPerControl(2000, true));
      large = std::min(large, NanosecondsPerControl(20000, true));
    }
  }
  state.counters["ns_per_control_2000"] = small;
  state.counters["ns_per_control_20000"] = large;
  state.counters["ratio_20000_to_2000"] = large / small;
}
BENCHMARK(BM_NamePageWithAliasIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peer: the page's search for every candidate, on pages small enough to finish.
void BM_NamePageBySearch(benchmark::State& state) {
  double small = 0, large = 0, indexedSmall = 0;
  for (auto _ : state) {
    small = NanosecondsPerControl(200, false);
    large = NanosecondsPerControl(2000, false);
    indexedSmall = NanosecondsPerControl(2000, true);
  }
  state.counters["search_ns_per_control_200"] = small;
  state.counters["search_ns_per_control_2000"] = large;
  state.counters["search_ratio_2000_to_200"] = large / small;
  state.counters["search_to_index_at_2000"] = large / indexedSmall;
}
BENCHMARK(BM_NamePageBySearch)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
