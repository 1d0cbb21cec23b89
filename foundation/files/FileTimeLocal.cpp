// Win32 file times to local date-time parts.
#include <cstdint>

#include "foundation/time/Clock.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/time/TimeZone.h"

namespace qz {
namespace {

// Days since 1970-01-01 to a Gregorian date (proleptic).
void CivilFromDays(int64_t z, int32_t& year, uint32_t& month, uint32_t& day) {
  // Shifts the origin to 0000-03-01, so a leap day ends its year, and splits into 400-year eras of
  // 146097 days. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence 1 January;
  // January and February add one to the year, giving 1970.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<uint32_t>(z - era * 146097);
  const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const uint32_t mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int32_t>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

bool FileTimeToLocalParts(uint64_t fileTime, uint16_t parts[7]) {
  if (parts == nullptr) return false;
  // 100-nanosecond units since 1601-01-01 UTC; 1601 to 1970 is 11,644,473,600 s.
  const auto milliseconds = static_cast<int64_t>(fileTime / 10000) - 11644473600000LL;
  int64_t days = milliseconds / 86400000;
  int64_t rest = milliseconds % 86400000;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 ms becomes day -1 with
  // 86399999 ms, the last millisecond of 1969-12-31.
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  int32_t year = 0;
  uint32_t month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  // Keeps the year within the SYSTEMTIME range and makes the 16-bit cast lossless.
  if (year < 1601 || year > 30827) return false;
  CSystemTime utc{};
  utc.wYear = static_cast<uint16_t>(year);
  utc.wMonth = static_cast<uint16_t>(month);
  // Adding 11 keeps the sum positive for negative days: day 0 gives 4 (Thursday), day -1 gives 3.
  utc.wDayOfWeek = static_cast<uint16_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  utc.wDay = static_cast<uint16_t>(day);
  utc.wHour = static_cast<uint16_t>(rest / 3600000);
  utc.wMinute = static_cast<uint16_t>(rest / 60000 % 60);
  utc.wSecond = static_cast<uint16_t>(rest / 1000 % 60);
  utc.wMilliseconds = static_cast<uint16_t>(rest % 1000);
  CSystemTime local{};
  if (!UtcToLocalTime(utc, local)) return false;
  parts[0] = local.wYear;
  parts[1] = local.wMonth;
  parts[2] = local.wDay;
  parts[3] = local.wHour;
  parts[4] = local.wMinute;
  parts[5] = local.wSecond;
  parts[6] = local.wMilliseconds;
  return true;
}

}  // namespace qz
