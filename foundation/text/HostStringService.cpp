#include "foundation/text/HostStringService.h"

#include <atomic>

#include "foundation/text/StandaloneStringService.h"

namespace qz {

namespace {
std::atomic<IHostStringService*> gStringService{nullptr};
}

void SetHostStringService(IHostStringService* service) { gStringService.store(service, std::memory_order_release); }

IHostStringService* GetHostStringService() { return gStringService.load(std::memory_order_acquire); }

IHostStringService& StringService() {
  IHostStringService* service = GetHostStringService();
  return service != nullptr ? *service : CStandaloneStringService::Instance();
}

int32_t QueryStringServiceFallback() {
  IHostStringService* service = GetHostStringService();
  return service != nullptr ? service->GetFallbackValue() : 0;
}

}  // namespace qz
