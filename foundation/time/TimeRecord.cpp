// The broken-down time record and Gregorian calendar helpers.
#include "foundation/time/TimeRecord.h"

#include <ctime>

namespace qz {
namespace {

// Days from 1970-01-01 to the given proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Years are counted from March here, so a leap day falls at the end of its year; January and
  // February belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted by 399 first: year -1 gives era
  // -1, which keeps yoe in 0..399.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April (1) gives
  // 31, May (2) gives 61.
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days. For 1970-01-01 the sum is 4 * 146097 + 135080 = 719468, so the
  // subtraction makes that date day 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

bool IsGregorianLeapYear(int32_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

int32_t DaysInMonthGregorian(int32_t year, int32_t month) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return -1;
  if (month == 2) return IsGregorianLeapYear(year) ? 29 : 28;
  return kDays[month - 1];
}

int64_t SystemTimeToUnixSeconds(const CSystemTime& time) {
  return DaysFromCivil(time.wYear, time.wMonth, time.wDay) * 86400 + time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
}

void CTimeRecord::SetEmpty() {
  m_second = m_minute = m_hour = 0;
  m_dayOfMonth = 1;
  m_month = 0;
  m_year = -1900;
  m_dayOfWeek = -1;
  m_dayOfYear = -1;
  m_daylight = 0;
  m_milliseconds = 0;
}

void CTimeRecord::SetFromTime(int64_t secondsSince1970) {
  std::tm parts{};
  time_t seconds = static_cast<time_t>(secondsSince1970);
  // The cast back detects a time_t too narrow for the value. The check must come before
  // localtime_r, which would otherwise convert a truncated time.
  if (secondsSince1970 == -1 || static_cast<int64_t>(seconds) != secondsSince1970 || !localtime_r(&seconds, &parts)) {
    SetEmpty();
    return;
  }
  m_second = parts.tm_sec;
  m_minute = parts.tm_min;
  m_hour = parts.tm_hour;
  m_dayOfMonth = parts.tm_mday;
  m_month = parts.tm_mon;
  m_year = parts.tm_year;
  m_dayOfWeek = parts.tm_wday;
  m_dayOfYear = parts.tm_yday;
  m_daylight = parts.tm_isdst;
  m_milliseconds = 0;
}

void CTimeRecord::SetFromDateTime(int32_t year, int32_t month, int32_t day, int32_t millisecondsOfDay) {
  if (month <= 0) month = 1;
  if (month > 12) month = 12;
  if (day <= 0) day = 1;
  if (millisecondsOfDay < 0) millisecondsOfDay = 0;
  m_year = year - 1900;
  m_month = month - 1;
  m_dayOfMonth = day;
  m_hour = millisecondsOfDay / 3600000;
  m_minute = millisecondsOfDay / 60000 % 60;
  m_second = millisecondsOfDay / 1000 % 60;
  m_milliseconds = millisecondsOfDay % 1000;
  const int64_t days = DaysFromCivil(year, month, day);
  // The remainder lies in -6..6, so adding 11 (4 for Thursday plus a full week) keeps it positive:
  // day -1 gives 10 % 7 = 3, a Wednesday.
  m_dayOfWeek = static_cast<int32_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
  m_dayOfYear = static_cast<int32_t>(days - DaysFromCivil(year, 1, 1));
  m_daylight = 0;
}

CSystemTime CTimeRecord::ToSystemTime() const {
  CSystemTime time{};
  time.wYear = static_cast<uint16_t>(m_year + 1900);
  time.wMonth = static_cast<uint16_t>(m_month + 1);
  // The target field is unsigned, so the empty record's -1 is written as 0 and not as 65535.
  time.wDayOfWeek = static_cast<uint16_t>(m_dayOfWeek < 0 ? 0 : m_dayOfWeek);
  time.wDay = static_cast<uint16_t>(m_dayOfMonth);
  time.wHour = static_cast<uint16_t>(m_hour);
  time.wMinute = static_cast<uint16_t>(m_minute);
  time.wSecond = static_cast<uint16_t>(m_second);
  time.wMilliseconds = static_cast<uint16_t>(m_milliseconds);
  return time;
}

}  // namespace qz
