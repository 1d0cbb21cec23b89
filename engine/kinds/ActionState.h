#pragma once
// The state part of the action kinds (buttons, links, image maps, peels, bar codes and
// options): the attribute and property statements, then the state tag with the
// element's code block of the kind StateCodeKind gives.
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/KindAjaxParts.h"

namespace qz {

class CActionAjaxParts : public CKindAjaxParts {
 public:
  void WriteState(CAjaxAnswerWriter& writer, CElement* element, int32_t state) const override {
    writer.WriteJsAttribute("READONLY", state == 1);
    writer.WriteJsAttribute("DISABLED", state == 4);
    writer.WriteJsBoolean(".disabled", state == 4);
    writer.WriteStateTag(state, element, StateCodeKind(element));
  }
  // The kind of code block the state tag carries.
  virtual int32_t StateCodeKind(CElement* /*element*/) const { return 0; }

 protected:
  ~CActionAjaxParts() = default;
};

}  // namespace qz
