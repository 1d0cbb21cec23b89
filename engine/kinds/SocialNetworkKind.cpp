// The social-network link as the engine meets it: its network's bit in the answer's
// set of social networks, its address mode for the change tracking, and the current
// request's scheme and host under its composed address. Elements of the registry's
// row 103 are of this class.
#include <string>

#include "controls/framework/element/PageSite.h"
#include "controls/rich/social/SocialNetworkControl.h"
#include "engine/host/EnginePage.h"
#include "engine/host/Languages.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/kinds/KindCreator.h"
#include "engine/tracking/TrackedKind.h"
#include "foundation/strings/RefString.h"
#include "platform/TextCodec.h"

namespace qz {

class CSocialNetworkKind final : public CSocialNetworkControl, public ITrackedKind, public IAjaxSocialKind {
 public:
  explicit CSocialNetworkKind(CElement* owner) : CSocialNetworkControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t GetNetworkNumber() override { return m_nKind; }
  int32_t GetSocialMode() override { return m_nMode; }

 protected:
  // The page's mode, and (outside the host's flag 4, where the host fills placeholders)
  // the addresses the current request gives: the page's address (source 1), and that
  // address with the page's parameters (source 2).
  CSocialLinkContext GetLinkContext() override {
    CSocialLinkContext context = CSocialNetworkControl::GetLinkContext();
    IPageSite* site = GetPage();
    CElement* page = site ? site->GetPageElement() : nullptr;
    if (auto* enginePage = dynamic_cast<IEnginePage*>(page)) context.nPageMode = enginePage->GetPageMode();
    if (!context.bHostFlag4) {
      CRefString base;
      ComposeUrl(3, nullptr, false, u"", base);
      context.sRequestBase = platform::Utf16ToUtf8(base.GetText());
      CRefString url, extra;
      if (page && BuildElementUrl(page, nullptr, 0, url, &extra) != 0) {
        context.sCurrentPageAddress = url.GetText() ? platform::Utf16ToUtf8(url.GetText()) : std::string();
        const std::string parameters = extra.GetText() ? platform::Utf16ToUtf8(extra.GetText()) : std::string();
        context.sPageUrl = context.sCurrentPageAddress;
        if (!parameters.empty()) {
          context.sPageUrl += context.sPageUrl.find('?') == std::string::npos ? '?' : '&';
          context.sPageUrl += parameters;
        }
      }
    }
    return context;
  }
};

// Row 103 of the kind catalogue.
int32_t CreateSocialNetwork(CElement** out, CElement* parent) { return CreateKind<CSocialNetworkKind>(out, parent); }

}  // namespace qz
