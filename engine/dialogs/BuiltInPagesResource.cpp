#include "engine/dialogs/BuiltInPagesResource.h"

#include "engine/ModuleFrame.h"
#include "foundation/errors/ErrorTable.h"

namespace qz {
namespace {

// A placeholder container: a tag, a version word and an entry count of 0.
constexpr uint8_t kBuiltInPagesPlaceholder[] = {
    'Q', 'Z', 'B', 'I', 'N', '-', 'P', 'L', 'A', 'C', 'E', 'H', 'O', 'L', 'D', 'E', 'R',
    0,   1,   0,   0,   0,   0,   0,   0,   0,
};

}  // namespace

CBuiltInPageSource GetBuiltInPageSource() {
  return {Module().hModule, kBuiltInPagesResourceType, kBuiltInPagesResourceId, &gModuleErrorSource,
          std::span<const uint8_t>(kBuiltInPagesPlaceholder)};
}

}  // namespace qz
