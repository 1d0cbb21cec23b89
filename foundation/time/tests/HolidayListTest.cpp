/*
 * Tests three layers that build on one another: the date of Easter Sunday for a year, the matching
 * of one holiday pattern against a date text, and a list of such patterns filled from lines.
 * Patterns that start with @ depend on the Easter date, so they cannot match in a year without
 * one. The list tests run in order on a single list, and the expected counts include what earlier
 * steps added.
 */
#include "foundation/errors/ErrorTable.h"
#include "foundation/time/HolidayList.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

// The text is empty for a year without a computed Easter, as 1582 and 10000 show below.
std::u16string Easter(int year) {
  char16_t out[kDateTextChars];
  EasterSundayText(year, out);
  return out;
}

TEST(Easter, SundaysOfKnownYears) {
  const struct {
    int year;
    const char16_t* sunday;
  } cases[] = {{2024, u"20240331"}, {2025, u"20250420"}, {2000, u"20000423"}, {2038, u"20380425"},
               {1583, u"15830410"}, {2285, u"22850322"}, {1582, u""},        {10000, u""}};
  // Among the years are both ends of the possible range, 22 March in 2285 and 25 April in 2038.
  for (const auto& c : cases) EXPECT_EQ(Easter(c.year), c.sunday) << c.year;
}

TEST(HolidayPatterns, MatchAsTheirFormSays) {
  const struct {
    // Four forms occur: @ and a digit for a day tied to Easter, month-week-weekday with Sunday as
    // 0 and either - or / between, MMDD for every year, and YYYYMMDD for one date. An unknown
    // digit such as @6 matches nothing.
    const char16_t* pattern;
    const char16_t* date;
    bool matches;
  } cases[] = {
      {u"@1", u"20240331", true},
      {u"@4", u"20240329", true},   // Good Friday
      {u"@3", u"20240520", true},   // Whit Monday
      {u"@2", u"20240509", true},   // Ascension
      {u"@5", u"20240401", true},   // Easter Monday
      {u"@5", u"20240331", false},
      {u"@6", u"20240331", false},
      {u"@1", u"15820415", false},  // no Easter before 1583
      {u"05-2-0", u"20240512", true},  // second Sunday of May
      {u"05-2-0", u"20240505", false},
      {u"05/5/4", u"20240530", true},  // fifth Thursday of May 2024
      {u"02-5-4", u"20240229", true},  // fifth Thursday of February 2024
      {u"0501", u"20240501", true},
      {u"0501", u"20250501", true},
      {u"0501", u"20240502", false},
      {u"20240714", u"20240714", true},
      {u"20240714", u"20250714", false},
      {u"0714", u"00000714", false},   // year 0
      {u"0714", u"2024", false},
      {u"1225", u"2024a225", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HolidayPatternMatches(c.pattern, c.date), c.matches)
        << std::string(c.pattern, c.pattern + std::u16string_view(c.pattern).size());
  }
}

class HolidayListTest : public test::ProcessStateFixture {};

TEST_F(HolidayListTest, FilledFromLines) {
  CHolidayList list;
  // The second argument may be null when the caller does not want the text of a bad line.
  EXPECT_EQ(list.AddPatternLines(u"0101\r\n@1\r\n05-2-0\r\n0101", nullptr), 0);
  EXPECT_EQ(list.Count(), 3);  // the second 0101 is not added again
  list.AddPattern(u"2024071499");  // cut to 8 characters
  ASSERT_EQ(list.Count(), 4);
  // Patterns keep the order in which they were added, so the newest has the highest index.
  EXPECT_EQ(list.Pattern(3), u"20240714");
  EXPECT_TRUE(list.IsModified());
  EXPECT_TRUE(list.IsHoliday(u"20250101"));
  EXPECT_TRUE(list.IsHoliday(u"20240331"));
  EXPECT_TRUE(list.IsHoliday(u"20240714"));
  EXPECT_FALSE(list.IsHoliday(u"20240715"));

  CRefString bad;
  // Reading stops at the first bad line: "1111" is added, "123" is reported and "2222" is not
  // reached, which takes the count from 4 to 5.
  EXPECT_EQ(list.AddPatternLines(u"1111\r\n123\r\n2222", &bad), errors::kErrBadHolidayLine);
  EXPECT_EQ(std::u16string(bad.GetText()), u"123");
  EXPECT_EQ(list.Count(), 5);  // the lines before the bad one stay
  EXPECT_EQ(list.AddPatternLines(u"\r\n", &bad), errors::kErrBadHolidayLine);
  // Lines are not shortened: nine characters are an error here, although AddPattern above cuts its
  // argument to eight.
  EXPECT_EQ(list.AddPatternLines(u"202407149", &bad), errors::kErrBadHolidayLine);  // 9 characters
}

}  // namespace
}  // namespace qz
