#pragma once
// The host's memory service. Every text and byte buffer the module exchanges with
// the host language runtime lives in blocks that the host allocates (see
// RefString.h for the block layout), so a string can cross to the host uncopied.
#include <cstdint>

namespace qz {

// Answer of Allocate/Reallocate when memory is exhausted; the module turns it into
// std::bad_alloc at the point of the call.
inline constexpr int32_t kAllocOutOfMemory = 100;

class IHostAllocator {
 public:
  // Slots 0 to 2 belong to the host; the module never calls them.
  virtual void Reserved0() = 0;  // slot 0
  virtual void Reserved1() = 0;  // slot 1
  virtual void Reserved2() = 0;  // slot 2
  // Slot 3: releases a block whose reference count has just reached 0.
  virtual void Free(void* data) = 0;
  // Slot 4: makes a block with room for `bytes` data bytes plus two terminating zero
  // bytes and stores its data pointer into *holder. Header: flags 0, count 1,
  // capacity >= bytes, length 0. Answers 0, kAllocOutOfMemory or another code.
  [[nodiscard]] virtual int32_t Allocate(void** holder, uint32_t bytes, int32_t hint) = 0;
  // Slot 5: grows the only-referenced block of *holder to a capacity >= bytes,
  // keeping flags, count, length and data; *holder may change.
  [[nodiscard]] virtual int32_t Reallocate(void** holder, uint32_t bytes, int32_t hint) = 0;

 protected:
  ~IHostAllocator() = default;
};

// The module-wide allocator (the module's services), bound at the first attach and
// never cleared by the module. Until a host gives one, a process-heap allocator serves
// the module (standalone use).
IHostAllocator* GetHostAllocator();

// The process-heap allocator: the 16-byte header lives in front of the data in a
// malloc'd block. Test allocators delegate to it, so their blocks stay
// interchangeable with blocks made before they were installed.
IHostAllocator* GetProcessHeapAllocator();

}  // namespace qz
