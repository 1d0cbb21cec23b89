#pragma once
// The stand-in host, loaded once by file name for the whole test process (the module
// under test may keep pointers to its objects, so it is never unloaded).
#include "standins/host/HostStub.h"

namespace qz::testing {

inline standin::HostStubClient& StandInHost() {
  static auto* host = new standin::HostStubClient(QZ_LIB_DIR);
  return *host;
}

}  // namespace qz::testing
