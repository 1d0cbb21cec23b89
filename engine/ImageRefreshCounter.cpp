/*
 * Hands out one shared sequence of image refresh numbers whose seed comes from the host clock at
 * the first request for a number.
 */
#include "engine/ImageRefreshCounter.h"

#include <atomic>
#include <chrono>

#include "foundation/time/Clock.h"

namespace qz {
namespace {

// The clock's UTC time in seconds since 1970.
uint32_t RefreshClockSeconds() {
  CSystemTime now{};
  GetClock().GetUtcTime(now);
  const std::chrono::year_month_day date{std::chrono::year(now.wYear), std::chrono::month(now.wMonth),
                                         std::chrono::day(now.wDay)};
  const int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
  // 1970-01-02 at 01:00:00 gives 1 * 86400 + 3600 = 90000.
  return static_cast<uint32_t>(days * 86400 + now.wHour * 3600 + now.wMinute * 60 + now.wSecond);
}

std::atomic<uint32_t>& RefreshCounter() {
  // The mask bounds only the seed; later increments are not masked.
  static std::atomic<uint32_t> counter{RefreshClockSeconds() & 0x7FFFFFFFu};
  return counter;
}

}  // namespace

uint32_t NextImageRefreshNumber() { return RefreshCounter().fetch_add(1); }

}  // namespace qz
