// The host's door to the module's message texts.
#include <cstdint>

#include "foundation/errors/EntryGuard.h"
#include "engine/PageExports.h"
#include "foundation/errors/MessageTexts.h"
#include "platform/Export.h"

// 2: register the host's message callback; 3: copy a message text into the host's
// block; 4: the kind bits of a built-in message; any other command answers 0.
QZ_EXPORT int CommandeComposante(int command, intptr_t argument) {
  return qz::GuardedEntry(0, [&] { return qz::RunMessageCommand(command, argument); });
}
