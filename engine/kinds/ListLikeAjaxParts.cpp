// Tables and loopers: the whole control as the refresh of its rows (with the social
// bits of its rows).
#include "engine/ajax/KindAjaxParts.h"

#include "controls/framework/element/Element.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"

namespace qz {

namespace {

class CListLikeAjaxParts final : public CKindAjaxParts {
 public:
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override {
    if (auto* social = dynamic_cast<IAjaxSocialKind*>(element)) writer.AddSocialBits(social->GetSocialBits());
    (void)writer.WriteRowRefresh(element);
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsListLike() {
  static const CListLikeAjaxParts parts;
  return parts;
}

}  // namespace qz
