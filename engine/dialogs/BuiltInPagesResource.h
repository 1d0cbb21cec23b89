#pragma once
// The module's resource of type "BIN", number 6949: the packed container of the
// built-in pages ("KelpraMessageBox", "KELPRADialogBox") that the message and dialog
// boxes run. The module never reads it; it hands the resource to the host's loaders
// as a page source (module handle, "BIN", 6949, the module's error source). The
// container shipped here is a placeholder of this project's own: it holds no page.
#include <cstdint>
#include <span>

#include "engine/dialogs/DialogBoxes.h"
#include "platform/Module.h"

namespace qz {

struct CErrorSource;

struct CBuiltInPageSource {
  platform::ModuleHandle hModule;
  const char* pszType;  // "BIN"
  int32_t nId;          // 6949
  const CErrorSource* pErrors;
  std::span<const uint8_t> bytes;
};

// The module's built-in page source (the module handle of the first library init).
CBuiltInPageSource GetBuiltInPageSource();

}  // namespace qz
