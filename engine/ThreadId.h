#pragma once
// The identifier of the calling thread, as the kernel numbers threads (never 0 or -1,
// which the user-interface thread's holder uses as markers).
#include <unistd.h>

#include <cstdint>

namespace qz {

inline uint32_t CurrentThreadId() { return static_cast<uint32_t>(::gettid()); }

}  // namespace qz
