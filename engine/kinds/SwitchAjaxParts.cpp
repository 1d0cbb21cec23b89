// Switches: the state tag only.
#include "engine/ajax/KindAjaxParts.h"

#include "engine/ajax/AjaxAnswerWriter.h"

namespace qz {

namespace {

class CSwitchAjaxParts final : public CKindAjaxParts {
 public:
  void WriteState(CAjaxAnswerWriter& writer, CElement* element, int32_t state) const override {
    (void)element;
    writer.WriteStateTag(state, nullptr, 0);
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsSwitch() {
  static const CSwitchAjaxParts parts;
  return parts;
}

}  // namespace qz
