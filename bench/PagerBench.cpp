// The pager moving its window over a list of 10,000, 100,000 and 1,000,000 rows with
// every other row hidden, 10 shown rows a page, 11 page links: each step moves the
// list's top row one page on (as the pager's "next" link does) and writes the pager's
// links again. The list is never counted beyond 11 pages after its top row, the shown
// position of the top row is carried from the step before while the rows stay the same,
// and the page links are stepped from the nearest known page: the time per link written
// should stay flat from 10,000 to 1,000,000 rows (within 1.5x).
//
// A second measure jumps to a top row taken at random each step: the shown position is
// then counted from the nearest known row, and its cost grows with the jump.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "controls/lists/list/ListControl.h"
#include "controls/rich/pager/PagerControl.h"

namespace pager_bench {

using qz::CListControl;
using qz::CPagerControl;

constexpr int32_t kPageRows = 10;

struct CPagedList {
  explicit CPagedList(int64_t rows) : list(new CListControl(nullptr)), pager(new CPagerControl(nullptr)) {
    for (int64_t r = 0; r < rows; ++r) (void)list->AppendItem(u"row", 0);
    for (int64_t r = 1; r < rows; r += 2) list->SetRowFlags(r, list->RowFlags(r) | qz::kRowHidden);
    list->SetPageSize(kPageRows);
    pager->SetAlias("PGR");
    pager->SetLinkedElement(list);
  }
  ~CPagedList() {
    pager->Release();
    list->Release();
  }
  // The links of the last fragment.
  int64_t Links() const {
    int64_t links = 0;
    const std::string& html = pager->GetHtml();
    for (size_t at = html.find("<a href"); at != std::string::npos; at = html.find("<a href", at + 1)) ++links;
    return links;
  }
  CListControl* list;
  CPagerControl* pager;
};

void BM_PagerMovesItsWindow(benchmark::State& state) {
  const int64_t rows = state.range(0);
  CPagedList paged(rows);
  int64_t top = 0;
  int64_t links = 0;
  for (auto _ : state) {
    // One page on: 10 shown rows are 20 rows; back to the top at the end.
    top += 2 * kPageRows;
    if (top >= rows) top = 0;
    paged.list->SetFirstDisplayedRow(top);
    paged.pager->Render();
    links += paged.Links();
  }
  state.counters["links/step"] = benchmark::Counter(double(links) / double(state.iterations()));
  state.counters["time/link"] =
      benchmark::Counter(double(links), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PagerMovesItsWindow)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_PagerJumpsAtRandom(benchmark::State& state) {
  const int64_t rows = state.range(0);
  CPagedList paged(rows);
  std::mt19937_64 random(7);
  int64_t links = 0;
  for (auto _ : state) {
    paged.list->SetFirstDisplayedRow(int64_t(random() % uint64_t(rows / 2)) * 2);
    paged.pager->Render();
    links += paged.Links();
  }
  state.counters["time/link"] =
      benchmark::Counter(double(links), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PagerJumpsAtRandom)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace pager_bench
