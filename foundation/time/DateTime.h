#pragma once
// An instant of the local wall clock: a CDate, the milliseconds since midnight and
// the part below the millisecond in nanoseconds. Nothing here knows a time zone.
// Its digit text is YYYYMMDDHHMMSSCCC (CCC milliseconds).
#include <cstdint>
#include <string_view>

#include "foundation/time/Clock.h"
#include "foundation/time/Date.h"
#include "foundation/time/Duration.h"
#include "foundation/strings/RefString.h"

namespace qz {

// Buffer of CDateTime::FormatDigits: 17 digits and a terminator.
inline constexpr int kDateTimeDigitsChars = 18;

// Answers of the text setters.
inline constexpr int kErrBadDate = 110;
inline constexpr int kErrBadTime = 111;

class CDateTime {
 public:
  CDate m_date;
  uint32_t m_nMilliseconds = 0;  // since midnight, 0..86,399,999
  uint32_t m_nSubMillis = 0;     // nanoseconds, 0..999,999

  CDateTime() = default;
  CDateTime(int year, int month, int day, uint32_t ms = 0, uint32_t subMillis = 0)
      : m_date(year, month, day), m_nMilliseconds(ms), m_nSubMillis(subMillis) {}
  CDateTime(const CDateTime& other) { CopyFrom(other); }
  CDateTime& operator=(const CDateTime& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  ~CDateTime() { ReleaseText(); }

  // Copies the three value fields; the copy's cached text becomes null.
  void CopyFrom(const CDateTime& other);
  // Releases the cached text.
  void ReleaseText() { m_text.Empty(); }

  // Stores the fields without checks.
  void Set(int year, int month, int day, uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t ms);
  // Each replaces one field of the time of day when in range, else answers false.
  bool SetHours(uint32_t h);
  bool SetMinutes(uint32_t m);
  bool SetSeconds(uint32_t s);
  bool SetMillisecondsPart(uint32_t ms);
  void TruncateToHour();
  // Clears the time and the sub-millisecond part, then sets the time of day.
  void SetTimeOfDay(uint32_t ms);
  // A real number of hours; 24 gives 23:59:59.
  void SetTimeFromHours(double h);
  // The clock's local time (the sub-millisecond part is not touched).
  void SetNow();
  void SetFromSystemTime(const CSystemTime& st);
  // Fills all but the day of the week.
  void ToSystemTime(CSystemTime& st) const;

  // Adds n milliseconds; false (and no change) when the date leaves its range.
  bool AddMilliseconds(int64_t n);
  bool AddDuration(const CDuration& d);
  // out = a - b in milliseconds; answers 0, or 110 when either date is invalid.
  static int DiffMilliseconds(const CDateTime& a, const CDateTime& b, int64_t& out);
  // Milliseconds since 1970-01-01 00:00 of the same wall clock.
  int64_t ToUnixMilliseconds() const;
  int Compare(const CDateTime& other) const;
  bool IsStrictlyBetween(const CDateTime& lo, const CDateTime& hi) const;
  bool SameDate(const CDateTime& other) const { return m_date.Word() == other.m_date.Word(); }
  bool IsSet() const { return m_date.Word() != 0 || m_nMilliseconds != 0; }
  // The checked day number, 0 when empty or invalid.
  int32_t GetDayNumber() const;
  bool MidnightToPreviousDayEnd();
  bool DayEndToNextMidnight();
  // Snaps the time down to a grid of `step` (a positive duration).
  void RoundDownToStep(const CDuration& step);

  // YYYYMMDDHHMMSSCCC and a terminator into kDateTimeDigitsChars characters.
  void FormatDigits(char16_t* out) const;
  // YYYYMMDD / HHMM, kept in the cached text (each call replaces it); an empty
  // text when the cache could not be set. The reference stays good until the
  // next text getter, ReleaseText or the end of the value.
  const CRefString& GetDateText();
  const CRefString& GetHourMinuteText();

  [[nodiscard]] bool SetDateFromText(std::u16string_view text);
  // YYYYMMDD, optionally a time HH, HHMM or HHMMSS and 1 to 3 fraction digits.
  // Answers 0, 110 (bad date) or 111 (bad time).
  [[nodiscard]] int SetFromText(std::u16string_view text);
  // An empty text clears the value; else SetFromText.
  void SetFromTextOrClear(std::u16string_view text);
  // Unchecked HHMMSS and fraction.
  void SetTimeFromText(std::u16string_view text);
  // Checked time of day of 0, 2, 4 or at least 6 characters; answers 1 when it was
  // accepted and stored, 0 otherwise (nothing changes).
  [[nodiscard]] int SetTimeFromCheckedText(std::u16string_view text);

  friend bool operator==(const CDateTime& a, const CDateTime& b) { return a.Compare(b) == 0; }

 private:
  // Sets the cached text to `count` digits of FormatDigits from `start`.
  const CRefString& CacheDigits(int start, int count);

  CRefString m_text;  // the last text of GetDateText / GetHourMinuteText, or null
};

// At least 16 characters, the first 16 digits, a valid date and a time whose
// hours, minutes, seconds and hundredths are in 0..24, 0..60, 0..60, 0..99.
bool IsValidDateTimeText(std::u16string_view text);

}  // namespace qz
