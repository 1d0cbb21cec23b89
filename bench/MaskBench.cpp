// One million dates, times and durations formatted and parsed through the input masks,
// against ICU's SimpleDateFormat with the equivalent patterns in the same run. The
// masks start from stored digit texts and give display texts (and back); ICU starts
// from its UDate (and back).
#include <benchmark/benchmark.h>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/basic/masks/DateTimeMask.h"
#include "controls/basic/masks/DurationMask.h"
#include "foundation/time/Duration.h"

// Named so that the benchmark files of one unity batch keep their helpers apart.
namespace date_mask_bench {
namespace {

// Operations in one benchmark iteration. The results are shown in milliseconds, so the figure also
// reads as nanoseconds per operation: 50 ms for a million is 50 ns each.
constexpr int kMaskOperations = 1000000;
// A million operations go through the set about 244 times. The inputs vary from call to call, yet
// their number stays small enough to prepare in advance.
constexpr int kValues = 4096;  // values cycled through

// Parallel vectors: index i stands for the same date, time or duration in its stored, shown and
// ICU forms, so the masks and ICU work on equal values.
struct Values {
  std::vector<std::u16string> storedDates, storedTimes, storedDurations;
  std::vector<std::u16string> shownDates, shownTimes, shownDurations;
  std::vector<UDate> dates, times, durations;
};

// Builds the set on the first call and keeps it. The benchmarks call this before their timed
// loops, so the building is not measured.
const Values& Inputs() {
  static const Values values = [] {
    Values v;
    char buffer[64];
    for (int i = 0; i < kValues; ++i) {
      // Days stop at 28, so each date exists in any month. For i = 100 this gives year 1950, month
      // 5 and day 17: stored as 19500517, shown as 17/05/1950.
      const int year = 1950 + i % 100, month = 1 + i % 12, day = 1 + i % 28;
      // For i = 100 this gives 4 h, 40 min and 40 s, stored as 044040 and shown as 04:40:40.
      const int hour = i % 24, minute = (i * 7) % 60, second = (i * 13) % 60;
      std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", year, month, day);
      v.storedDates.emplace_back(buffer, buffer + 8);
      std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", day, month, year);
      v.shownDates.emplace_back(buffer, buffer + 10);
      std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", hour, minute, second);
      v.storedTimes.emplace_back(buffer, buffer + 6);
      std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hour, minute, second);
      v.shownTimes.emplace_back(buffer, buffer + 8);
      // Ten digits, of which the leading 0 and the last three are fixed: 04:40:40 becomes
      // 0044040000.
      std::snprintf(buffer, sizeof buffer, "0%02d%02d%02d000", hour, minute, second);
      v.storedDurations.emplace_back(buffer, buffer + 10);
      const int n = std::snprintf(buffer, sizeof buffer, "%02d h %02d m %02d s", hour, minute, second);
      v.shownDurations.emplace_back(buffer, buffer + n);
      UErrorCode status = U_ZERO_ERROR;
      // The calendar takes ownership of the zone it is given, while getGMT() returns ICU's own
      // shared object, hence the clone. The calendar itself belongs to the caller and is deleted
      // below.
      icu::Calendar* calendar = icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), status);
      // Without this the calendar would keep the current time of day, and the dates would not fall
      // on midnight.
      calendar->clear();
      // ICU counts months from 0, so May is passed as 4.
      calendar->set(year, month - 1, day);
      v.dates.push_back(calendar->getTime(status));
      delete calendar;
      // Milliseconds since midnight, which as a UDate is that time on 1 January 1970 in GMT:
      // 04:40:40 gives 16,840,000. Durations can use the same number because they stay below 24
      // hours.
      const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0;
      v.times.push_back(ms);
      v.durations.push_back(ms);
    }
    return v;
  }();
  return values;
}

// The French locale supplies the day and month names for the long pattern. The zone must be GMT,
// as the inputs were computed in it; the machine's own zone could shift the hours and even the
// day.
std::unique_ptr<icu::SimpleDateFormat> IcuFormat(const char* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), icu::Locale::getFrance(), status);
  format->setTimeZone(*icu::TimeZone::getGMT());
  return format;
}

// Shared by the date, time and duration masks. The output string is kept across calls, so the loop
// does not build a new one for each value.
void MaskFormat(benchmark::State& state, qz::CInputMask& mask, const std::vector<std::u16string>& stored) {
  std::u16string out;
  for (auto _ : state) {
    for (int i = 0; i < kMaskOperations; ++i) {
      mask.FormatValue(stored[i % kValues], out, nullptr);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kMaskOperations);
}

void IcuFormatRun(benchmark::State& state, const char* pattern, const std::vector<UDate>& values) {
  auto format = IcuFormat(pattern);
  icu::UnicodeString out;
  for (auto _ : state) {
    for (int i = 0; i < kMaskOperations; ++i) {
      // ICU appends to the string it is given, so without this the text would grow with each of
      // the million calls.
      out.remove();
      format->format(values[i % kValues], out);
      benchmark::DoNotOptimize(out.getBuffer());
    }
  }
  state.SetItemsProcessed(state.iterations() * kMaskOperations);
}

void IcuParseRun(benchmark::State& state, const char* pattern, const std::vector<std::u16string>& shown) {
  auto format = IcuFormat(pattern);
  std::vector<icu::UnicodeString> texts;
  // Converted before the timed loop, so that only the parsing is measured.
  for (const std::u16string& text : shown) texts.emplace_back(text.data(), static_cast<int32_t>(text.size()));
  for (auto _ : state) {
    for (int i = 0; i < kMaskOperations; ++i) {
      // Reset for each value because ICU functions return at once when the status already holds an
      // error; one failed parse would turn the rest into empty calls.
      UErrorCode status = U_ZERO_ERROR;
      UDate value = format->parse(texts[i % kValues], status);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * kMaskOperations);
}

void BM_MaskFormatDate(benchmark::State& state) {
  // The flag goes with the pattern: the date masks in these benchmarks pass true and the time
  // masks false.
  qz::CDateTimeMask mask(u"JJ/MM/AAAA", true);
  MaskFormat(state, mask, Inputs().storedDates);
}
BENCHMARK(BM_MaskFormatDate)->Unit(benchmark::kMillisecond);

void BM_IcuFormatDate(benchmark::State& state) { IcuFormatRun(state, "dd/MM/yyyy", Inputs().dates); }
BENCHMARK(BM_IcuFormatDate)->Unit(benchmark::kMillisecond);

void BM_MaskFormatLongDate(benchmark::State& state) {
  qz::CDateTimeMask mask(u"Jjjj J Mmmm AAAA", true);
  MaskFormat(state, mask, Inputs().storedDates);
}
BENCHMARK(BM_MaskFormatLongDate)->Unit(benchmark::kMillisecond);

void BM_IcuFormatLongDate(benchmark::State& state) { IcuFormatRun(state, "EEEE d MMMM yyyy", Inputs().dates); }
BENCHMARK(BM_IcuFormatLongDate)->Unit(benchmark::kMillisecond);

// The way back from MaskFormat: display texts go in and the result is written to out. The mask is
// built once, outside the loop, as the ICU format is in IcuParseRun.
void BM_MaskParseDate(benchmark::State& state) {
  qz::CDateTimeMask mask(u"JJ/MM/AAAA", true);
  const auto& shown = Inputs().shownDates;
  std::u16string out;
  for (auto _ : state) {
    for (int i = 0; i < kMaskOperations; ++i) {
      mask.ParseDisplayText(shown[i % kValues], out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kMaskOperations);
}
BENCHMARK(BM_MaskParseDate)->Unit(benchmark::kMillisecond);

void BM_IcuParseDate(benchmark::State& state) { IcuParseRun(state, "dd/MM/yyyy", Inputs().shownDates); }
BENCHMARK(BM_IcuParseDate)->Unit(benchmark::kMillisecond);

void BM_MaskFormatTime(benchmark::State& state) {
  qz::CDateTimeMask mask(u"HH:MM:SS", false);
  MaskFormat(state, mask, Inputs().storedTimes);
}
BENCHMARK(BM_MaskFormatTime)->Unit(benchmark::kMillisecond);

void BM_IcuFormatTime(benchmark::State& state) { IcuFormatRun(state, "HH:mm:ss", Inputs().times); }
// In ICU patterns mm means minutes and MM months, so the mask's HH:MM:SS cannot be copied here
// letter for letter.
BENCHMARK(BM_IcuFormatTime)->Unit(benchmark::kMillisecond);

void BM_MaskParseTime(benchmark::State& state) {
  qz::CDateTimeMask mask(u"HH:MM:SS", false);
  const auto& shown = Inputs().shownTimes;
  std::u16string out;
  for (auto _ : state) {
    for (int i = 0; i < kMaskOperations; ++i) {
      mask.ParseDisplayText(shown[i % kValues], out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kMaskOperations);
}
BENCHMARK(BM_MaskParseTime)->Unit(benchmark::kMillisecond);

void BM_IcuParseTime(benchmark::State& state) { IcuParseRun(state, "HH:mm:ss", Inputs().shownTimes); }
BENCHMARK(BM_IcuParseTime)->Unit(benchmark::kMillisecond);

void BM_MaskFormatDuration(benchmark::State& state) {
  qz::CDurationMask mask(u"+3HH h MM m SS s");
  MaskFormat(state, mask, Inputs().storedDurations);
}
BENCHMARK(BM_MaskFormatDuration)->Unit(benchmark::kMillisecond);

void BM_IcuFormatDuration(benchmark::State& state) {
  // The quotes make h, m and s literal text; unquoted, ICU would read them as hour, minute and
  // second fields.
  IcuFormatRun(state, "HH 'h' mm 'm' ss 's'", Inputs().durations);
}
BENCHMARK(BM_IcuFormatDuration)->Unit(benchmark::kMillisecond);

void BM_MaskParseDuration(benchmark::State& state) {
  const auto& shown = Inputs().shownDurations;
  std::u16string out;
  for (auto _ : state) {
    for (int i = 0; i < kMaskOperations; ++i) {
      // Called on the class, without a mask object, so no pattern is set up for this direction.
      qz::CDurationMask::ParseDisplayText(shown[i % kValues], out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kMaskOperations);
}
BENCHMARK(BM_MaskParseDuration)->Unit(benchmark::kMillisecond);

void BM_IcuParseDuration(benchmark::State& state) {
  // The pattern is the one used for formatting, so it matches shown texts such as 04 h 40 m 40 s.
  IcuParseRun(state, "HH 'h' mm 'm' ss 's'", Inputs().shownDurations);
}
BENCHMARK(BM_IcuParseDuration)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace date_mask_bench
