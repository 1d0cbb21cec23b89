/*
 * Covers a recurring time rule made of five bit sets, for months, days, weekdays, hours and
 * minutes. Field texts are parsed into bits and written back in a normal form; FindNext then looks
 * for the first moment at or after a start that the bits allow, and Matches judges a single
 * moment. The text tests reach the five fields through small switch helpers, so one table can mix
 * them. The search tests build complete rules with Rule and check that each moment found also
 * passes Matches.
 */
#include "foundation/time/ScheduledTimeRule.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/time/DateTime.h"
#include "foundation/testing/DateTimeText.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

using test::At;
using test::Text;

enum class Field { Months, Days, Weekdays, Hours, Minutes };

// Sets bit v for each value, so values must lie between 0 and 63. The 64-bit one is needed because
// minutes go up to 59, beyond the width of an int.
uint64_t Bits(std::initializer_list<int> values) {
  uint64_t bits = 0;
  for (int v : values) bits |= uint64_t{1} << v;
  return bits;
}

// On failure, code tells the reason and pos the index in the text where the trouble lies.
bool Parse(CScheduledTimeRule& rule, Field field, std::u16string_view text, int& code, int& pos) {
  switch (field) {
    case Field::Months: return rule.ParseMonths(text, code, pos);
    case Field::Days: return rule.ParseDays(text, code, pos);
    case Field::Weekdays: return rule.ParseWeekdays(text, code, pos);
    case Field::Hours: return rule.ParseHours(text, code, pos);
    default: return rule.ParseMinutes(text, code, pos);
  }
}

// Widens each field to 64 bits, so that all five can be compared with Bits.
uint64_t Get(const CScheduledTimeRule& rule, Field field) {
  switch (field) {
    case Field::Months: return rule.m_nMonths;
    case Field::Days: return rule.m_nDays;
    case Field::Weekdays: return rule.m_nWeekdays;
    case Field::Hours: return rule.m_nHours;
    default: return rule.m_nMinutes;
  }
}

std::u16string Format(const CScheduledTimeRule& rule, Field field) {
  CRefString out;
  switch (field) {
    case Field::Months: rule.FormatMonths(out); break;
    case Field::Days: rule.FormatDays(out); break;
    case Field::Weekdays: rule.FormatWeekdays(out); break;
    case Field::Hours: rule.FormatHours(out); break;
    default: rule.FormatMinutes(out); break;
  }
  // The characters are copied into the result before out is destroyed.
  return out.GetText();
}

class RuleTextTest : public test::ProcessStateFixture {};

TEST_F(RuleTextTest, FieldsReadAndWrittenBack) {
  struct Case {
    Field field;
    const char16_t* text;
    // Months count from bit 0 for January, while days, hours and minutes use their own number as
    // the bit. Sunday sets both 0 and 7, so either spelling gives the same set.
    uint64_t bits;
    const char16_t* written;  // null: the text itself
  } cases[] = {
      {Field::Months, u"*/3", Bits({0, 3, 6, 9}), nullptr},  // January, April, July, October
      {Field::Months, u"janvier-mars", Bits({0, 1, 2}), u"1,2,3"},
      {Field::Months, u"F\u00c9VRIER,Ao\u00fbt december", Bits({1, 7, 11}), u"2,8,12"},
      {Field::Months, u"*", 0xFFF, nullptr},
      {Field::Months, u"0", 0, u""},  // month 0 allows nothing
      {Field::Months, u"11-2", Bits({10, 11, 0, 1}), u"1,2,11,12"},
      {Field::Hours, u"22-2", Bits({22, 23, 0, 1, 2}), u"0,1,2,22,23"},
      {Field::Hours, u"22-2/2", Bits({22, 0, 2}), u"0,2,22"},  // the step runs on across the wrap
      {Field::Hours, u"*/6", Bits({0, 6, 12, 18}), nullptr},
      {Field::Hours, u"9/5", Bits({9, 14, 19}), u"9,14,19"},
      {Field::Hours, u"*", 0xFFFFFF, nullptr},
      {Field::Hours, u"1,,2\t3", Bits({1, 2, 3}), u"1,2,3"},
      {Field::Weekdays, u"7", Bits({0, 7}), u"0"},
      {Field::Weekdays, u"0", Bits({0, 7}), u"0"},
      {Field::Weekdays, u"lundi-vendredi", Bits({1, 2, 3, 4, 5}), u"1,2,3,4,5"},
      {Field::Weekdays, u"Saturday-monday", Bits({6, 0, 7, 1}), u"0,1,6"},
      {Field::Days, u"31", Bits({31}), nullptr},
      {Field::Days, u"*", 0xFFFFFFFF, nullptr},
      {Field::Days, u"1-3", Bits({1, 2, 3}), u"1,2,3"},
      {Field::Days, u"30-2", Bits({30, 31, 1, 2}), u"1,2,30,31"},
      {Field::Minutes, u"0", Bits({0}), u"00"},
      {Field::Minutes, u"0,30", Bits({0, 30}), u"*/30"},
      {Field::Minutes, u"*/15", Bits({0, 15, 30, 45}), nullptr},
      {Field::Minutes, u"5,59", Bits({5, 59}), nullptr},
      {Field::Minutes, u"*", (uint64_t{1} << 60) - 1, nullptr},
      {Field::Minutes, u"", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::u16string_view(c.text).size()));
    CScheduledTimeRule rule;
    int code = 0;
    int pos = 0;
    ASSERT_TRUE(Parse(rule, c.field, c.text, code, pos)) << code << " at " << pos;
    // Ranges may wrap round the end: hours 22-2/2 go 22, 0, 2, and days 30-2 skip the nonexistent
    // day 0. A single value with a step runs to the end of the field, so 9/5 gives 9, 14 and 19.
    EXPECT_EQ(Get(rule, c.field), c.bits);
    EXPECT_EQ(Format(rule, c.field), c.written ? c.written : c.text);
  }
}

TEST_F(RuleTextTest, ErrorsGiveCodeAndPosition) {
  struct Case {
    Field field;
    const char16_t* text;
    int code;
    int pos;
    // Items before the failing one stay in the rule: "5,24" keeps hour 5. In "5x" the bad
    // character comes before the item is complete, so nothing is kept.
    uint64_t bitsKept;
  } cases[] = {
      {Field::Months, u"jan-mar", kRuleErrUnknownName, 0, 0},  // a prefix of a name is no name
      {Field::Months, u"1,mars,foo", kRuleErrUnknownName, 7, Bits({0, 2})},
      {Field::Months, u"13", kRuleErrValueTooLarge, 0, 0},
      {Field::Months, u"*/7", kRuleErrValueTooLarge, 2, 0},
      {Field::Hours, u"5,24", kRuleErrValueTooLarge, 2, Bits({5})},
      {Field::Hours, u"99999999999999", kRuleErrValueTooLarge, 0, 0},
      {Field::Hours, u"5x", kRuleErrBadCharacter, 1, 0},
      {Field::Hours, u"*/0", kRuleErrValueTooLarge, 2, 0},
      {Field::Hours, u"1-", kRuleErrBadCharacter, 2, 0},
      {Field::Hours, u"mai", kRuleErrUnknownName, 0, 0},  // no names for hours
      {Field::Minutes, u"60", kRuleErrValueTooLarge, 0, 0},
      {Field::Weekdays, u"maisx", kRuleErrUnknownName, 0, 0},
      {Field::Weekdays, u"8", kRuleErrValueTooLarge, 0, 0},
      {Field::Days, u"#", kRuleErrBadCharacter, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::u16string_view(c.text).size()));
    CScheduledTimeRule rule;
    int code = 0;
    // Starts at -1 so that an expected position of 0 proves that the parser wrote it.
    int pos = -1;
    EXPECT_FALSE(Parse(rule, c.field, c.text, code, pos));
    EXPECT_EQ(code, c.code);
    // For a bad name or value this is the start of the item, 7 for "foo" in "1,mars,foo"; for a
    // step it is the number after the slash, and for a bad character that character itself.
    EXPECT_EQ(pos, c.pos);
    EXPECT_EQ(Get(rule, c.field), c.bitsKept);
  }
}

// A rule from its five field texts, evaluated on the wall clock given.
CScheduledTimeRule Rule(const char16_t* months, const char16_t* days, const char16_t* weekdays,
                        const char16_t* hours, const char16_t* minutes, int combination = 0) {
  CScheduledTimeRule rule;
  int code = 0;
  int pos = 0;
  EXPECT_TRUE(rule.ParseMonths(months, code, pos));
  EXPECT_TRUE(rule.ParseDays(days, code, pos));
  EXPECT_TRUE(rule.ParseWeekdays(weekdays, code, pos));
  EXPECT_TRUE(rule.ParseHours(hours, code, pos));
  EXPECT_TRUE(rule.ParseMinutes(minutes, code, pos));
  // 0 requires the day and the weekday to fit together, 1 is content with either. With the 13th
  // and Friday from 1 January 2024, that is the difference between 13 September and 5 January.
  rule.m_nDayCombination = combination;
  // Takes start and result as local clock time, so no time zone enters these searches. The UTC
  // test sets it back to 0.
  rule.m_nLocalTime = 1;
  return rule;
}

class RuleSearchTest : public test::ProcessStateFixture {};

TEST_F(RuleSearchTest, NextOccurrence) {
  struct Case {
    const char* name;
    CScheduledTimeRule rule;
    const char16_t* start;
    const char16_t* next;  // null: none within 100 years
  } cases[] = {
      {"29 February from 2025-03-01", Rule(u"2", u"29", u"*", u"0", u"0"), u"20250301", u"202802290000"},
      {"22-2/2 across midnight", Rule(u"*", u"*", u"*", u"22-2/2", u"0"), u"202405102230", u"202405110000"},
      {"the start itself", Rule(u"*", u"*", u"*", u"*", u"*"), u"202405101030", u"202405101030"},
      {"seconds of the start kept", Rule(u"*", u"*", u"*", u"*", u"*/15"), u"20240510100130250",
       u"20240510101530250"},
      {"no time: midnight of the next day", Rule(u"*", u"*", u"*", u"", u""), u"202405101000", u"202405110000"},
      {"day and weekday both (a Friday 13th)", Rule(u"*", u"13", u"friday", u"9", u"0"), u"20240101",
       u"202409130900"},
      {"day or weekday", Rule(u"*", u"13", u"friday", u"9", u"0", 1), u"20240101", u"202401050900"},
      {"weekdays before 2000 (1990-01-01 was a Monday)", Rule(u"*", u"*", u"monday", u"9", u"0"), u"198912300000",
       u"199001010900"},
      {"next month when the day has passed", Rule(u"*", u"1", u"*", u"8", u"30"), u"202401010831",
       u"202402010830"},
      {"next year", Rule(u"1", u"1", u"*", u"0", u"0"), u"202401010001", u"202501010000"},
      {"30 February never", Rule(u"2", u"30", u"*", u"0", u"0"), u"20240101", nullptr},
      {"hours without minutes match nothing", Rule(u"*", u"*", u"*", u"", u"5"), u"20240101", nullptr},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDateTime out;
    const bool found = c.rule.FindNext(At(c.start), out);
    ASSERT_EQ(found, c.next != nullptr);
    if (found) {
      EXPECT_EQ(Text(out), c.next);
      // Both functions must read the rule alike, so whatever the search finds has to pass the
      // single check.
      EXPECT_TRUE(c.rule.Matches(out));
    }
  }
}

TEST_F(RuleSearchTest, UtcStartsAreSearchedOnTheLocalClock) {
  // Default test zone: UTC+1, daylight time UTC+2 from the last Sunday of March
  // 02:00 to the last Sunday of October 03:00.
  CScheduledTimeRule rule = Rule(u"*", u"*", u"*", u"9", u"0");
  // Start and result are now UTC, while the hour in the rule still means the local clock.
  rule.m_nLocalTime = 0;
  CDateTime out;
  // In July 09:00 local time is two hours ahead of UTC, hence 07:00.
  ASSERT_TRUE(rule.FindNext(At(u"202407010000"), out));
  EXPECT_EQ(Text(out), u"202407010700");
  // 09:00 UTC in January is already 10:00 local, past the hour of the rule, so the answer is 09:00
  // local on the next day, 08:00 UTC.
  ASSERT_TRUE(rule.FindNext(At(u"202401150900"), out));
  EXPECT_EQ(Text(out), u"202401160800");
  // Without zone data the local clock cannot be worked out, and the search reports failure.
  Clock().zoneReadable = false;
  EXPECT_FALSE(rule.FindNext(At(u"202401150900"), out));
}

TEST_F(RuleSearchTest, MatchesChecksEveryField) {
  const CScheduledTimeRule rule = Rule(u"5", u"*", u"1-5", u"9-17", u"0,30");
  EXPECT_TRUE(rule.Matches(At(u"202405060930")));    // Monday
  // Each of the four failing moments breaks one field and fits the rest; 3 June 2024, for
  // instance, is a Monday, so the month alone rules it out.
  EXPECT_FALSE(rule.Matches(At(u"202405050930")));   // Sunday
  EXPECT_FALSE(rule.Matches(At(u"202405060945")));   // minute
  EXPECT_FALSE(rule.Matches(At(u"202405061830")));   // hour
  EXPECT_FALSE(rule.Matches(At(u"202406030930")));   // month
  // Hours with an empty minute field mean the full hour: 09:00 fits, 09:30 does not, and a search
  // from 09:01 has to wait until the next day.
  const CScheduledTimeRule fullHours = Rule(u"*", u"*", u"*", u"9", u"");
  EXPECT_TRUE(fullHours.Matches(At(u"202405060900")));
  EXPECT_FALSE(fullHours.Matches(At(u"202405060930")));
  CDateTime next;
  ASSERT_TRUE(fullHours.FindNext(At(u"202405060901"), next));
  EXPECT_EQ(Text(next), u"202405070900");
  EXPECT_TRUE(fullHours.Matches(next));
  // With hours and minutes both empty, any time on an allowed day matches, here Monday at 17:45.
  // FindNext treats such a rule differently and goes to the midnight of a following day, as the
  // table above shows.
  const CScheduledTimeRule wholeDays = Rule(u"*", u"*", u"1", u"", u"");
  EXPECT_TRUE(wholeDays.Matches(At(u"202405061745")));
}

}  // namespace
}  // namespace qz
