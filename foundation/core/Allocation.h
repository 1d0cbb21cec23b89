#pragma once
// Throwing allocation helpers on which the owned strings and the containers rely.
#include <cstddef>

namespace qz {

// malloc, or std::bad_alloc when it fails (a request of 0 bytes gets 1).
void* AllocOrThrow(size_t bytes);
// realloc (malloc for a null pointer), or std::bad_alloc; the old block stays
// valid when it fails.
void* ReallocOrThrow(void* pointer, size_t bytes);
// malloc (a request of 0 bytes gets 1), or null when it fails: for the few
// places whose answer reports a failed allocation as a null block.
void* AllocOrNull(size_t bytes);

// A probe asked before every allocation made through the helpers above: when it
// answers true the allocation fails as if memory were exhausted. Allocation-failure
// tests put one in the module's services (ModuleServices.h) to fail each allocation
// of an operation in turn.
using AllocationProbe = bool (*)(size_t bytes);

}  // namespace qz
