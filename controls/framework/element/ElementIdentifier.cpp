#include "controls/framework/element/ElementIdentifier.h"

#include <atomic>

#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/time/Clock.h"

namespace qz {
namespace {

std::atomic<uint16_t>& Counter() { return ControlServices().framework.elementIdentifierCounter; }

// The clock's time in seconds since 1970 (UTC), as the runtime library counts it.
uint64_t ClockSeconds() { return static_cast<uint64_t>(GetClock().GetUtcSeconds()); }

// The clock reading of this thread's identifier time scope, and the run of counter
// values it took: a load takes them a run at a time rather than one per element.
struct CIdentifierTime {
  bool bHeld = false;
  uint32_t nSeconds = 0;
  uint32_t nTick = 0;
  uint16_t nNext = 0;  // the next value of the run
  uint16_t nLeft = 0;  // the values of the run not given yet
};
thread_local CIdentifierTime tlsIdentifierTime;
constexpr uint16_t kCounterRun = 32;

}  // namespace

CElementIdentifierTimeScope::CElementIdentifierTimeScope() : m_bOuter(!tlsIdentifierTime.bHeld) {
  if (!m_bOuter) return;
  tlsIdentifierTime.nSeconds = static_cast<uint32_t>(ClockSeconds());
  tlsIdentifierTime.nTick = GetClock().GetTickCount();
  tlsIdentifierTime.bHeld = true;
}

CElementIdentifierTimeScope::~CElementIdentifierTimeScope() {
  if (!m_bOuter) return;
  CIdentifierTime& held = tlsIdentifierTime;
  held.bHeld = false;
  // The values of the run not given go back when no other thread took any since: one
  // thread alone sees the counter move one value per identifier, as without runs.
  if (held.nLeft != 0) {
    uint16_t end = uint16_t(held.nNext + held.nLeft);
    Counter().compare_exchange_strong(end, held.nNext, std::memory_order_relaxed);
    held.nLeft = 0;
  }
}

uint64_t NewElementIdentifier() {
  CIdentifierTime& held = tlsIdentifierTime;
  const uint32_t seconds = held.bHeld ? held.nSeconds : static_cast<uint32_t>(ClockSeconds());
  const uint32_t high = (seconds & 0x0FFFFFFFu) + GetElementIdentifierBase();
  uint16_t counter;
  if (held.bHeld) {
    if (held.nLeft == 0) {
      held.nNext = Counter().fetch_add(kCounterRun, std::memory_order_relaxed);
      held.nLeft = kCounterRun;
    }
    counter = held.nNext++;
    --held.nLeft;
  } else {
    counter = Counter().fetch_add(1, std::memory_order_relaxed);
  }
  const uint32_t tick = held.bHeld ? held.nTick : GetClock().GetTickCount();
  const uint32_t low = (uint32_t{counter} << 16) | (tick & 0xFFFFu);
  return (uint64_t{high} << 32) | low;
}

uint32_t GetElementIdentifierBase() {
  return ControlServices().framework.elementIdentifierBase.load(std::memory_order_relaxed);
}

}  // namespace qz
