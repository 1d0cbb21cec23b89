#include "controls/framework/control/PageEngineLink.h"

#include <atomic>

namespace qz {
namespace {

std::atomic<IPageEngineLink*> g_pageEngineLink{nullptr};

}  // namespace

IPageEngineLink* PageEngineLink() { return g_pageEngineLink.load(std::memory_order_acquire); }

void SetPageEngineLink(IPageEngineLink* link) { g_pageEngineLink.store(link, std::memory_order_release); }

void RemovePageEngineLink(IPageEngineLink* link) {
  g_pageEngineLink.compare_exchange_strong(link, nullptr, std::memory_order_acq_rel);
}

}  // namespace qz
