// Options: an action's state, with code block kind 10 for a cloned option.
#include "engine/ajax/KindAjaxParts.h"

#include "controls/framework/element/Element.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/kinds/ActionState.h"

namespace qz {

namespace {

class COptionAjaxParts final : public CActionAjaxParts {
 public:
  int32_t StateCodeKind(CElement* element) const override { return element->GetCloneState() == 1 ? 10 : 0; }
};

}  // namespace

const CKindAjaxParts& AjaxPartsOption() {
  static const COptionAjaxParts parts;
  return parts;
}

}  // namespace qz
