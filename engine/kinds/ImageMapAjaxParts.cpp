// Image maps: an action's state; the whole map as the image pair.
#include "engine/ajax/KindAjaxParts.h"

#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/kinds/ActionState.h"
#include "engine/kinds/ImagePair.h"

namespace qz {

namespace {

class CImageMapAjaxParts final : public CActionAjaxParts {
 public:
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override { WriteImagePair(writer, element); }
};

}  // namespace

const CKindAjaxParts& AjaxPartsImageMap() {
  static const CImageMapAjaxParts parts;
  return parts;
}

}  // namespace qz
