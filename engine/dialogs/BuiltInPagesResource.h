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

class CXError;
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

// The host component that shows the built-in messages (the control proxy hands it
// over): its message loader registers the module's resource once, then it shows a
// message from it.
class IBuiltInMessageComponent {
 public:
  // Registers the resource with the component's message loader: null on success,
  // else the loader's error (owned by the component).
  virtual const CXError* RegisterMessageResource(const CBuiltInPageSource& source) = 0;
  virtual intptr_t ShowMessage(int32_t kind, const char16_t* name, const char16_t* text, int32_t option) = 0;

 protected:
  ~IBuiltInMessageComponent() = default;
};

// The kind and option of the built-in message the manager shows.
inline constexpr int32_t kBuiltInMessageKind = 20;
inline constexpr int32_t kBuiltInMessageOption = 1;

}  // namespace qz
