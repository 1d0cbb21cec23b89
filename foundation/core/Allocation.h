#pragma once
// Throwing allocation helpers on which the owned strings and the containers rely.
#include <cstddef>

namespace qz {

// malloc, or std::bad_alloc when it fails (a request of 0 bytes gets 1).
void* AllocOrThrow(size_t bytes);
// realloc (malloc for a null pointer), or std::bad_alloc; the old block stays
// valid when it fails.
void* ReallocOrThrow(void* pointer, size_t bytes);

}  // namespace qz
