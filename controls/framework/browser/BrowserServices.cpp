#include "controls/framework/browser/BrowserServices.h"

#include <atomic>

namespace qz {

namespace {

// The answers every helper sees while the page engine has installed nothing: nothing
// is reduced, marked, resolved or found.
class CNeutralBrowserServices final : public IBrowserServices {
 public:
  CElement* ResolveEventSite(IElementSite& /*site*/, CElement& /*control*/, int32_t /*kind*/) override {
    return nullptr;
  }
  CElement* GetSiteControl(IElementSite& /*site*/) override { return nullptr; }
  bool GetRowRecord(CElement& /*control*/, int32_t& /*row*/, int32_t& /*subRow*/) override { return false; }
  bool ReduceResourcePath(CElement& /*control*/, const char16_t* /*path*/, CRefString& /*out*/) override {
    return false;
  }
  int32_t GetPageModeWord(IPageSite& /*page*/) override { return 0; }
  int32_t MarkPropertyRefModified(CElement& /*element*/, int32_t /*property*/, int32_t /*form*/,
                                  int64_t /*index1*/, int64_t /*index2*/) override {
    return 0;
  }
  void GetWebFolderUrl(IPageSite& /*page*/, CRefString& /*out*/) override {}
};

IBrowserServices& NeutralBrowserServices() {
  static CNeutralBrowserServices neutral;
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
