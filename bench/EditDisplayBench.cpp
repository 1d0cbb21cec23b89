// An edit field's value shown through its mask, as a table column shows every cell:
// one million displays each through "999 999,99", "JJ/MM/AAAA" and a duration mask,
// against ICU's formatters doing the same work at their best (formatter made once,
// output buffer reused); then one hundred thousand posted texts read back and stored
// by the field (the conversion through the stand-in runtime's hook, as on a request).
#include <benchmark/benchmark.h>

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BoundRuntime.h"
#include "controls/basic/edit/EditControl.h"
#include "engine/host/HostInterfaces.h"
#include "foundation/values/Value.h"

namespace edit_display_bench {
namespace {

constexpr int kDisplays = 1000000;
constexpr int kPosted = 100000;
constexpr int kValues = 4096;  // values cycled through

using qzbench::BindRuntime;

// The vectors run in parallel: index i holds the same amount, day or time of day for the field and
// for ICU, so both sides format equal content. A duration goes to ICU as a moment within 1 January
// 1970 GMT.
struct Inputs {
  std::vector<qz::CValue> numbers, dates, durations;
  std::vector<double> icuNumbers;
  std::vector<UDate> icuDates, icuDurations;
  std::vector<std::u16string> postedNumbers;
};

// Built on the first call and kept until exit. The benchmarks call it before their timed loops, so
// the building is never measured.
const Inputs& Values() {
  static const Inputs inputs = [] {
    Inputs v;
    char buffer[64];
    UErrorCode status = U_ZERO_ERROR;
    // ICU's calendar adopts the zone it is given, hence the clone of the shared GMT object.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), status));
    for (int i = 0; i < kValues; ++i) {
      // The whole part stays below 999999, so it fits the six integer digits of the mask. For i =
      // 150, 1187850 % 999999 gives 187851, and 50 / 100.0 adds the half: 187851.50.
      const double x = (i * 7919 % 999999) + (i % 100) / 100.0;
      qz::CValue number;
      (void)number.SetDouble(x);
      v.numbers.push_back(number);
      v.icuNumbers.push_back(x);
      // Days stop at 28, so each combination is a real date in any month.
      const int year = 1950 + i % 100, month = 1 + i % 12, day = 1 + i % 28;
      std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", year, month, day);
      qz::CValue date;
      qz::RequireRefOk(date.SetText(std::u16string(buffer, buffer + 8).c_str()));
      v.dates.push_back(date);
      // Clearing removes the current time of day, which would otherwise stay in the result; the
      // date then means midnight GMT. ICU counts months from 0, hence month - 1.
      calendar->clear();
      calendar->set(year, month - 1, day);
      v.icuDates.push_back(calendar->getTime(status));
      const int hour = i % 24, minute = (i * 7) % 60, second = (i * 13) % 60;
      // Ten characters: a 0, two digits each for hour, minute and second, then three zeros. For i
      // = 25 the parts are 1, 55 and 25, giving 0015525000.
      std::snprintf(buffer, sizeof buffer, "0%02d%02d%02d000", hour, minute, second);
      qz::CValue duration;
      qz::RequireRefOk(duration.SetText(std::u16string(buffer, buffer + 10).c_str()));
      v.durations.push_back(duration);
      // The same time in milliseconds, which ICU reads as a moment after the epoch: 1 h 55 min 25
      // s is 6925000. Hours stay below 24, since a clock pattern would wrap beyond that.
      v.icuDurations.push_back(((hour * 60.0 + minute) * 60.0 + second) * 1000.0);
      // Only the second group and the decimals are padded, as in the grouped text of the mask: i =
      // 1234 gives 234 638,34.
      const int n = std::snprintf(buffer, sizeof buffer, "%d %03d,%02d", i % 1000, (i * 7) % 1000, i % 100);
      v.postedNumbers.emplace_back(buffer, buffer + n);
    }
    return v;
  }();
  return inputs;
}

// An edit field of the kind with the mask, made as the registry makes it (no page).
qz::CEditControl* Field(int32_t kind, const char16_t* mask, uint16_t valueType) {
  // The caller owns the field and ends its use with Release() after the timed loop.
  auto* edit = new qz::CEditControl(nullptr);
  (void)edit->SetInputKind(kind);
  qz::CValue text;
  qz::RequireRefOk(text.SetText(mask));
  edit->CreateMask(text, false);
  // Zero means that no stored type is set here; the date and duration fields are left as the kind
  // and the mask made them.
  if (valueType) edit->SetStoredValueType(valueType);
  edit->SetOptions(0);  // zeros shown under the mask, as ICU shows them
  return edit;
}

// The field and its mask are prepared before the loop and one output string serves all displays,
// which matches the reused formatter and buffer on the ICU side.
void EditDisplay(benchmark::State& state, int32_t kind, const char16_t* mask, uint16_t valueType,
                 const std::vector<qz::CValue>& values) {
  qz::CEditControl* edit = Field(kind, mask, valueType);
  std::u16string out;
  for (auto _ : state) {
    for (int i = 0; i < kDisplays; ++i) {
      edit->GetDisplayText(values[i % kValues], out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kDisplays);
  edit->Release();
}

// One loop serves both ICU formatters. UDate is itself a double, so the format object, not the
// value type, decides whether a number or a date is written.
template <typename Format, typename Value>
void IcuDisplay(benchmark::State& state, Format& format, const std::vector<Value>& values) {
  icu::UnicodeString out;
  for (auto _ : state) {
    for (int i = 0; i < kDisplays; ++i) {
      // ICU's format appends to its output, so without this the text would grow with every
      // display.
      out.remove();
      format.format(values[i % kValues], out);
      benchmark::DoNotOptimize(out.getBuffer());
    }
  }
  state.SetItemsProcessed(state.iterations() * kDisplays);
}

// The inputs are GMT moments, so the format must use GMT too. In a zone west of Greenwich,
// midnight on 1 January 1950 would print as 31/12/1949.
std::unique_ptr<icu::SimpleDateFormat> IcuDateFormat(const char* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), icu::Locale::getFrance(), status);
  format->setTimeZone(*icu::TimeZone::getGMT());
  return format;
}

void BM_EditDisplayNumber(benchmark::State& state) {
  EditDisplay(state, qz::kEditKindNumber, u"999 999,99", qz::kTypeDouble, Values().numbers);
}
BENCHMARK(BM_EditDisplayNumber)->Unit(benchmark::kMillisecond);

void BM_IcuDisplayNumber(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icu::Locale::getFrance(), status));
  // Minimum and maximum are both 2, so 187851.5 shows two decimals as the mask does, instead of
  // dropping the trailing zero.
  format->setMinimumFractionDigits(2);
  format->setMaximumFractionDigits(2);
  IcuDisplay(state, *format, Values().icuNumbers);
}
BENCHMARK(BM_IcuDisplayNumber)->Unit(benchmark::kMillisecond);

void BM_EditDisplayDate(benchmark::State& state) {
  EditDisplay(state, qz::kEditKindDate, u"JJ/MM/AAAA", 0, Values().dates);
}
BENCHMARK(BM_EditDisplayDate)->Unit(benchmark::kMillisecond);

void BM_IcuDisplayDate(benchmark::State& state) {
  auto format = IcuDateFormat("dd/MM/yyyy");
  IcuDisplay(state, *format, Values().icuDates);
}
BENCHMARK(BM_IcuDisplayDate)->Unit(benchmark::kMillisecond);

void BM_EditDisplayDuration(benchmark::State& state) {
  EditDisplay(state, qz::kEditKindDuration, u"+3HH h MM m SS s", 0, Values().durations);
}
BENCHMARK(BM_EditDisplayDuration)->Unit(benchmark::kMillisecond);

void BM_IcuDisplayDuration(benchmark::State& state) {
  // The quoted letters are literal text; unquoted, ICU would read h, m and s as time fields.
  auto format = IcuDateFormat("HH 'h' mm 'm' ss 's'");
  IcuDisplay(state, *format, Values().icuDurations);
}
BENCHMARK(BM_IcuDisplayDuration)->Unit(benchmark::kMillisecond);

// Posted texts read back through the mask and stored as the field's value.
void BM_EditPostedNumbers(benchmark::State& state) {
  // Reading a posted text back needs the runtime's hook, so the benchmark is skipped without it.
  // The check comes before the field is made, which leaves nothing to release on this path.
  if (!BindRuntime()) {
    state.SkipWithError("stand-in runtime not loaded");
    return;
  }
  qz::CEditControl* edit = Field(qz::kEditKindNumber, u"999 999,99", qz::kTypeDouble);
  const auto& posted = Values().postedNumbers;
  for (auto _ : state) {
    for (int i = 0; i < kPosted; ++i) {
      // Each text differs from the one before it, also where the index wraps from 4095 to 0, so
      // the field is never handed the same text twice running.
      benchmark::DoNotOptimize(edit->SetPostedText(posted[i % kValues]));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPosted);
  edit->Release();
}
BENCHMARK(BM_EditPostedNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace edit_display_bench
