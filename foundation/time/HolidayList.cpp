/*
 * Decides whether a YYYYMMDD date text is a holiday by testing it against a list of short text
 * patterns. AddPatternLines cuts a CR LF text into lines and passes them to AddPattern, which
 * stores them without checking their meaning. IsHoliday later runs HolidayPatternMatches over the
 * stored texts until one fits, and there the length of a pattern decides how it is read.
 */
#include "foundation/errors/ErrorTable.h"
#include "foundation/time/HolidayList.h"

namespace qz {
namespace {

bool IsHolidayDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Day offsets of the Easter-relative feasts "@1" to "@5".
constexpr int kEasterOffsets[] = {0, 39, 50, -2, 1};

}  // namespace

void EasterSunday(int year, int& month, int& day) {
  // One full Easter cycle ahead keeps every intermediate value positive.
  const int64_t y = static_cast<int64_t>(year) + 5700000;
  const int64_t a = y % 19;
  const int64_t b = y / 100;
  const int64_t c = y % 100;
  const int64_t d = b / 4;
  const int64_t e = b % 4;
  const int64_t f = (b + 8) / 25;
  const int64_t g = (b - f + 1) / 3;
  const int64_t h = (19 * a + b - d - g + 15) % 30;
  const int64_t i = c / 4;
  const int64_t k = c % 4;
  const int64_t l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int64_t m = (a + 11 * h + 22 * l) / 451;
  // 114 is 3 * 31 + 21, so h + l = 0 gives March 22nd, the earliest Easter, and larger sums run on
  // into April. For 2024, h = 4, l = 5 and m = 0 give 123: month 3, day 30 + 1 = 31.
  month = static_cast<int>((h + l - 7 * m + 114) / 31);
  day = static_cast<int>((h + l - 7 * m + 114) % 31 + 1);
}

void EasterSundayText(int year, char16_t* out) {
  if (year < 1583 || year > 9999) {
    out[0] = 0;
    return;
  }
  int month = 0;
  int day = 0;
  EasterSunday(year, month, day);
  FormatDateDigits(out, year, month, day);
}

bool HolidayPatternMatches(std::u16string_view pattern, std::u16string_view date) {
  if (pattern == date) return true;
  if (pattern.size() == 8) return false;
  if (date.size() < 8) return false;
  for (size_t i = 0; i < 8; ++i) {
    if (!IsHolidayDigit(date[i])) return false;
  }
  const int year = ReadDecimalDigits(date, 0, 4);
  if (year == 0) return false;
  switch (pattern.size()) {
    case 2: {
      if (pattern[0] != u'@' || pattern[1] < u'1' || pattern[1] > u'5') return false;
      char16_t easter[kDateTextChars];
      EasterSundayText(year, easter);
      if (easter[0] == 0) return false;
      char16_t shifted[kDateTextChars];
      DateSet(shifted, date.substr(0, 8));
      // The date is moved back by the feast's offset and must then land on Easter: 20240509 minus
      // 39 days is 20240331, so "@2" matches. No offset leaves Easter's year, so the year of the
      // date picks the right Easter.
      if (!DateAddDays(shifted, -kEasterOffsets[pattern[1] - u'1'])) return false;
      return std::u16string_view(shifted, 8) == std::u16string_view(easter, 8);
    }
    case 4:
      return pattern == date.substr(4, 4);
    case 6: {
      if (!IsHolidayDigit(pattern[0]) || !IsHolidayDigit(pattern[1]) || IsHolidayDigit(pattern[2]) || !IsHolidayDigit(pattern[3]) ||
          IsHolidayDigit(pattern[4]) || !IsHolidayDigit(pattern[5])) {
        return false;
      }
      if (pattern.substr(0, 2) != date.substr(4, 2)) return false;
      const int n = pattern[3] - u'0';
      const int weekday = pattern[5] - u'0';
      if (DateDayOfWeek(date.substr(0, 8)) != weekday) return false;
      // Stepping back 7 days n - 1 times stays in the month, the n-th time leaves it.
      const int day = ReadDecimalDigits(date, 6, 2);
      // For "11-4-4", day 28 gives 28 - 21 = 7 and 28 - 28 = 0, so it is the fourth Thursday. n =
      // 5 means a real fifth one, not the last of the month.
      return n >= 1 && day - 7 * (n - 1) >= 1 && day - 7 * n < 1;
    }
    default:
      return false;
  }
}

void CHolidayList::AddPattern(std::u16string_view text) {
  m_bModified = 1;
  CHolidayPattern entry{};
  const size_t n = text.size() < kHolidayPatternChars ? text.size() : kHolidayPatternChars;
  for (size_t i = 0; i < n; ++i) entry.text[i] = text[i];
  const std::u16string_view cut(entry.text, n);
  for (int32_t i = 0; i < m_patterns.Count(); ++i) {
    if (Pattern(i) == cut) return;
  }
  m_patterns.Add(entry);
}

int32_t CHolidayList::AddPatternLines(std::u16string_view text, CRefString* badLine) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(u"\r\n", pos);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view line = text.substr(pos, end - pos);
    // Lines before a bad one stay added. An empty line counts as bad, but a CR LF at the very end
    // of the text does not start a new line.
    if (line.size() != 2 && (line.size() < 4 || line.size() > 8)) {
      if (badLine != nullptr) RequireRefOk(badLine->Assign(line.data(), static_cast<int32_t>(line.size())));
      return errors::kErrBadHolidayLine;
    }
    AddPattern(line);
    pos = end + 2;
  }
  return 0;
}

bool CHolidayList::IsHoliday(std::u16string_view date) const {
  for (int32_t i = 0; i < m_patterns.Count(); ++i) {
    if (HolidayPatternMatches(Pattern(i), date)) return true;
  }
  return false;
}

}  // namespace qz
