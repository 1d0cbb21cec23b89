#pragma once
// Element identifiers: unsigned 64-bit, unique in the process. High 32 bits: the
// clock's time in seconds since 1970 AND 0x0FFFFFFF, plus the identifier base
// (0x20000000 once the library is initialised, 0 before). Low 32 bits: a module-wide
// 16-bit counter (the value before its increment; it wraps at 65,536) shifted left by
// 16, OR the low 16 bits of the tick count. The time and the tick count come from the
// module's clock (GetClock), so that the same page made from the same inputs saves the
// same bytes.
//
// The counter is atomic: concurrent requests on different pages build elements at the
// same time; in one thread it gives the same sequence as a plain counter.
#include <cstdint>

namespace qz {

inline constexpr uint32_t kElementIdentifierBaseInitialised = 0x20000000;

uint64_t NewElementIdentifier();

// Set by the library initialisation.
void SetElementIdentifierBase(uint32_t base);
uint32_t GetElementIdentifierBase();

// Tests: the counter's next value.
void SetElementIdentifierCounterForTesting(uint16_t next);

}  // namespace qz
