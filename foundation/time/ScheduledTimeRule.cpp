/*
 * Turns the text of schedule fields into bit sets, writes bit sets back as text, and finds the
 * times they describe. ParseRuleField reads one field and ORs its values into the bits it is
 * given, so a field must be zeroed before a new text replaces an old one. Bit 0 stands for January
 * in the months and for the value 0 in the other fields; Sunday has both bit 0 and bit 7 after
 * parsing. Matches tests one date and time against the sets, and FindNext searches forward from a
 * start, both using MatchesDay for the day and weekday fields.
 */
#include "foundation/time/ScheduledTimeRule.h"

#include <string>

#include "foundation/text/CaseTables1252.h"
#include "foundation/time/Date.h"
#include "foundation/time/DateTime.h"
#include "foundation/time/TimeZone.h"

namespace qz {
namespace {

struct CRuleName {
  const char16_t* name;  // lower case
  int value;
};

constexpr CRuleName kMonthNames[] = {
    {u"january", 1},   {u"janvier", 1},   {u"february", 2}, {u"f\u00e9vrier", 2}, {u"march", 3},
    {u"mars", 3},      {u"april", 4},     {u"avril", 4},    {u"may", 5},          {u"mai", 5},
    {u"june", 6},      {u"juin", 6},      {u"july", 7},     {u"juillet", 7},      {u"august", 8},
    {u"ao\u00fbt", 8}, {u"september", 9}, {u"septembre", 9}, {u"october", 10},    {u"octobre", 10},
    {u"november", 11}, {u"novembre", 11}, {u"december", 12}, {u"d\u00e9cembre", 12},
};

constexpr CRuleName kWeekdayNames[] = {
    {u"sunday", 0},   {u"dimanche", 0}, {u"monday", 1}, {u"lundi", 1},    {u"tuesday", 2},
    {u"mardi", 2},    {u"wednesday", 3}, {u"mercredi", 3}, {u"thursday", 4}, {u"jeudi", 4},
    {u"friday", 5},   {u"vendredi", 5}, {u"saturday", 6}, {u"samedi", 6},
};

bool IsSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u','; }
bool IsRuleDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The Latin-1 range lets accented names through; 0xD7 and 0xF7 are the multiplication and division
// signs inside it.
bool IsLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

// The name of the table that appears whole at `pos`, or -1.
int MatchName(std::u16string_view text, size_t pos, ERuleNames names, size_t& length) {
  const CRuleName* begin = nullptr;
  const CRuleName* end = nullptr;
  if (names == ERuleNames::Months) {
    begin = std::begin(kMonthNames);
    end = std::end(kMonthNames);
  } else if (names == ERuleNames::Weekdays) {
    begin = std::begin(kWeekdayNames);
    end = std::end(kWeekdayNames);
  }
  // With ERuleNames::None both pointers are null and the loop does not run. What follows the name
  // is left to CheckAfterValue: "mayor" matches "may" here and fails there on the "o".
  for (const CRuleName* entry = begin; entry != end; ++entry) {
    const std::u16string_view name(entry->name);
    if (text.size() - pos < name.size()) continue;
    size_t i = 0;
    while (i < name.size() && LowerCaseWide(text[pos + i]) == name[i]) ++i;
    if (i == name.size()) {
      length = name.size();
      return entry->value;
    }
  }
  return -1;
}

struct CFieldReader {
  std::u16string_view text;
  size_t pos;
  int largest;
  ERuleNames names;
  int errorCode;
  size_t errorPosition;

  bool Fail(int code, size_t at) {
    errorCode = code;
    errorPosition = at;
    return false;
  }

  // A value: digits or a name of the field's table.
  bool ReadValue(int& value) {
    const size_t start = pos;
    if (pos < text.size() && IsRuleDigit(text[pos])) {
      int64_t v = 0;
      while (pos < text.size() && IsRuleDigit(text[pos])) {
        // v stops growing once it is past `largest`, so a long run of digits cannot overflow, yet
        // the run is still consumed. With 59 as the limit, "123456" stops at 123.
        if (v <= largest) v = v * 10 + (text[pos] - u'0');
        ++pos;
      }
      if (v > largest) return Fail(kRuleErrValueTooLarge, start);
      value = static_cast<int>(v);
      return true;
    }
    if (pos < text.size() && IsLetter(text[pos])) {
      size_t length = 0;
      const int named = MatchName(text, pos, names, length);
      if (named < 0) return Fail(kRuleErrUnknownName, start);
      pos += length;
      value = named;
      return true;
    }
    return Fail(kRuleErrBadCharacter, start);
  }

  // The character after a value must end the item or continue it with `allowed`.
  bool CheckAfterValue(std::u16string_view allowed) {
    if (pos >= text.size() || IsSeparator(text[pos])) return true;
    if (allowed.find(text[pos]) != std::u16string_view::npos) return true;
    return Fail(kRuleErrBadCharacter, pos);
  }
};

// Months are shifted down by one, so December is bit 11. A value outside the range is dropped
// without an error: month 0 sets nothing, while 0 in the other fields sets bit 0.
void SetValue(uint64_t& bits, int value, ERuleNames names) {
  if (names == ERuleNames::Months) {
    if (value >= 1 && value <= 12) bits |= uint64_t{1} << (value - 1);
  } else if (value >= 0 && value < 64) {
    bits |= uint64_t{1} << value;
  }
}

}  // namespace

// Reads items parted by blanks, tabs or commas, each a star, a value or a range low-high, with an
// optional /step. The first error ends the reading; the items before it are already in `bits`, and
// errorCode and errorPosition are written only then.
bool ParseRuleField(std::u16string_view text, uint64_t& bits, int largest, ERuleNames names, int& errorCode,
                    int& errorPosition) {
  CFieldReader reader{text, 0, largest, names, 0, 0};
  const bool months = names == ERuleNames::Months;
  const bool days = names == ERuleNames::None && largest == 31;
  const bool weekdays = names == ERuleNames::Weekdays;
  // Where a wrapping range restarts, and the last value before it wraps.
  const int wrapLow = (months || days) ? 1 : 0;
  // Weekday runs wrap after 6, since 7 is Sunday again: 5-1 gives 5, 6, 0, 1.
  const int wrapHigh = weekdays ? 6 : largest;
  const int stepLimit = months ? 6 : largest;
  bool ok = true;
  while (reader.pos < text.size()) {
    if (IsSeparator(text[reader.pos])) {
      ++reader.pos;
      continue;
    }
    int low = 0;
    int high = 0;
    bool single = false;
    if (text[reader.pos] == u'*') {
      ++reader.pos;
      // For days this includes the value 0, which is no date but fills bit 0, so FormatDays sees a
      // full set and writes "*".
      low = months ? 1 : 0;
      high = largest;
      if (!reader.CheckAfterValue(u"/")) {
        ok = false;
        break;
      }
    } else {
      if (!reader.ReadValue(low) || !reader.CheckAfterValue(u"-/")) {
        ok = false;
        break;
      }
      high = low;
      single = true;
      if (reader.pos < text.size() && text[reader.pos] == u'-') {
        ++reader.pos;
        if (!reader.ReadValue(high) || !reader.CheckAfterValue(u"/")) {
          ok = false;
          break;
        }
        single = false;
      }
    }
    int step = 1;
    if (reader.pos < text.size() && text[reader.pos] == u'/') {
      ++reader.pos;
      const size_t stepStart = reader.pos;
      if (reader.pos >= text.size() || !IsRuleDigit(text[reader.pos])) {
        reader.Fail(kRuleErrBadCharacter, reader.pos);
        ok = false;
        break;
      }
      int64_t s = 0;
      while (reader.pos < text.size() && IsRuleDigit(text[reader.pos])) {
        if (s <= stepLimit) s = s * 10 + (text[reader.pos] - u'0');
        ++reader.pos;
      }
      // A step of 0 shares the error of a step that is too large; letting it pass would divide by
      // zero in take.
      if (s > stepLimit || s == 0) {
        reader.Fail(kRuleErrValueTooLarge, stepStart);
        ok = false;
        break;
      }
      if (!reader.CheckAfterValue(u"")) {
        ok = false;
        break;
      }
      step = static_cast<int>(s);
      // A single value with a step runs to the top of the field: minutes 5/15 give 5, 20, 35 and
      // 50.
      if (single) high = largest;
    }
    // Every step-th value of the run low..high, which wraps past the top.
    int index = 0;
    // index counts on across the wrap, so the step keeps its rhythm: minutes 50-10/15 take 50 and
    // then, 15 values on, 5.
    auto take = [&](int v) {
      if (index++ % step == 0) SetValue(bits, v, names);
    };
    if (low <= high) {
      for (int v = low; v <= high; ++v) take(v);
    } else {
      for (int v = low; v <= wrapHigh; ++v) take(v);
      for (int v = wrapLow; v <= high; ++v) take(v);
    }
  }
  if (weekdays) {
    if (bits & 0x81) bits |= 0x81;
  }
  if (!ok) {
    errorCode = reader.errorCode;
    errorPosition = static_cast<int>(reader.errorPosition);
  }
  return ok;
}

void FormatRuleField(uint64_t bits, int first, int count, int extraBit, CRefString& out) {
  uint64_t mask = (count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1);
  if (extraBit >= 0) mask |= uint64_t{1} << extraBit;
  const uint64_t considered = bits & mask;
  std::u16string text;
  if (considered == 0) {
    out.Empty();
    return;
  }
  if (considered == mask) {
    out.AssignText(u"*");
    return;
  }
  for (int s = 2; s <= count / 2; ++s) {
    uint64_t expected = 0;
    for (int j = 0; j < count; j += s) expected |= uint64_t{1} << j;
    if (extraBit >= 0 && extraBit % s == 0) expected |= uint64_t{1} << extraBit;
    if (considered == expected) {
      text = u"*/" + std::u16string(1, static_cast<char16_t>(u'0' + s / 10));
      if (s < 10) text.pop_back();
      text += static_cast<char16_t>(u'0' + s % 10);
      RequireRefOk(out.Assign(text.data(), static_cast<int32_t>(text.size())));
      return;
    }
  }
  for (int j = 0; j < 64; ++j) {
    if (!(considered & (uint64_t{1} << j))) continue;
    if (!text.empty()) text += u',';
    const int v = first + j;
    if (v >= 10) text += static_cast<char16_t>(u'0' + v / 10);
    text += static_cast<char16_t>(u'0' + v % 10);
  }
  RequireRefOk(out.Assign(text.data(), static_cast<int32_t>(text.size())));
}

void FormatRuleMinutes(uint64_t minutes, CRefString& out) {
  const uint64_t considered = minutes & ((uint64_t{1} << 60) - 1);
  // Minute 0 alone is the full hour and is written with two digits; ParseMinutes reads "00" back
  // as 0.
  if (considered == 1) {
    out.AssignText(u"00");
    return;
  }
  FormatRuleField(considered, 0, 60, -1, out);
}

namespace {
// The bits the field already holds go in and come back with the new ones, even when the parse
// fails. Values go up to 31 here, so nothing is lost in the narrowing.
bool ParseInto32(std::u16string_view text, uint32_t& field, int largest, ERuleNames names, int& code, int& pos) {
  uint64_t bits = field;
  const bool ok = ParseRuleField(text, bits, largest, names, code, pos);
  field = static_cast<uint32_t>(bits);
  return ok;
}
}  // namespace

bool CScheduledTimeRule::ParseMonths(std::u16string_view text, int& errorCode, int& errorPosition) {
  return ParseInto32(text, m_nMonths, 12, ERuleNames::Months, errorCode, errorPosition);
}
bool CScheduledTimeRule::ParseDays(std::u16string_view text, int& errorCode, int& errorPosition) {
  return ParseInto32(text, m_nDays, 31, ERuleNames::None, errorCode, errorPosition);
}
bool CScheduledTimeRule::ParseWeekdays(std::u16string_view text, int& errorCode, int& errorPosition) {
  return ParseInto32(text, m_nWeekdays, 7, ERuleNames::Weekdays, errorCode, errorPosition);
}
bool CScheduledTimeRule::ParseHours(std::u16string_view text, int& errorCode, int& errorPosition) {
  return ParseInto32(text, m_nHours, 23, ERuleNames::None, errorCode, errorPosition);
}
bool CScheduledTimeRule::ParseMinutes(std::u16string_view text, int& errorCode, int& errorPosition) {
  return ParseRuleField(text, m_nMinutes, 59, ERuleNames::None, errorCode, errorPosition);
}

void CScheduledTimeRule::FormatMonths(CRefString& out) const { FormatRuleField(m_nMonths, 1, 12, -1, out); }
void CScheduledTimeRule::FormatDays(CRefString& out) const { FormatRuleField(m_nDays, 0, 31, 31, out); }
void CScheduledTimeRule::FormatWeekdays(CRefString& out) const { FormatRuleField(m_nWeekdays, 0, 7, -1, out); }
void CScheduledTimeRule::FormatHours(CRefString& out) const { FormatRuleField(m_nHours, 0, 24, -1, out); }
void CScheduledTimeRule::FormatMinutes(CRefString& out) const { FormatRuleMinutes(m_nMinutes, out); }

// With m_nDayCombination 0 both the day and the weekday must be in their sets, so an empty set
// matches no day; otherwise one of them is enough. `day` must be below 32 for the shift to be
// valid.
bool CScheduledTimeRule::MatchesDay(int year, int month, int day) const {
  const bool dayBit = (m_nDays >> day) & 1u;
  // Weekdays come from the dates' own day numbers, valid for every year.
  const bool weekdayBit = (m_nWeekdays >> CDate(year, month, day).DayOfWeek()) & 1u;
  return m_nDayCombination == 0 ? (dayBit && weekdayBit) : (dayBit || weekdayBit);
}

bool CScheduledTimeRule::Matches(const CDateTime& when) const {
  const int month = when.m_date.m_nMonth;
  if (month < 1 || month > 12 || !((m_nMonths >> (month - 1)) & 1u)) return false;
  if (!MatchesDay(when.m_date.m_nYear, month, when.m_date.m_nDay)) return false;
  if (!HasTimeOfDay()) return true;
  const uint32_t minutes = when.m_nMilliseconds / static_cast<uint32_t>(kMillisPerMinute);
  // Hours without minutes mean the full hours, as the search takes them.
  const bool minuteMatches = m_nMinutes == 0 ? minutes % 60 == 0 : ((m_nMinutes >> (minutes % 60)) & 1u) != 0;
  return ((m_nHours >> (minutes / 60)) & 1u) && minuteMatches;
}

// Finds the first matching minute at or after `start`, in local time, working down from month to
// day, hour and minute. Whenever a larger unit moves, the smaller ones go back to their lowest
// value, and `continue` tests again from the month.
bool CScheduledTimeRule::FindNext(const CDateTime& start, CDateTime& out) const {
  // Hours without minutes never match a time, nor minutes without hours.
  if (m_nMonths == 0 || (m_nHours == 0 && m_nMinutes != 0)) return false;
  CDateTime local = start;
  if (m_nLocalTime == 0 && !UtcToLocalDateTime(start, local)) return false;
  if (!local.m_date.IsValid()) return false;
  // The seconds and below of the start are kept in the answer.
  const uint32_t belowMinute = local.m_nMilliseconds % static_cast<uint32_t>(kMillisPerMinute);
  int year = local.m_date.m_nYear;
  int month = local.m_date.m_nMonth - 1;  // 0..11
  int day = local.m_date.m_nDay;
  int hour = static_cast<int>(local.m_nMilliseconds / kMillisPerHour);
  int minute = static_cast<int>(local.m_nMilliseconds / kMillisPerMinute % 60);
  // Ends the search for sets that no date meets, such as February 30th, after 100 years or at year
  // 9999.
  const int lastYear = year + 100 > 9999 ? 9999 : year + 100;

  auto nextMonth = [&] {
    ++month;
    day = 1;
    hour = minute = 0;
  };
  auto nextDay = [&] {
    ++day;
    hour = minute = 0;
  };
  for (;;) {
    // Month step.
    while (month < 12 && !((m_nMonths >> month) & 1u)) {
      ++month;
      day = 1;
      hour = minute = 0;
    }
    if (month >= 12) {
      if (++year > lastYear) return false;
      month = 0;
      day = 1;
      hour = minute = 0;
      continue;
    }
    // Day step.
    const int length = DaysInMonth(month + 1, year);
    const int firstDay = day;
    while (day <= length && !MatchesDay(year, month + 1, day)) ++day;
    if (day > length) {
      nextMonth();
      continue;
    }
    if (day != firstDay) hour = minute = 0;
    // Time step.
    if (!HasTimeOfDay()) {
      // A rule without a time stops only at 00:00, so a start at 10:00 passes on to the next
      // matching day.
      if (hour == 0 && minute == 0) break;
      nextDay();
      if (day > length) nextMonth();
      continue;
    }
    const int firstHour = hour;
    while (hour < 24 && !((m_nHours >> hour) & 1u)) ++hour;
    if (hour >= 24) {
      nextDay();
      if (day > length) nextMonth();
      continue;
    }
    if (hour != firstHour) minute = 0;
    if (m_nMinutes == 0) {
      if (minute == 0) break;
      ++hour;
      minute = 0;
      if (hour >= 24) {
        nextDay();
        if (day > length) nextMonth();
      }
      continue;
    }
    while (minute < 60 && !((m_nMinutes >> minute) & 1ull)) ++minute;
    if (minute >= 60) {
      // No minute is left in this hour. With hour 9 and minutes 0 and 30, a start at 09:45 moves
      // to hour 10, runs out of hours and ends at 09:00 on the next matching day.
      ++hour;
      minute = 0;
      if (hour >= 24) {
        nextDay();
        if (day > length) nextMonth();
      }
      continue;
    }
    break;
  }
  CDateTime found;
  found.m_date = CDate(year, month + 1, day);
  found.m_nMilliseconds = static_cast<uint32_t>(hour * kMillisPerHour + minute * kMillisPerMinute) + belowMinute;
  found.m_nSubMillis = local.m_nSubMillis;
  // The search ran in local time, so a UTC rule needs its answer converted back, and a failed
  // conversion fails the search.
  if (m_nLocalTime == 0) return LocalToUtcDateTime(found, out);
  out = found;
  return true;
}

}  // namespace qz
