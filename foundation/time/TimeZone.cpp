#include "foundation/time/TimeZone.h"

#include "foundation/time/Date.h"
#include "foundation/time/DateTime.h"

namespace qz {
namespace {

// The pieces of a wall-clock instant that the transition comparison looks at.
struct CWallTime {
  int year;
  int month;
  int day;
  int hour;
  int minute;
};

CWallTime WallTimeOf(const CDateTime& t) {
  const uint32_t minutes = t.m_nMilliseconds / static_cast<uint32_t>(kMillisPerMinute);
  return {t.m_date.m_nYear, t.m_date.m_nMonth, t.m_date.m_nDay, static_cast<int>(minutes / 60),
          static_cast<int>(minutes % 60)};
}

// A usable transition: a month, and either a day of the month (weekday above 6)
// or a week number 1..5 of a weekday.
bool IsUsableTransition(const CSystemTime& when) {
  if (when.wMonth < 1 || when.wMonth > 12) return false;
  if (when.wDayOfWeek > 6) return when.wDay >= 1 && when.wDay <= 31;
  return when.wDay >= 1 && when.wDay <= 5;
}

// The day of the month on which the transition falls in `year`.
int TransitionDay(const CSystemTime& when, int year) {
  if (when.wDayOfWeek > 6) return when.wDay;
  const int firstWeekday = CDate(year, when.wMonth, 1).DayOfWeek();
  int day = 1 + (when.wDayOfWeek - firstWeekday + 7) % 7 + 7 * (when.wDay - 1);
  // Week 5 (or any week past the end) means the last such weekday of the month.
  while (day > DaysInMonth(when.wMonth, year)) day -= 7;
  return day;
}

// Negative, 0 or positive as t lies before, at or after the transition of its
// year; the transition's seconds are ignored.
int CompareWithTransition(const CWallTime& t, const CSystemTime& when) {
  if (t.month != when.wMonth) return t.month < when.wMonth ? -1 : 1;
  const int day = TransitionDay(when, t.year);
  if (t.day != day) return t.day < day ? -1 : 1;
  if (t.hour != when.wHour) return t.hour < when.wHour ? -1 : 1;
  if (t.minute != when.wMinute) return t.minute < when.wMinute ? -1 : 1;
  return 0;
}

// The offset UTC - local in minutes at the UTC instant; false when the zone is
// unusable.
bool OffsetAt(const CTimeZoneInfo& zone, const CDateTime& utc, int64_t& offset) {
  if (zone.daylightDate.wMonth == 0) {
    offset = zone.bias;
    return true;
  }
  if (!IsUsableTransition(zone.standardDate) || !IsUsableTransition(zone.daylightDate)) return false;
  // Around the turn of the year the UTC time itself is compared, so that the shift
  // never moves the instant into another year.
  const bool yearTurn = (utc.m_date.m_nMonth == 12 && utc.m_date.m_nDay == 31) ||
                        (utc.m_date.m_nMonth == 1 && utc.m_date.m_nDay == 1);
  CDateTime asDaylight = utc;
  CDateTime asStandard = utc;
  if (!yearTurn) {
    if (!asDaylight.AddMilliseconds(-(static_cast<int64_t>(zone.bias) + zone.daylightBias) * kMillisPerMinute) ||
        !asStandard.AddMilliseconds(-(static_cast<int64_t>(zone.bias) + zone.standardBias) * kMillisPerMinute)) {
      return false;
    }
  }
  const bool beforeStandard = CompareWithTransition(WallTimeOf(asDaylight), zone.standardDate) < 0;
  const bool afterDaylight = CompareWithTransition(WallTimeOf(asStandard), zone.daylightDate) >= 0;
  bool daylight = false;
  if (zone.daylightDate.wMonth < zone.standardDate.wMonth) {
    daylight = beforeStandard && afterDaylight;  // northern hemisphere
  } else {
    daylight = beforeStandard || afterDaylight;  // southern hemisphere
  }
  offset = static_cast<int64_t>(zone.bias) + (daylight ? zone.daylightBias : zone.standardBias);
  return true;
}

}  // namespace

bool UtcToLocalDateTime(const CDateTime& utc, CDateTime& local) {
  CTimeZoneInfo zone{};
  if (!GetClock().GetTimeZoneInfo(zone)) return false;
  if (!utc.m_date.IsValid()) return false;
  int64_t offset = 0;
  if (!OffsetAt(zone, utc, offset)) return false;
  CDateTime result = utc;
  if (!result.AddMilliseconds(-offset * kMillisPerMinute)) return false;
  local = result;
  return true;
}

bool UtcToLocalTime(const CSystemTime& utc, CSystemTime& local) {
  CDateTime in;
  in.Set(utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute, utc.wSecond, utc.wMilliseconds);
  if (utc.wHour > 23 || utc.wMinute > 59 || utc.wSecond > 59 || utc.wMilliseconds > 999) return false;
  CDateTime out;
  if (!UtcToLocalDateTime(in, out)) return false;
  out.ToSystemTime(local);
  local.wDayOfWeek = static_cast<uint16_t>(out.m_date.DayOfWeek());
  return true;
}

bool LocalToUtcDateTime(const CDateTime& local, CDateTime& utc) {
  CTimeZoneInfo zone{};
  if (!GetClock().GetTimeZoneInfo(zone)) return false;
  if (!local.m_date.IsValid()) return false;
  const int64_t candidates[2] = {
      static_cast<int64_t>(zone.bias) + (zone.daylightDate.wMonth != 0 ? zone.daylightBias : zone.standardBias),
      static_cast<int64_t>(zone.bias) + zone.standardBias};
  for (int64_t offset : candidates) {
    CDateTime guess = local;
    if (!guess.AddMilliseconds(offset * kMillisPerMinute)) continue;
    int64_t actual = 0;
    if (!OffsetAt(zone, guess, actual)) return false;
    if (actual == offset) {
      utc = guess;
      return true;
    }
  }
  CDateTime guess = local;
  if (!guess.AddMilliseconds(candidates[1] * kMillisPerMinute)) return false;
  utc = guess;
  return true;
}

}  // namespace qz
