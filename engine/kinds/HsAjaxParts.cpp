// Hs controls: their height and width are written as they are.
#include "engine/ajax/KindAjaxParts.h"

#include "engine/ajax/AjaxAnswerWriter.h"

namespace qz {

namespace {

class CHsAjaxParts final : public CKindAjaxParts {
 public:
  bool SizeLeavesOutSides() const override { return false; }
};

}  // namespace

const CKindAjaxParts& AjaxPartsHs() {
  static const CHsAjaxParts parts;
  return parts;
}

}  // namespace qz
