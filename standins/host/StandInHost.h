#pragma once
// The stand-in host, loaded once by file name for the whole test process (the module
// under test may keep pointers to its objects, so it is never unloaded).
#include "engine/host/HostInterfaces.h"
#include "foundation/core/HostAllocator.h"
#include "standins/host/HostStub.h"

namespace qz::testing {

inline standin::HostStubClient& StandInHost() {
  static auto* host = new standin::HostStubClient(QZ_LIB_DIR);
  return *host;
}

// The stand-in host's allocator, for tests that run the foundation over the host's heap.
inline IHostAllocator* StandInHostAllocator() {
  return reinterpret_cast<IHostAllocator*>(StandInHost().GetObject(kHostAllocator));
}

}  // namespace qz::testing
