/*
 * Holds the arithmetic, comparison and text conversion of an instant kept as three values: a
 * packed date, milliseconds since midnight and nanoseconds below the millisecond. The field
 * setters rebuild the millisecond count by integer division and remainder, and the setters from
 * hours, system time and a millisecond count go through them. Steps across midnight move the date
 * with CDate::AddDays on a copy and store it only after success. Text output starts in
 * FormatDigits, from which the getters cut a piece into one shared cache; text input reads the
 * date first and then hands everything after the eighth character to the checked time reader.
 */
#include "foundation/time/DateTime.h"

#include <cmath>
#include <new>

namespace qz {
namespace {

// A 32-bit product of days and this constant would overflow after 49 days, so day counts are
// widened to int64_t before they are multiplied.
constexpr uint32_t kMsPerDay = 86400000;
constexpr uint32_t kMsPerHour = 3600000;
constexpr uint32_t kMsPerMinute = 60000;
constexpr uint32_t kLastSecondOfDay = 86399000;  // 23:59:59.000

bool IsDateTimeDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Checks neither the bounds nor the characters: callers must first make sure that start + count
// lies inside the text and that the whole range is digits.
int DateTimeDigits(std::u16string_view text, size_t start, size_t count) {
  int value = 0;
  for (size_t i = start; i < start + count; ++i) value = value * 10 + (text[i] - u'0');
  return value;
}

}  // namespace

// The text is only a cache of formatted digits, so dropping it loses nothing; the next getter
// builds it again from the copied fields.
void CDateTime::CopyFrom(const CDateTime& other) {
  m_date = other.m_date;
  m_nMilliseconds = other.m_nMilliseconds;
  m_nSubMillis = other.m_nSubMillis;
  ReleaseText();
}

void CDateTime::Set(int year, int month, int day, uint32_t hours, uint32_t minutes, uint32_t seconds,
                    uint32_t ms) {
  // The values are multiplied out as given, so the caller must pass fields in range: hours = 24
  // would store 86,400,000, one past the last millisecond of a day.
  m_date = CDate(year, month, day);
  m_nMilliseconds = hours * kMsPerHour + minutes * kMsPerMinute + seconds * 1000 + ms;
}

bool CDateTime::SetHours(uint32_t h) {
  if (h > 23) return false;
  m_nMilliseconds = h * kMsPerHour + m_nMilliseconds % kMsPerHour;
  return true;
}

bool CDateTime::SetMinutes(uint32_t m) {
  if (m > 59) return false;
  // Adds up three parts: the whole hours, the new minutes, and the seconds with milliseconds. For
  // 10:20:30 and m = 45 that is 36,000,000 + 2,700,000 + 30,000 = 38,730,000, which is 10:45:30.
  m_nMilliseconds = m_nMilliseconds / kMsPerHour * kMsPerHour + m * kMsPerMinute + m_nMilliseconds % kMsPerMinute;
  return true;
}

bool CDateTime::SetSeconds(uint32_t s) {
  if (s > 59) return false;
  m_nMilliseconds = m_nMilliseconds / kMsPerMinute * kMsPerMinute + s * 1000 + m_nMilliseconds % 1000;
  return true;
}

bool CDateTime::SetMillisecondsPart(uint32_t ms) {
  if (ms > 999) return false;
  m_nMilliseconds = m_nMilliseconds / 1000 * 1000 + ms;
  return true;
}

void CDateTime::TruncateToHour() { m_nMilliseconds = m_nMilliseconds / kMsPerHour * kMsPerHour; }

void CDateTime::SetTimeOfDay(uint32_t ms) {
  m_nMilliseconds = 0;
  m_nSubMillis = 0;
  // SetHours refuses 24 or more, so for a count of a full day or longer the hour stays 0 while the
  // smaller parts are still set.
  SetHours(ms / kMsPerHour);
  SetMinutes(ms / kMsPerMinute % 60);
  SetSeconds(ms / 1000 % 60);
  SetMillisecondsPart(ms % 1000);
}

void CDateTime::SetTimeFromHours(double h) {
  m_nMilliseconds = 0;
  m_nSubMillis = 0;
  if (h == 24.0) {
    m_nMilliseconds = kLastSecondOfDay;
    return;
  }
  if (!(h >= 0.0 && h < 24.0)) return;  // out of the day (or NaN): midnight
  const double whole = std::floor(h);
  const double frac = h - whole;
  const double minutes = std::floor(frac * 60.0);
  // Takes what the whole minutes leave over: 13.75 hours gives frac 0.75, 45 minutes and 0
  // seconds.
  const double seconds = std::floor((frac - minutes / 60.0) * 3600.0);
  SetHours(static_cast<uint32_t>(whole));
  if (minutes >= 0.0) SetMinutes(static_cast<uint32_t>(minutes));
  // Floating-point rounding can put frac just below minutes / 60, and the floor is then -1. The
  // test keeps the seconds at 0 in that case, since converting a negative double to an unsigned
  // type is undefined.
  if (seconds >= 0.0) SetSeconds(static_cast<uint32_t>(seconds));
}

void CDateTime::SetNow() {
  CSystemTime now{};
  GetClock().GetLocalTime(now);
  SetFromSystemTime(now);
}

void CDateTime::SetFromSystemTime(const CSystemTime& st) {
  // The day must come last because SetDay clamps to the month already stored. With an old date in
  // February, setting day 31 before month 3 would cut it to 28 or 29. A time field out of range is
  // refused by its setter and keeps its old value.
  m_date.SetYear(st.wYear);
  m_date.SetMonth(st.wMonth);
  m_date.SetDay(st.wDay);
  SetHours(st.wHour);
  SetMinutes(st.wMinute);
  SetSeconds(st.wSecond);
  SetMillisecondsPart(st.wMilliseconds);
}

void CDateTime::ToSystemTime(CSystemTime& st) const {
  st.wYear = m_date.m_nYear;
  st.wMonth = m_date.m_nMonth;
  st.wDay = m_date.m_nDay;
  st.wHour = static_cast<uint16_t>(m_nMilliseconds / kMsPerHour);
  st.wMinute = static_cast<uint16_t>(m_nMilliseconds / kMsPerMinute % 60);
  st.wSecond = static_cast<uint16_t>(m_nMilliseconds / 1000 % 60);
  st.wMilliseconds = static_cast<uint16_t>(m_nMilliseconds % 1000);
}

bool CDateTime::AddMilliseconds(int64_t n) {
  int64_t q = n / kMsPerDay;
  // Division truncates toward zero, so the remainder has the sign of n and t lies within one day
  // of the valid range on either side; a single correction is enough. From 00:00:01, n = -2000
  // gives q = 0 and t = -1000, which becomes q = -1 and t = 86,399,000, or 23:59:59 the day
  // before.
  int64_t t = static_cast<int64_t>(m_nMilliseconds) + n % kMsPerDay;
  if (t < 0) {
    --q;
    t += kMsPerDay;
  }
  if (t >= kMsPerDay) {
    ++q;
    t -= kMsPerDay;
  }
  // The date step goes first so that a failure leaves the whole value unchanged.
  if (q != 0) {
    CDate date = m_date;
    if (!date.AddDays(q)) return false;
    m_date = date;
  }
  m_nMilliseconds = static_cast<uint32_t>(t);
  return true;
}

bool CDateTime::AddDuration(const CDuration& d) {
  // The part below the millisecond is never negative, even in a negative duration: minus half a
  // millisecond is held as -1 ms plus 500,000 ns. Adding therefore only ever carries upward, by at
  // most one millisecond.
  uint64_t sub = static_cast<uint64_t>(m_nSubMillis) + d.m_nSubMillis;
  int64_t ms = d.m_nMilliseconds;
  if (sub >= 1000000) {
    sub -= 1000000;
    ++ms;
  }
  if (!AddMilliseconds(ms)) return false;
  // Stored only after the date step has succeeded, so a failure leaves all three fields as they
  // were.
  m_nSubMillis = static_cast<uint32_t>(sub);
  return true;
}

// Ignores the nanoseconds of both values; CDuration::SetBetween subtracts those itself and borrows
// a millisecond when needed. On an invalid date out is not written.
int CDateTime::DiffMilliseconds(const CDateTime& a, const CDateTime& b, int64_t& out) {
  int32_t na = 0;
  int32_t nb = 0;
  if (!DayNumber(a.m_date.m_nDay, a.m_date.m_nMonth, a.m_date.m_nYear, true, na) ||
      !DayNumber(b.m_date.m_nDay, b.m_date.m_nMonth, b.m_date.m_nYear, true, nb)) {
    return kErrBadDate;
  }
  out = (static_cast<int64_t>(na) * kMsPerDay + a.m_nMilliseconds) -
        (static_cast<int64_t>(nb) * kMsPerDay + b.m_nMilliseconds);
  return 0;
}

int64_t CDateTime::ToUnixMilliseconds() const {
  int32_t n = 0;
  // No check is asked for, so the answer of DayNumber is not needed and an invalid date still
  // yields a number. 1970-01-02 00:00:01 gives (62093 - 62092) * 86,400,000 + 1000 = 86,401,000;
  // times before 1970 are negative.
  DayNumber(m_date.m_nDay, m_date.m_nMonth, m_date.m_nYear, false, n);
  return (static_cast<int64_t>(n) - kDayNumber19700101) * kMsPerDay + m_nMilliseconds;
}

int CDateTime::Compare(const CDateTime& other) const {
  const uint32_t a = m_date.Word();
  const uint32_t b = other.m_date.Word();
  if (a != b) return a < b ? -1 : 1;
  if (m_nMilliseconds != other.m_nMilliseconds) return m_nMilliseconds < other.m_nMilliseconds ? -1 : 1;
  if (m_nSubMillis != other.m_nSubMillis) return m_nSubMillis < other.m_nSubMillis ? -1 : 1;
  return 0;
}

bool CDateTime::IsStrictlyBetween(const CDateTime& lo, const CDateTime& hi) const {
  return lo.Compare(*this) < 0 && Compare(hi) < 0;
}

int32_t CDateTime::GetDayNumber() const {
  if (!IsSet()) return 0;
  return DayNumberOrZero(m_date);
}

bool CDateTime::MidnightToPreviousDayEnd() {
  // AddDays reports success on an empty date without moving it, so the empty case has to be
  // refused here. Otherwise 2024-03-01 00:00 becomes 2024-02-29 23:59:59.
  if (m_nMilliseconds != 0 || m_date.IsEmpty()) return false;
  CDate date = m_date;
  if (!date.AddDays(-1)) return false;
  m_date = date;
  m_nMilliseconds = kLastSecondOfDay;
  return true;
}

bool CDateTime::DayEndToNextMidnight() {
  // Any time within the last second counts as the end of the day, so 23:59:59.500 also moves to
  // the next midnight.
  if (m_nMilliseconds < kLastSecondOfDay || m_nMilliseconds >= kMsPerDay || m_date.IsEmpty()) return false;
  CDate date = m_date;
  if (!date.AddDays(1)) return false;
  m_date = date;
  m_nMilliseconds = 0;
  m_nSubMillis = 0;
  return true;
}

void CDateTime::RoundDownToStep(const CDuration& step) {
  const int64_t stepMs = step.m_nMilliseconds;
  if (stepMs >= 60000) {
    uint32_t hours = m_nMilliseconds / kMsPerHour;
    uint32_t minutes = m_nMilliseconds / kMsPerMinute % 60;
    // Rounds the step to whole hours, halves upward: 90 minutes gives 2. With gh = 2, 13:47
    // becomes 12:00. A step of one hour gives gh = 1 and is handled by the minute grid below with
    // gm = 60.
    const int64_t gh = static_cast<int64_t>(std::floor(static_cast<double>(stepMs) / 3600000.0 + 0.5));
    if (gh >= 2) {
      minutes = 0;
      hours -= static_cast<uint32_t>(hours % gh);
    }
    const int64_t gm = static_cast<int64_t>(std::floor(static_cast<double>(stepMs) / 60000.0 + 0.5));
    if (gm >= 2 && gm <= 60) minutes -= static_cast<uint32_t>(minutes % gm);
    m_nMilliseconds = hours * kMsPerHour + minutes * kMsPerMinute;
    m_nSubMillis = 0;
  } else if (stepMs >= 1) {
    // The grid starts at midnight, not at the full minute or hour. SetTimeOfDay also clears the
    // nanoseconds.
    SetTimeOfDay(static_cast<uint32_t>(m_nMilliseconds - m_nMilliseconds % stepMs));
  } else if (stepMs == 0) {
    // Below the millisecond: work in microseconds. A step under one microsecond
    // (a zero step included) leaves the time as it is.
    const int64_t s = step.m_nSubMillis / 1000;
    if (s <= 0) return;
    // A day holds 86,400,000,000 microseconds, which needs 64 bits. With s = 250, 1 ms and 600,000
    // ns give t = 1600, snapped to 1500 and stored as 1 ms and 500,000 ns.
    const int64_t t = static_cast<int64_t>(m_nMilliseconds) * 1000 + m_nSubMillis / 1000;
    const int64_t snapped = t - t % s;
    m_nMilliseconds = static_cast<uint32_t>(snapped / 1000);
    m_nSubMillis = static_cast<uint32_t>(snapped % 1000 * 1000);
  }
}

void CDateTime::FormatDigits(char16_t* out) const {
  FormatDateDigits(out, m_date.m_nYear, m_date.m_nMonth, m_date.m_nDay);
  WriteDecimalDigits(out + 8, m_nMilliseconds / kMsPerHour, 2);
  WriteDecimalDigits(out + 10, m_nMilliseconds / kMsPerMinute % 60, 2);
  WriteDecimalDigits(out + 12, m_nMilliseconds / 1000 % 60, 2);
  WriteDecimalDigits(out + 14, m_nMilliseconds % 1000, 3);
  out[17] = 0;
}

const CRefString& CDateTime::CacheDigits(int start, int count) {
  char16_t digits[kDateTimeDigitsChars];
  FormatDigits(digits);
  try {
    // A refused assignment and a lack of memory end the same way, with an emptied cache, so the
    // getters do not pass bad_alloc on to their callers.
    if (m_text.Assign(digits + start, count) != 0) m_text.Empty();
  } catch (const std::bad_alloc&) {
    m_text.Empty();
  }
  return m_text;
}

const CRefString& CDateTime::GetDateText() { return CacheDigits(0, 8); }

const CRefString& CDateTime::GetHourMinuteText() { return CacheDigits(8, 4); }

bool CDateTime::SetDateFromText(std::u16string_view text) {
  if (!m_date.SetFromText(text)) return false;
  m_nMilliseconds = 0;
  m_nSubMillis = 0;
  return true;
}

int CDateTime::SetFromText(std::u16string_view text) {
  // The time is cleared before the date is checked: after a bad date the old date remains at
  // midnight, after a bad time the new date does.
  m_nMilliseconds = 0;
  if (!m_date.SetFromText(text)) return kErrBadDate;
  if (text.size() > 8 && SetTimeFromCheckedText(text.substr(8)) == 0) return kErrBadTime;
  return 0;
}

void CDateTime::SetFromTextOrClear(std::u16string_view text) {
  if (text.empty()) {
    m_date = CDate();
    m_nMilliseconds = 0;
  } else {
    static_cast<void>(SetFromText(text));
  }
  m_nSubMillis = 0;
}

void CDateTime::SetTimeFromText(std::u16string_view text) {
  const int64_t hours = ReadDecimalDigits(text, 0, 2);
  const int64_t minutes = ReadDecimalDigits(text, 2, 2);
  const int64_t seconds = ReadDecimalDigits(text, 4, 2);
  // A short fraction is scaled up to milliseconds, so "0930155" reads as 09:30:15.500. Missing
  // hours, minutes or seconds read as 0.
  int64_t fraction = ReadDecimalDigits(text, 6, 3, true);
  if (fraction == 0) fraction = static_cast<int64_t>(ReadDecimalDigits(text, 6, 2, true)) * 10;
  if (fraction == 0) fraction = static_cast<int64_t>(ReadDecimalDigits(text, 6, 1, true)) * 100;
  m_nMilliseconds = static_cast<uint32_t>(hours * kMsPerHour + minutes * kMsPerMinute + seconds * 1000 + fraction);
}

int CDateTime::SetTimeFromCheckedText(std::u16string_view text) {
  const size_t length = text.size();
  // These lengths would cut a two-digit field in half. An empty text passes and stores midnight.
  if (length == 1 || length == 3 || length == 5) return 0;
  const size_t fixed = length < 6 ? length : 6;
  for (size_t i = 0; i < fixed; ++i) {
    if (!IsDateTimeDigit(text[i])) return 0;
  }
  const uint32_t hours = length >= 2 ? static_cast<uint32_t>(DateTimeDigits(text, 0, 2)) : 0;
  const uint32_t minutes = length >= 4 ? static_cast<uint32_t>(DateTimeDigits(text, 2, 2)) : 0;
  const uint32_t seconds = length >= 6 ? static_cast<uint32_t>(DateTimeDigits(text, 4, 2)) : 0;
  uint32_t fraction = 0;
  size_t count = 0;
  // Reads at most three fraction digits and stops at the first other character; whatever follows
  // is ignored. "12304575" gives 75 with count 2, scaled below to 750 ms.
  while (count < 3 && 6 + count < length && IsDateTimeDigit(text[6 + count])) {
    fraction = fraction * 10 + (text[6 + count] - u'0');
    ++count;
  }
  if (count == 1) fraction *= 100;
  if (count == 2) fraction *= 10;
  if (hours > 23 || minutes > 59 || seconds > 59 || fraction > 999) return 0;
  m_nMilliseconds = hours * kMsPerHour + minutes * kMsPerMinute + seconds * 1000 + fraction;
  return 1;
}

bool IsValidDateTimeText(std::u16string_view text) {
  if (text.size() < 16) return false;
  for (size_t i = 0; i < 16; ++i) {
    if (!IsDateTimeDigit(text[i])) return false;
  }
  const int year = DateTimeDigits(text, 0, 4);
  const int month = DateTimeDigits(text, 4, 2);
  const int day = DateTimeDigits(text, 6, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year)) return false;
  // These limits are wider than those of SetTimeFromCheckedText: hour 24 and minute or second 60
  // pass here, but SetFromText answers kErrBadTime for them.
  return DateTimeDigits(text, 8, 2) <= 24 && DateTimeDigits(text, 10, 2) <= 60 && DateTimeDigits(text, 12, 2) <= 60 &&
         DateTimeDigits(text, 14, 2) <= 99;
}

}  // namespace qz
