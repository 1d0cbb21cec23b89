// Switches: the state tag only; the whole control (what a change of its value asks
// for) is its value, the value of its current option.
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
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override {
    writer.WriteGenericValue(element, 1);
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsSwitch() {
  static const CSwitchAjaxParts parts;
  return parts;
}

}  // namespace qz
