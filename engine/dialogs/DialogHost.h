#pragma once
// The host side of the message and dialog boxes: the language runtime runs the
// built-in pages of the module's resource as page calls of the component, makes the
// JSON object a dialog reads, and answers the texts a box call asks of it. The
// execution object hands it out as a further service (kHostServiceDialogs).
#include <cstdint>

#include "engine/dialogs/DialogBoxes.h"

namespace qz {

class CValue;
class CXError;
class IPageParameterPusher;

// What the host answers about a built-in page target.
enum HostPageCallable : int32_t {
  kHostPageCallable = 0,
  kHostPageNotCallable = 1,  // the page exists but cannot be called
  kHostPageUnknown = 2,
};

class IHostDialogService {
 public:
  // Slot 0: whether the target can be called as a page procedure (HostPageCallable).
  virtual int32_t CanCallPage(const char16_t* target) = 0;
  // Slot 1: runs the entries in order (the first whose page loads runs); the pusher
  // hands the call's parameters to the language context the page runs in. Answers 1
  // when it ran; `status` (7 when nothing ran, 0 for a run that ended normally), the
  // page's integer answer in `result` and whether it answered one in `hasResult`.
  // Failures go to `error`.
  virtual int32_t RunPageEntries(const CBuiltInPageEntry* entries, int32_t count, IPageParameterPusher* pusher,
                                 int32_t* status, int64_t* result, int32_t* hasResult, CXError* error) = 0;
  // Slot 2: a new JSON object; `out` becomes an object reference to it (value type
  // 143). The object lives as long as the value. Null when none can be made.
  virtual IHostJsonBuilder* CreateJsonObject(CValue* out) = 0;
  // Slot 3: the optional-label text of the dialog's input (the main model's text for
  // the language context), valid until the next call; null for none.
  virtual const char16_t* GetOptionalLabel() = 0;
  // Slot 4: the project's style setting (the ambiance and skin pages come first).
  virtual int32_t IsProjectStyled() = 0;
  // Slot 5: the name the execution object gives to the running code (the title of a
  // box without another), valid until the next call; null for none.
  virtual const char16_t* GetExecutionName() = 0;

 protected:
  ~IHostDialogService() = default;
};

}  // namespace qz
