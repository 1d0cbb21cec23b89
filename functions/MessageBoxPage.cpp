// The page engine's message-box dialog as the message-box functions reach it: the box
// runs as the built-in message-box page through the host's dialog service, with the
// box's kind as its type and the default button as its kind (DialogBoxFunctions.cpp).
// A box that cannot be shown records 310188 (or 310118) naming the function and
// answers 0, so that each function answers its fallback.
#include "foundation/strings/RefString.h"
#include "functions/DialogBoxFunctions.h"
#include "functions/MessageBoxFunctions.h"

namespace qz {

int32_t ShowMessageBoxPage(const CLanguageCall& call, const CRefString& text, int32_t kind, int32_t defaultButton) {
  return RunMessageBox(call, text, kind, defaultButton);
}

}  // namespace qz
