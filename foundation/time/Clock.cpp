/*
 * Supplies the current time, tick count and time-zone rules from the C library, and picks the
 * clock the module uses. GetClock prefers a clock installed in the module services and falls back
 * to one shared system clock. Zone rules are not read directly but derived by scanning a year for
 * daylight changes, and the result is cached under a lock.
 */
#include "foundation/time/Clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/core/ModuleServices.h"
#include "foundation/time/TimeRecord.h"
#include "platform/Sync.h"

namespace qz {
namespace {

// Rebases the C fields: tm_year 124 with tm_mon 0 becomes year 2024, month 1. Nanoseconds are
// truncated, so 999999999 gives 999 and never 1000.
void FromTm(const std::tm& tm, long nanoseconds, CSystemTime& out) {
  out.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
  out.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
  out.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
  out.wDay = static_cast<uint16_t>(tm.tm_mday);
  out.wHour = static_cast<uint16_t>(tm.tm_hour);
  out.wMinute = static_cast<uint16_t>(tm.tm_min);
  out.wSecond = static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);  // leap second
  out.wMilliseconds = static_cast<uint16_t>(nanoseconds / 1000000);
}

bool LocalAt(time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }

// The recurring-rule form of a transition: `wallClock` is the local time, counted
// in seconds as if it were UTC, at which the change happens.
CSystemTime TransitionRule(time_t wallClock) {
  std::tm tm{};
  // gmtime_r only splits the seconds into fields here; the zone offset is already part of
  // wallClock.
  gmtime_r(&wallClock, &tm);
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = tm.tm_year + 1900;
  int monthLength = kDays[tm.tm_mon];
  if (tm.tm_mon == 1 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) monthLength = 29;
  CSystemTime rule{};
  rule.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
  rule.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
  // Week 5 is used when the same weekday does not come again that month. March 31 gives 31 + 7 >
  // 31, so 5; March 10 gives 9 / 7 + 1 = 2. This is why the leap-year length of February matters.
  rule.wDay = static_cast<uint16_t>(tm.tm_mday + 7 > monthLength ? 5 : (tm.tm_mday - 1) / 7 + 1);
  rule.wHour = static_cast<uint16_t>(tm.tm_hour);
  rule.wMinute = static_cast<uint16_t>(tm.tm_min);
  return rule;
}

// The first second in [lo, hi] whose daylight flag differs from that of lo.
time_t FindChange(time_t lo, time_t hi) {
  std::tm tm{};
  LocalAt(lo, tm);
  const bool startFlag = tm.tm_isdst > 0;
  while (hi - lo > 1) {
    const time_t mid = lo + (hi - lo) / 2;
    LocalAt(mid, tm);
    if ((tm.tm_isdst > 0) == startFlag) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

// Derives the recurring rules of the C library's current zone from the year that
// contains `now`: scans the year day by day for changes of the daylight flag.
bool DeriveTimeZone(time_t now, CTimeZoneInfo& zone) {
  std::tm tm{};
  if (!LocalAt(now, tm)) return false;
  std::tm start{};
  start.tm_year = tm.tm_year;
  start.tm_mon = 0;
  start.tm_mday = 1;
  // timegm reads the fields as UTC, so the scan starts at UTC midnight of January 1 of the local
  // year.
  const time_t yearStart = timegm(&start);
  // When daylight time is in force now, the standard offset is still unknown; the scan fills it in
  // from the first standard day it meets.
  long standardOffset = tm.tm_isdst > 0 ? 0 : tm.tm_gmtoff;
  long daylightOffset = 0;
  bool haveStandard = tm.tm_isdst <= 0;
  time_t toDaylight = 0;
  time_t toStandard = 0;
  std::tm prev{};
  if (!LocalAt(yearStart, prev)) return false;
  // 366 steps cover a leap year; in a common year the last one reaches a day into the next.
  for (int day = 1; day <= 366; ++day) {
    const time_t t = yearStart + static_cast<time_t>(day) * 86400;
    std::tm cur{};
    if (!LocalAt(t, cur)) return false;
    if ((cur.tm_isdst > 0) != (prev.tm_isdst > 0)) {
      const time_t change = FindChange(t - 86400, t);
      if (cur.tm_isdst > 0) {
        toDaylight = change;
      } else {
        toStandard = change;
      }
    }
    if (cur.tm_isdst > 0) {
      daylightOffset = cur.tm_gmtoff;
    } else if (!haveStandard) {
      standardOffset = cur.tm_gmtoff;
      haveStandard = true;
    }
    prev = cur;
  }
  zone = CTimeZoneInfo{};
  // tm_gmtoff counts seconds east of UTC, while the bias counts minutes that are added to local
  // time to reach UTC, hence the sign change: 3600 becomes -60.
  zone.bias = static_cast<int32_t>(-standardOffset / 60);
  // Both changes are needed for a usable pair of rules. Otherwise the dates stay zero, and month 0
  // means no daylight saving time.
  if (toDaylight != 0 && toStandard != 0 && haveStandard) {
    zone.daylightBias = static_cast<int32_t>(-(daylightOffset - standardOffset) / 60);
    // Each instant is shifted by the offset in force just before the change, because the rule
    // gives the wall clock at that moment. A change at 01:00 UTC in a zone one hour ahead is 02:00
    // going into daylight time and 03:00 coming out of it.
    zone.daylightDate = TransitionRule(toDaylight + standardOffset);
    zone.standardDate = TransitionRule(toStandard + daylightOffset);
  }
  return true;
}

class CSystemClock final : public IClock {
 public:
  uint32_t GetTickCount() override { return platform::GetTickCount(); }

  int64_t GetUtcSeconds() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
  }

  void GetLocalTime(CSystemTime& now) override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    // If the local conversion fails, UTC is reported instead of an empty record.
    if (!LocalAt(ts.tv_sec, tm)) gmtime_r(&ts.tv_sec, &tm);
    FromTm(tm, ts.tv_nsec, now);
  }

  void GetUtcTime(CSystemTime& now) override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    gmtime_r(&ts.tv_sec, &tm);
    FromTm(tm, ts.tv_nsec, now);
  }

  bool GetTimeZoneInfo(CTimeZoneInfo& zone) override {
    const time_t now = time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    // The lock covers both the check and the refill of the cache, so callers on several threads
    // get a complete set of rules.
    std::lock_guard<std::mutex> lock(m_lock);
    // The rules are derived once per calendar year (UTC) and zone setting; the
    // scan costs a few hundred localtime calls.
    const char* tz = getenv("TZ");
    const std::string zoneName = tz != nullptr ? tz : "";
    // A failed derivation leaves m_valid false, so the next call tries again.
    if (!m_valid || m_year != tm.tm_year || m_zoneName != zoneName) {
      // localtime_r need not look at TZ again by itself, so a changed setting has to be loaded
      // before the scan.
      tzset();
      m_valid = DeriveTimeZone(now, m_zone);
      m_year = tm.tm_year;
      m_zoneName = zoneName;
    }
    if (m_valid) zone = m_zone;
    return m_valid;
  }

 private:
  std::mutex m_lock;
  bool m_valid = false;
  int m_year = 0;
  std::string m_zoneName;
  CTimeZoneInfo m_zone{};
};

}  // namespace

// Goes through GetUtcTime, so a clock that overrides only that method reports matching seconds.
int64_t IClock::GetUtcSeconds() {
  CSystemTime now{};
  GetUtcTime(now);
  return SystemTimeToUnixSeconds(now);
}

void IClock::Sleep(int64_t milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

IClock& GetSystemClock() {
  // Built on first use; the language makes this initialisation safe between threads.
  static CSystemClock clock;
  return clock;
}

IClock& GetClock() {
  // The acquire load lets a clock published with a release store be seen fully built. The pointer
  // is only borrowed here.
  IClock* clock = ModuleServices().foundation.clock.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : GetSystemClock();
}

}  // namespace qz
