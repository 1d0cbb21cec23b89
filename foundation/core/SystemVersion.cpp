// The reported operating-system version.
#include "foundation/core/SystemVersion.h"

#include "foundation/core/ModuleServices.h"

namespace qz {

bool IsWindowsVersionAtLeast(uint32_t major, uint32_t minor) {
  const uint32_t version = ModuleServices().foundation.windowsVersion.load();
  const uint32_t actualMajor = version >> 16;
  const uint32_t actualMinor = version & 0xFFFFu;
  // Asked for 6.1 while 10.0 is reported, the minor test fails (0 < 1), but 10 >= 6 + 1 still
  // answers true.
  return (actualMajor >= major && actualMinor >= minor) || actualMajor >= major + 1;
}

}  // namespace qz
