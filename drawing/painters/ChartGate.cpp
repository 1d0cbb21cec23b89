#include "drawing/painters/ChartGate.h"

#include "foundation/errors/XError.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"

namespace qz {

IChartGateway* AcquireChartGateway(bool forHost, void* contextWord) {
  IHostMainObject* host = Module().pHostMainObject;
  if (!host) return nullptr;
  CXError error;  // what the service or the gateway report is not looked at
  auto* service = static_cast<IChartGateService*>(
      host->GetService(kChartServiceKind, kChartServiceNumber, kChartServiceName, &error));
  if (!service) return nullptr;
  IChartGateway* gateway = forHost ? service->CreateForHost(host) : service->CreateForContext(contextWord, &error, 1);
  service->Release();
  return gateway;
}

}  // namespace qz
