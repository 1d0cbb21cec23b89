// Videos: the whole video as its client part 10.
#include "engine/ajax/KindAjaxParts.h"

#include "engine/ajax/AjaxAnswerWriter.h"

namespace qz {

namespace {

class CVideoAjaxParts final : public CKindAjaxParts {
 public:
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override {
    writer.Raw("<PROP NUM=\"-1\">");
    writer.WriteClientPart(element, kQueryVideo);
    writer.Raw("</PROP>");
  }

 private:
  static constexpr int32_t kQueryVideo = 10;
};

}  // namespace

const CKindAjaxParts& AjaxPartsVideo() {
  static const CVideoAjaxParts parts;
  return parts;
}

}  // namespace qz
