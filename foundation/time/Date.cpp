/*
 * Does calendar arithmetic on CDate values and on eight-digit year, month, day texts kept in
 * char16_t buffers. Both forms meet in a running day number: a date is turned into its number,
 * moved, and turned back. Dates before 1582-10-15 follow the Julian calendar and later ones the
 * Gregorian, with numbers running on without a gap across the change. The text functions mostly
 * convert to CDate, use its methods and write the digits back only on success.
 */
#include "foundation/time/Date.h"

#include "foundation/time/Clock.h"

namespace qz {
namespace {

constexpr int kMonthLengths[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
// Days before each month, common and leap years.
constexpr int kDaysBefore[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// Rounds towards minus infinity where C++ division rounds towards zero: -1 by 12 gives -1, not 0.
// Months and day numbers below zero rely on it.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool AllDigits(std::u16string_view text, size_t count) {
  if (text.size() < count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

// Does no checking; callers must first make sure with AllDigits that the range exists and holds
// digits.
int Digits(std::u16string_view text, size_t start, size_t count) {
  int value = 0;
  for (size_t i = start; i < start + count; ++i) value = value * 10 + (text[i] - u'0');
  return value;
}

// The day number of a date whose month is already in 1..12; day unchecked. The
// ten days removed by the calendar reform count as 1582-10-15.
int64_t RawDayNumber(int64_t day, int month, int64_t year) {
  const bool beforeReform =
      year < 1582 || (year == 1582 && (month < 10 || (month == 10 && day < 15)));
  if (year == 1582 && month == 10 && day >= 5 && day < 15) day = 15;
  // beforeReform was computed from the original day, so October 1582 is tested again after a
  // removed day has become the 15th.
  const bool julian = beforeReform && !(year == 1582 && month == 10 && day >= 15);
  const int leap = IsLeapYear(static_cast<int>(year)) ? 1 : 0;
  const int64_t d = day + kDaysBefore[leap][month - 1];
  const int64_t y = year - 1;
  // Day 1 is 1800-01-01. The two constants differ by two so that 1582-10-04 gets -79336 and
  // 1582-10-15 gets -79335, consecutive numbers.
  if (julian) return d + 365 * y + FloorDiv(y, 4) - 657073;
  return d + 365 * y + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400) - 657071;
}

int64_t FirstOfYear(int64_t year) { return RawDayNumber(1, 1, year); }

constexpr int64_t kDayNumberReform = -79335;  // 1582-10-15

}  // namespace

bool IsLeapYear(int year) {
  if (year % 4 != 0) return false;
  // Before the reform each fourth year is a leap year, so 1500 is one while 1900 is not. 1582
  // itself is not divisible by four, so the limit of 1583 is exact.
  if (year < 1583) return true;
  return year % 100 != 0 || year % 400 == 0;
}

int DaysInMonth(int month, int year) {
  // A month out of range counts as 31 days, so a setter does not shorten the day while the month
  // is not yet valid.
  if (month < 1 || month > 12) return 31;
  return kMonthLengths[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool CDate::IsValid() const {
  return m_nYear >= 1 && m_nYear <= 9999 && m_nMonth >= 1 && m_nMonth <= 12 && m_nDay >= 1 &&
         m_nDay <= DaysInMonth(m_nMonth, m_nYear);
}

// Stores the value even when it answers false, so the caller must look at the result. A valid year
// can shorten the day: February 29, 2024 set to 2023 becomes February 28.
bool CDate::SetYear(int y) {
  m_nYear = static_cast<uint16_t>(y);
  if (y < 1 || y > 9999) return false;
  const int length = DaysInMonth(m_nMonth, y);
  if (m_nDay > length) m_nDay = static_cast<uint8_t>(length);
  return true;
}

bool CDate::SetMonth(int m) {
  m_nMonth = static_cast<uint8_t>(m);
  if (m < 1 || m > 12) return false;
  const int length = DaysInMonth(m, m_nYear);
  if (m_nDay > length) m_nDay = static_cast<uint8_t>(length);
  return true;
}

bool CDate::SetDay(int d) {
  if (d < 1 || d > 31) {
    m_nDay = static_cast<uint8_t>(d);
    return false;
  }
  // A day from 1 to 31 that is too long for the month is shortened, not refused: 31 in April gives
  // 30. The month and year should therefore be set first.
  const int length = DaysInMonth(m_nMonth, m_nYear);
  m_nDay = static_cast<uint8_t>(d < length ? d : length);
  return true;
}

bool CDate::NextYear() {
  if (m_nYear < 1 || m_nYear >= 9999) return false;
  ++m_nYear;
  const int length = DaysInMonth(m_nMonth, m_nYear);
  if (m_nDay > length) m_nDay = static_cast<uint8_t>(length);
  return true;
}

// Refuses without changing anything when the date or the result is out of range. The day is
// shortened to the new month, so 2024-01-31 minus 2 months is 2023-11-30.
bool CDate::AddMonths(int32_t n) {
  if (m_nMonth < 1 || m_nMonth > 12 || m_nYear < 1 || m_nYear > 9999) return false;
  // The remainder and quotient share the sign of n, so the month lands between -10 and 23 and one
  // carry is enough.
  int64_t month = m_nMonth + static_cast<int64_t>(n % 12);
  int64_t year = m_nYear + static_cast<int64_t>(n / 12);
  if (month < 1) {
    month += 12;
    --year;
  } else if (month > 12) {
    month -= 12;
    ++year;
  }
  if (year < 1 || year > 9999) return false;
  m_nYear = static_cast<uint16_t>(year);
  m_nMonth = static_cast<uint8_t>(month);
  const int length = DaysInMonth(m_nMonth, m_nYear);
  if (m_nDay > length) m_nDay = static_cast<uint8_t>(length);
  return true;
}

bool CDate::AddDays(int64_t n) {
  // An empty date stays empty and counts as success; an invalid one is refused.
  if (IsEmpty()) return true;
  if (!IsValid()) return false;
  const int64_t current = RawDayNumber(m_nDay, m_nMonth, m_nYear);
  // Bounds the shift before the addition, so the 64-bit sum cannot overflow.
  if (n > 0x7FFFFFFF || n < -0x7FFFFFFF) return false;
  return DateFromDayNumber(current + n, *this);
}

int CDate::DayOfWeek() const {
  int32_t n = 0;
  DayNumber(m_nDay, m_nMonth, m_nYear, false, n);
  // The offset makes Sunday 0: 1800-01-01 has number 1, and 657072 % 7 = 3, a Wednesday. For
  // 0001-01-01 the sum is -1, which the correction turns into 6.
  const int64_t w = (static_cast<int64_t>(n) + 657071) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

int32_t CDate::GetJulianDayNumber() const {
  int32_t n = 0;
  DayNumber(m_nDay, m_nMonth, m_nYear, false, n);
  return n + kJulianDayOffset;
}

// Reads the first eight characters and ignores the rest. A refused text leaves the date as it was.
bool CDate::SetFromText(std::u16string_view text) {
  if (!AllDigits(text, 8)) return false;
  const int year = Digits(text, 0, 4);
  const int month = Digits(text, 4, 2);
  const int day = Digits(text, 6, 2);
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year)) return false;
  *this = CDate(year, month, day);
  return true;
}

// With check set, a bad date returns false and leaves out untouched. The ten dates removed in 1582
// pass the check and share the number of October 15.
bool DayNumber(int day, int month, int year, bool check, int32_t& out) {
  if (check) {
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1 || year > 9999 ||
        day > DaysInMonth(month, year)) {
      return false;
    }
  }
  // Unchecked months outside 1..12 carry into the year, so no table is read out of
  // range.
  int64_t y = year;
  // Month 0 of 2024 becomes December 2023, and month 13 becomes January 2025.
  int64_t m = month;
  y += FloorDiv(m - 1, 12);
  m = m - 1 - FloorDiv(m - 1, 12) * 12 + 1;
  out = static_cast<int32_t>(RawDayNumber(day, static_cast<int>(m), y));
  return true;
}

bool DayNumberChecked(int day, int month, int year, int32_t& out) {
  out = 0;
  return DayNumber(day, month, year, true, out);
}

// The number 0 also belongs to 1799-12-31, so callers who must tell it from an invalid date need
// DayNumberChecked.
int32_t DayNumberOrZero(int day, int month, int year) {
  int32_t n = 0;
  return DayNumber(day, month, year, true, n) ? n : 0;
}

bool DateFromDayNumber(int64_t n, CDate& out) {
  // 9999-12-31 is the last date a CDate can validly hold.
  if (n > kLastDayNumber || n < FirstOfYear(1)) return false;
  // Dividing by 365 guesses the year too high or just right, never too low, so the loop only has
  // to step down. For n = 1 the guess is 657072 / 365 + 2 = 1802, and two steps lead to 1800.
  int64_t year = FloorDiv(n + 657071, 365) + 2;
  while (FirstOfYear(year) > n) --year;
  int64_t dayOfYear = n - FirstOfYear(year);
  // In 1582 the days from the reform on sit ten places further into the months.
  if (year == 1582 && n >= kDayNumberReform) dayOfYear += 10;
  const int leap = IsLeapYear(static_cast<int>(year)) ? 1 : 0;
  int month = 1;
  // dayOfYear counts from 0, so a value equal to the month's length already belongs to the next
  // month. The limit of 12 keeps the table index in range.
  while (month < 12 && dayOfYear >= kMonthLengths[leap][month - 1]) {
    dayOfYear -= kMonthLengths[leap][month - 1];
    ++month;
  }
  out = CDate(static_cast<int>(year), month, static_cast<int>(dayOfYear + 1));
  return true;
}

bool DaysBetween(const CDate& a, const CDate& b, int32_t& out) {
  int32_t na = 0;
  int32_t nb = 0;
  if (!DayNumber(a.m_nDay, a.m_nMonth, a.m_nYear, true, na) ||
      !DayNumber(b.m_nDay, b.m_nMonth, b.m_nYear, true, nb)) {
    return false;
  }
  // Positive when a is the later date. An invalid date on either side returns false and leaves out
  // unset.
  out = na - nb;
  return true;
}

bool ValidateDateText(std::u16string_view text, int& year, int& month, int& day) {
  if (text.size() != 8 || !AllDigits(text, 8)) return false;
  const int y = Digits(text, 0, 4);
  const int m = Digits(text, 4, 2);
  const int d = Digits(text, 6, 2);
  if (y <= 0 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(m, y)) return false;
  // The removed days of October 1582 are refused here, while IsValidDateText accepts them. The
  // outputs are written only after every test has passed.
  if (y == 1582 && m == 10 && d >= 5 && d <= 14) return false;
  year = y;
  month = m;
  day = d;
  return true;
}

bool IsValidDateTextWithReform(std::u16string_view text) {
  int y = 0;
  int m = 0;
  int d = 0;
  return ValidateDateText(text, y, m, d);
}

bool IsValidDateText(std::u16string_view text) {
  if (text.size() != 8 || !AllDigits(text, 8)) return false;
  const int y = Digits(text, 0, 4);
  const int m = Digits(text, 4, 2);
  const int d = Digits(text, 6, 2);
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(m, y);
}

// Reads an optional sign and then digits up to the first other character, limiting the value to
// the 32-bit maximum.
int32_t ReadDecimalDigits(std::u16string_view text, size_t start, size_t count, bool scaleShort) {
  if (text.empty()) return 0;
  size_t missing = 0;
  if (text.size() < start + count) {
    if (!scaleShort || start >= text.size()) return 0;
    // With scaleShort, digits cut off at the end of the text count as zeros: reading four places
    // from 4 in "123456" finds "56" and gives 5600. Without it, a short text gives 0.
    missing = start + count - text.size();
    count = text.size() - start;
  }
  std::u16string_view part = text.substr(start, count);
  size_t i = 0;
  bool negative = false;
  if (i < part.size() && (part[i] == u'-' || part[i] == u'+')) {
    negative = part[i] == u'-';
    ++i;
  }
  int64_t value = 0;
  for (; i < part.size() && IsDigit(part[i]); ++i) {
    value = value * 10 + (part[i] - u'0');
    // Limiting the value after each digit keeps long runs from overflowing 64 bits.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  for (size_t k = 0; k < missing && value <= 0x7FFFFFFF; ++k) value *= 10;
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  return static_cast<int32_t>(negative ? -value : value);
}

void WriteDecimalDigits(char16_t* out, uint32_t value, int count) {
  static const uint32_t kPowers[] = {1, 10, 100, 1000};
  if (count < 1 || count > 4) return;
  // The first digit is not reduced modulo 10, so the value must be below 10 to the power of count.
  // Other digits are, so 2024 in four places gives 2, 0, 2, 4. No terminator is written.
  out[0] = static_cast<char16_t>(u'0' + value / kPowers[count - 1]);
  for (int i = 1; i < count; ++i) {
    out[i] = static_cast<char16_t>(u'0' + (value / kPowers[count - 1 - i]) % 10);
  }
}

// The buffer needs room for nine characters, the eight digits and the terminator.
void FormatDateDigits(char16_t* out, int year, int month, int day) {
  WriteDecimalDigits(out, static_cast<uint32_t>(year), 4);
  WriteDecimalDigits(out + 4, static_cast<uint32_t>(month), 2);
  WriteDecimalDigits(out + 6, static_cast<uint32_t>(day), 2);
  out[8] = 0;
}

void DateToday(char16_t* buf) {
  CSystemTime now{};
  GetClock().GetLocalTime(now);
  char16_t text[kDateTextChars];
  FormatDateDigits(text, now.wYear, now.wMonth, now.wDay);
  // A clock that reports an impossible date gives the fixed date 1990-01-01, so the buffer ends up
  // with a usable text either way.
  DateSet(buf, IsValidDateText(std::u16string_view(text, 8)) ? std::u16string_view(text, 8)
                                                             : std::u16string_view(u"19900101"));
}

// Copies at most eight characters without checking them and terminates the result; a shorter text
// stays short.
void DateSet(char16_t* buf, std::u16string_view text) {
  const size_t n = text.size() < 8 ? text.size() : 8;
  for (size_t i = 0; i < n; ++i) buf[i] = text[i];
  buf[n] = 0;
}

void DateCopy(char16_t* buf, std::u16string_view text) {
  if (text.empty()) {
    buf[0] = 0;
    return;
  }
  DateSet(buf, text);
}

void DateCopyTruncate(std::u16string_view text, char16_t* buf) { DateSet(buf, text); }

// Comparing as text gives date order because the digits run from year to day at fixed width. An
// invalid or empty limit is ignored, and the minimum is tested first. An empty buffer sorts below
// a valid minimum and so takes its value.
bool DateClamp(char16_t* buf, std::u16string_view min, std::u16string_view max) {
  const std::u16string_view current = TerminatedView(buf);
  if (IsValidDateText(min) && current.compare(min) < 0) {
    DateSet(buf, min);
    return true;
  }
  if (IsValidDateText(max) && current.compare(max) > 0) {
    DateSet(buf, max);
    return true;
  }
  return false;
}

// Replaces only the day, so the first six digits must already be there. The day is not checked
// against the month.
void DateSetDayDigits(char16_t* buf, int day) {
  WriteDecimalDigits(buf + 6, static_cast<uint32_t>(day), 2);
  buf[8] = 0;
}

bool DateAddDays(char16_t* buf, int64_t n) {
  if (buf[0] == 0) return true;  // an empty date stays empty
  CDate date = DateToCDate(TerminatedView(buf));
  // Returning before the write leaves the buffer as it was when the shift is refused.
  if (!date.AddDays(n)) return false;
  DateFromCDate(buf, date);
  return true;
}

// Unlike DateAddDays, an empty text is refused here, because its month reads as 0.
bool DateAddMonths(char16_t* buf, int32_t n) {
  CDate date = DateToCDate(TerminatedView(buf));
  if (!date.AddMonths(n)) return false;
  DateFromCDate(buf, date);
  return true;
}

int DateDayOfWeek(std::u16string_view text) { return DateToCDate(text).DayOfWeek(); }

int DateDaysInMonth(std::u16string_view text) {
  if (text.empty()) return 31;
  const CDate date = DateToCDate(text);
  return DaysInMonth(date.m_nMonth, date.m_nYear);
}

int32_t DateDayNumber(std::u16string_view text) {
  if (text.empty()) return 0;
  return DayNumberOrZero(DateToCDate(text));
}

int DateYear(std::u16string_view text) { return ReadDecimalDigits(text, 0, 4); }

// Does no checking: a part without leading digits reads as 0, so "2024XX01" gives month 0, and
// callers must test validity themselves.
CDate DateToCDate(std::u16string_view text) {
  return CDate(ReadDecimalDigits(text, 0, 4), ReadDecimalDigits(text, 4, 2), ReadDecimalDigits(text, 6, 2));
}

void DateFromCDate(char16_t* buf, const CDate& date) {
  FormatDateDigits(buf, date.m_nYear, date.m_nMonth, date.m_nDay);
}

std::u16string_view TerminatedView(const char16_t* text) {
  // A string view must not be built from a null pointer, so null becomes an empty view.
  if (text == nullptr) return {};
  return std::u16string_view(text);
}

}  // namespace qz
