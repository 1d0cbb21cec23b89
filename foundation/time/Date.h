#pragma once
// Calendar dates. A CDate packs day, month and year into one 32-bit word that orders
// chronologically when read as an unsigned number. All date arithmetic goes through
// day numbers: 1800-01-01 is day 1, dates up to 1582-10-04 are counted in the Julian
// calendar, dates from 1582-10-15 in the Gregorian calendar, and the ten days between
// do not exist (where a day number is asked for them they count as 1582-10-15).
//
// Dates travel as UTF-16 digit texts YYYYMMDD held in buffers of kDateTextChars
// characters (8 digits and a terminator). Text readers take a std::u16string_view and
// never read past its end; a view made from a terminated text stops at the terminator.
#include <cstdint>
#include <string_view>

namespace qz {

inline constexpr int kDateTextChars = 9;

// Day number of 1970-01-01, the origin of the millisecond times sent to browsers.
inline constexpr int32_t kDayNumber19700101 = 62092;
// Day number of 9999-12-31, the last valid date.
inline constexpr int32_t kLastDayNumber = 2994988;
// Julian Day Number = day number + this.
inline constexpr int32_t kJulianDayOffset = 2378496;

class CDate {
 public:
  uint8_t m_nDay = 0;     // 1..31
  uint8_t m_nMonth = 0;   // 1..12
  uint16_t m_nYear = 0;   // 1..9999

  CDate() = default;
  CDate(int year, int month, int day)
      : m_nDay(static_cast<uint8_t>(day)), m_nMonth(static_cast<uint8_t>(month)),
        m_nYear(static_cast<uint16_t>(year)) {}

  // The packed word: year in bits 16-31, month in 8-15, day in 0-7.
  uint32_t Word() const {
    return (static_cast<uint32_t>(m_nYear) << 16) | (static_cast<uint32_t>(m_nMonth) << 8) | m_nDay;
  }
  void SetWord(uint32_t word) {
    m_nYear = static_cast<uint16_t>(word >> 16);
    m_nMonth = static_cast<uint8_t>(word >> 8);
    m_nDay = static_cast<uint8_t>(word);
  }
  bool IsEmpty() const { return m_nDay == 0 && m_nMonth == 0 && m_nYear == 0; }
  // Year 1..9999, month 1..12, day 1..the month's length.
  bool IsValid() const;

  // Stores y; when 1 <= y <= 9999 clamps the day to the month's length in year y and
  // answers true, otherwise leaves the day and answers false.
  bool SetYear(int y);
  // Stores m; when 1 <= m <= 12 clamps the day to the month's length and answers true.
  bool SetMonth(int m);
  // When 1 <= d <= 31 stores min(d, month length) and answers true; otherwise stores
  // d unchanged and answers false.
  bool SetDay(int d);
  // One year on, the day clamped to the month's length in the new year.
  [[nodiscard]] bool NextYear();
  // n months on (n may be negative), the day clamped to the new month's length.
  [[nodiscard]] bool AddMonths(int32_t n);
  // n days on; an empty date stays empty (true). False and no change on failure.
  [[nodiscard]] bool AddDays(int64_t n);
  // 0 = Sunday ... 6 = Saturday.
  int DayOfWeek() const;
  // The chronological Julian Day Number, without validation.
  int32_t GetJulianDayNumber() const;
  // At least 8 characters, the first 8 digits YYYYMMDD with year 0..9999, month
  // 1..12, day 1..month length; false and no change otherwise.
  [[nodiscard]] bool SetFromText(std::u16string_view text);

  friend bool operator==(const CDate& a, const CDate& b) { return a.Word() == b.Word(); }
};
static_assert(sizeof(CDate) == 4);

// Every fourth year; from 1583 on not the hundredth years unless divisible by 400.
bool IsLeapYear(int year);
// The month's length in the year (31 for a month outside 1..12).
int DaysInMonth(int month, int year);

// The day number of a date. With `check` it fails unless day 1..31, month 1..12,
// year 1..9999 and day <= the month's length; without it nothing is checked (a
// month outside 1..12 carries into the year).
bool DayNumber(int day, int month, int year, bool check, int32_t& out);
// The date-mask variant: out is 0 first, then as DayNumber with the check.
[[nodiscard]] bool DayNumberChecked(int day, int month, int year, int32_t& out);
// The checked day number, 0 for an invalid date.
int32_t DayNumberOrZero(int day, int month, int year);
inline int32_t DayNumberOrZero(const CDate& date) {
  return DayNumberOrZero(date.m_nDay, date.m_nMonth, date.m_nYear);
}
// The date of day number n; false for results outside the years 1..9999.
[[nodiscard]] bool DateFromDayNumber(int64_t n, CDate& out);
// out = n(a) - n(b); false when either date is invalid.
[[nodiscard]] bool DaysBetween(const CDate& a, const CDate& b, int32_t& out);

// Exactly 8 digits; year > 0, month 1..12, day within the month; the ten days
// 1582-10-05..14 are refused. On success the three parts are returned.
[[nodiscard]] bool ValidateDateText(std::u16string_view text, int& year, int& month, int& day);
bool IsValidDateTextWithReform(std::u16string_view text);
// Exactly 8 digits, year 1..9999, month 1..12, day 1..month length.
bool IsValidDateText(std::u16string_view text);

// Digit helpers.
// The value of `count` characters from `start`, read as a signed decimal number
// (non-digits end it). When the text is shorter than start + count: with scaleShort
// and start inside the text the available characters are read and the value is
// multiplied by 10 per missing character; otherwise 0.
int32_t ReadDecimalDigits(std::u16string_view text, size_t start, size_t count, bool scaleShort = false);
// `value` as exactly `count` (1..4) digits with leading zeros; the highest digit is
// value / 10^(count-1) without reduction. No terminator.
void WriteDecimalDigits(char16_t* out, uint32_t value, int count);
// YYYYMMDD and a terminator (kDateTextChars characters).
void FormatDateDigits(char16_t* out, int year, int month, int day);

// Helpers on YYYYMMDD texts held in buffers of kDateTextChars characters.
// Today's local date; "19900101" when the clock's date is not a valid date text.
void DateToday(char16_t* buf);
// Copies at most 8 characters and a terminator.
void DateSet(char16_t* buf, std::u16string_view text);
// An empty text gives an empty buffer, else DateSet.
void DateCopy(char16_t* buf, std::u16string_view text);
void DateCopyTruncate(std::u16string_view text, char16_t* buf);
// Each bound counts only when it is a valid date text; true when the text changed.
[[nodiscard]] bool DateClamp(char16_t* buf, std::u16string_view min, std::u16string_view max);
void DateSetDayDigits(char16_t* buf, int day);
[[nodiscard]] bool DateAddDays(char16_t* buf, int64_t n);
[[nodiscard]] bool DateAddMonths(char16_t* buf, int32_t n);
int DateDayOfWeek(std::u16string_view text);
int DateDaysInMonth(std::u16string_view text);
int32_t DateDayNumber(std::u16string_view text);
int DateYear(std::u16string_view text);
// Unchecked conversions between the text and a CDate.
CDate DateToCDate(std::u16string_view text);
void DateFromCDate(char16_t* buf, const CDate& date);

// The length of a terminated text (0 for null), for building views.
std::u16string_view TerminatedView(const char16_t* text);

}  // namespace qz
