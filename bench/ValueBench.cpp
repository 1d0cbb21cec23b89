// Value conversions through the runtime's hooks (the stand-in runtime loaded by
// file name, bound with bInitVKConvFromVM): one million integer-to-text and
// text-to-integer conversions, beside the same work done directly in the module
// (number text into a shared string, and the text parsed back) as a floor.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BoundRuntime.h"
#include "engine/host/HostInterfaces.h"
#include "foundation/text/NumberText.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace value_bench {

// Measures the conversion of one reused CValue between int32 and wide text, through ConvertTo and
// by hand, so that the gap between the two shows what the hooks add. The hook benchmarks give up
// before their timed loop when BindRuntime fails. Both text-to-integer benchmarks read the same
// prepared strings, built before timing starts. The iteration count is fixed, so all four are
// compared over equal work.
constexpr int64_t kConversions = 1000000;

using qzbench::BindRuntime;

void BM_IntegerToTextThroughHook(benchmark::State& state) {
  if (!BindRuntime()) {
    state.SkipWithError("stand-in runtime not loaded");
    return;
  }
  qz::CValue value;
  int32_t i = 0;
  for (auto _ : state) {
    value.SetInt(i++ * 7919);
    if (value.ConvertTo(qz::kTypeWideText, nullptr, 0) != 0) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(value.GetPayload());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntegerToTextThroughHook)->Iterations(kConversions);

// The numbers cover both signs: entry 0 is -4000000, entry 505 is -905, entry 506 is 7014 and
// entry 1023 is 4101137.
std::vector<qz::CRefString> NumberTexts() {
  std::vector<qz::CRefString> texts(1024);
  for (size_t i = 0; i < texts.size(); ++i) (void)texts[i].AssignInt(static_cast<int32_t>(i * 7919) - 4000000);
  return texts;
}

void BM_TextToIntegerThroughHook(benchmark::State& state) {
  if (!BindRuntime()) {
    state.SkipWithError("stand-in runtime not loaded");
    return;
  }
  std::vector<qz::CRefString> texts = NumberTexts();
  qz::CValue value;
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index because 1024 texts is a power of two: 1024 & 1023 is 0. The text is
    // set again on each pass because the conversion below turns this same value into an integer.
    qz::RequireRefOk(value.SetString(texts[i++ & 1023]));
    if (value.ConvertTo(qz::kTypeInt32, nullptr, 0) != 0) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(value.GetPayload());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToIntegerThroughHook)->Iterations(kConversions);

// The floor: the same results made without the hooks.
void BM_IntegerToTextDirect(benchmark::State& state) {
  BindRuntime();
  qz::CValue value;
  qz::CRefString text;
  int32_t i = 0;
  for (auto _ : state) {
    char16_t digits[16];
    // The longest int32 text, -2147483648, takes 11 characters, so 16 are enough.
    size_t n = qz::Int32ToText(digits, 16, i++ * 7919);
    (void)text.Assign(digits, static_cast<int32_t>(n));
    qz::RequireRefOk(value.SetString(text));
    benchmark::DoNotOptimize(value.GetPayload());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntegerToTextDirect)->Iterations(kConversions);

void BM_TextToIntegerDirect(benchmark::State& state) {
  BindRuntime();
  std::vector<qz::CRefString> texts = NumberTexts();
  qz::CValue value;
  size_t i = 0;
  for (auto _ : state) {
    const char16_t* text = texts[i++ & 1023].GetText();
    bool negative = *text == u'-';
    int64_t number = 0;
    // Expects nothing but digits up to the NUL, as NumberTexts provides: "-905" gives 9, 90, 905,
    // and the sign is applied afterwards.
    for (const char16_t* p = text + (negative ? 1 : 0); *p; ++p) number = number * 10 + (*p - u'0');
    value.SetInt(static_cast<int32_t>(negative ? -number : number));
    benchmark::DoNotOptimize(value.GetPayload());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToIntegerDirect)->Iterations(kConversions);

}  // namespace value_bench
