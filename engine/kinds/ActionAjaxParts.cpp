// Buttons, links, peels, bar codes and popup menu options: the attribute and
// property statements of the state and the state tag with the element's code block.
#include "engine/ajax/KindAjaxParts.h"

#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/kinds/ActionState.h"

namespace qz {

namespace {

class CButtonLikeAjaxParts final : public CActionAjaxParts {
 public:
  // The action state of ActionState.h.
};

}  // namespace

const CKindAjaxParts& AjaxPartsAction() {
  static const CButtonLikeAjaxParts parts;
  return parts;
}

}  // namespace qz
