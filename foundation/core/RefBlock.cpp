// Reference counting, allocation and copy on write of the blocks shared with the
// host (the layout is in RefBlock.h).
#include "foundation/core/RefBlock.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "foundation/core/HostAllocator.h"

namespace qz::refblock {

void FreeBlock(void* data) { GetHostAllocator()->Free(data); }

int32_t Allocate(void** holder, uint32_t bytes, int32_t hint) {
  void* fresh = nullptr;
  int32_t answer = GetHostAllocator()->Allocate(&fresh, bytes, hint);
  if (answer == kAllocOutOfMemory) throw std::bad_alloc();
  if (answer != 0) return answer;
  SetLength(fresh, 0);
  *holder = fresh;
  return 0;
}

int32_t Reallocate(void** holder, uint32_t bytes, int32_t hint) {
  void* data = *holder;
  int32_t answer = GetHostAllocator()->Reallocate(&data, bytes, hint);
  if (answer == kAllocOutOfMemory) throw std::bad_alloc();
  if (answer != 0) return answer;
  *holder = data;
  return 0;
}

void SetLength(void* data, uint32_t bytes) {
  Header(data)->length = bytes;
  char* text = static_cast<char*>(data);
  text[bytes] = 0;
  text[bytes + 1] = 0;
}

int32_t ReserveUnique(void** holder, uint64_t bytes, uint32_t unit) {
  void* data = *holder;
  if (data == nullptr) return Reserve(holder, bytes, unit);
  RefBlockHeader* header = Header(data);
  bool unique = ReadCount(data) < 2;
  if (unique && header->capacity >= bytes) return kRefOk;
  if (bytes > uint64_t{kRefMaxUnits} * unit) return kRefTooLong;
  if (unique) return Reallocate(holder, static_cast<uint32_t>(bytes), 0);
  // Copy on write: the new block is complete before the old reference goes, so
  // a failure leaves the holder with its old text.
  void* fresh = nullptr;
  int32_t answer = Allocate(&fresh, static_cast<uint32_t>(bytes), 0);
  if (answer != kRefOk) return answer;
  uint32_t keep = static_cast<uint32_t>(std::min<uint64_t>(bytes, header->length));
  if (keep) std::memcpy(fresh, data, keep);
  Header(fresh)->flags = header->flags;
  SetLength(fresh, keep);
  *holder = fresh;
  Release(data);
  return kRefOk;
}

int32_t Reserve(void** holder, uint64_t bytes, uint32_t unit) {
  if (*holder != nullptr) return ReserveUnique(holder, bytes, unit);
  if (bytes > uint64_t{kRefMaxUnits} * unit) return kRefTooLong;
  return Allocate(holder, static_cast<uint32_t>(bytes), 0);
}

}  // namespace qz::refblock
