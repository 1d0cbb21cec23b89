#pragma once
// The block shared with the host: a 16-byte header in front of the data.
//
//   data - 16  flags      bit 0: the data ends with the trailing marker
//   data - 12  count      holders sharing the block (interlocked only)
//   data -  8  capacity   bytes of data room, the two terminating zeros not counted
//   data -  4  length     bytes of data
//   data       data, then always two zero bytes
//
// CRefString and CRefBuffer are thin typed faces of the functions below, which
// work on the data pointer of a holder and count in bytes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace qz {

struct RefBlockHeader {
  uint32_t flags;
  int32_t refCount;
  uint32_t capacity;
  uint32_t length;
};
static_assert(sizeof(RefBlockHeader) == 16);

// Result codes of the modifying operations.
inline constexpr int32_t kRefOk = 0;
inline constexpr int32_t kRefConversionFailed = 105;
inline constexpr int32_t kRefTooLong = 108;

// For a caller that cannot go on without the text it asked for: a text or buffer that
// could not be made (too long, or refused by the allocator) is memory the module did
// not get, and is thrown as such.
inline void RequireRefOk(int32_t answer) {
  if (answer != kRefOk) throw std::bad_alloc();
}

// Most characters of a CRefString, most bytes of a CRefBuffer.
inline constexpr uint32_t kRefMaxUnits = 0x7FFFFEFFu;

// Trailing-marker bit of the flags word.
inline constexpr uint32_t kRefFlagMarker = 1u;

namespace refblock {

inline RefBlockHeader* Header(void* data) { return static_cast<RefBlockHeader*>(data) - 1; }
inline const RefBlockHeader* Header(const void* data) { return static_cast<const RefBlockHeader*>(data) - 1; }

// Interlocked read of the count (an add of 0).
// Inline: every copy of a shared text or value passes here.
inline int32_t ReadCount(const void* data) {
  return std::atomic_ref<int32_t>(const_cast<RefBlockHeader*>(Header(data))->refCount).fetch_add(0);
}
inline void AddRef(void* data) { std::atomic_ref<int32_t>(Header(data)->refCount).fetch_add(1); }
// Hands a block whose count fell to 0 back to the allocator.
void FreeBlock(void* data);
// ReleaseRefText: interlocked decrement; at 0 the block goes back to the allocator.
inline void Release(void* data) {
  if (std::atomic_ref<int32_t>(Header(data)->refCount).fetch_sub(1) == 1) FreeBlock(data);
}

// Allocates a fresh block of `bytes` into *holder (which must be null or is
// overwritten without release). Allocator answer 100 throws std::bad_alloc;
// other answers are returned.
[[nodiscard]] int32_t Allocate(void** holder, uint32_t bytes, int32_t hint);
// Grows the unique block of *holder to at least `bytes`.
[[nodiscard]] int32_t Reallocate(void** holder, uint32_t bytes, int32_t hint);

// ReserveUnique in bytes (unit = bytes per character, for the limit check).
// A copy on write builds the new block first; on any failure the holder keeps
// its old block and text.
[[nodiscard]] int32_t ReserveUnique(void** holder, uint64_t bytes, uint32_t unit);
// Reserve: a fresh block when the holder is empty, else ReserveUnique.
[[nodiscard]] int32_t Reserve(void** holder, uint64_t bytes, uint32_t unit);

// Sets the length and writes the two terminating zero bytes.
void SetLength(void* data, uint32_t bytes);

}  // namespace refblock
}  // namespace qz
