#pragma once
// CTimeRecord: the runtime library's broken-down time with milliseconds, and the
// Gregorian calendar helpers that go with it.
#include <cstdint>

#include "foundation/time/Clock.h"  // CSystemTime

namespace qz {


class CTimeRecord {
 public:
  CTimeRecord() { SetEmpty(); }
  virtual ~CTimeRecord() = default;  // slot 0

  // Empty: day 1, month 0, year -1900, day of week -1, day of year -1, the rest 0.
  void SetEmpty();
  // The local broken-down time of seconds since 1970 (milliseconds 0); -1 gives
  // the empty record.
  void SetFromTime(int64_t secondsSince1970);
  // year, month (1-12, 0 taken as 1), day (0 taken as 1) and milliseconds of the
  // day. Day of week and day of year are computed.
  void SetFromDateTime(int32_t year, int32_t month, int32_t day, int32_t millisecondsOfDay);
  CSystemTime ToSystemTime() const;

  // The broken-down fields, in the runtime library's order.
  int32_t m_second = 0;
  int32_t m_minute = 0;
  int32_t m_hour = 0;
  int32_t m_dayOfMonth = 1;
  int32_t m_month = 0;  // 0-11
  int32_t m_year = -1900;  // year - 1900
  int32_t m_dayOfWeek = -1;
  int32_t m_dayOfYear = -1;
  int32_t m_daylight = 0;
  int32_t m_milliseconds = 0;
};

bool IsGregorianLeapYear(int32_t year);
// -1 for a month outside 1..12.
int32_t DaysInMonthGregorian(int32_t year, int32_t month);
// Seconds since 1970-01-01 00:00 of the same clock (no time-zone conversion).
int64_t SystemTimeToUnixSeconds(const CSystemTime& time);

}  // namespace qz
