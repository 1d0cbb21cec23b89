// One million numbers and currency amounts formatted and unformatted through the
// numeric masks, against ICU in the same run: LocalizedNumberFormatter (French,
// two fixed decimals, grouping; with the euro for amounts) for formatting, and the
// matching NumberFormat of the locale for reading display texts back. The masks go
// from plain number texts to display texts and back; ICU from doubles and back.
#include <benchmark/benchmark.h>

#include <unicode/currunit.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/basic/masks/NumericMask.h"

// Named so that the unity batch of this folder keeps its names apart from the other benchmarks.
namespace numeric_mask_bench {
namespace {

// Each benchmark iteration runs this many operations, so its time in milliseconds reads directly
// as nanoseconds per operation: 50 ms for 1,000,000 operations is 50 ns each.
constexpr int kOperations = 1000000;
// The loops wrap over the inputs with i % kValues. One iteration makes 244 full passes (999,424
// operations) and then 576 more. A power of two keeps that remainder cheap next to the work being
// timed.
constexpr int kValues = 4096;

// Parallel arrays: index i stands for the same value in each of them, so they must be filled
// together.
struct Values {
  std::vector<std::u16string> stored;
  std::vector<double> numbers;
  std::vector<std::u16string> shownNumbers, shownAmounts;  // the masks' display texts
  std::vector<icu::UnicodeString> icuNumbers, icuAmounts;  // ICU's display texts
};

// Built once, on the first call, and shared by the benchmarks. Callers fetch their reference
// before the timed loop, so the building is not measured.
const Values& Inputs() {
  static const Values values = [] {
    Values v;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale french = icu::Locale::getFrance();
    auto numberFormat = icu::number::NumberFormatter::withLocale(french).precision(
        icu::number::Precision::fixedFraction(2));
    // unit() returns a new formatter and leaves numberFormat without a currency.
    auto amountFormat = numberFormat.unit(icu::CurrencyUnit(u"EUR", status));
    qz::CNumericMask number(u"999 999 999,99");
    qz::CNumericMask amount(u"999 999 999,99 $");
    char buffer[64];
    for (int i = 0; i < kValues; ++i) {
      // Spreads the values without randomness, with every fifth one negative: i = 1 gives 79.19, i
      // = 5 gives -395.95. The largest product, 4095 * 7919 = 32,428,305, fits an int, and the
      // largest magnitude, 324,283.05, fits the nine integer digits of the masks. At i = 0 the
      // result is negative zero, printed as "-0.00".
      const double value = (i * 7919 % 100000000) / 100.0 * (i % 5 == 0 ? -1 : 1);
      const int n = std::snprintf(buffer, sizeof buffer, "%.2f", value);
      // n leaves out the terminating zero; each char is widened to a char16_t.
      v.stored.emplace_back(buffer, buffer + n);
      v.numbers.push_back(value);
      std::u16string shown;
      number.FormatValue(v.stored.back(), shown, nullptr);
      // Copied, because the amount mask writes into the same string next.
      v.shownNumbers.push_back(shown);
      amount.FormatValue(v.stored.back(), shown, nullptr);
      v.shownAmounts.push_back(shown);
      v.icuNumbers.push_back(numberFormat.formatDouble(value, status).toString(status));
      v.icuAmounts.push_back(amountFormat.formatDouble(value, status).toString(status));
    }
    return v;
  }();
  return values;
}

void MaskFormat(benchmark::State& state, const char16_t* maskText) {
  qz::CNumericMask mask(maskText);
  const auto& stored = Inputs().stored;
  // Kept outside the loops so that its storage can be reused from one call to the next.
  std::u16string out;
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      mask.FormatValue(stored[i % kValues], out, nullptr);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}

// The texts must come from a mask with the same maskText, as the callers below arrange.
void MaskUnformat(benchmark::State& state, const char16_t* maskText, const std::vector<std::u16string>& shown) {
  qz::CNumericMask mask(maskText);
  std::u16string out;
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      mask.Unformat(shown[i % kValues], out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}

void IcuFormat(benchmark::State& state, bool currency) {
  UErrorCode status = U_ZERO_ERROR;
  auto format = icu::number::NumberFormatter::withLocale(icu::Locale::getFrance())
                    .precision(icu::number::Precision::fixedFraction(2));
  if (currency) format = format.unit(icu::CurrencyUnit(u"EUR", status));
  const auto& numbers = Inputs().numbers;
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      // A new string is made for each value, so its creation and destruction count in ICU's time.
      icu::UnicodeString out = format.formatDouble(numbers[i % kValues], status).toString(status);
      benchmark::DoNotOptimize(out.getBuffer());
    }
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}

void IcuParse(benchmark::State& state, bool currency) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(currency
                                                ? icu::NumberFormat::createCurrencyInstance(icu::Locale::getFrance(), status)
                                                : icu::NumberFormat::createInstance(icu::Locale::getFrance(), status));
  // ICU reads back its own texts, not those of the masks, whose separators may differ.
  const auto& shown = currency ? Inputs().icuAmounts : Inputs().icuNumbers;
  icu::Formattable result;
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      // Reset for each text: ICU calls return at once when handed a failed status, so one failure
      // would otherwise turn the later parses into empty work.
      UErrorCode parseStatus = U_ZERO_ERROR;
      format->parse(shown[i % kValues], result, parseStatus);
      // getDouble converts when the parsed result is held as an integer.
      benchmark::DoNotOptimize(result.getDouble(parseStatus));
    }
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}

void BM_MaskFormatNumber(benchmark::State& state) { MaskFormat(state, u"999 999 999,99"); }
BENCHMARK(BM_MaskFormatNumber)->Unit(benchmark::kMillisecond);
void BM_IcuFormatNumber(benchmark::State& state) { IcuFormat(state, false); }
BENCHMARK(BM_IcuFormatNumber)->Unit(benchmark::kMillisecond);
void BM_MaskFormatAmount(benchmark::State& state) { MaskFormat(state, u"999 999 999,99 $"); }
BENCHMARK(BM_MaskFormatAmount)->Unit(benchmark::kMillisecond);
void BM_IcuFormatAmount(benchmark::State& state) { IcuFormat(state, true); }
BENCHMARK(BM_IcuFormatAmount)->Unit(benchmark::kMillisecond);
void BM_MaskUnformatNumber(benchmark::State& state) {
  // The argument is evaluated before the call, so the inputs are ready before timing starts.
  MaskUnformat(state, u"999 999 999,99", Inputs().shownNumbers);
}
BENCHMARK(BM_MaskUnformatNumber)->Unit(benchmark::kMillisecond);
void BM_IcuParseNumber(benchmark::State& state) { IcuParse(state, false); }
BENCHMARK(BM_IcuParseNumber)->Unit(benchmark::kMillisecond);
void BM_MaskUnformatAmount(benchmark::State& state) {
  MaskUnformat(state, u"999 999 999,99 $", Inputs().shownAmounts);
}
BENCHMARK(BM_MaskUnformatAmount)->Unit(benchmark::kMillisecond);
void BM_IcuParseAmount(benchmark::State& state) { IcuParse(state, true); }
BENCHMARK(BM_IcuParseAmount)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace numeric_mask_bench
