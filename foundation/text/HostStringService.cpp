/*
 * Loads the host's service pointer from the module's services afresh on each call and supplies a
 * fallback while it is null.
 */
#include "foundation/text/HostStringService.h"

#include "foundation/core/ModuleServices.h"
#include "foundation/text/StandaloneStringService.h"

namespace qz {

IHostStringService* GetHostStringService() {
  return ModuleServices().foundation.hostStringService.load(std::memory_order_acquire);
}

IHostStringService& StringService() {
  // Loaded once into a local, so the test and the use see the same pointer.
  IHostStringService* service = GetHostStringService();
  return service != nullptr ? *service : CStandaloneStringService::Instance();
}

int32_t QueryStringServiceFallback() {
  IHostStringService* service = GetHostStringService();
  return service != nullptr ? service->GetFallbackValue() : 0;
}

}  // namespace qz
