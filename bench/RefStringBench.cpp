// 100,000 appends of 10 characters: CRefString (host-memory block, exact growth
// through the allocator) against std::u16string (geometric growth).
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/strings/RefString.h"

namespace ref_string_bench {

// Both benchmarks build the same text of 1,000,000 characters from empty in each iteration and
// count appends as items, so their rates compare directly.
constexpr int kAppends = 100000;
constexpr char16_t kPiece[] = u"0123456789";

void BM_RefStringAppend10(benchmark::State& state) {
  for (auto _ : state) {
    qz::CRefString text;
    // The length 10 leaves out the array's closing zero.
    for (int i = 0; i < kAppends; ++i) (void)text.AppendChars(kPiece, 10);
    benchmark::DoNotOptimize(text.GetText());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_RefStringAppend10)->Unit(benchmark::kMillisecond);

void BM_U16StringAppend10(benchmark::State& state) {
  for (auto _ : state) {
    // Declared inside the loop and never reserved, so regrowth and the final release are part of
    // the time.
    std::u16string text;
    for (int i = 0; i < kAppends; ++i) text.append(kPiece, 10);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_U16StringAppend10)->Unit(benchmark::kMillisecond);

}  // namespace ref_string_bench
