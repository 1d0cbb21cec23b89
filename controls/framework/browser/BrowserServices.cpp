#include "controls/framework/browser/BrowserServices.h"

#include "controls/framework/element/Element.h"
#include "controls/framework/element/PageSite.h"

namespace qz {

namespace {

// The answers of no page engine: nothing is reduced, marked, resolved or found.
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

}  // namespace

IBrowserServices& NeutralBrowserServices() {
  static CNeutralBrowserServices neutral;
  return neutral;
}

IBrowserServices& BrowserServicesOf(IPageSite* page) {
  IBrowserServices* services = page ? page->GetBrowserServices() : nullptr;
  return services ? *services : NeutralBrowserServices();
}

IBrowserServices& BrowserServicesOf(CElement& element) { return BrowserServicesOf(element.GetPage()); }

}  // namespace qz
