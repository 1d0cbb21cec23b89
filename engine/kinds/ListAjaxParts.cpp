// List boxes: the selection, the state and the options.
#include "engine/ajax/KindAjaxParts.h"

#include "controls/framework/element/Element.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"

namespace qz {

namespace {

// Stateless writer for list boxes: value changes send the selection, state changes the disabled
// flag and state tag, and a whole refresh the options.
class CListAjaxParts final : public CKindAjaxParts {
 public:
  void WriteValue(CAjaxAnswerWriter& writer, CElement* element, int32_t property) const override {
    (void)property;
    // The property is ignored, so whichever one changed, the selection is what gets written.
    writer.WriteListSelection(dynamic_cast<IAjaxListKind*>(element), false);
  }
  void WriteState(CAjaxAnswerWriter& writer, CElement* element, int32_t state) const override {
    (void)element;
    writer.WriteJsBoolean(".disabled", CAjaxAnswerWriter::IsInactiveState(state));
    writer.WriteStateTag(state, nullptr, 0);
  }
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override {
    writer.WriteListOptions(dynamic_cast<IAjaxListKind*>(element), false, element);
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsList() {
  // One constant instance serves all callers, so the class must not gain per-answer data.
  static const CListAjaxParts parts;
  return parts;
}

}  // namespace qz
