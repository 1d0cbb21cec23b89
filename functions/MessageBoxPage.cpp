// The page engine's message-box dialog as the message-box functions reach it. The
// dialog runs as a nested built-in page through the component's dialog call site
// (engine/dialogs/NestedPageCall.h, ShowMessageBox); until that site is given to the
// language functions, a box cannot be shown: the call records 310188 naming the
// function and the box answers 0, so that each function answers its fallback.
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"
#include "functions/MessageBoxFunctions.h"

namespace qz {

int32_t ShowMessageBoxPage(const CLanguageCall& call, const CRefString& /*text*/, int32_t /*kind*/,
                           int32_t /*defaultButton*/) {
  CRefString name;
  call.GetCurrentFunctionName(name);
  call.SetError(errors::kErrFunctionNotFound, name.GetText() ? name.GetText() : u"");
  return 0;
}

}  // namespace qz
