// Throwing allocation helpers.
#include "foundation/core/Allocation.h"

#include <cstdlib>
#include <new>

namespace qz {

void* AllocOrThrow(size_t bytes) {
  void* block = std::malloc(bytes ? bytes : 1);
  if (!block) throw std::bad_alloc();
  return block;
}

void* ReallocOrThrow(void* pointer, size_t bytes) {
  void* block = pointer ? std::realloc(pointer, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace qz
