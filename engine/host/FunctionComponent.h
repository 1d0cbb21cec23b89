#pragma once
// What the module's language functions need of the component object the host calls
// them with (the component implements it), and the names of the functions as the
// host's descriptor names give them. The function table itself, and the functions,
// stand above the engine.
#include <cstdint>

#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"

namespace qz {

struct CFunctionCallContext;

// The number of language functions the module publishes: the rows of the function
// table (function k is row k - 1).
inline constexpr uint32_t kFunctionCount = 362;

// The component's pending text: null or a text with its mode 1 to 3.
struct CPendingText {
  CRefString oText;
  int32_t nMode = 0;
};

// What the language functions need of the component object the host calls them with.
// The component implements it beside CComponentObject, and a stub reaches it from the
// component pointer it is given; for a component without it, no error can be recorded.
class IFunctionComponent {
 public:
  virtual CXError* GetCallError() = 0;                  // the component's error object
  virtual CFunctionCallContext* GetFunctionCall() = 0;  // null outside a call
  virtual int32_t IncrementCallCounter() = 0;           // the new count, 1 on the first call
  virtual CRefString& GetSharedText() = 0;              // the text field a function shares a text into
  virtual CPendingText& GetPendingText() = 0;           // passed on when tasks are added or changed

 protected:
  ~IFunctionComponent() = default;
};

// The name of the function at that table row, from the host's descriptor names that
// the module frame keeps in the module's state at attach (empty without them or beyond
// the table).
void LoadFunctionName(CRefString& out, uint32_t row);

}  // namespace qz
