#pragma once
// Replaces the program's operator new and delete so that an allocation-failure
// sweep (AllocationSweep.h) also fails, and counts, the blocks made with new.
// Include it in exactly one file of a test program: the definitions are the
// program's own (a replacement of the standard ones), not inline.
#include <cstdlib>
#include <new>

#include "foundation/testing/AllocationSweep.h"

namespace qz::test::detail {

inline void* SweptNew(std::size_t bytes) {
  if (AllocationSweep::ShouldFail()) throw std::bad_alloc();
  void* block = std::malloc(bytes ? bytes : 1);
  if (block == nullptr) throw std::bad_alloc();
  AllocationSweep::NoteNew();
  return block;
}

inline void SweptDelete(void* block) noexcept {
  if (block == nullptr) return;
  AllocationSweep::NoteDelete();
  std::free(block);
}

}  // namespace qz::test::detail

void* operator new(std::size_t bytes) { return qz::test::detail::SweptNew(bytes); }
void* operator new[](std::size_t bytes) { return qz::test::detail::SweptNew(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return qz::test::detail::SweptNew(bytes);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return qz::test::detail::SweptNew(bytes);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { qz::test::detail::SweptDelete(block); }
void operator delete[](void* block) noexcept { qz::test::detail::SweptDelete(block); }
void operator delete(void* block, std::size_t) noexcept { qz::test::detail::SweptDelete(block); }
void operator delete[](void* block, std::size_t) noexcept { qz::test::detail::SweptDelete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { qz::test::detail::SweptDelete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { qz::test::detail::SweptDelete(block); }
