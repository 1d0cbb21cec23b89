#pragma once
// The entry stubs: one function per stub of the catalogue, so that every stub has an
// address of its own; each runs its catalogue line.
#include <cstdint>

#include "functions/FunctionTable.h"

namespace qz {

// Runs stub `stub` of the catalogue: forwards, does nothing, or checks the declared
// arguments against the call and runs the stub's function (or the not-built route).
int32_t RunEntryStub(int32_t stub, CFunctionCallContext* call, CComponentObject* component,
                     void* const* arguments);

template <int32_t Stub>
int32_t EntryStub(CFunctionCallContext* call, CComponentObject* component, void* const* arguments) {
  return RunEntryStub(Stub, call, component, arguments);
}

}  // namespace qz
