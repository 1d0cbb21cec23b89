// The stand-in runtime, loaded and bound once for the whole benchmark program: its
// allocator becomes the module's and its conversion hooks are bound. Neither records
// the calls (a host records nothing; the stand-in's record of every allocation would
// time its own lock).
#pragma once

#include "engine/host/HostInterfaces.h"
#include "foundation/core/HostAllocator.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/values/ValueHooks.h"
#include "standins/host/HostConversionStub.h"
#include "standins/host/HostStub.h"

namespace qzbench {

inline bool BindRuntime() {
  static bool bound = [] {
    static auto* host = new qz::standin::HostStubClient(QZ_LIB_DIR);
    if (!host->IsLoaded()) return false;
    host->SetRecording(false);
    qz::standin::HostConversionClient(host->Handle()).SetRecording(false);
    // The benchmarks stand in for the module frame: the host's allocator for good.
    qz::ModuleServices().foundation.hostAllocator.store(
        reinterpret_cast<qz::IHostAllocator*>(host->GetObject(qz::kHostAllocator)));
    return qz::bInitVKConvFromVM(host->Handle(), 2, 1) == 1;
  }();
  return bound;
}

}  // namespace qzbench
