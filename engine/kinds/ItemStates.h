#pragma once
// The state part check boxes and radio buttons share: "readOnly" and "disabled" of each
// item (indexed from `first`), or of the control itself for a radio button of at most
// one item; then the state tag.
#include "controls/framework/element/Element.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"

namespace qz {

inline void WriteItemStates(CAjaxAnswerWriter& writer, CElement* element, int32_t state, int64_t first,
                            bool singleAsControl) {
  auto* items = dynamic_cast<IAjaxItemsKind*>(element);
  const int32_t n = items ? items->GetItemCount() : 0;
  if (singleAsControl && n <= 1) {
    const bool off = CAjaxAnswerWriter::IsInactiveState(state) ||
                     (n == 1 && CAjaxAnswerWriter::IsInactiveState(items->GetItemState(0)));
    writer.WriteJsBoolean(".readOnly", off);
    writer.WriteJsBoolean(".disabled", off);
  } else {
    for (int32_t i = 0; i < n; ++i) {
      const bool off =
          CAjaxAnswerWriter::IsInactiveState(state) || CAjaxAnswerWriter::IsInactiveState(items->GetItemState(i));
      writer.WriteJsIndexed("[", i + first, "].readOnly", off);
      writer.WriteJsIndexed("[", i + first, "].disabled", off);
    }
  }
  writer.WriteStateTag(state, nullptr, 0);
}

}  // namespace qz
