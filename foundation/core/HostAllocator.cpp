// The module-wide allocator pointer and the process-heap allocator that serves
// when no host has set one.
#include "foundation/core/HostAllocator.h"

#include <cstdlib>
#include <cstring>

#include "foundation/core/ModuleServices.h"
#include "foundation/core/RefBlock.h"

namespace qz {
namespace {

// The block is one malloc'd piece: header, data, two zero bytes. The data
// pointer handed out is the piece + 16.
class CProcessHeapAllocator final : public IHostAllocator {
 public:
  void Reserved0() override {}
  void Reserved1() override {}
  void Reserved2() override {}

  void Free(void* data) override {
    if (data) std::free(refblock::Header(data));
  }

  int32_t Allocate(void** holder, uint32_t bytes, int32_t /*hint*/) override {
    if (bytes > kMaxBlockBytes) return kAllocOutOfMemory;
    void* piece = std::malloc(sizeof(RefBlockHeader) + size_t{bytes} + 2);
    if (!piece) return kAllocOutOfMemory;
    auto* header = static_cast<RefBlockHeader*>(piece);
    header->flags = 0;
    header->refCount = 1;
    header->capacity = bytes;
    header->length = 0;
    auto* data = reinterpret_cast<char*>(header + 1);
    data[0] = 0;
    data[1] = 0;
    *holder = data;
    return 0;
  }

  int32_t Reallocate(void** holder, uint32_t bytes, int32_t hint) override {
    if (*holder == nullptr) return Allocate(holder, bytes, hint);
    RefBlockHeader* header = refblock::Header(*holder);
    if (header->capacity >= bytes) return 0;
    if (bytes > kMaxBlockBytes) return kAllocOutOfMemory;
    void* piece = std::realloc(header, sizeof(RefBlockHeader) + size_t{bytes} + 2);
    if (!piece) return kAllocOutOfMemory;
    header = static_cast<RefBlockHeader*>(piece);
    header->capacity = bytes;
    *holder = header + 1;
    return 0;
  }

 private:
  // The largest data room the limits of the strings can ask for.
  static constexpr uint32_t kMaxBlockBytes = 2 * kRefMaxUnits;
};

CProcessHeapAllocator g_processHeapAllocator;

}  // namespace

IHostAllocator* GetProcessHeapAllocator() { return &g_processHeapAllocator; }

IHostAllocator* GetHostAllocator() {
  IHostAllocator* allocator = ModuleServices().foundation.hostAllocator.load(std::memory_order_acquire);
  return allocator ? allocator : &g_processHeapAllocator;
}

}  // namespace qz
