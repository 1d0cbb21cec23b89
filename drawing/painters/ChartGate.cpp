#include "drawing/painters/ChartGate.h"

#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"

namespace qz {

IChartGateway* AcquireChartGateway(bool forHost, void* contextWord) {
  IHostMainObject* host = Module().pHostMainObject;
  if (!host) return nullptr;
  CXError error;  // what the service or the gateway report is not looked at
  // The service is let go also when the gateway's creation throws.
  const CIfacePtr<IChartGateService> service(static_cast<IChartGateService*>(
      host->GetService(kChartServiceKind, kChartServiceNumber, kChartServiceName, &error)));
  if (!service) return nullptr;
  return forHost ? service->CreateForHost(host) : service->CreateForContext(contextWord, &error, 1);
}

}  // namespace qz
