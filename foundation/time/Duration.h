#pragma once
// A signed duration in milliseconds, with the part below the millisecond in
// nanoseconds (0..999,999) that counts where a duration is added to a CDateTime.
// Its digit text is an optional '-', the days (any number of digits), then
// HHMMSSmmm.
#include <cstdint>
#include <string_view>

namespace qz {

class CDateTime;

// Buffer of CDuration::Format: a sign, up to 13 digits of days, 9 digits, terminator.
inline constexpr int kDurationTextChars = 24;

// Answer of CDuration::SetFromDigits when fewer than 10 digits follow the sign.
inline constexpr int kErrTooFewDurationDigits = 112;

inline constexpr int64_t kMillisPerSecond = 1000;
inline constexpr int64_t kMillisPerMinute = 60000;
inline constexpr int64_t kMillisPerHour = 3600000;
inline constexpr int64_t kMillisPerDay = 86400000;

class CDuration {
 public:
  int64_t m_nMilliseconds = 0;
  uint32_t m_nSubMillis = 0;  // nanoseconds, 0..999,999

  CDuration() = default;
  explicit CDuration(int64_t milliseconds, uint32_t subMillis = 0)
      : m_nMilliseconds(milliseconds), m_nSubMillis(subMillis) {}

  // Each keeps the larger units and the part below its own unit (truncating
  // division) and puts the given count of its unit.
  void SetHours(int64_t h);
  void SetMinutes(int64_t m);
  void SetSeconds(int64_t s);
  void SetMilliseconds(int64_t ms);

  // The duration a - b: the milliseconds between them and the difference of their
  // parts below the millisecond (borrowing a millisecond when it is negative).
  // Answers 0, or 110 when either date is invalid (nothing changes then).
  [[nodiscard]] int SetBetween(const CDateTime& a, const CDateTime& b);

  // Writes days, HH, MM, SS and mmm of the absolute value, '-' first for a negative
  // duration, and a terminator into kDurationTextChars characters; answers the length.
  int Format(char16_t* out) const;
  // Reads an optional sign ('+', '-', U+FF0B, U+FF0D), then at least 10 digits:
  // days, HH, MM, SS, mmm. Answers 0, or 112 when fewer than 10 characters follow
  // the sign (nothing changes then).
  [[nodiscard]] int SetFromDigits(std::u16string_view text);
  // Reads the text from its end along a mask ("J" days, "HH", "MM", "SS", "LLL",
  // "LL", "L" for fractions of the second, "+" the place of a minus sign). Answers 0.
  [[nodiscard]] int SetFromMaskedText(std::u16string_view text, std::u16string_view mask);

  friend bool operator==(const CDuration& a, const CDuration& b) {
    return a.m_nMilliseconds == b.m_nMilliseconds && a.m_nSubMillis == b.m_nSubMillis;
  }
};

}  // namespace qz
