// Menu options: an action's state with code block kind 11.
#include "engine/ajax/KindAjaxParts.h"

#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/kinds/ActionState.h"

namespace qz {

namespace {

class CMenuOptionAjaxParts final : public CActionAjaxParts {
 public:
  int32_t StateCodeKind(CElement* /*element*/) const override { return 11; }
};

}  // namespace

const CKindAjaxParts& AjaxPartsMenuOption() {
  static const CMenuOptionAjaxParts parts;
  return parts;
}

}  // namespace qz
