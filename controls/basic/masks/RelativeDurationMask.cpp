/*
 * Writes a stored date or date-time as a phrase measured from the present. FormatValue parses the
 * value, reads the clock and sets the day count, the millisecond difference and the past flag.
 * From these ChooseCaption picks a caption and fills the unit values, which ReplaceUnitTokens then
 * adjusts to the units the caption shows. ExpandUnitInserts writes the numbers, and the base class
 * formats the result as if it were the mask. The steps share member state and must run in this
 * order.
 */
#include "controls/basic/masks/MaskText.h"
#include "controls/basic/masks/RelativeDurationMask.h"

#include <algorithm>
#include <string>

#include "controls/basic/masks/DurationMask.h"
#include "foundation/core/SystemVersion.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTexts.h"

namespace qz {
using masks::EqualsNoCase;
using masks::IsAsciiLetter;
using masks::IsDigit;

namespace {


constexpr std::u16string_view kWorkingFormat = u"YYYYMMDDHHmmSS";

// A unit may have two spellings, such as RJJ and RDD. Matching is case-sensitive, which keeps RMM
// (months) apart from Rmm (minutes).
struct CUnitToken {
  std::u16string_view text;
  ERelativeUnit unit;
};
constexpr CUnitToken kUnitTokens[] = {
    {u"RAA", kUnitYears}, {u"RYY", kUnitYears}, {u"RMM", kUnitMonths}, {u"RWW", kUnitWeeks},
    {u"RJJ", kUnitDays},  {u"RDD", kUnitDays},  {u"RHH", kUnitHours}, {u"Rmm", kUnitMinutes},
    {u"RSS", kUnitSeconds},
};

bool HasUnit(std::u16string_view caption, ERelativeUnit unit) {
  for (const CUnitToken& token : kUnitTokens) {
    if (token.unit == unit && caption.find(token.text) != std::u16string_view::npos) return true;
  }
  return false;
}

void ReplaceUnit(std::u16string& caption, ERelativeUnit unit, bool xp) {
  // Days have the value 3, so they become "%4!I64d!", or "%7!I64d!" in the XP numbering. Seconds
  // reach 13 there, hence the two-digit case.
  const int number = xp ? 2 * unit + 1 : unit + 1;
  std::u16string insert = u"%";
  if (number >= 10) insert.push_back(static_cast<char16_t>(u'0' + number / 10));
  insert.push_back(static_cast<char16_t>(u'0' + number % 10));
  insert += u"!I64d!";
  for (const CUnitToken& token : kUnitTokens) {
    if (token.unit != unit) continue;
    size_t pos = 0;
    while ((pos = caption.find(token.text, pos)) != std::u16string::npos) {
      caption.replace(pos, token.text.size(), insert);
      pos += insert.size();
    }
  }
}

int64_t Magnitude(int64_t v) { return v < 0 ? -v : v; }

// The day number of the Monday of the date's week (Sunday is the seventh day).
int32_t MondayOf(const CDate& date) {
  return DayNumberOrZero(date) - (date.DayOfWeek() + 6) % 7;
}

// Whole calendar months from `from` to `to` (from <= to): a month not yet completed
// does not count; `restDays` are the days left after them.
void CalendarMonths(const CDateTime& from, const CDateTime& to, int64_t& months, int64_t& restDays) {
  months = (static_cast<int64_t>(to.m_date.m_nYear) - from.m_date.m_nYear) * 12 + to.m_date.m_nMonth -
           from.m_date.m_nMonth;
  // From 15 March to 10 May the month numbers differ by 2, but day 10 comes before day 15, so one
  // month counts and 25 days remain from 15 April. On equal days the time of day decides.
  if (months > 0 && (to.m_date.m_nDay < from.m_date.m_nDay ||
                     (to.m_date.m_nDay == from.m_date.m_nDay && to.m_nMilliseconds < from.m_nMilliseconds))) {
    --months;
  }
  if (months < 0) months = 0;
  CDate reached = from.m_date;
  restDays = 0;
  if (!reached.AddMonths(static_cast<int32_t>(months))) return;
  int32_t days = 0;
  if (DaysBetween(to.m_date, reached, days)) {
    if (to.m_nMilliseconds < from.m_nMilliseconds && days > 0) --days;
    restDays = std::max(days, 0);
  }
}

}  // namespace

void ExpandUnitInserts(std::u16string_view caption, const std::array<int64_t, kUnitCount>& units, bool xp,
                       std::u16string& out) {
  out.clear();
  size_t i = 0;
  while (i < caption.size()) {
    if (caption[i] == u'%') {
      // "%" digits "!I64d!": a unit insert when the number names one of the values.
      size_t j = i + 1;
      int number = 0;
      while (j < caption.size() && IsDigit(caption[j]) && j - i <= 2) number = number * 10 + (caption[j++] - u'0');
      constexpr std::u16string_view kSuffix = u"!I64d!";
      // At most two digits are read, so "%123!I64d!" fails this test and is copied as text.
      if (j > i + 1 && caption.compare(j, kSuffix.size(), kSuffix) == 0) {
        int unit = -1;
        if (xp) {
          // Only odd numbers name a value here: 7 gives (7 - 1) / 2 = 3, the days.
          if (number % 2 == 1 && number <= 2 * kUnitCount - 1) unit = (number - 1) / 2;
        } else if (number >= 1 && number <= kUnitCount) {
          unit = number - 1;
        }
        if (unit >= 0) {
          for (char c : std::to_string(units[static_cast<size_t>(unit)])) out.push_back(static_cast<char16_t>(c));
          i = j + kSuffix.size();
          continue;
        }
      }
    }
    out.push_back(caption[i++]);
  }
}

// ReplaceUnitTokens numbers the inserts by this answer and ExpandUnitInserts reads them by it; if
// the two differed, numbers would land under the wrong units.
bool CRelativeDurationMask::UsesXpInsertNumbering() {
  return IsWindowsVersionAtLeast(5, 1) && !IsWindowsVersionAtLeast(5, 2) && !IsWindowsVersionAtLeast(6, 0);
}

CRelativeDurationMask::CRelativeDurationMask(std::u16string_view maskText, const char16_t* storageFormat)
    : CDateTimeMask(maskText, true, storageFormat) {
  std::u16string lines;
  if (!GetMessageText(gModuleErrorSource, kRelativeCaptionsMessage, lines)) lines.clear();
  size_t start = 0;
  // Each line is one caption: missing lines leave their captions empty and surplus lines are
  // ignored.
  for (int32_t i = 0; i < kRelativeCaptionCount && start <= lines.size(); ++i) {
    size_t end = lines.find(u'\n', start);
    if (end == std::u16string::npos) end = lines.size();
    m_captions[static_cast<size_t>(i)] = lines.substr(start, end - start);
    start = end + 1;
  }
}

void CRelativeDurationMask::SetLocale(IHostLocale* locale, uint32_t flags, int32_t codePage) {
  if (locale && locale->GetVersion() > 6) {
    for (int32_t i = 0; i < kRelativeCaptionCount; ++i) {
      // A null caption keeps the text already there, so a locale can replace just some of them.
      if (const char16_t* caption = locale->GetRelativeCaption(i)) {
        m_captions[static_cast<size_t>(i)].assign(BoundedLocaleText(caption));
      }
    }
  }
  CDateTimeMask::SetLocale(locale, flags, codePage);
}

// Indexes run from the distant past (0) to the distant future (22), with 11 for the present
// moment. The value, the present, both differences and the past flag must be set first.
int32_t CRelativeDurationMask::ChooseCaption() {
  // These are calendar differences, not elapsed time: 31 December and 1 January are one year and
  // one month apart. Weeks likewise compare Mondays, so a Sunday and the day after it are one week
  // apart.
  const int64_t years = Magnitude(static_cast<int64_t>(m_now.m_date.m_nYear) - m_value.m_date.m_nYear);
  const int64_t months = Magnitude((static_cast<int64_t>(m_now.m_date.m_nYear) - m_value.m_date.m_nYear) * 12 +
                                   m_now.m_date.m_nMonth - m_value.m_date.m_nMonth);
  const int64_t weeks = Magnitude(static_cast<int64_t>(MondayOf(m_now.m_date)) - MondayOf(m_value.m_date)) / 7;
  const int64_t seconds = Magnitude(m_nMilliseconds) / 1000;
  const int64_t minutes = seconds / 60;
  const int64_t hours = minutes / 60;
  m_units = {years, months, weeks, m_nDays, hours, minutes, seconds};
  const bool past = m_bPast;
  // Tested before the shorter spans because crossing midnight is enough: 23:55 seen at 00:05 gives
  // caption 7, not the minutes caption.
  if (m_nDays == 1) return past ? 7 : 15;
  if (seconds == 0) return 11;
  if (seconds < 60) return past ? 10 : 12;
  if (minutes < 60) return past ? 9 : 13;
  if (hours < 24) return past ? 8 : 14;
  if (m_nDays > 1 && weeks == 0) return past ? 6 : 16;
  if (weeks == 1) return past ? 5 : 17;
  if (months == 0) return past ? 4 : 18;
  if (months == 1) return past ? 3 : 19;
  if (years == 0) return past ? 2 : 20;
  if (years == 1) return past ? 1 : 21;
  return past ? 0 : 22;
}

bool CRelativeDurationMask::ReplaceUnitTokens(std::u16string& caption) {
  const bool xp = UsesXpInsertNumbering();
  const CDateTime& from = m_bPast ? m_value : m_now;
  const CDateTime& to = m_bPast ? m_now : m_value;
  const int64_t ms = m_nMilliseconds;
  ERelativeUnit deciding = kUnitSeconds;
  bool hasToken = false;
  for (int u = kUnitYears; u < kUnitCount; ++u) {
    if (HasUnit(caption, static_cast<ERelativeUnit>(u))) {
      deciding = static_cast<ERelativeUnit>(u);
      hasToken = true;
      break;
    }
  }
  const ERelativeUnit next = static_cast<ERelativeUnit>(std::min<int>(deciding + 1, kUnitSeconds));
  // Only the largest unit in the caption and the one right below it are replaced; with RAA and RJJ
  // but no RMM, the RJJ is left untouched here.
  const bool hasNext = hasToken && deciding != kUnitSeconds && HasUnit(caption, next);
  int64_t months = 0;
  int64_t restDays = 0;
  switch (hasToken ? deciding : kUnitMinutes) {
    case kUnitYears:
      // With years alone, the calendar difference from ChooseCaption stands. With months beside
      // them both come from completed months, so 14 months give 1 and 2.
      if (hasNext) {
        CalendarMonths(from, to, months, restDays);
        m_units[kUnitYears] = months / 12;
        m_units[kUnitMonths] = months % 12;
        m_units[kUnitWeeks] = restDays / 7;
        m_units[kUnitDays] = restDays % 7;
      }
      break;
    case kUnitMonths:
      if (hasNext) {
        CalendarMonths(from, to, months, restDays);
        m_units[kUnitMonths] = months;
        m_units[kUnitWeeks] = restDays / 7;
        m_units[kUnitDays] = restDays % 7;
      }
      break;
    case kUnitWeeks:
      // Ten days give 1 week and 3 days. Without a day token the Monday-based count from
      // ChooseCaption is kept.
      if (hasNext) {
        m_units[kUnitWeeks] = m_nDays / 7;
        m_units[kUnitDays] = m_nDays % 7;
      }
      break;
    case kUnitDays:
      m_units[kUnitDays] = m_nDays;
      m_units[kUnitHours] = Magnitude((ms % kMillisPerDay) / kMillisPerHour);
      break;
    case kUnitHours:
      // Whole days are folded into the hours: 95,400,000 ms is 1 * 24 + 2 = 26 hours, and the next
      // line gives 30 minutes.
      m_units[kUnitHours] = Magnitude(ms / kMillisPerDay) * 24 + Magnitude((ms % kMillisPerDay) / kMillisPerHour);
      m_units[kUnitMinutes] = Magnitude((ms % kMillisPerHour) / kMillisPerMinute);
      break;
    default:
      m_units[kUnitMinutes] = Magnitude(ms / kMillisPerMinute);
      m_units[kUnitSeconds] = Magnitude((ms % kMillisPerMinute) / kMillisPerSecond);
      break;
  }
  if (hasToken) {
    ReplaceUnit(caption, deciding, xp);
    if (hasNext) ReplaceUnit(caption, next, xp);
  }
  // 0 and 1 count as singular. Without a unit token, the seconds left after whole minutes decide.
  return m_units[hasToken ? deciding : kUnitSeconds] >= 2;
}

void CRelativeDurationMask::FormatValue(std::u16string_view stored, std::u16string& out, CElement* owner) {
  (void)owner;
  // Every failed step below returns with the stored text as the answer.
  out.assign(stored);
  // The stored value in the working form "YYYYMMDDHHmmSS".
  CMaskDateFields fields;
  Parse(stored, ParseMask(m_sStorageFormat), fields);
  std::u16string working;
  CDateTimeMask::Format(fields, ParseMask(kWorkingFormat, EMaskRows::kAll), working);
  if (working.size() < 8 || working.size() > 16) return;
  if (!m_value.m_date.SetFromText(std::u16string_view(working).substr(0, 8))) return;
  std::u16string time = working.substr(8, 8);
  // A value with no time part becomes "00000000", that is midnight.
  time.resize(8, u'0');
  std::replace(time.begin(), time.end(), u'_', u'0');
  uint32_t ms = 0;
  if (!ParseTimeOfDay(time, ms)) return;
  m_value.m_nMilliseconds = ms;
  m_value.m_nSubMillis = 0;
  m_now = CDateTime();
  m_now.SetNow();
  m_now.m_nSubMillis = 0;
  int32_t days = 0;
  if (!DaysBetween(m_value.m_date, m_now.m_date, days)) return;
  m_nDays = days < 0 ? -static_cast<int64_t>(days) : days;
  // When the storage format has no time, today cannot be told more finely than the day, so caption
  // 23 is returned as it stands, with no tokens expanded.
  if (m_nDays == 0 && !IsDateTimeStorageFormat(m_sStorageFormat) && kRelativeCaptionCount > 22) {
    out = m_captions[23];
    return;
  }
  if (CDateTime::DiffMilliseconds(m_value, m_now, m_nMilliseconds) != 0) return;
  m_bPast = m_value.Compare(m_now) < 0;
  std::u16string caption = m_captions[static_cast<size_t>(ChooseCaption())];

  std::u16string padded(stored);
  if (padded.size() >= 8 && padded.size() < 16) padded.resize(16, u'0');
  const bool plural = ReplaceUnitTokens(caption);
  // The search starts at 1, so a "(s)" that opens the caption is left alone. "jour(s)" becomes
  // "jours" for a plural and "jour" otherwise.
  for (size_t s = caption.find(u"(s)", 1); s != std::u16string::npos; s = caption.find(u"(s)", s)) {
    caption.replace(s, 3, plural ? u"s" : u"");
    s += plural ? 1 : 0;
  }
  std::u16string expanded;
  ExpandUnitInserts(caption, m_units, UsesXpInsertNumbering(), expanded);
  // The caption stands in for the mask text for one writing of the value.
  std::u16string saved = m_sMaskText;
  SetMaskText(std::move(expanded));
  FormatValueWithFlags(padded, out, 0);
  SetMaskText(std::move(saved));
}

}  // namespace qz
