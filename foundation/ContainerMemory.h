#pragma once
// Storage of the containers: element counts times element sizes checked for
// overflow, then the throwing heap allocation (an exhausted heap or an impossible
// size becomes std::bad_alloc).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace qz::detail {

inline void* ReallocElements(void* block, size_t count, size_t elementSize) {
  if (elementSize != 0 && count > SIZE_MAX / elementSize) throw std::bad_alloc();
  size_t bytes = count * elementSize;
  if (bytes == 0) bytes = 1;
  void* p = std::realloc(block, bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

inline void* AllocBytes(size_t bytes) {
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace qz::detail
