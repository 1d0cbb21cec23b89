#include "controls/framework/element/ElementIdentifier.h"

#include <atomic>

#include "foundation/time/Clock.h"

namespace qz {
namespace {

std::atomic<uint32_t> g_identifierBase{0};
std::atomic<uint16_t> g_identifierCounter{0};

// The clock's time in seconds since 1970 (UTC), as the runtime library counts it.
uint64_t ClockSeconds() { return static_cast<uint64_t>(GetClock().GetUtcSeconds()); }

// The clock reading of this thread's identifier time scope.
struct CIdentifierTime {
  bool bHeld = false;
  uint32_t nSeconds = 0;
  uint32_t nTick = 0;
};
thread_local CIdentifierTime tlsIdentifierTime;

}  // namespace

CElementIdentifierTimeScope::CElementIdentifierTimeScope() : m_bOuter(!tlsIdentifierTime.bHeld) {
  if (!m_bOuter) return;
  tlsIdentifierTime.nSeconds = static_cast<uint32_t>(ClockSeconds());
  tlsIdentifierTime.nTick = GetClock().GetTickCount();
  tlsIdentifierTime.bHeld = true;
}

CElementIdentifierTimeScope::~CElementIdentifierTimeScope() {
  if (m_bOuter) tlsIdentifierTime.bHeld = false;
}

uint64_t NewElementIdentifier() {
  const CIdentifierTime& held = tlsIdentifierTime;
  const uint32_t seconds = held.bHeld ? held.nSeconds : static_cast<uint32_t>(ClockSeconds());
  const uint32_t high = (seconds & 0x0FFFFFFFu) + g_identifierBase.load(std::memory_order_relaxed);
  const uint16_t counter = g_identifierCounter.fetch_add(1, std::memory_order_relaxed);
  const uint32_t tick = held.bHeld ? held.nTick : GetClock().GetTickCount();
  const uint32_t low = (uint32_t{counter} << 16) | (tick & 0xFFFFu);
  return (uint64_t{high} << 32) | low;
}

void SetElementIdentifierBase(uint32_t base) { g_identifierBase.store(base, std::memory_order_relaxed); }
uint32_t GetElementIdentifierBase() { return g_identifierBase.load(std::memory_order_relaxed); }
void SetElementIdentifierCounterForTesting(uint16_t next) { g_identifierCounter.store(next); }

}  // namespace qz
