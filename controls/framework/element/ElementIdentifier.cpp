#include "controls/framework/element/ElementIdentifier.h"

#include <atomic>

#include "foundation/time/Clock.h"

namespace qz {
namespace {

std::atomic<uint32_t> g_identifierBase{0};
std::atomic<uint16_t> g_identifierCounter{0};

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The clock's time in seconds since 1970 (UTC), as the runtime library counts it.
uint64_t ClockSeconds() {
  CSystemTime now{};
  GetClock().GetUtcTime(now);
  const int64_t days = DaysFromCivil(now.wYear, now.wMonth, now.wDay);
  return static_cast<uint64_t>(days * 86400 + now.wHour * 3600 + now.wMinute * 60 + now.wSecond);
}

}  // namespace

uint64_t NewElementIdentifier() {
  const uint32_t high =
      (static_cast<uint32_t>(ClockSeconds()) & 0x0FFFFFFFu) + g_identifierBase.load(std::memory_order_relaxed);
  const uint16_t counter = g_identifierCounter.fetch_add(1, std::memory_order_relaxed);
  const uint32_t low = (uint32_t{counter} << 16) | (GetClock().GetTickCount() & 0xFFFFu);
  return (uint64_t{high} << 32) | low;
}

void SetElementIdentifierBase(uint32_t base) { g_identifierBase.store(base, std::memory_order_relaxed); }
uint32_t GetElementIdentifierBase() { return g_identifierBase.load(std::memory_order_relaxed); }
void SetElementIdentifierCounterForTesting(uint16_t next) { g_identifierCounter.store(next); }

}  // namespace qz
