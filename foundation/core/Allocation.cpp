// Throwing allocation helpers.
#include "foundation/core/Allocation.h"

#include <cstdlib>
#include <new>

#include "foundation/core/ModuleServices.h"

namespace qz {
namespace {

// The probe is loaded once into a local, so the null test and the call see the same pointer even
// if another thread changes the field.
bool ProbeFails(size_t bytes) {
  const AllocationProbe probe = ModuleServices().foundation.allocationProbe.load(std::memory_order_relaxed);
  return probe != nullptr && probe(bytes);
}

}  // namespace

void* AllocOrThrow(size_t bytes) {
  void* block = AllocOrNull(bytes);
  if (!block) throw std::bad_alloc();
  return block;
}

// A refused probe throws before realloc runs, leaving the old block untouched. Zero bytes become 1
// because realloc to size 0 may free the block and answer null.
void* ReallocOrThrow(void* pointer, size_t bytes) {
  if (ProbeFails(bytes)) throw std::bad_alloc();
  void* block = pointer ? std::realloc(pointer, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (!block) throw std::bad_alloc();
  return block;
}

void* AllocOrNull(size_t bytes) {
  if (ProbeFails(bytes)) return nullptr;
  return std::malloc(bytes ? bytes : 1);
}

}  // namespace qz
