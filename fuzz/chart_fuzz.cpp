// The chart read from arbitrary bytes. The first byte picks the reader (its value
// modulo 3): 0, the chart's own saved block after the blocks of the levels below it
// (a chart that loads is saved again; those bytes must load into a new chart and save
// the same); 1, the series and annex data a host imports (a chart that takes them
// exports them again, and a new chart takes those bytes and exports the same); 2, the
// option text a browser posts with the chart's event.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/chart/ChartControl.h"
#include "controls/rich/chart/ChartEventHelper.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KindFuzzSupport.h"

namespace chart_fuzz {

using namespace qz;
using fuzz::Loads;
using fuzz::SameBytes;

CChartControl* MakeChart(fuzz::CKindFuzzOwner& owner) {
  auto* chart = dynamic_cast<CChartControl*>(fuzz::MakeOwnedControl(kTypeChart, owner));
  if (!chart) std::abort();
  return chart;
}

std::vector<uint8_t> Exported(CChartControl& chart) {
  CByteBuffer* buffer = chart.ExportData();
  std::vector<uint8_t> bytes(buffer->GetData(), buffer->GetData() + buffer->GetSize());
  delete buffer;
  return bytes;
}

}  // namespace chart_fuzz

extern "C" int QzFuzz_chart(const uint8_t* data, size_t size) {
  using namespace chart_fuzz;
  static const bool ready = (ModuleServices().foundation.maxPlainSize.store(1u << 20), true);
  (void)ready;
  if (size < 1 || size > 0x10000) return 0;
  auto* owner = new fuzz::CKindFuzzOwner();
  CChartControl* chart = MakeChart(*owner);
  switch (data[0] % 3) {
    case 0: {
      const CByteBuffer input = fuzz::WithLastBlock(*chart, data + 1, size - 1);
      CChartControl* loaded = MakeChart(*owner);
      if (Loads([&] { loaded->LoadFromBuffer(input, nullptr); })) {
        CByteBuffer first;
        loaded->SaveToBuffer(first);
        CChartControl* again = MakeChart(*owner);
        if (!Loads([&] { again->LoadFromBuffer(first, nullptr); })) std::abort();
        CByteBuffer second;
        again->SaveToBuffer(second);
        if (!SameBytes(first, second)) std::abort();
      }
      break;
    }
    case 1: {
      if (Loads([&] { chart->ImportData(data + 1, uint32_t(size - 1)); })) {
        const std::vector<uint8_t> first = Exported(*chart);
        CChartControl* again = MakeChart(*owner);
        if (!Loads([&] { again->ImportData(first.data(), uint32_t(first.size())); })) std::abort();
        if (Exported(*again) != first) std::abort();
      }
      break;
    }
    default: {
      CChartEventHelper helper(*chart, false);
      (void)helper.ApplyChartOptions(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
      if (chart->GetChartType() < 0 || chart->GetChartType() > 39) std::abort();
      break;
    }
  }
  owner->Release();
  return 0;
}
