// Radio buttons: the displayed index of the value, the items' states and the options.
#include "engine/ajax/KindAjaxParts.h"

#include "controls/framework/element/Element.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/kinds/ItemStates.h"

namespace qz {

namespace {

class CRadioAjaxParts final : public CKindAjaxParts {
 public:
  void WriteValue(CAjaxAnswerWriter& writer, CElement* element, int32_t property) const override {
    (void)property;
    writer.WriteRadioValue(element);
  }
  void WriteState(CAjaxAnswerWriter& writer, CElement* element, int32_t state) const override {
    WriteItemStates(writer, element, state, 0, true);
  }
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override { writer.WriteOptions(element, false); }
};

}  // namespace

const CKindAjaxParts& AjaxPartsRadio() {
  static const CRadioAjaxParts parts;
  return parts;
}

}  // namespace qz
