// TEMPORARY: the module-wide allocator holder, until the string layer brings its own
// definition (with the process-heap default allocator). Delete this file at merge.
#include "foundation/HostAllocator.h"

namespace qz {
namespace {
IHostAllocator* g_hostAllocator = nullptr;
}  // namespace

void SetHostAllocator(IHostAllocator* allocator) { g_hostAllocator = allocator; }
IHostAllocator* GetHostAllocator() { return g_hostAllocator; }

}  // namespace qz
