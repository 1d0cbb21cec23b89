#include "foundation/core/RandomSource.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

#include "foundation/core/ModuleServices.h"

namespace qz {

namespace {

class CSystemRandomSource final : public IRandomSource {
 public:
  void Fill(void* bytes, size_t count) override {
    auto* at = static_cast<uint8_t*>(bytes);
    while (count > 0) {
      const ssize_t got = ::getrandom(at, count, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        // No source of unpredictable bytes: nothing guessable may stand in for it.
        std::abort();
      }
      at += got;
      count -= static_cast<size_t>(got);
    }
  }
};

CSystemRandomSource g_systemSource;

}  // namespace

IRandomSource& GetRandomSource() {
  IRandomSource* source = ModuleServices().foundation.randomSource.load(std::memory_order_acquire);
  return source ? *source : g_systemSource;
}

uint32_t RandomBelow(uint32_t bound) {
  if (bound <= 1) return 0;
  // The largest multiple of the bound that a word holds: words at or above it are
  // drawn again.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
  for (;;) {
    uint32_t word = 0;
    GetRandomSource().Fill(&word, sizeof word);
    if (word < limit) return word % bound;
  }
}

}  // namespace qz
