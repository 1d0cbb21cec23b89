// The reported operating-system version.
#include "foundation/core/SystemVersion.h"

#include <atomic>

namespace qz {
namespace {
std::atomic<uint32_t> g_major{kDefaultWindowsMajor};
std::atomic<uint32_t> g_minor{kDefaultWindowsMinor};
}  // namespace

bool IsWindowsVersionAtLeast(uint32_t major, uint32_t minor) {
  const uint32_t actualMajor = g_major.load();
  const uint32_t actualMinor = g_minor.load();
  return (actualMajor >= major && actualMinor >= minor) || actualMajor >= major + 1;
}

void SetReportedWindowsVersion(uint32_t major, uint32_t minor) {
  g_major.store(major);
  g_minor.store(minor);
}

}  // namespace qz
