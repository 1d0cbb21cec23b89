// The list control's row model at scale.
//  (a) Selecting n rows one by one (in row order) and as a range, and 10,000 selection
//      changes (a row taken at random unselected and selected again), for 10,000 and
//      100,000 rows, against the same
//      work on an absl::flat_hash_set reserved for the rows. The selection keeps an
//      index beside its ordered rows: the time per row should stay flat from 10,000
//      to 100,000 rows.
//  (b) Sorted insertion of lines from text (5,000 and 50,000 lines): flat per line.
//  (c) Paging through a file of 100,000 records bound to a list (browsed file, pages
//      of 20 rows): the list holds the page and one row more in its row source's
//      window, so the records read per page should be one page.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "controls/lists/list/ListControl.h"
#include "foundation/values/Value.h"
#include "standins/host/StandinDataContext.h"

namespace list_select_bench {

using qz::CListControl;
using qz::CValue;
using qz::standin::data::Field;

class CBenchList final : public CListControl {
 public:
  CBenchList() : CListControl(nullptr) {}
  qz::IHostRecordContext* RecordContext() override { return context; }
  qz::IHostRecordContext* context = nullptr;
};

CBenchList* NewList(int64_t rows, bool multi) {
  auto* list = new CBenchList();
  for (int64_t i = 0; i < rows; ++i) (void)list->AppendItem(u"row", 0);
  list->SetOption(qz::kListMultiSelect, multi);
  return list;
}

std::vector<int64_t> Shuffled(int64_t n, uint32_t seed) {
  std::vector<int64_t> rows(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) rows[static_cast<size_t>(i)] = i;
  std::shuffle(rows.begin(), rows.end(), std::mt19937(seed));
  return rows;
}

constexpr int64_t kChanges = 10000;

// (a) the list.
void BM_ListSelectRows(benchmark::State& state) {
  const int64_t n = state.range(0);
  const std::vector<int64_t> changed = Shuffled(n, 2);
  CBenchList* list = NewList(n, true);
  for (auto _ : state) {
    list->ClearSelection();
    for (int64_t row = 0; row < n; ++row) list->AddToSelection(row);
    for (int64_t i = 0; i < kChanges; ++i) {
      const int64_t row = changed[static_cast<size_t>(i % n)];
      list->RemoveFromSelection(row);
      list->AddToSelection(row);
    }
    list->SelectExclusive(0);
    list->SelectRange(n - 1);
    benchmark::DoNotOptimize(list->GetSelectedRow(n / 2));
  }
  if (list->GetSelectionCount() != n) state.SkipWithError("the range is not whole");
  state.counters["time_per_row"] =
      benchmark::Counter(static_cast<double>(2 * n + 2 * kChanges),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  list->Release();
}
BENCHMARK(BM_ListSelectRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// (a) the peer: the same rows into a reserved flat_hash_set (no order kept).
void BM_FlatHashSetSelectRows(benchmark::State& state) {
  const int64_t n = state.range(0);
  const std::vector<int64_t> changed = Shuffled(n, 2);
  absl::flat_hash_set<int64_t> set;
  set.reserve(static_cast<size_t>(n));
  for (auto _ : state) {
    set.clear();
    for (int64_t row = 0; row < n; ++row) set.insert(row);
    for (int64_t i = 0; i < kChanges; ++i) {
      const int64_t row = changed[static_cast<size_t>(i % n)];
      set.erase(row);
      set.insert(row);
    }
    set.clear();
    for (int64_t row = 0; row < n; ++row) set.insert(row);
    benchmark::DoNotOptimize(set.contains(n / 2));
  }
  state.counters["time_per_row"] =
      benchmark::Counter(static_cast<double>(2 * n + 2 * kChanges),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FlatHashSetSelectRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// (b) sorted insertion of lines from text.
void BM_ListSortedLinesFromText(benchmark::State& state) {
  const int64_t n = state.range(0);
  std::u16string text;
  std::mt19937 random(3);
  for (int64_t i = 0; i < n; ++i) {
    if (i) text += u"\r\n";
    const uint32_t key = random();
    for (int k = 0; k < 8; ++k) text.push_back(static_cast<char16_t>(u'a' + (key >> (3 * k)) % 26));
  }
  CValue value;
  (void)value.SetText(text.c_str());
  for (auto _ : state) {
    auto* list = new CBenchList();
    list->SetSortMode(1);
    list->SetContentFromText(value, 0);
    if (list->GetRowCount() != n) state.SkipWithError("lines lost");
    list->Release();
  }
  state.counters["time_per_line"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListSortedLinesFromText)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// (c) paging through a bound file.
constexpr const char16_t* kFile = u"CUSTOMER";
constexpr int32_t kPage = 20;

void BM_ListFilePaging(benchmark::State& state) {
  const int64_t records = state.range(0);
  qz::standin::CStandinDataContext context;
  (void)context.CreateFile(kFile, {{"ID", Field::kInteger, true}, {"NAME", Field::kText, false}});
  context.BeginBulk();
  for (int64_t i = 1; i <= records; ++i) {
    (void)context.SetBuffer(kFile, {Field::Integer(i), Field::Text("N" + std::to_string(i))});
    (void)context.Add(kFile);
  }
  context.EndBulk();
  context.SetRecording(false);
  int64_t pages = 0;
  int64_t read = 0;
  for (auto _ : state) {
    auto* list = new CBenchList();
    list->context = &context;
    list->SetSourceName(kFile);
    list->SetBrowseItem(u"ID");
    list->SetDisplayItem(u"NAME");
    list->SetPageSize(kPage);
    list->SetBrowseBatch(0);  // the whole file, not a list box's batch
    list->SetSourceKind(qz::kSourceBrowsedFile);
    list->Refresh(2, nullptr);
    while (list->PageDown()) ++pages;
    read += list->GetRecordsRead();
    if (list->GetRowCount() != records) state.SkipWithError("records lost");
    list->Release();
  }
  state.counters["records_read_per_page"] =
      pages ? static_cast<double>(read) / static_cast<double>(pages + state.iterations()) : 0.0;
  state.counters["time_per_page"] =
      benchmark::Counter(static_cast<double>(records / kPage),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListFilePaging)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace list_select_bench
