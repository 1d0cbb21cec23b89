#pragma once
// The module's source of unpredictable bytes. Everything a visitor must not be able to
// guess (a captcha's challenge) is drawn from the one process-wide IRandomSource; the
// default reads the operating system's generator (getrandom), so that nothing seeded
// from a clock or a counter ever stands in for it. Tests install a source of their own.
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

// Installs a source (tests); null puts the operating system's back. The caller keeps
// ownership and must restore the default before the source dies.
void SetRandomSourceForTesting(IRandomSource* source);

// A uniform number from 0 to bound - 1 (bound at least 1), without the bias of a bare
// modulo: words that would favour the low numbers are drawn again.
uint32_t RandomBelow(uint32_t bound);

}  // namespace qz
