#pragma once
// Storage of the containers: element counts times element sizes checked for
// overflow, then the module's throwing allocation (an exhausted heap or an
// impossible size becomes std::bad_alloc).
#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/core/Allocation.h"

namespace qz::detail {

inline void* ReallocElements(void* block, size_t count, size_t elementSize) {
  if (elementSize != 0 && count > SIZE_MAX / elementSize) throw std::bad_alloc();
  return ReallocOrThrow(block, count * elementSize);
}

inline void* AllocBytes(size_t bytes) { return AllocOrThrow(bytes); }

}  // namespace qz::detail
