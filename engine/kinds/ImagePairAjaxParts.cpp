// Images, thumbnails, charts, sliders, planners, progress bars, maps and banners:
// the whole control as its image pair.
#include "engine/ajax/KindAjaxParts.h"

#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/kinds/ImagePair.h"

namespace qz {

namespace {

class CImagePairAjaxParts final : public CKindAjaxParts {
 public:
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override { WriteImagePair(writer, element); }
};

}  // namespace

const CKindAjaxParts& AjaxPartsImagePair() {
  static const CImagePairAjaxParts parts;
  return parts;
}

}  // namespace qz
