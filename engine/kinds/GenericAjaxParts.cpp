// The parts of the kinds that write only the common ones.
#include "engine/ajax/KindAjaxParts.h"

#include "engine/ajax/AjaxAnswerWriter.h"

namespace qz {

namespace {

class CGenericAjaxParts final : public CKindAjaxParts {
 public:
  // Every part keeps its default.
};

}  // namespace

const CKindAjaxParts& AjaxPartsGeneric() {
  static const CGenericAjaxParts parts;
  return parts;
}

}  // namespace qz
