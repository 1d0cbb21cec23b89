// The chart in a page's saved state and in its client state.
//
// BM_ChartPageState: a page of 500 mixed controls (edits, static texts, buttons, check
// boxes, images, sliders, ratings, lists, cells) of which every tenth is a chart holding
// 10 series of 24 values, saved and loaded back into a new page, against the same page
// with an image in place of each chart; both pages in each iteration, in a random order
// (PairTiming.h). Counters: microseconds per control of each page and
// "charts_vs_plain", the per-control cost of the page with charts over that of the page
// without (goal: at most 1.5). A page saved with the bytes of its last save answers
// those again without coding them: BM_ChartPageStateChanged measures the pages with a
// value changed before each save, so that the state is coded again each time; there
// "state_bytes_charts_vs_plain" is the size of the charts page's state before coding
// over the plain page's, which the coding and decoding follow.
//
// BM_ChartClientState: the settings part of the chart's client state (every member the
// browser draws the chart from) built from the chart's blocks, against RapidJSON's
// writer writing the same members from a document already in memory into a reserved
// buffer (its SSE2 scanning on). "speed_rapidjson" above 1 means the chart's writer is
// faster (goal: at least 1). The benchmark has no host, so the chart has no engine and
// no series objects: the data part is not measured.
//   qzbench --benchmark_filter=Chart --benchmark_repetitions=5
//           --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/PairTiming.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/chart/ChartControl.h"
#include "engine/kinds/ChartKind.h"
#include "engine/page/Page.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Value.h"

namespace chart_bench {
namespace {

constexpr int32_t kControls = 500;
constexpr int32_t kSeries = 10;
constexpr int32_t kValues = 24;

// The chart's own block with its data: empty texts, the default blocks, 10 series of
// 24 values (in the bytes a series writes of itself) and no annex.
std::vector<uint8_t> ChartBlock() {
  qz::CSerialStream s(0, 0);
  s.WriteDword(qz::kChartVersion);
  const uint32_t at = s.BeginBlock();
  s.WriteDword(1);
  s.WriteDword(qz::kChartTextCount);
  for (int32_t i = 0; i < qz::kChartTextCount; ++i) s.WriteTaggedUtf8(i == 0 ? u"Ventes" : u"", true);
  const qz::CChartAxisParams axis;
  const qz::CChartParams chart;
  s.WriteDword(int32_t(sizeof(axis)));
  s.Write(&axis, sizeof(axis));
  s.WriteDword(int32_t(sizeof(chart)));
  s.Write(&chart, sizeof(chart));
  s.WriteDword(kSeries);
  for (int32_t i = 0; i < kSeries; ++i) {
    std::vector<double> values(kValues);
    for (int32_t v = 0; v < kValues; ++v) values[size_t(v)] = (i + 1) * 10.0 + v;
    s.WriteDword(int32_t(4 + values.size() * 8 + 6));
    s.WriteDword(int32_t(values.size()));
    s.Write(values.data(), uint32_t(values.size() * 8));
    s.Write("Serie", 6);
  }
  const int32_t options[qz::kChartDisplayOptionCount] = {};
  s.WriteIntArray(options, qz::kChartDisplayOptionCount);
  s.WriteDword(0);
  s.WriteFields(int32_t(qz::CItemVisibility::kVersion), int32_t(8), int32_t(2));
  s.WriteFields(int32_t(1), int32_t(1), int32_t(1), int32_t(7), int32_t(300));
  s.EndBlock(at);
  return {s.GetData(), s.GetData() + s.GetLength()};
}

// A chart's saved bytes: a new chart's, with its own block holding the data above.
const qz::CByteBuffer& ChartBytes() {
  static const qz::CByteBuffer bytes = [] {
    qz::CElement* made = nullptr;
    (void)qz::CreateControl(qz::kTypeChart, nullptr, false, made);
    qz::CByteBuffer saved;
    made->AsControl()->SaveToBuffer(saved);
    made->Release();
    std::vector<uint8_t> all(saved.GetData(), saved.GetData() + saved.GetSize());
    for (size_t at = all.size() - 8; at > 0; --at) {
      int32_t version = 0;
      std::memcpy(&version, all.data() + at, 4);
      if (version == qz::kChartVersion) {
        all.resize(at);
        break;
      }
    }
    const std::vector<uint8_t> block = ChartBlock();
    all.insert(all.end(), block.begin(), block.end());
    qz::CByteBuffer out;
    out.Assign(all.data(), int32_t(all.size()));
    return out;
  }();
  return bytes;
}

qz::CPage* NewMixedPage(bool charts) {
  static const int32_t kMixed[] = {qz::kTypeEdit,  qz::kTypeStatic, qz::kTypeButton, qz::kTypeCheckBox,
                                   qz::kTypeImage, qz::kTypeSlider, qz::kTypeRating, qz::kTypeList,
                                   qz::kTypeCell};
  auto* page = new qz::CPage(nullptr, 0);
  page->AfterCreate();
  page->SetName(charts ? u"PAGE_GRAPHES" : u"PAGE_SIMPLE");
  for (int32_t i = 0; i < kControls; ++i) {
    const bool chart = i % 10 == 9;
    const int32_t type = chart ? (charts ? qz::kTypeChart : qz::kTypeImage) : kMixed[i % 9];
    qz::CElement* made = nullptr;
    if (qz::CreateControl(type, page, false, made) != 1 || !made) continue;
    const std::string alias = "C" + std::to_string(i);
    const std::u16string name(alias.begin(), alias.end());
    made->SetName(name.c_str());
    if (auto* control = made->AsControl()) {
      control->SetAlias(alias.c_str());
      if (type == qz::kTypeChart) control->LoadFromBuffer(ChartBytes(), nullptr);
    }
    page->AddChild(made, true);
    made->Release();
  }
  return page;
}

// The size of the page's state before coding: the coder and the decoder work in
// proportion to it.
double PlainStateBytes(qz::CPage& page) {
  qz::CSerialStream stream(0, 65536);
  page.WriteHeader(stream, qz::CSerialOptions{});
  return double(stream.GetLength());
}

void SaveAndLoad(qz::CPage& page) {
  qz::CByteBuffer saved;
  page.SaveToBuffer(saved);
  auto* loaded = new qz::CPage(nullptr, 0);
  loaded->AfterCreate();
  loaded->LoadFromBuffer(saved.GetData(), size_t(saved.GetSize()), false, nullptr);
  benchmark::DoNotOptimize(loaded);
  loaded->Release();
}

void BM_ChartPageState(benchmark::State& state) {
  qz::CPage* withCharts = NewMixedPage(true);
  qz::CPage* plain = NewMixedPage(false);
  std::vector<qzbench::Contender> contenders = {
      {"charts", [&] { SaveAndLoad(*withCharts); }},
      {"plain", [&] { SaveAndLoad(*plain); }},
  };
  const std::vector<double> seconds = qzbench::RunInRandomOrder(state, contenders, kControls);
  withCharts->Release();
  plain->Release();
  state.counters["us_per_control_charts"] = seconds[0] * 1e6 / kControls;
  state.counters["us_per_control_plain"] = seconds[1] * 1e6 / kControls;
  state.counters["charts_vs_plain"] = seconds[0] / seconds[1];
}
BENCHMARK(BM_ChartPageState)->Unit(benchmark::kMillisecond);

// The same pages where, before each save, the caption of the first control (an edit)
// changes, as a request's code changes it: the saved bytes differ from the last save's,
// so the page's state is coded again (the unchanged controls still copy their bytes).
// Same counters as above.
void SaveChangedAndLoad(qz::CPage& page, int32_t& turn) {
  if (qz::CElement* first = page.GetChild(0)) {
    const std::u16string caption = u"Nom du client " + std::u16string(1, char16_t(u'0' + turn++ % 10));
    qz::CValue value;
    (void)value.SetText(caption.c_str());
    first->SetPropertyByNumber(3, value, 1);
  }
  SaveAndLoad(page);
}

void BM_ChartPageStateChanged(benchmark::State& state) {
  qz::CPage* withCharts = NewMixedPage(true);
  qz::CPage* plain = NewMixedPage(false);
  int32_t chartTurns = 0;
  int32_t plainTurns = 0;
  std::vector<qzbench::Contender> contenders = {
      {"charts", [&] { SaveChangedAndLoad(*withCharts, chartTurns); }},
      {"plain", [&] { SaveChangedAndLoad(*plain, plainTurns); }},
  };
  const std::vector<double> seconds = qzbench::RunInRandomOrder(state, contenders, kControls);
  const double bytesRatio = PlainStateBytes(*withCharts) / PlainStateBytes(*plain);
  withCharts->Release();
  plain->Release();
  state.counters["us_per_control_charts"] = seconds[0] * 1e6 / kControls;
  state.counters["us_per_control_plain"] = seconds[1] * 1e6 / kControls;
  state.counters["charts_vs_plain"] = seconds[0] / seconds[1];
  state.counters["state_bytes_charts_vs_plain"] = bytesRatio;
}
BENCHMARK(BM_ChartPageStateChanged)->Unit(benchmark::kMillisecond);

void BM_ChartClientState(benchmark::State& state) {
  qz::CElement* made = nullptr;
  (void)qz::CreateControl(qz::kTypeChart, nullptr, false, made);
  auto* chart = dynamic_cast<qz::CChartKind*>(made);
  if (!chart) {
    state.SkipWithError("the catalogue made no chart");
    return;
  }
  chart->SetText(0, u"Ventes \"2024\" par r\u00e9gion");
  chart->SetText(1, u"Mois");
  chart->SetText(2, u"Montant (\u20ac)");
  qz::CChartClientState& writer = chart->GetChartState();
  writer.BuildChartJson();
  // The same members as a document in memory, for RapidJSON's writer.
  const std::string settings = "{" + writer.Settings() + "}";
  rapidjson::Document document;
  document.Parse(settings.c_str(), settings.size());
  if (document.HasParseError()) {
    state.SkipWithError("the settings part is no JSON object");
    made->Release();
    return;
  }
  rapidjson::StringBuffer buffer;
  buffer.Reserve(settings.size() * 2);
  std::vector<qzbench::Contender> contenders = {
      {"chart",
       [&] {
         writer.BuildChartJson();
         benchmark::DoNotOptimize(writer.Settings().data());
       }},
      {"rapidjson",
       [&] {
         buffer.Clear();
         rapidjson::Writer<rapidjson::StringBuffer> json(buffer);
         document.Accept(json);
         benchmark::DoNotOptimize(buffer.GetString());
       }},
  };
  (void)qzbench::RunInRandomOrder(state, contenders, 1);
  state.counters["bytes"] = double(settings.size());
  made->Release();
}
BENCHMARK(BM_ChartClientState)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace chart_bench
