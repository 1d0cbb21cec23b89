// Replacement of the global allocation operators (see FailingNew.h). Only test programs
// link this file.
#include "foundation/testing/FailingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace qz::test {
namespace {

std::atomic<uint64_t> gCountdown{0};  // 0: disarmed
std::atomic<bool> gFired{false};

bool TakeFailure() {
  uint64_t left = gCountdown.load(std::memory_order_relaxed);
  while (left != 0) {
    if (gCountdown.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel)) {
      if (left != 1) return false;
      gFired = true;
      return true;
    }
  }
  return false;
}

void* Allocate(std::size_t bytes) {
  if (TakeFailure()) return nullptr;
  return std::malloc(bytes ? bytes : 1);
}

void* AllocateAligned(std::size_t bytes, std::align_val_t alignment) {
  if (TakeFailure()) return nullptr;
  const auto a = static_cast<std::size_t>(alignment);
  const std::size_t rounded = (bytes + a - 1) / a * a;
  return std::aligned_alloc(a, rounded ? rounded : a);
}

}  // namespace

void FailNthAllocation(uint64_t n) {
  gFired = false;
  gCountdown = n;
}

bool DisarmAllocationFailure() {
  gCountdown = 0;
  return gFired.exchange(false);
}

}  // namespace qz::test

using qz::test::Allocate;
using qz::test::AllocateAligned;

void* operator new(std::size_t bytes) {
  if (void* p = Allocate(bytes)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) {
  if (void* p = Allocate(bytes)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void* operator new(std::size_t bytes, std::align_val_t alignment) {
  if (void* p = AllocateAligned(bytes, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
  if (void* p = AllocateAligned(bytes, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(bytes, alignment);
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(bytes, alignment);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
