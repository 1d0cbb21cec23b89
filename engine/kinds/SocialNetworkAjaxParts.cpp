// Social network links: the displayed value adds the link's network to the social
// bits.
#include "engine/ajax/KindAjaxParts.h"

#include "controls/framework/element/Element.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"

namespace qz {

namespace {

class CSocialNetworkAjaxParts final : public CKindAjaxParts {
 public:
  void AfterText(CAjaxAnswerWriter& writer, CElement* element) const override {
    auto* social = dynamic_cast<IAjaxSocialKind*>(element);
    const int32_t network = social ? social->GetNetworkNumber() : -1;
    if (network >= 0 && network < 64) writer.AddSocialBits(uint64_t{1} << network);
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsSocialNetwork() {
  static const CSocialNetworkAjaxParts parts;
  return parts;
}

}  // namespace qz
