// Check boxes: the items' states (1-based), and the whole box as its state and its
// options with their checks.
#include "engine/ajax/KindAjaxParts.h"

#include "controls/framework/element/Element.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/kinds/ItemStates.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

class CCheckBoxAjaxParts final : public CKindAjaxParts {
 public:
  void WriteState(CAjaxAnswerWriter& writer, CElement* element, int32_t state) const override {
    WriteItemStates(writer, element, state, 1, false);
  }
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override {
    CValue value;
    element->GetPropertyByNumber(12, value);
    int32_t state = 0;
    if (value.GetInt(state) >= 100) state = 0;
    WriteState(writer, element, state);
    writer.WriteOptions(element, true);
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsCheckBox() {
  static const CCheckBoxAjaxParts parts;
  return parts;
}

}  // namespace qz
