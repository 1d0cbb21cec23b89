// Replace-all on every output path: a text of 1 Mi characters with 10,000 hits and
// the same text without a hit, UTF-16 (CRefString) and 8-bit (CRefBuffer), each run
// in one benchmark against its peers (PairTiming.h: "speed_<peer>" above 1 means the
// module's replace-all is the faster).
//   8-bit:  absl::StrReplaceAll on the same bytes (with hits: the form that builds a
//           new string from the text; without: the in-place form, which leaves a
//           text without a hit as it is).
//   UTF-16: a std::u16string loop at its best (find and append into a result
//           reserved at its final size), and absl::StrReplaceAll on an 8-bit text of
//           the same byte count and the same hits.
// The module's text is shared with the source before each call, so that a hit makes
// the new block and no hit leaves the shared block untouched.
#include <absl/strings/str_replace.h>
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bench/PairTiming.h"
#include "foundation/strings/RefString.h"

namespace replace_all_bench {

constexpr size_t kChars = size_t{1} << 20;
constexpr size_t kHits = 10000;
constexpr char kPattern[] = "{{X}}";
constexpr char kReplacement[] = "value-12";

// kChars characters of filler with the pattern at kHits evenly spread places (or none).
std::string MakeText(size_t chars, bool hits) {
  std::string text(chars, 'a');
  for (size_t i = 0; i < chars; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  if (hits) {
    const size_t step = chars / kHits;
    for (size_t k = 0; k < kHits; ++k) text.replace(k * step, sizeof(kPattern) - 1, kPattern);
  }
  return text;
}

std::u16string Wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

void BM_ReplaceAllNarrowPair(benchmark::State& state) {
  const bool hits = state.range(0) != 0;
  const std::string text = MakeText(kChars, hits);
  const qz::CRefBuffer source(text.c_str());
  std::string inPlace = text;
  std::vector<qzbench::Contender> contenders = {
      {"qz",
       [&] {
         qz::CRefBuffer work(source);
         (void)work.ReplaceAll(kPattern, kReplacement);
         benchmark::DoNotOptimize(work.GetText());
       }},
      {"absl",
       [&] {
         if (hits) {
           std::string out = absl::StrReplaceAll(text, {{kPattern, kReplacement}});
           benchmark::DoNotOptimize(out.data());
         } else {
           benchmark::DoNotOptimize(absl::StrReplaceAll({{kPattern, kReplacement}}, &inPlace));
         }
       }},
  };
  qzbench::RunInRandomOrder(state, contenders, 1.0);
  qz::CRefBuffer check(source);
  (void)check.ReplaceAll(kPattern, kReplacement);
  if (std::string(check.GetText(), size_t(check.GetLength())) != absl::StrReplaceAll(text, {{kPattern, kReplacement}}))
    state.SkipWithError("results differ");
}
BENCHMARK(BM_ReplaceAllNarrowPair)->Arg(1)->Arg(0)->ArgName("hits")->Unit(benchmark::kMicrosecond);

void BM_ReplaceAllWidePair(benchmark::State& state) {
  const bool hits = state.range(0) != 0;
  const std::string narrow = MakeText(kChars, hits);
  const std::u16string text = Wide(narrow);
  const std::u16string pattern = Wide(kPattern);
  const std::u16string replacement = Wide(kReplacement);
  const qz::CRefString source(text.c_str());
  // The absl peer on the same byte count: twice the characters, the same hits.
  const std::string sameBytes = MakeText(2 * kChars, false);
  std::string sameBytesHits = sameBytes;
  if (hits) {
    const size_t step = 2 * kChars / kHits;
    for (size_t k = 0; k < kHits; ++k) sameBytesHits.replace(k * step, sizeof(kPattern) - 1, kPattern);
  }
  std::string inPlace = sameBytesHits;
  const size_t finalSize = text.size() + (hits ? kHits * (replacement.size() - pattern.size()) : 0);
  std::vector<qzbench::Contender> contenders = {
      {"qz",
       [&] {
         qz::CRefString work(source);
         (void)work.ReplaceAll(pattern.c_str(), replacement.c_str());
         benchmark::DoNotOptimize(work.GetText());
       }},
      {"u16loop",
       [&] {
         std::u16string_view view(text);
         size_t at = view.find(pattern);
         if (at == std::u16string_view::npos) {
           benchmark::DoNotOptimize(view.data());
           return;
         }
         std::u16string out;
         out.reserve(finalSize);
         size_t from = 0;
         for (; at != std::u16string_view::npos; at = view.find(pattern, from)) {
           out.append(view.substr(from, at - from));
           out.append(replacement);
           from = at + pattern.size();
         }
         out.append(view.substr(from));
         benchmark::DoNotOptimize(out.data());
       }},
      {"absl_same_bytes",
       [&] {
         if (hits) {
           std::string out = absl::StrReplaceAll(sameBytesHits, {{kPattern, kReplacement}});
           benchmark::DoNotOptimize(out.data());
         } else {
           benchmark::DoNotOptimize(absl::StrReplaceAll({{kPattern, kReplacement}}, &inPlace));
         }
       }},
  };
  qzbench::RunInRandomOrder(state, contenders, 1.0);
}
BENCHMARK(BM_ReplaceAllWidePair)->Arg(1)->Arg(0)->ArgName("hits")->Unit(benchmark::kMicrosecond);

}  // namespace replace_all_bench
