#include "controls/framework/element/TreeGeneration.h"

#include <atomic>

namespace qz {
namespace {

// Pages of several request threads change their trees at once: the count is atomic.
std::atomic<uint64_t> g_nElementTreeGeneration{0};

// The batch of this thread: its nesting depth and whether a change waits to be counted.
struct CTreeChangeBatch {
  uint32_t nDepth = 0;
  bool bPending = false;
};
thread_local CTreeChangeBatch tlsTreeChangeBatch;

void CountPendingChange(CTreeChangeBatch& batch) {
  batch.bPending = false;
  g_nElementTreeGeneration.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

uint64_t GetElementTreeGeneration() {
  CTreeChangeBatch& batch = tlsTreeChangeBatch;
  if (batch.bPending) CountPendingChange(batch);
  return g_nElementTreeGeneration.load(std::memory_order_relaxed);
}

void NoteElementTreeChange() {
  CTreeChangeBatch& batch = tlsTreeChangeBatch;
  if (batch.nDepth != 0) {
    batch.bPending = true;
    return;
  }
  g_nElementTreeGeneration.fetch_add(1, std::memory_order_relaxed);
}

CElementTreeChangeBatch::CElementTreeChangeBatch() { ++tlsTreeChangeBatch.nDepth; }

CElementTreeChangeBatch::~CElementTreeChangeBatch() {
  CTreeChangeBatch& batch = tlsTreeChangeBatch;
  if (--batch.nDepth == 0 && batch.bPending) CountPendingChange(batch);
}

}  // namespace qz
