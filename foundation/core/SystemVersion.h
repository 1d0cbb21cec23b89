#pragma once
// The operating-system version test. The module runs on Linux and reports the
// Windows version it stands in for (10.0 unless tests set another).
#include <cstdint>

namespace qz {

// True when (major version >= major and minor version >= minor) or major
// version >= major + 1.
bool IsWindowsVersionAtLeast(uint32_t major, uint32_t minor);
// The reported version; tests may change it (the process-state fixture resets it).
void SetReportedWindowsVersion(uint32_t major, uint32_t minor);
inline constexpr uint32_t kDefaultWindowsMajor = 10;
inline constexpr uint32_t kDefaultWindowsMinor = 0;

}  // namespace qz
