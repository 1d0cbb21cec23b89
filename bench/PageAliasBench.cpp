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

namespace page_alias_bench {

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

// Builds `pages` pages of n controls each, then times the registration of all their
// controls, page after page.
double NanosecondsPerControl(int32_t n, bool indexed, int32_t pages = 1) {
  std::vector<std::unique_ptr<CBenchPage>> built;
  std::vector<std::vector<CBenchControl*>> controls(static_cast<size_t>(pages));
  for (int32_t p = 0; p < pages; ++p) {
    auto page = std::make_unique<CBenchPage>();
    page->aliases.indexed = indexed;
    controls[static_cast<size_t>(p)].reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      auto* control = new CBenchControl(page.get());
      page->AddChild(control, true);
      control->Release();
      controls[static_cast<size_t>(p)].push_back(control);
    }
    page->aliases.index.Reserve(static_cast<size_t>(n) + 1);  // the page knows its element count
    built.push_back(std::move(page));
  }
  const auto start = std::chrono::steady_clock::now();
  for (int32_t p = 0; p < pages; ++p) {
    for (CBenchControl* control : controls[static_cast<size_t>(p)]) {
      control->RegisterNames(2, nullptr, nullptr, built[static_cast<size_t>(p)].get());
    }
  }
  const auto stop = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(controls.back().back()->GetAlias());
  return std::chrono::duration<double, std::nano>(stop - start).count() / (static_cast<double>(n) * pages);
}

// The machine is shared: each size is measured in turn several times and the fastest
// run of each counts. A single page of 2,000 registers in a twentieth of the time of
// one of 20,000, so its fastest run is likelier to fall in a quiet moment, and its
// controls are still in the cache from building it; ten pages of 2,000 registered one
// after the other take as long as the large page, from memory as cold (the second
// ratio).
void BM_NamePageWithAliasIndex(benchmark::State& state) {
  double small = 1e300, large = 1e300, tenSmall = 1e300;
  for (auto _ : state) {
    for (int round = 0; round < 9; ++round) {
      small = std::min(small, NanosecondsPerControl(2000, true));
      tenSmall = std::min(tenSmall, NanosecondsPerControl(2000, true, 10));
      large = std::min(large, NanosecondsPerControl(20000, true));
    }
  }
  state.counters["ns_per_control_2000"] = small;
  state.counters["ns_per_control_20000"] = large;
  state.counters["ratio_20000_to_2000"] = large / small;
  state.counters["ns_per_control_10x2000"] = tenSmall;
  state.counters["ratio_20000_to_10x2000"] = large / tenSmall;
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

}  // namespace page_alias_bench
