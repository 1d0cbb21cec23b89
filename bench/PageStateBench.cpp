// The saved page state, saved and loaded once per request: a page of 500 and of 5,000
// controls (cells of type 3 holding nine edits each), saved compressed as the page
// facade saves it and loaded back into a new page. Counters: microseconds per control
// for the save, the load and both ("us_per_control"), and the share of that time spent
// in the codec ("codec_share": the compression of the save plus the decompression of
// the load, timed apart on the same bytes). BM_PageStateFlatness runs both sizes in
// one iteration and reports the per-control cost of 5,000 over that of 500
// ("per_control_5000_vs_500"; flat means near 1, and it must stay below 1.5).
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "bench/PairTiming.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/element/SavedChildren.h"
#include "controls/framework/element/SerialOptions.h"
#include "engine/page/Page.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/serial/SerialStream.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace page_state_bench {

class CStateBenchControl final : public qz::CControl {
 public:
  CStateBenchControl(int32_t type, const std::string& alias) : CControl(nullptr, 0), m_type(type) {
    if (alias.empty()) return;
    const std::u16string name(alias.begin(), alias.end());
    CElement::SetName(name.c_str());
    SetAlias(alias.c_str());
  }
  int32_t GetTypeCode() const override { return m_type; }
  uint32_t GetObjectSize() override { return sizeof(*this); }

 private:
  int32_t m_type;
};

qz::CElement* MakeStateBenchControl(int32_t type, qz::CContainerElement* /*owner*/) {
  return new CStateBenchControl(type, "");
}

qz::CPage* NewStateBenchPage(int32_t controls) {
  auto* page = new qz::CPage(nullptr, 0);
  page->AfterCreate();
  page->SetName(u"PAGE_BENCH");
  qz::CContainerElement* cell = nullptr;
  for (int32_t i = 0; i < controls; ++i) {
    const bool isCell = i % 10 == 0;
    auto* control = new CStateBenchControl(isCell ? 3 : 2, (isCell ? "CELL_" : "EDT_") + std::to_string(i));
    control->SetSize(120, 24);
    qz::CContainerElement* parent = isCell || cell == nullptr ? page : cell;
    parent->AddChild(control, true);
    control->Release();
    if (isCell) cell = control;
  }
  return page;
}

double StateThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct CStateTimes {
  double save = 0;        // the whole save, compression included
  double load = 0;        // the whole load, decompression included
  double compress = 0;    // the compression alone
  double decompress = 0;  // the decompression alone
};

// One save and one load of the page, with the codec's part timed apart.
void RunStateOnce(qz::CPage& page, CStateTimes& times) {
  double start = StateThreadSeconds();
  qz::CByteBuffer saved;
  page.SaveToBuffer(saved);
  times.save += StateThreadSeconds() - start;

  // The codec on the same bytes: the plain state compressed, the saved one decoded.
  {
    qz::CSerialStream plain(0, 65536);
    page.WriteHeader(plain, qz::CSerialOptions::CSerialOptionsWithBit(1));
    start = StateThreadSeconds();
    plain.EncodeAndRewind();
    times.compress += StateThreadSeconds() - start;
    qz::CSerialStream coded(0, 65536);
    coded.Write(saved.GetData(), uint32_t(saved.GetSize()));
    coded.Seek(16, qz::kSeekFromStart);
    start = StateThreadSeconds();
    coded.AttachCompressedState(true);
    coded.SetCodedRegionStart(16);
    static_cast<void>(coded.SetCompressionMode(0));
    times.decompress += StateThreadSeconds() - start;
  }

  start = StateThreadSeconds();
  auto* loaded = new qz::CPage(nullptr, 0);
  loaded->AfterCreate();
  loaded->LoadFromBuffer(saved.GetData(), size_t(saved.GetSize()), false, nullptr);
  times.load += StateThreadSeconds() - start;
  loaded->Release();
}

void BM_PageStateSaveLoad(benchmark::State& state) {
  qzbench::FixAllocator();
  qz::ControlServices().framework.savedChildFactory.store(&MakeStateBenchControl);
  const auto controls = static_cast<int32_t>(state.range(0));
  qz::CPage* page = NewStateBenchPage(controls);
  CStateTimes times;
  int64_t runs = 0;
  for (auto _ : state) {
    RunStateOnce(*page, times);
    ++runs;
  }
  page->Release();
  qz::ControlServices().framework.savedChildFactory.store(nullptr);
  const double perControl = 1e6 / (double(runs) * controls);
  state.counters["us_per_control_save"] = times.save * perControl;
  state.counters["us_per_control_load"] = times.load * perControl;
  state.counters["us_per_control"] = (times.save + times.load) * perControl;
  state.counters["codec_share"] = (times.compress + times.decompress) / (times.save + times.load);
}
BENCHMARK(BM_PageStateSaveLoad)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PageStateFlatness(benchmark::State& state) {
  qzbench::FixAllocator();
  qz::ControlServices().framework.savedChildFactory.store(&MakeStateBenchControl);
  qz::CPage* small = NewStateBenchPage(500);
  qz::CPage* large = NewStateBenchPage(5000);
  CStateTimes smallTimes;
  CStateTimes largeTimes;
  int64_t runs = 0;
  for (auto _ : state) {
    // Ten small pages for each large one: the same number of controls on each side.
    for (int i = 0; i < 10; ++i) RunStateOnce(*small, smallTimes);
    RunStateOnce(*large, largeTimes);
    ++runs;
  }
  small->Release();
  large->Release();
  qz::ControlServices().framework.savedChildFactory.store(nullptr);
  const double smallPerControl = (smallTimes.save + smallTimes.load) / (double(runs) * 10 * 500);
  const double largePerControl = (largeTimes.save + largeTimes.load) / (double(runs) * 5000);
  state.counters["us_per_control_500"] = smallPerControl * 1e6;
  state.counters["us_per_control_5000"] = largePerControl * 1e6;
  state.counters["per_control_5000_vs_500"] = largePerControl / smallPerControl;
}
BENCHMARK(BM_PageStateFlatness)->Unit(benchmark::kMillisecond);

}  // namespace page_state_bench
