#pragma once
// A scheduled-time rule in the manner of a crontab line: five bit sets (months,
// days of the month, days of the week, hours, minutes), read from and written to
// texts field by field, tested against an instant and searched for its next
// occurrence. A bit n set means that value n is allowed.
#include <cstdint>
#include <string_view>

#include "foundation/strings/RefString.h"

namespace qz {

class CDateTime;

// Error codes of the field readers.
inline constexpr int kRuleErrUnknownName = 1;    // a letter that starts no known name
inline constexpr int kRuleErrValueTooLarge = 2;  // a number above the field's largest value
inline constexpr int kRuleErrBadCharacter = 3;   // an unexpected character after a value

// The name tables a field accepts.
enum class ERuleNames { None, Months, Weekdays };

// Reads one field text into `bits` (bits are added to what is there). Items are
// separated by a space, tab or comma; an item is "*", a value or a range "a-b"
// (a range with a > b wraps around), optionally followed by "/step" (every step-th
// value; a single value with a step runs up to the largest value). Values are
// decimal digits or, for months and weekdays, English or French names. Months
// are given 1..12 and set bit m-1; "*" covers 0..largest (months 1..12). For the
// weekday field bit 7 (a second Sunday) and bit 0 are made equal at the end.
// False with the error code and the position of the offending character; the
// bits read so far stay set.
[[nodiscard]] bool ParseRuleField(std::u16string_view text, uint64_t& bits, int largest, ERuleNames names,
                                  int& errorCode, int& errorPosition);

// "*" when bits 0..count-1 are all set; "*/s" for the smallest s in 2..count/2
// whose multiples are exactly the set bits; else the set bits (bit j written as
// first + j) in increasing order separated by ","; an empty text when no bit is set.
// `extraBit` (days: bit 31) is listed too and counts in the "*" and "*/s" tests.
void FormatRuleField(uint64_t bits, int first, int count, int extraBit, CRefString& out);
// "*", "*/s" (s in 2..30), "00" for minute 0 alone, or the list of minutes.
void FormatRuleMinutes(uint64_t minutes, CRefString& out);

class CScheduledTimeRule {
 public:
  uint32_t m_nMonths = 0;    // bit m-1 for month m
  uint32_t m_nDays = 0;      // bit d for day d ("*" also sets bit 0)
  uint32_t m_nWeekdays = 0;  // bit w, 0 = Sunday; bit 7 kept equal to bit 0
  uint32_t m_nHours = 0;     // bit h
  uint64_t m_nMinutes = 0;   // bit n (two 32-bit words, low first)
  int32_t m_nDayCombination = 0;  // 0: day and weekday must both match; else either
  int32_t m_nLocalTime = 0;       // 0: instants given to FindNext are UTC

  // The five field readers (each adds to its set; clear it first to replace).
  [[nodiscard]] bool ParseMonths(std::u16string_view text, int& errorCode, int& errorPosition);
  [[nodiscard]] bool ParseDays(std::u16string_view text, int& errorCode, int& errorPosition);
  [[nodiscard]] bool ParseWeekdays(std::u16string_view text, int& errorCode, int& errorPosition);
  [[nodiscard]] bool ParseHours(std::u16string_view text, int& errorCode, int& errorPosition);
  [[nodiscard]] bool ParseMinutes(std::u16string_view text, int& errorCode, int& errorPosition);

  void FormatMonths(CRefString& out) const;
  void FormatDays(CRefString& out) const;
  void FormatWeekdays(CRefString& out) const;
  void FormatHours(CRefString& out) const;
  void FormatMinutes(CRefString& out) const;

  bool HasTimeOfDay() const { return m_nHours != 0 || m_nMinutes != 0; }

  // The month, then the day (both sets or either, by the day combination), then,
  // when the rule has hours or minutes, both the hour and the minute of `when`
  // (hours without minutes allow minute 0 of those hours, as FindNext does).
  bool Matches(const CDateTime& when) const;
  bool MatchesDay(int year, int month, int day) const;

  // The first instant at or after start, to the minute (the start's seconds are
  // kept), that the rule allows; false when none lies within 100 years. Unless the
  // local-time flag is set, start and out are UTC and the rule is evaluated on the
  // local wall clock.
  bool FindNext(const CDateTime& start, CDateTime& out) const;
};

}  // namespace qz
