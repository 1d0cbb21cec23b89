#include "engine/PageEngine.h"

#include <atomic>

#include "platform/Sync.h"

namespace qz {
namespace {
std::atomic<CPageEngine*> g_pageEngine{nullptr};
}  // namespace

CPageEngine::CPageEngine() { g_pageEngine.store(this); }

CPageEngine::~CPageEngine() {
  CPageEngine* self = this;
  g_pageEngine.compare_exchange_strong(self, nullptr);
}

int32_t CPageEngine::AddRef() { return platform::InterlockedIncrement(&m_nRefCount); }

int32_t CPageEngine::Release() {
  const int32_t remaining = platform::InterlockedDecrement(&m_nRefCount);
  if (remaining == 0) delete this;
  return remaining;
}

CPageEngine* GetPageEngine() { return g_pageEngine.load(); }

}  // namespace qz
