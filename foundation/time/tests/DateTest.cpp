/*
 * Pins down the calendar rules behind the date functions: a running day number, with Julian dates
 * up to 4 October 1582 and Gregorian ones from the 15th. The first tests turn dates into day
 * numbers and back; later ones go through CDate's setters and arithmetic, the text parsers, and
 * the helpers that edit a date held as digits in a char16_t buffer. The tests share no variables,
 * but inside a test many steps start from the value the step before left behind, so their order
 * matters.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <string>

#include "foundation/time/Date.h"
#include "foundation/testing/TestClock.h"

namespace qz {
namespace {

// Builds a string so that EXPECT_EQ compares characters; two raw char16_t pointers would be
// compared by address.
std::u16string Text(const char16_t* buf) { return std::u16string(TerminatedView(buf)); }

TEST(DayNumbers, KnownDatesWeekdaysAndJulianDayNumbers) {
  struct Case {
    int year, month, day;
    // Days counted so that 1800-01-01 is 1. Earlier dates run through 0 (1799-12-31) into negative
    // numbers, so a negative value is no error.
    int32_t number;
    int weekday;  // 0 = Sunday
  } cases[] = {
      {1800, 1, 1, 1, 3},
      {1970, 1, 1, 62092, 4},
      {9999, 12, 31, 2994988, 5},
      {1582, 10, 4, -79336, 4},   // last Julian day, a Thursday
      {1582, 10, 15, -79335, 5},  // first Gregorian day, a Friday
      {2000, 1, 1, 73049, 6},
      {1900, 1, 1, 36525, 1},
      {1899, 12, 31, 36524, 0},
      {1776, 7, 4, -8580, 4},
      {1492, 10, 12, -112200, 5},  // Julian
      {1066, 10, 14, -267795, 6},  // Julian
      {1, 1, 1, -657072, 6},       // Julian 0001-01-01, a Saturday
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    int32_t n = 0;
    ASSERT_TRUE(DayNumber(c.day, c.month, c.year, true, n));
    EXPECT_EQ(n, c.number);
    const CDate date(c.year, c.month, c.day);
    EXPECT_EQ(date.DayOfWeek(), c.weekday);
    // The two counts differ by a constant: for 1970-01-01, 62092 + 2378496 = 2440588.
    EXPECT_EQ(date.GetJulianDayNumber(), c.number + 2378496);
    CDate back;
    ASSERT_TRUE(DateFromDayNumber(n, back));
    EXPECT_EQ(back, date);
  }
  // The well-known Julian Day Numbers of the reform and of the Unix epoch.
  EXPECT_EQ(CDate(1582, 10, 4).GetJulianDayNumber(), 2299160);
  EXPECT_EQ(CDate(1582, 10, 15).GetJulianDayNumber(), 2299161);
  EXPECT_EQ(CDate(1970, 1, 1).GetJulianDayNumber(), 2440588);
}

// Every day of the calendar; under the sanitizers every eleventh day and the last one
// (the sweep's length checks the arithmetic, not memory use).
TEST(DayNumbers, EveryDayRoundTripsAndFollowsThePreviousOne) {
#ifdef QZ_SANITIZER_TEST_SIZES
  constexpr int32_t kStep = 11;
#else
  constexpr int32_t kStep = 1;
#endif
  CDate previous;
  int32_t first = 0;
  ASSERT_TRUE(DayNumber(1, 1, 1, true, first));
  // std::min makes the last step land exactly on kLastDayNumber, whatever the step size. From
  // there the loop must go to n + 1 to end, because min would return kLastDayNumber again and
  // again.
  for (int32_t n = first; n <= kLastDayNumber; n = n == kLastDayNumber ? n + 1 : std::min(n + kStep, kLastDayNumber)) {
    CDate date;
    ASSERT_TRUE(DateFromDayNumber(n, date)) << n;
    ASSERT_TRUE(date.IsValid()) << n;
    // Holds for n = 0 as well, where 0 is the true number of 1799-12-31 and not the failure
    // answer.
    ASSERT_EQ(DayNumberOrZero(date), n) << n;
    if (n > first) {
      // The packed word must grow with the date, so that comparing two words orders the dates. The
      // first day has no predecessor and is skipped.
      ASSERT_GT(date.Word(), previous.Word()) << n;
    }
    previous = date;
  }
  // Preset to a valid date, so that the last check shows that a refused number leaves the output
  // alone.
  CDate out(2000, 1, 1);
  EXPECT_FALSE(DateFromDayNumber(kLastDayNumber + 1, out));
  EXPECT_FALSE(DateFromDayNumber(first - 1, out));
  EXPECT_FALSE(DateFromDayNumber(INT32_MIN, out));
  EXPECT_EQ(out, CDate(2000, 1, 1));
}

TEST(DayNumbers, ReformGapCountsAsFifteenthAndChecksFail) {
  int32_t n = 0;
  // 10 October 1582 lies in the gap between the 4th and the 15th. Even the checked call accepts it
  // and gives the number of the 15th.
  ASSERT_TRUE(DayNumber(10, 10, 1582, true, n));
  EXPECT_EQ(n, -79335);
  EXPECT_FALSE(DayNumber(30, 2, 2001, true, n));
  EXPECT_FALSE(DayNumber(1, 13, 2001, true, n));
  EXPECT_FALSE(DayNumber(1, 1, 10000, true, n));
  EXPECT_FALSE(DayNumber(0, 1, 2000, true, n));
  // Unchecked: month 13 carries into the next year instead of reading off a table.
  ASSERT_TRUE(DayNumber(1, 13, 1999, false, n));
  // The table above gives 73049 for 2000-01-01, which is what month 13 of 1999 amounts to.
  EXPECT_EQ(n, 73049);
  // A nonzero start value shows that DayNumberChecked writes 0 when it fails.
  n = 7;
  EXPECT_FALSE(DayNumberChecked(31, 4, 2020, n));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(DayNumberOrZero(29, 2, 1900), 0);
  int32_t days = 0;
  // The later date comes first for a positive result: -79335 - (-79336) = 1, although the calendar
  // days are eleven apart.
  EXPECT_TRUE(DaysBetween(CDate(1582, 10, 15), CDate(1582, 10, 4), days));
  EXPECT_EQ(days, 1);
  EXPECT_FALSE(DaysBetween(CDate(2021, 2, 29), CDate(2021, 1, 1), days));
}

// 1500 is a leap year because the Julian rule takes every fourth year; 1700 and 1900 fail the
// Gregorian rule for centuries, while 1600 and 2000 pass it as multiples of 400.
TEST(LeapYears, JulianBeforeReformGregorianAfter) {
  struct Case {
    int year;
    bool leap;
  } cases[] = {{1500, true}, {2000, true}, {1700, false}, {1900, false}, {1600, true},
               {2024, true}, {2023, false}, {4, true}, {1582, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(CDate(c.year, 2, 29).IsValid(), c.leap) << c.year;
  }
}

// A setter stores its value even when it returns false, so a caller that ignores the result can be
// left with an invalid date. NextYear, further down, changes nothing when it fails.
TEST(DateSetters, StoreRawValuesAndClampDays) {
  CDate date(2024, 1, 31);
  // The 31st does not exist in February 2024, so the day drops to 29 and the call still succeeds.
  // Going on to 2023 lowers it to 28.
  EXPECT_TRUE(date.SetMonth(2));
  EXPECT_EQ(date, CDate(2024, 2, 29));
  EXPECT_TRUE(date.SetYear(2023));
  EXPECT_EQ(date, CDate(2023, 2, 28));
  EXPECT_FALSE(date.SetYear(0));
  EXPECT_EQ(date.m_nYear, 0);
  EXPECT_EQ(date.m_nDay, 28);
  EXPECT_FALSE(date.SetMonth(13));
  EXPECT_EQ(date.m_nMonth, 13);
  EXPECT_TRUE(date.SetDay(31));  // a month of 13 clamps nothing and reads no table
  EXPECT_EQ(date.m_nDay, 31);
  CDate april(2021, 4, 1);
  // A 31 is lowered to the length of the month and accepted, but 40, which no month has, is stored
  // as given and reported as false.
  EXPECT_TRUE(april.SetDay(31));
  EXPECT_EQ(april.m_nDay, 30);
  EXPECT_FALSE(april.SetDay(40));
  EXPECT_EQ(april.m_nDay, 40);

  CDate leap(2024, 2, 29);
  EXPECT_TRUE(leap.NextYear());
  EXPECT_EQ(leap, CDate(2025, 2, 28));
  CDate last(9999, 6, 1);
  EXPECT_FALSE(last.NextYear());
  EXPECT_EQ(last, CDate(9999, 6, 1));
}

TEST(DateArithmetic, AddMonthsAndDays) {
  struct Case {
    CDate from;
    int32_t months;
    CDate to;
  } cases[] = {
      {CDate(2021, 1, 31), 1, CDate(2021, 2, 28)},
      {CDate(2021, 3, 31), -1, CDate(2021, 2, 28)},
      {CDate(2021, 1, 15), -13, CDate(2019, 12, 15)},
      {CDate(2021, 12, 15), 1, CDate(2022, 1, 15)},
      {CDate(2021, 1, 15), 24, CDate(2023, 1, 15)},
      {CDate(2021, 1, 15), -12, CDate(2020, 1, 15)},
  };
  // The day is kept where the target month has it and otherwise lowered to that month's last day,
  // as from 31 January to 28 February. Negative counts cross year ends: January 2021 less 13
  // months is December 2019.
  for (const Case& c : cases) {
    CDate date = c.from;
    EXPECT_TRUE(date.AddMonths(c.months)) << c.months;
    EXPECT_EQ(date, c.to) << c.months;
  }
  CDate bad(2021, 0, 1);
  EXPECT_FALSE(bad.AddMonths(1));
  CDate end(9999, 12, 1);
  EXPECT_FALSE(end.AddMonths(1));
  EXPECT_EQ(end, CDate(9999, 12, 1));
  CDate start(1, 1, 1);
  // The extreme count must be refused like any other step out of range, with the date unchanged.
  EXPECT_FALSE(start.AddMonths(INT32_MIN));
  EXPECT_EQ(start, CDate(1, 1, 1));

  CDate empty;
  // An empty date takes any step as a success and stays empty, whereas the invalid 30 February
  // below is refused.
  EXPECT_TRUE(empty.AddDays(5));
  EXPECT_TRUE(empty.IsEmpty());
  CDate reform(1582, 10, 4);
  // One day after 4 October 1582 is the 15th, as the step follows the day number and not the
  // digits.
  EXPECT_TRUE(reform.AddDays(1));
  EXPECT_EQ(reform, CDate(1582, 10, 15));
  EXPECT_TRUE(reform.AddDays(-1));
  EXPECT_EQ(reform, CDate(1582, 10, 4));
  CDate invalid(2021, 2, 30);
  EXPECT_FALSE(invalid.AddDays(1));
  CDate last(9999, 12, 31);
  EXPECT_FALSE(last.AddDays(1));
  EXPECT_FALSE(last.AddDays(INT64_MIN));
  EXPECT_EQ(last, CDate(9999, 12, 31));
  CDate leap(2000, 2, 28);
  // 366 days make a full year here because 29 February 2000 lies in between.
  EXPECT_TRUE(leap.AddDays(366));
  EXPECT_EQ(leap, CDate(2001, 2, 28));
}

TEST(DateTexts, ParsingAndValidation) {
  struct Case {
    const char16_t* text;
    bool setFromText;
    // Differs from the plain check on 1582-10-10: the reform-aware check rejects the ten dropped
    // days, the plain one accepts them.
    bool validWithReform;
    bool valid;
  } cases[] = {
      {u"20240229", true, true, true},
      {u"20230229", false, false, false},
      {u"15821010", true, false, true},
      {u"15821015", true, true, true},
      {u"00000101", true, false, false},  // year 0 is read by SetFromText only
      {u"2024022", false, false, false},
      {u"202402291", true, false, false},  // longer texts: only SetFromText
      {u"2024-2-1", false, false, false},
      {u"20241301", false, false, false},
      {u"20240100", false, false, false},
      {u"", false, false, false},
  };
  for (const Case& c : cases) {
    const std::u16string_view text(c.text);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    CDate date(1999, 9, 9);
    EXPECT_EQ(date.SetFromText(text), c.setFromText);
    // A text that cannot be read must leave the earlier date in place.
    if (!c.setFromText) {
      EXPECT_EQ(date, CDate(1999, 9, 9));
    }
    EXPECT_EQ(IsValidDateTextWithReform(text), c.validWithReform);
    EXPECT_EQ(IsValidDateText(text), c.valid);
  }
  int y = 0, m = 0, d = 0;
  ASSERT_TRUE(ValidateDateText(u"17760704", y, m, d));
  // Packs the three outputs into one number, 1776 * 10000 + 7 * 100 + 4, so one comparison covers
  // them all.
  EXPECT_EQ(y * 10000 + m * 100 + d, 17760704);
}

TEST(DigitHelpers, ReadAndWrite) {
  // With the last argument true, missing places count as zeros on the right, so "5" read as three
  // digits is 500. Without it a text that is too short gives 0.
  EXPECT_EQ(ReadDecimalDigits(u"5", 0, 3, true), 500);
  EXPECT_EQ(ReadDecimalDigits(u"5", 0, 3, false), 0);
  EXPECT_EQ(ReadDecimalDigits(u"123456", 2, 2), 34);
  EXPECT_EQ(ReadDecimalDigits(u"12", 5, 2, true), 0);
  // Reading stops at the first character that is no digit and keeps what it has so far.
  EXPECT_EQ(ReadDecimalDigits(u"1a34", 0, 4), 1);
  EXPECT_EQ(ReadDecimalDigits(u"-12", 0, 3), -12);
  EXPECT_EQ(ReadDecimalDigits(u"", 0, 3, true), 0);
  char16_t out[5] = {};
  WriteDecimalDigits(out, 7, 3);
  EXPECT_EQ(std::u16string(out, 3), u"007");
  WriteDecimalDigits(out, 12, 1);  // no reduction of the highest digit
  // The one position gets the character 12 places after '0', which is '<', so callers must pass
  // enough digits for the value.
  EXPECT_EQ(out[0], u'0' + 12);
  char16_t date[kDateTextChars];
  FormatDateDigits(date, 812, 3, 9);
  EXPECT_EQ(Text(date), u"08120309");
}

TEST(DateTextHelpers, TodayFallbackClampAndArithmetic) {
  test::CFixedClock clock;
  char16_t buf[kDateTextChars];
  DateToday(buf);
  EXPECT_EQ(Text(buf), u"20240229");
  // An impossible month from the clock makes DateToday fall back to 1990-01-01.
  clock.local.wMonth = 13;
  DateToday(buf);
  EXPECT_EQ(Text(buf), u"19900101");

  DateSet(buf, u"202403151234");
  EXPECT_EQ(Text(buf), u"20240315");
  DateCopy(buf, u"");
  EXPECT_EQ(Text(buf), u"");
  // Takes the source first and the buffer second, the reverse of DateCopy and DateSet.
  DateCopyTruncate(u"20240101xyz", buf);
  EXPECT_EQ(Text(buf), u"20240101");

  DateSet(buf, u"20240101");
  // The result tells whether the text was changed: the date lies before the lower bound and is
  // raised to it.
  EXPECT_TRUE(DateClamp(buf, u"20240201", u"20241231"));
  EXPECT_EQ(Text(buf), u"20240201");
  EXPECT_FALSE(DateClamp(buf, u"bogus", u"2024"));  // invalid bounds do not count
  // An empty lower bound leaves that side open, so the upper bound alone pulls 1 February back to
  // 15 January.
  EXPECT_TRUE(DateClamp(buf, u"", u"20240115"));
  EXPECT_EQ(Text(buf), u"20240115");

  DateSetDayDigits(buf, 3);
  EXPECT_EQ(Text(buf), u"20240103");
  EXPECT_TRUE(DateAddDays(buf, -3));
  EXPECT_EQ(Text(buf), u"20231231");
  EXPECT_TRUE(DateAddMonths(buf, 2));
  EXPECT_EQ(Text(buf), u"20240229");
  EXPECT_EQ(DateDayOfWeek(u"20240229"), 4);
  EXPECT_EQ(DateDaysInMonth(u"19000215"), 28);
  EXPECT_EQ(DateDaysInMonth(u""), 31);
  EXPECT_EQ(DateDayNumber(u"18000101"), 1);
  EXPECT_EQ(DateDayNumber(u""), 0);
  // 0 stands for an empty text and for an impossible date alike, so the result cannot tell the two
  // apart.
  EXPECT_EQ(DateDayNumber(u"18000231"), 0);
  EXPECT_EQ(DateYear(u"17890714"), 1789);
  EXPECT_EQ(DateToCDate(u"20240315"), CDate(2024, 3, 15));
  DateFromCDate(buf, CDate(33, 7, 4));
  EXPECT_EQ(Text(buf), u"00330704");
}

}  // namespace
}  // namespace qz
