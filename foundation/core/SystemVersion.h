#pragma once
// The operating-system version test. The module runs on Linux and reports the
// Windows version it stands in for (10.0 unless tests put another in the module's
// services, ModuleServices.h).
#include <cstdint>

namespace qz {

// True when (major version >= major and minor version >= minor) or major
// version >= major + 1.
bool IsWindowsVersionAtLeast(uint32_t major, uint32_t minor);
inline constexpr uint32_t kDefaultWindowsMajor = 10;
inline constexpr uint32_t kDefaultWindowsMinor = 0;
// The reported version as one word (major in the high half), so that both numbers
// change together.
constexpr uint32_t PackWindowsVersion(uint32_t major, uint32_t minor) { return (major << 16) | (minor & 0xFFFFu); }

}  // namespace qz
