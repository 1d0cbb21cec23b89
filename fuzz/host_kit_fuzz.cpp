// The stand-in host's kit objects on arbitrary bytes, reached through the module's
// interfaces: the first byte picks the reader (chart series, chart annex, planning
// object, resource list), the rest are the bytes it reads. Bytes that do not read are
// refused; what reads must write out bytes that read again into the same bytes, and a
// series that reads is drawn (bars or lines by the first byte) into a small picture.
// Nothing may crash, hang or read outside the data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/painters/ChartGate.h"
#include "drawing/painters/PaintService.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"
#include "foundation/host/PlanningModel.h"
#include "platform/Module.h"
#include "standins/host/HostStub.h"

namespace host_kit_fuzz {

using namespace qz;

struct CKit {
  IChartGateway* gateway = nullptr;
  IChartEngine* engine = nullptr;
  IPlanningFactory* organizers = nullptr;
  IPlanningFactory* schedulers = nullptr;
  IPaintSurface* surface = nullptr;
};

class CPicture final : public IChartHostCallback {
 public:
  explicit CPicture(IPaintSurface* surface) : m_surface(surface) {}
  IPaintSurface* GetChartSurface() override { return m_surface; }
  void OnEngineChange(intptr_t) override {}

 private:
  IPaintSurface* m_surface;
};

std::vector<uint8_t> Bytes(const void* data, uint32_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + size);
}

// The series' bytes, read again, give the same bytes.
template <typename Object, typename Make>
void CheckStable(Object* object, Make make) {
  void* data = nullptr;
  const uint32_t size = object->WriteData(&data);
  const std::vector<uint8_t> first = Bytes(data, size);
  object->FreeData(data);
  Object* again = make(first);
  if (!again) std::abort();
  data = nullptr;
  const uint32_t size2 = again->WriteData(&data);
  if (Bytes(data, size2) != first) std::abort();
  again->FreeData(data);
  again->Release();
}

template <typename Holder>
std::vector<uint8_t> Saved(Holder* holder) {
  CPlanningBytes out;
  if (!holder->Save(&out, nullptr)) std::abort();
  std::vector<uint8_t> bytes = Bytes(out.pData, out.nSize);
  holder->FreeData(out.pData);
  return bytes;
}

// Loads, saves, loads the saved bytes elsewhere and saves the same bytes again.
template <typename Holder>
void CheckPlanningStable(Holder* loaded, Holder* other) {
  const std::vector<uint8_t> first = Saved(loaded);
  if (!other->Load(first.data(), static_cast<uint32_t>(first.size()), nullptr)) std::abort();
  if (Saved(other) != first) std::abort();
}

}  // namespace host_kit_fuzz

extern "C" int QzFuzz_host_kit(const uint8_t* data, size_t size) {
  using namespace host_kit_fuzz;
  static CKit* kit = [] {
    const std::string lib = platform::ModuleDirectoryOf(nullptr) + "/../lib";
    static auto* host = new standin::HostStubClient(lib);
    if (!host->IsLoaded()) std::abort();
    host->SetRecording(false);  // the call record would grow with every input
    Module().pHostMainObject = reinterpret_cast<IHostMainObject*>(host->GetObject(kHostMainObject));
    auto* made = new CKit();
    made->gateway = AcquireChartGateway(false, nullptr);
    made->engine = made->gateway ? made->gateway->CreateEngine(u"GR_Fuzz") : nullptr;
    made->organizers = AcquirePlanningFactory(false, nullptr);
    made->schedulers = AcquirePlanningFactory(true, nullptr);
    auto* painter = static_cast<IPaintService*>(
        Module().pHostMainObject.load()->GetService(kPaintServiceKind, kPaintServiceNumber, kPaintServiceName, nullptr));
    if (painter) {
      const CPaintSize pictureSize{48, 32};
      made->surface = painter->CreateSurface(&pictureSize, 0, 0);
      painter->Release();
    }
    return made;
  }();
  if (!kit->engine || !kit->organizers || !kit->schedulers || !kit->surface) std::abort();
  if (size == 0) return 0;
  const uint8_t* bytes = data + 1;
  const auto count = static_cast<uint32_t>(size - 1);
  CChartStatus status;
  switch (data[0] % 4) {
    case 0: {
      IChartSeries* series = kit->gateway->CreateSeries(bytes, count, &status, kit->engine, 65001);
      if (!series) return 0;
      CheckStable(series, [&](const std::vector<uint8_t>& b) {
        return kit->gateway->CreateSeries(b.data(), static_cast<uint32_t>(b.size()), &status, kit->engine, 65001);
      });
      // Drawn as bars (type 1) or lines (type 2), with fixed limits from the bytes' values.
      CChartParams chart;
      chart.nType = data[0] & 4 ? 1 : 2;
      kit->engine->SetChartParams(&chart);
      kit->engine->ClearSeries();
      kit->engine->SetSeries(0, series);
      series->Release();
      CPicture picture(kit->surface);
      kit->engine->SetHostCallback(&picture);
      kit->engine->Render(nullptr, 0);
      kit->engine->SetHostCallback(nullptr);
      kit->engine->ClearSeries();
      return 0;
    }
    case 1: {
      IChartAnnex* annex = kit->gateway->CreateAnnex(bytes, count, &status, kit->engine, 1252);
      if (!annex) return 0;
      CheckStable(annex, [&](const std::vector<uint8_t>& b) {
        return kit->gateway->CreateAnnex(b.data(), static_cast<uint32_t>(b.size()), &status, kit->engine, 1252);
      });
      annex->Release();
      return 0;
    }
    case 2: {
      IPlanning* planning = kit->organizers->CreatePlanning(nullptr);
      IPlanning* other = kit->organizers->CreatePlanning(nullptr);
      if (planning->Load(bytes, count, nullptr)) CheckPlanningStable(planning, other);
      other->Release();
      planning->Release();
      return 0;
    }
    default: {
      IPlanning* planning = kit->schedulers->CreatePlanning(nullptr);
      IPlanning* second = kit->schedulers->CreatePlanning(nullptr);
      IResourceList* list = planning->GetResourceList();
      IResourceList* other = second->GetResourceList();
      if (list->Load(bytes, count, nullptr)) CheckPlanningStable(list, other);
      other->Release();
      list->Release();
      second->Release();
      planning->Release();
      return 0;
    }
  }
}
