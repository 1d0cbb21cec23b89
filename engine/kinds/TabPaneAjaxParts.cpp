// Tab panes: an active pane enables its tab's link first.
#include "engine/ajax/KindAjaxParts.h"

#include "engine/ajax/AjaxAnswerWriter.h"

namespace qz {

namespace {

class CTabPaneAjaxParts final : public CKindAjaxParts {
 public:
  void WriteState(CAjaxAnswerWriter& writer, CElement* element, int32_t state) const override {
    if (state != 4) writer.WriteJsAssign(".getElementsByTagName(\"a\")[0].disabled", "false", {}, false);
    CKindAjaxParts::WriteState(writer, element, state);
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsTabPane() {
  static const CTabPaneAjaxParts parts;
  return parts;
}

}  // namespace qz
