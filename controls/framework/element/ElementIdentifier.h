#pragma once
// Element identifiers: unsigned 64-bit, unique in the process. High 32 bits: the
// clock's time in seconds since 1970 AND 0x0FFFFFFF, plus the identifier base
// (0x20000000 once the library is initialised, 0 before). Low 32 bits: a module-wide
// 16-bit counter (the module services' field: the value before its increment; it
// wraps at 65,536) shifted left by
// 16, OR the low 16 bits of the tick count. The time and the tick count come from the
// module's clock (GetClock), so that the same page made from the same inputs saves the
// same bytes.
//
// The counter is atomic: concurrent requests on different pages build elements at the
// same time; in one thread it gives the same sequence as a plain counter. (Within a
// time scope a thread takes the counter's values a run at a time and gives back what it
// did not use when the scope ends, unless another thread took values meanwhile: then
// the counter has skipped them.)
#include <cstdint>

namespace qz {

inline constexpr uint32_t kElementIdentifierBaseInitialised = 0x20000000;

uint64_t NewElementIdentifier();

// The base in force (the module services' field, set by the library initialisation).
uint32_t GetElementIdentifierBase();

// While one lives on this thread, new identifiers take the clock's time and tick count
// read once when it was made (a page load makes every control at one moment and reads
// their saved identifiers over the new ones): one clock read per load, not two per
// element. The counter still moves for each identifier. Nested scopes keep the outer
// reading.
class CElementIdentifierTimeScope {
 public:
  CElementIdentifierTimeScope();
  ~CElementIdentifierTimeScope();
  CElementIdentifierTimeScope(const CElementIdentifierTimeScope&) = delete;
  CElementIdentifierTimeScope& operator=(const CElementIdentifierTimeScope&) = delete;

 private:
  bool m_bOuter;
};

}  // namespace qz
