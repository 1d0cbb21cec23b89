/*
 * Waits without limit on the handle read from its holder and maps the platform's answer to three
 * result codes.
 */
#include "foundation/core/WaitForHandle.h"

namespace qz {

int32_t WaitForHandle(platform::Waitable* const* holder) {
  if (holder == nullptr) return kWaitFailed;
  switch (platform::WaitForObject(*holder, platform::kInfinite)) {
    case platform::kWaitObject0: return kWaitSignalled;
    case platform::kWaitTimeout: return kWaitTimedOut;
    default: return kWaitFailed;
  }
}

}  // namespace qz
