#pragma once
// The module's source of unpredictable bytes. Everything a visitor must not be able to
// guess (a captcha's challenge) is drawn from the module's IRandomSource; the default
// reads the operating system's generator (getrandom), so that nothing seeded from a
// clock or a counter ever stands in for it. Tests put a source of their own in the
// module's services (ModuleServices.h) for a scope.
#include <cstddef>
#include <cstdint>

namespace qz {

class IRandomSource {
 public:
  virtual ~IRandomSource() = default;
  // Fills the bytes; never fails (the operating system's source blocks until it can).
  virtual void Fill(void* bytes, size_t count) = 0;
};

// The source every part of the module uses.
IRandomSource& GetRandomSource();


// A uniform number from 0 to bound - 1 (bound at least 1), without the bias of a bare
// modulo: words that would favour the low numbers are drawn again.
uint32_t RandomBelow(uint32_t bound);

}  // namespace qz
