#pragma once
// Public holidays as a list of date patterns tested against YYYYMMDD date texts:
//   YYYYMMDD  that one date          MMDD      that day every year
//   MM?n?w    the n-th weekday w (0 = Sunday, n = 1..5) of month MM ('?' any
//             non-digit)
//   "@1" Easter Sunday, "@2" + 39 days, "@3" + 50 days, "@4" - 2 days, "@5" + 1 day
#include <cstdint>
#include <string_view>

#include "foundation/time/Date.h"
#include "foundation/strings/RefString.h"
#include "foundation/containers/TypedArray.h"
#include "foundation/errors/ErrorTable.h"

namespace qz {

// The longest pattern kept; longer texts are cut.
inline constexpr int kHolidayPatternChars = 8;
// A line of the list text that is no pattern.

struct CHolidayPattern {
  char16_t text[kHolidayPatternChars + 1];
};

// Easter Sunday of a Gregorian year (any year; the computation runs one full
// Easter cycle ahead so that every intermediate value is positive).
void EasterSunday(int year, int& month, int& day);
// "%04d%02d%02d" of Easter Sunday into kDateTextChars characters, or an empty text
// for years outside 1583..9999.
void EasterSundayText(int year, char16_t* out);

// Whether one pattern matches a date text.
bool HolidayPatternMatches(std::u16string_view pattern, std::u16string_view date);

class CHolidayList {
 public:
  CHolidayList() : m_patterns(8) {}

  // Sets the modified flag; adds the pattern (cut to 8 characters) unless an equal
  // text is already there.
  void AddPattern(std::u16string_view text);
  // Lines separated by CR LF; a line of 2 or of 4 to 8 characters is added, any
  // other line stops the filling: answers errors::kErrBadHolidayLine with that line in
  // `badLine`, else 0.
  [[nodiscard]] int32_t AddPatternLines(std::u16string_view text, CRefString* badLine);
  void Clear() {
    m_patterns.Destroy();
    m_bModified = 1;
  }

  bool IsHoliday(std::u16string_view date) const;

  int32_t Count() const { return m_patterns.Count(); }
  std::u16string_view Pattern(int32_t i) const { return TerminatedView(m_patterns[i].text); }
  bool IsModified() const { return m_bModified != 0; }
  void SetModified(bool modified) { m_bModified = modified ? 1 : 0; }

 private:
  CTypedArray<CHolidayPattern> m_patterns;
  int32_t m_bModified = 0;
};

}  // namespace qz
