// Rule field texts, holiday patterns and regular expressions from arbitrary bytes.
// The input is split at newlines into: months, days, weekdays, hours, minutes, a
// start YYYYMMDDHHMM, a holiday pattern, a date text, a pattern, a subject and a
// replacement format (bytes read as code page 1252). Checks: every field written
// back reads back to the same bits; a found next occurrence is not before the
// start and satisfies the rule; the regular expression never faults; the whole
// input read as a saved compiled expression loads or fails with a numbered error.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/time/DateTime.h"
#include "foundation/time/HolidayList.h"
#include "foundation/regex/Regex.h"
#include "foundation/time/ScheduledTimeRule.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/errors/XError.h"
#include "foundation/text/TextConversion.h"

namespace rules_regex_fuzz {

std::u16string Wide(const std::string& bytes) {
  std::u16string out;
  for (unsigned char c : bytes) out += qz::Cp1252ToUnicode(c);
  return out;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace rules_regex_fuzz

extern "C" int QzFuzz_rules_regex(const uint8_t* data, size_t size) {
  using namespace rules_regex_fuzz;
  if (size > 4096) return 0;
  std::vector<std::string> parts(11);
  size_t part = 0;
  for (size_t i = 0; i < size && part < parts.size(); ++i) {
    if (data[i] == '\n') {
      ++part;
    } else {
      parts[part] += static_cast<char>(data[i]);
    }
  }

  qz::CScheduledTimeRule rule;
  int code = 0;
  int pos = 0;
  static_cast<void>(rule.ParseMonths(Wide(parts[0]), code, pos));
  static_cast<void>(rule.ParseDays(Wide(parts[1]), code, pos));
  static_cast<void>(rule.ParseWeekdays(Wide(parts[2]), code, pos));
  static_cast<void>(rule.ParseHours(Wide(parts[3]), code, pos));
  static_cast<void>(rule.ParseMinutes(Wide(parts[4]), code, pos));
  {
    // Written and read again, each field gives the same bits.
    qz::CScheduledTimeRule again;
    qz::CRefString text;
    rule.FormatMonths(text);
    Check(again.ParseMonths(qz::TerminatedView(text.GetText()), code, pos) && again.m_nMonths == rule.m_nMonths);
    rule.FormatDays(text);
    Check(again.ParseDays(qz::TerminatedView(text.GetText()), code, pos) && again.m_nDays == rule.m_nDays);
    rule.FormatWeekdays(text);
    Check(again.ParseWeekdays(qz::TerminatedView(text.GetText()), code, pos) &&
          again.m_nWeekdays == rule.m_nWeekdays);
    rule.FormatHours(text);
    Check(again.ParseHours(qz::TerminatedView(text.GetText()), code, pos) && again.m_nHours == rule.m_nHours);
    rule.FormatMinutes(text);
    Check(again.ParseMinutes(qz::TerminatedView(text.GetText()), code, pos) && again.m_nMinutes == rule.m_nMinutes);
  }
  rule.m_nDayCombination = parts[5].size() % 2;
  rule.m_nLocalTime = 1;
  qz::CDateTime start;
  if (start.SetFromText(Wide(parts[5])) == 0 && start.m_date.IsValid()) {
    qz::CDateTime next;
    if (rule.FindNext(start, next)) {
      Check(next.Compare(start) >= 0);
      Check(rule.Matches(next));
    }
  }

  const std::u16string date = Wide(parts[7]);
  qz::HolidayPatternMatches(Wide(parts[6]), date);
  qz::CHolidayList holidays;
  static_cast<void>(holidays.AddPatternLines(Wide(parts[6]), nullptr));
  holidays.IsHoliday(date);

  // Stacked or nested repetitions make the engine's program grow exponentially (the
  // engine copies the repeated part for each one; a group of empty alternatives under
  // five of them takes it a quarter of a second to compile, under six two and a half),
  // and an interval copies its part as many times as its bound says, so patterns here
  // are short with four repetitions at most and one interval of bounds up to 255;
  // patterns come from developers.
  const std::string& pattern = parts[8];
  size_t repetitions = 0;
  for (char c : pattern) repetitions += (c == '*' || c == '+' || c == '?' || c == '{') ? 1 : 0;
  const size_t interval = pattern.find('{');
  size_t bound = 0;
  for (size_t i = interval == std::string::npos ? pattern.size() : interval + 1; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c < '0' || c > '9') {
      if (c != ',') break;
      bound = 0;
      continue;
    }
    bound = bound * 10 + size_t(c - '0');
    if (bound > 255) break;
  }
  if (pattern.size() <= 64 && interval == pattern.rfind('{') && repetitions <= 4 && bound <= 255) {
    qz::CRegex re;
    re.m_bEscapeInLists = static_cast<int32_t>(size & 1);
    const std::u16string subject = Wide(parts[9]);
    if (re.CompileNarrow(pattern, (size & 2) != 0) == 1) {
      for (int32_t p = 0; p <= static_cast<int32_t>(parts[9].size()) && p < 8; ++p) {
        const int32_t n = re.MatchAt(parts[9], p);
        Check(n == -1 || (n >= 0 && p + n <= static_cast<int32_t>(parts[9].size())));
        // The object answers as the engine itself does when asked for the groups too
        // (with a back reference to a group a repetition left unset, the engine can
        // answer otherwise when it is not).
        const int32_t length = static_cast<int32_t>(parts[9].size());
        re_registers groups{};
        const regoff_t direct = re_match_2(&re.m_pattern, nullptr, 0, parts[9].data(), length, p, &groups, length);
        std::free(groups.start);
        std::free(groups.end);
        Check(n == (direct >= 0 ? direct : -1));
      }
      re.ReplaceAll(subject, Wide(parts[10]));
    } else {
      Check(re.MatchAt(parts[9], 0) == qz::kRegexNotCompiled);
    }
  }
  {
    qz::CSerialStream stream;
    stream.SetLength(0);
    stream.Write(data, static_cast<uint32_t>(size));
    stream.Rewind();
    qz::CRegex loaded;
    try {
      static_cast<void>(loaded.LoadCompiled(stream, "a+"));
      Check(loaded.m_bCompiled == 0 || loaded.MatchAt("aa", 0) == 2);
    } catch (const qz::CXError&) {
      Check(loaded.m_bCompiled == 0);
    }
  }
  return 0;
}
