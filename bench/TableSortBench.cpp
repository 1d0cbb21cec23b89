// The table's order and search on 100,000 rows, each against a standard peer doing the
// same work in the same run:
// - sorting on two keys (a text of 1,000 values, then a number through the runtime's
//   operators) with the table's callback quicksort, against std::sort of the row
//   numbers with the same comparison (the table's own, key by key);
// - a "contains" search (without case) for a text only the last row holds, against
//   std::boyer_moore_horspool_searcher over the same texts mapped beforehand.
// Every iteration runs both, in a random order, on the same input; the time to put
// the rows back in their shuffled order is not counted. Counters: ns per row of each
// and speed_<peer> = time of the peer / time of the table (at least 0.8 is the goal).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BoundRuntime.h"
#include "bench/PairTiming.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/XError.h"
#include "foundation/text/TextCompare.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueOperators.h"
#include "standins/host/HostConversionStub.h"
#include "standins/host/HostStub.h"

namespace table_sort_bench {
namespace {

constexpr int32_t kRows = 100000;

// The runtime with its operators bound (recording off).
bool BindOperators() {
  static bool bound = [] {
    if (!qzbench::BindRuntime()) return false;
    static auto* host = new qz::standin::HostStubClient(QZ_LIB_DIR);
    if (!host->IsLoaded()) return false;
    qz::standin::HostConversionClient(host->Handle()).SetRecording(false);
    return bInitVKCalcFromVM(host->Handle(), 2, 2) == 1;
  }();
  return bound;
}

using TableHolder = std::unique_ptr<qz::CTableControl, void (*)(qz::CElement*)>;

TableHolder NewTable(std::initializer_list<const char16_t*> columns) {
  TableHolder table(new qz::CTableControl(nullptr), [](qz::CElement* e) { e->Release(); });
  for (const char16_t* name : columns) table->AddColumn(name, qz::kTypeEdit, -1, false);
  return table;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Times each contender once per iteration, in a random order, after an uncounted
// set-up of both; sets the counters as PairTiming does.
void RunPair(benchmark::State& state, const std::function<void()>& setUp, std::vector<qzbench::Contender>& contenders) {
  qzbench::FixAllocator();
  std::mt19937 random(12345);
  std::vector<double> spent(contenders.size());
  std::vector<size_t> order(contenders.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (auto _ : state) {
    std::shuffle(order.begin(), order.end(), random);
    for (size_t index : order) {
      state.PauseTiming();
      setUp();
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      contenders[index].run();
      spent[index] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  }
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  for (size_t i = 0; i < contenders.size(); ++i) {
    state.counters[contenders[i].name + "_ns_per_row"] = spent[i] / iterations * 1e9 / kRows;
    if (i > 0) state.counters["speed_" + contenders[i].name] = spent[i] / spent[0];
  }
}

void BM_PairTableSortTwoKeys(benchmark::State& state) {
  if (!BindOperators()) {
    state.SkipWithError("the stand-in runtime could not be loaded");
    return;
  }
  TableHolder table = NewTable({u"K", u"N"});
  for (int32_t row = 0; row < kRows; ++row) {
    table->AddRowFromText(Wide("Key " + std::to_string((row * 7919) % 1000)), 0);
    table->GetCellPtr(1, row)->oValue.SetInt(row);
  }
  // The input: the sorted rows put in one fixed shuffled order.
  std::vector<int32_t> shuffle(kRows);
  std::mt19937 random(42);
  for (int32_t i = kRows - 1; i > 0; --i) shuffle[size_t(i)] = std::uniform_int_distribution<int32_t>(0, i)(random);
  const int32_t keys[2] = {0, 1};
  const int32_t directions[2] = {qz::kSortAscending, qz::kSortDescending};
  qz::CTableControl& t = *table;
  const auto compare = [&t, &keys, &directions](int32_t a, int32_t b) {
    for (int32_t k = 0; k < 2; ++k) {
      const int32_t c = t.CompareRowsOnColumn(a, b, keys[k]);
      if (c != 0) return directions[k] == qz::kSortDescending ? -c : c;
    }
    return 0;
  };
  t.SortRows(keys, directions, 2, 0, -1, -1);
  std::vector<int32_t> rows(kRows);
  const auto setUp = [&] {
    // From sorted order (unique, the numbers differ) to the same shuffled order.
    t.SortRows(keys, directions, 2, 0, -1, -1);
    for (int32_t i = kRows - 1; i > 0; --i) static_cast<void>(t.SwapRows(i, shuffle[size_t(i)]));
    for (int32_t i = 0; i < kRows; ++i) rows[size_t(i)] = i;
  };
  std::vector<qzbench::Contender> contenders{
      {"table", [&] { benchmark::DoNotOptimize(t.SortRows(keys, directions, 2, 0, -1, -1)); }},
      {"std_sort",
       [&] {
         std::sort(rows.begin(), rows.end(), [&](int32_t a, int32_t b) { return compare(a, b) < 0; });
         benchmark::DoNotOptimize(rows.data());
       }},
  };
  RunPair(state, setUp, contenders);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PairTableContainsSearch(benchmark::State& state) {
  if (!qzbench::BindRuntime()) {
    state.SkipWithError("the stand-in runtime could not be loaded");
    return;
  }
  TableHolder table = NewTable({u"ADDRESS"});
  std::vector<std::u16string> folded;
  folded.reserve(kRows);
  for (int32_t row = 0; row < kRows; ++row) {
    const std::string text = row == kRows - 1 ? "12 Rue de Zanzibar, Lyon"
                                              : std::to_string(row % 300) + " Avenue des Champs " +
                                                    std::to_string(row) + ", Paris CEDEX " + std::to_string(row % 20);
    std::u16string wide = Wide(text);
    table->AddRowFromText(wide, 0);
    qz::FoldCaseInPlace(wide.data());
    folded.push_back(std::move(wide));
  }
  qz::CValue searched;
  qz::RequireRefOk(searched.SetText(u"zanZIBAR"));
  std::u16string needle = u"zanZIBAR";
  qz::FoldCaseInPlace(needle.data());
  const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
  int64_t found = -1;
  std::vector<qzbench::Contender> contenders{
      {"table",
       [&] {
         qz::CXError error;
         found = table->SearchColumn(searched, 0, qz::kSearchContains, 0, &error);
         benchmark::DoNotOptimize(found);
       }},
      {"std_bmh",
       [&] {
         int64_t row = -1;
         for (size_t i = 0; i < folded.size(); ++i) {
           if (std::search(folded[i].begin(), folded[i].end(), searcher) != folded[i].end()) {
             row = static_cast<int64_t>(i);
             break;
           }
         }
         benchmark::DoNotOptimize(row);
       }},
  };
  RunPair(
      state, [] {}, contenders);
  if (found != kRows - 1) state.SkipWithError("the table did not find the last row");
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_PairTableSortTwoKeys)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairTableContainsSearch)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace table_sort_bench
