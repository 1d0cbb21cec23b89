#pragma once
// The module's view of the computer's clock and time zone. Everything that asks for
// "now" (today's date, the current local time, UTC for the time-zone conversion)
// goes through the one process-wide IClock, and so does the tick count that element
// identifiers are made from, so tests can install a fixed clock and a fixed time zone.
// A pause of the page's code sleeps through it too, so a test counts the pauses instead
// of timing them. The default reads the C library (clock_gettime, localtime_r).
#include <cstdint>

namespace qz {

// A broken-down time in the layout of the Win32 SYSTEMTIME record: eight 16-bit
// fields, month 1..12, day of the week 0 = Sunday.
struct CSystemTime {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};
static_assert(sizeof(CSystemTime) == 16);

// Time-zone rules in the manner of Win32's TIME_ZONE_INFORMATION (without the zone
// names): biases in minutes, local = UTC - (bias + standard or daylight bias). A
// transition date with wYear 0 is a recurring rule: wMonth, wDayOfWeek, wDay = the
// week number 1..5 (5 = the last such weekday of the month), wHour and wMinute of the
// local wall clock at the moment of change. wMonth 0 in the daylight date means the
// zone has no daylight saving time.
struct CTimeZoneInfo {
  int32_t bias;
  CSystemTime standardDate;
  int32_t standardBias;
  CSystemTime daylightDate;
  int32_t daylightBias;
};

class IClock {
 public:
  virtual ~IClock() = default;
  // The current local wall-clock time.
  virtual void GetLocalTime(CSystemTime& now) = 0;
  // The current UTC time.
  virtual void GetUtcTime(CSystemTime& now) = 0;
  // The computer's time-zone rules; false when they cannot be read.
  virtual bool GetTimeZoneInfo(CTimeZoneInfo& zone) = 0;
  // Milliseconds since an arbitrary start, wrapping at 2^32 (the system tick count).
  virtual uint32_t GetTickCount() = 0;
  // The current UTC time in whole seconds since 1970 (by default from GetUtcTime).
  virtual int64_t GetUtcSeconds();
  // Suspends the calling thread for at least that many milliseconds (by default the
  // C library's sleep; nothing for 0 or less).
  virtual void Sleep(int64_t milliseconds);
};

// The clock every part of the module uses: the one in the module's services (tests put
// one there for a scope), else the C library's.
IClock& GetClock();

// The C library's clock, the default: exposed so tests can compare with it.
IClock& GetSystemClock();

}  // namespace qz
