#pragma once
// An unbounded wait on a handle held by its owner (an event or a semaphore of the
// platform layer).
#include <cstdint>

#include "platform/Sync.h"

namespace qz {

inline constexpr int32_t kWaitSignalled = 0;
inline constexpr int32_t kWaitTimedOut = 1;
inline constexpr int32_t kWaitFailed = 2;

// Waits without a time limit on the handle the holder holds: kWaitSignalled when
// it is signalled, kWaitTimedOut on a time-out, kWaitFailed otherwise (no holder,
// no handle).
int32_t WaitForHandle(platform::Waitable* const* holder);

}  // namespace qz
