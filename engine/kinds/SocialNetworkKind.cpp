// The social-network link as the engine meets it: its network's bit in the answer's
// set of social networks, its address mode for the change tracking, and the current
// request's scheme and host under its composed address. Elements of the registry's
// row 103 are of this class.
#include "controls/rich/social/SocialNetworkControl.h"
#include "engine/Languages.h"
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
  CSocialLinkContext GetLinkContext() override {
    CSocialLinkContext context = CSocialNetworkControl::GetLinkContext();
    if (!context.bHostFlag4) {
      CRefString base;
      ComposeUrl(3, nullptr, false, u"", base);
      context.sRequestBase = platform::Utf16ToUtf8(base.GetText());
    }
    return context;
  }
};

// Row 103 of the kind catalogue.
int32_t CreateSocialNetwork(CElement** out, CElement* parent) { return CreateKind<CSocialNetworkKind>(out, parent); }

}  // namespace qz
