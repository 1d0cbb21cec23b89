#include "controls/framework/element/TreeGeneration.h"

#include <atomic>

namespace qz {
namespace {

// Pages of several request threads change their trees at once: the count is atomic.
std::atomic<uint64_t> g_nElementTreeGeneration{0};

}  // namespace

uint64_t GetElementTreeGeneration() { return g_nElementTreeGeneration.load(std::memory_order_relaxed); }

void NoteElementTreeChange() { g_nElementTreeGeneration.fetch_add(1, std::memory_order_relaxed); }

}  // namespace qz
