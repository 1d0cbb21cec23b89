#include "engine/browser/BrowserServices.h"

#include <atomic>

namespace qz {

namespace {

// The answers every helper sees while the page engine has installed nothing.
IBrowserServices& NeutralBrowserServices() {
  static IBrowserServices neutral;
  return neutral;
}

std::atomic<IBrowserServices*> g_browserServices{nullptr};

}  // namespace

IBrowserServices& BrowserServices() {
  IBrowserServices* services = g_browserServices.load(std::memory_order_acquire);
  return services ? *services : NeutralBrowserServices();
}

void SetBrowserServices(IBrowserServices* services) {
  g_browserServices.store(services, std::memory_order_release);
}

void RemoveBrowserServices(IBrowserServices* services) {
  g_browserServices.compare_exchange_strong(services, nullptr, std::memory_order_acq_rel);
}

}  // namespace qz
