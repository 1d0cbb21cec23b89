/*
 * Exercises CDateTime, a date with milliseconds since midnight and a finer part below the
 * millisecond, together with CDuration, the signed span added to it. Most checks build a moment
 * with Make, apply one operation and compare the fixed-width digits from Digits, looking at the
 * sub-millisecond part separately because those digits leave it out. The duration tests compare
 * text written with text read back. The last group runs on a fixture with a counting allocator and
 * a settable clock, to follow the text block that a CDateTime keeps for its getters.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/time/DateTime.h"
#include "foundation/time/Duration.h"
#include "foundation/testing/TestAllocator.h"
#include "foundation/testing/TestClock.h"

namespace qz {
namespace {

// Set has no parameter for the part below the millisecond, so it is assigned afterwards.
CDateTime Make(int y, int mo, int d, uint32_t h, uint32_t mi, uint32_t s, uint32_t ms, uint32_t sub = 0) {
  CDateTime t;
  t.Set(y, mo, d, h, mi, s, ms);
  t.m_nSubMillis = sub;
  return t;
}

// Gives 17 digits: year, month, day, hour, minute, second and three for milliseconds. The
// conversion to a string stops at the terminator that FormatDigits has to write.
std::u16string Digits(const CDateTime& t) {
  char16_t out[kDateTimeDigitsChars];
  t.FormatDigits(out);
  return out;
}

std::u16string Format(const CDuration& d) {
  char16_t out[kDurationTextChars];
  const int n = d.Format(out);
  // Every use of this helper also checks that Format returns the length without the terminator.
  EXPECT_EQ(static_cast<size_t>(n), std::u16string(out).size());
  return out;
}

TEST(DateTimeArithmetic, AddMillisecondsAndDurations) {
  struct Case {
    CDateTime from;
    int64_t add;
    CDateTime to;
  } cases[] = {
      {Make(2024, 3, 1, 0, 0, 0, 0), -1, Make(2024, 2, 29, 23, 59, 59, 999)},
      {Make(2023, 12, 31, 23, 59, 59, 999), 1, Make(2024, 1, 1, 0, 0, 0, 0)},
      {Make(2024, 1, 1, 12, 0, 0, 0), 3 * kMillisPerDay + 1, Make(2024, 1, 4, 12, 0, 0, 1)},
      {Make(2024, 1, 4, 12, 0, 0, 1), -(3 * kMillisPerDay + 1), Make(2024, 1, 1, 12, 0, 0, 0)},
      {Make(1582, 10, 4, 23, 0, 0, 0), kMillisPerHour, Make(1582, 10, 15, 0, 0, 0, 0)},
  };
  // The cases borrow and carry across midnight, a leap day and a year end. One hour after 23:00 on
  // 4 October 1582 is midnight on the 15th.
  for (const Case& c : cases) {
    CDateTime t = c.from;
    EXPECT_TRUE(t.AddMilliseconds(c.add)) << c.add;
    EXPECT_EQ(Digits(t), Digits(c.to)) << c.add;
  }
  // A failed date step changes nothing, not even the time of day.
  CDateTime last = Make(9999, 12, 31, 23, 0, 0, 0);
  EXPECT_FALSE(last.AddMilliseconds(2 * kMillisPerHour));
  EXPECT_EQ(Digits(last), Digits(Make(9999, 12, 31, 23, 0, 0, 0)));
  EXPECT_FALSE(last.AddMilliseconds(INT64_MAX));
  EXPECT_FALSE(last.AddMilliseconds(INT64_MIN));

  // A million sub-millisecond units make one millisecond: 600000 + 400000 carries 1, so 10 + 5 + 1
  // = 16 with nothing left over.
  CDateTime t = Make(2024, 1, 1, 0, 0, 0, 10, 600000);
  EXPECT_TRUE(t.AddDuration(CDuration(5, 400000)));
  EXPECT_EQ(t.m_nMilliseconds, 16u);
  EXPECT_EQ(t.m_nSubMillis, 0u);
  // The fine part of a duration counts forwards even when its milliseconds are negative, so this
  // span is -16.000001 ms. 16 - 17 = -1 goes back to the last millisecond of 2023, and 999999
  // stays as a positive remainder.
  EXPECT_TRUE(t.AddDuration(CDuration(-17, 999999)));
  EXPECT_EQ(Digits(t), u"20231231235959999");
  EXPECT_EQ(t.m_nSubMillis, 999999u);
}

TEST(DateTimeArithmetic, DifferencesUnixTimeAndComparison) {
  int64_t diff = 0;
  // The return value is an error code, with 0 for success; the difference itself comes back in the
  // last argument, first moment minus second.
  EXPECT_EQ(CDateTime::DiffMilliseconds(Make(1970, 1, 2, 0, 0, 1, 0), Make(1970, 1, 1, 0, 0, 0, 0), diff), 0);
  EXPECT_EQ(diff, kMillisPerDay + 1000);
  // 110 is the code for a date that does not exist, here 29 February 2021. SetFromText uses the
  // same code.
  EXPECT_EQ(CDateTime::DiffMilliseconds(Make(2021, 2, 29, 0, 0, 0, 0), Make(1970, 1, 1, 0, 0, 0, 0), diff), 110);
  EXPECT_EQ(Make(1970, 1, 1, 0, 0, 0, 0).ToUnixMilliseconds(), 0);
  EXPECT_EQ(Make(2024, 2, 29, 13, 45, 30, 250).ToUnixMilliseconds(), 1709214330250);
  // Moments before 1970 count down from 0 without a gap, so the last millisecond of 1969 is -1.
  EXPECT_EQ(Make(1969, 12, 31, 23, 59, 59, 999).ToUnixMilliseconds(), -1);

  // b is later than a by one unit below the millisecond, which Digits would not show but Compare
  // must see.
  const CDateTime a = Make(2024, 1, 1, 10, 0, 0, 0);
  const CDateTime b = Make(2024, 1, 1, 10, 0, 0, 0, 1);
  const CDateTime c = Make(2024, 1, 2, 0, 0, 0, 0);
  EXPECT_EQ(a.Compare(b), -1);
  EXPECT_EQ(c.Compare(b), 1);
  EXPECT_EQ(a.Compare(a), 0);
  EXPECT_TRUE(b.IsStrictlyBetween(a, c));
  // Neither end belongs to the range, so a moment equal to the lower bound is outside.
  EXPECT_FALSE(a.IsStrictlyBetween(a, c));
  EXPECT_TRUE(a.SameDate(b));
  EXPECT_FALSE(CDateTime().IsSet());
  // A single millisecond on a zero date is enough to count as set; the date alone does not decide
  // it.
  EXPECT_TRUE(Make(0, 0, 0, 0, 0, 0, 1).IsSet());
  EXPECT_EQ(CDateTime().GetDayNumber(), 0);
  EXPECT_EQ(Make(1800, 1, 1, 5, 0, 0, 0).GetDayNumber(), 1);
}

TEST(DateTimeSetters, TimeFields) {
  CDateTime t = Make(2024, 5, 6, 7, 8, 9, 10);
  EXPECT_TRUE(t.SetHours(23));
  // A refused value is not stored, unlike in the CDate setters: after the four failing calls the
  // text below still reads 23:59:01.999.
  EXPECT_FALSE(t.SetHours(24));
  EXPECT_TRUE(t.SetMinutes(59));
  EXPECT_FALSE(t.SetMinutes(60));
  EXPECT_TRUE(t.SetSeconds(1));
  EXPECT_FALSE(t.SetSeconds(60));
  EXPECT_TRUE(t.SetMillisecondsPart(999));
  EXPECT_FALSE(t.SetMillisecondsPart(1000));
  EXPECT_EQ(Digits(t), u"20240506235901999");
  t.TruncateToHour();
  EXPECT_EQ(Digits(t), u"20240506230000000");
  t.m_nSubMillis = 5;
  // 45296789 is 12 * 3600000 + 34 * 60000 + 56 * 1000 + 789, hence 12:34:56.789. The call also
  // clears the sub-millisecond part.
  t.SetTimeOfDay(45296789);
  EXPECT_EQ(Digits(t), u"20240506123456789");
  EXPECT_EQ(t.m_nSubMillis, 0u);

  struct Case {
    double hours;
    const char16_t* time;
  } cases[] = {{24.0, u"235959000"}, {12.5, u"123000000"}, {0.25, u"001500000"},
               {1.0 + 1.0 / 3600.0, u"010001000"}, {-1.0, u"000000000"}, {25.0, u"000000000"}};
  // Exactly 24 hours becomes the last second of the same day, not the next midnight, while values
  // below 0 or above 24 give midnight. One hour plus 1/3600 has no exact binary form but must
  // still come out as one whole second.
  for (const Case& c : cases) {
    t.SetTimeFromHours(c.hours);
    EXPECT_EQ(Digits(t).substr(8), c.time) << c.hours;
  }

  CSystemTime st{};
  Make(2024, 2, 29, 13, 45, 30, 250).ToSystemTime(st);
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wDay, 29);
  EXPECT_EQ(st.wHour, 13);
  EXPECT_EQ(st.wMinute, 45);
  EXPECT_EQ(st.wSecond, 30);
  EXPECT_EQ(st.wMilliseconds, 250);
}

TEST(DateTimeSetters, NowFromTheInjectedClock) {
  test::CFixedClock clock;
  CDateTime t;
  t.m_nSubMillis = 77;
  // Replaces the date and the time down to the millisecond, so a caller that needs a clean value
  // must clear the finer part itself.
  t.SetNow();
  EXPECT_EQ(Digits(t), u"20240229134530250");
  EXPECT_EQ(t.m_nSubMillis, 77u);  // untouched
}

TEST(DateTimeDayEnds, MidnightAndDayEnd) {
  CDateTime t = Make(2024, 3, 1, 0, 0, 0, 0);
  // Midnight becomes 23:59:59.000 of the day before, with no milliseconds. A second call finds no
  // midnight and returns false.
  EXPECT_TRUE(t.MidnightToPreviousDayEnd());
  EXPECT_EQ(Digits(t), u"20240229235959000");
  EXPECT_FALSE(t.MidnightToPreviousDayEnd());

  // The whole last second counts as the end of the day, so .500 plus 3 finer units still moves on,
  // and both fractions are cleared. At 23:59:58.999 nothing happens.
  t = Make(2024, 2, 29, 23, 59, 59, 500, 3);
  EXPECT_TRUE(t.DayEndToNextMidnight());
  EXPECT_EQ(Digits(t), u"20240301000000000");
  EXPECT_EQ(t.m_nSubMillis, 0u);
  t = Make(2024, 2, 29, 23, 59, 58, 999);
  EXPECT_FALSE(t.DayEndToNextMidnight());
  EXPECT_EQ(Digits(t), u"20240229235958999");
  // The day after 9999-12-31 cannot be represented, so the step is refused.
  t = Make(9999, 12, 31, 23, 59, 59, 0);
  EXPECT_FALSE(t.DayEndToNextMidnight());
}

TEST(DateTimeDayEnds, RoundDownToStep) {
  struct Case {
    uint32_t h, m, s, ms, sub;
    CDuration step;
    const char16_t* time;
    uint32_t subAfter;
  } cases[] = {
      {10, 47, 12, 345, 9, CDuration(15 * kMillisPerMinute), u"104500000", 0},
      {10, 47, 12, 345, 9, CDuration(kMillisPerHour), u"100000000", 0},  // minutes on a grid of 60
      {11, 47, 12, 345, 9, CDuration(2 * kMillisPerHour), u"100000000", 0},
      {10, 47, 12, 345, 9, CDuration(kMillisPerMinute), u"104700000", 0},
      {10, 47, 12, 345, 9, CDuration(5000), u"104710000", 0},
      {10, 47, 12, 345, 999999, CDuration(0, 250000), u"104712345", 750000},
      {10, 47, 12, 345, 999999, CDuration(0, 0), u"104712345", 999999},  // zero step: unchanged
  };
  for (const Case& c : cases) {
    CDateTime t = Make(2024, 1, 1, c.h, c.m, c.s, c.ms, c.sub);
    // The unit is cut to a multiple of the step and everything finer is cleared: 47 minutes on a
    // step of 15 gives 45, hour 11 on a step of 2 gives 10, and second 12 on a step of 5 gives 10.
    // A step below the millisecond leaves the time digits alone and cuts 999999 to 750000.
    t.RoundDownToStep(c.step);
    EXPECT_EQ(Digits(t).substr(8), c.time) << c.step.m_nMilliseconds << "/" << c.step.m_nSubMillis;
    EXPECT_EQ(t.m_nSubMillis, c.subAfter);
  }
}

TEST(DateTimeTexts, SetFromText) {
  struct Case {
    const char16_t* text;
    // 0 for success, 110 for a bad date, 111 for a bad time after a good date.
    int result;
    const char16_t* digits;  // after the call, from 2000-01-01 12:00:00.000
  } cases[] = {
      {u"20240229", 0, u"20240229000000000"},
      {u"20230229", 110, u"20000101000000000"},
      {u"2024022925", 111, u"20240229000000000"},
      {u"2024022913", 0, u"20240229130000000"},
      {u"202402291345", 0, u"20240229134500000"},
      {u"20240229134530", 0, u"20240229134530000"},
      {u"202402291345305", 0, u"20240229134530500"},
      {u"2024022913453025", 0, u"20240229134530250"},
      {u"20240229134530123", 0, u"20240229134530123"},
      {u"2024022913453012x", 0, u"20240229134530120"},
      {u"202402291", 111, u"20240229000000000"},
      {u"20240229136", 111, u"20240229000000000"},
      {u"2024022913a530", 111, u"20240229000000000"},
      {u"20240229240000", 111, u"20240229000000000"},
  };
  for (const Case& c : cases) {
    // Starts at noon so that the clearing shows. A bad date keeps the old date but sets the time
    // to midnight; a bad time keeps the new date, also at midnight. A caller that sees an error
    // therefore no longer has its former value.
    CDateTime t = Make(2000, 1, 1, 12, 0, 0, 0);
    EXPECT_EQ(t.SetFromText(c.text), c.result) << Digits(t).size();
    EXPECT_EQ(Digits(t), c.digits);
  }
  CDateTime t = Make(2000, 1, 1, 12, 0, 0, 0, 5);
  // An empty text clears the date, the time and the finer part together.
  t.SetFromTextOrClear(u"");
  EXPECT_FALSE(t.IsSet());
  EXPECT_EQ(t.m_nSubMillis, 0u);
  t.m_nSubMillis = 5;
  t.SetFromTextOrClear(u"19991231");
  EXPECT_EQ(Digits(t), u"19991231000000000");
  EXPECT_EQ(t.m_nSubMillis, 0u);
  EXPECT_TRUE(t.SetDateFromText(u"20010203"));
  // Seven characters are refused, and the date from the line before stays.
  EXPECT_FALSE(t.SetDateFromText(u"2001023"));
  EXPECT_EQ(Digits(t), u"20010203000000000");

  struct TimeCase {
    const char16_t* text;
    uint32_t ms;
  } times[] = {
      {u"1234567", 45296700},   // one fraction digit, scaled to hundreds
      {u"12345605", 45296050},  // "05" read as three digits gives 50
      {u"123456005", 45296005},
      {u"123456", 45296000},
      {u"12", 43200000},
      {u"99", 356400000},  // unchecked
  };
  for (const TimeCase& c : times) {
    CDateTime u = Make(2000, 1, 1, 0, 0, 0, 0);
    // Hours, minutes and seconds are not checked against their limits: "99" becomes 99 * 3600000 =
    // 356400000 ms, more than four days.
    u.SetTimeFromText(c.text);
    EXPECT_EQ(u.m_nMilliseconds, c.ms);
  }
}

TEST(DateTimeTexts, ValidDateTimeText) {
  // This check is looser than SetFromText: hour 24, minute 60 and second 60 pass here, and 25 or
  // 61 fail. It wants 16 or 17 digits, so the 15-digit text below is refused.
  EXPECT_TRUE(IsValidDateTimeText(u"2024022924606099"));
  EXPECT_TRUE(IsValidDateTimeText(u"20240229235959999"));
  EXPECT_FALSE(IsValidDateTimeText(u"2024022925000000"));
  EXPECT_FALSE(IsValidDateTimeText(u"2024022923610000"));
  EXPECT_FALSE(IsValidDateTimeText(u"2023022900000000"));
  EXPECT_FALSE(IsValidDateTimeText(u"202402290000000"));
  EXPECT_FALSE(IsValidDateTimeText(u"20240229000000x0"));
}

TEST(Durations, FormatAndDigits) {
  // One day, 02:03:04.005, written as 1 02 03 04 005: days without padding, then nine digits for
  // the time, with a minus in front of the whole.
  const int64_t sample = kMillisPerDay + 2 * kMillisPerHour + 3 * kMillisPerMinute + 4 * 1000 + 5;
  struct Case {
    int64_t ms;
    const char16_t* text;
  } cases[] = {
      {-sample, u"-1020304005"},
      {sample, u"1020304005"},
      {0, u"0000000000"},
      {-1, u"-0000000001"},
      {123 * kMillisPerDay, u"123000000000"},
      {INT64_MIN, u"-106751991167071255808"},
      {INT64_MAX, u"106751991167071255807"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(CDuration(c.ms)), c.text) << c.ms;
    // The two ends of the 64-bit range are checked for writing but not read back.
    if (c.ms != INT64_MIN && c.ms != INT64_MAX) {
      // Starts from an unrelated value, so a part that SetFromDigits left untouched would make the
      // comparison fail.
      CDuration back(77, 3);
      EXPECT_EQ(back.SetFromDigits(c.text), 0);
      EXPECT_EQ(back, CDuration(c.ms));
    }
  }
  CDuration d(42);
  EXPECT_EQ(d.SetFromDigits(u"123"), 112);
  // The sign does not count towards the length. Nine digits are too few, because the time takes
  // nine and the days need at least one.
  EXPECT_EQ(d.SetFromDigits(u"-123456789"), 112);
  EXPECT_EQ(d.SetFromDigits(u"999999999999999999999000000000"), 112);  // too many days for 64 bits
  EXPECT_EQ(d, CDuration(42));
  // The fullwidth minus U+FF0D is accepted as a sign. The literal is split because a hex escape
  // would otherwise take in the digits that follow it.
  EXPECT_EQ(d.SetFromDigits(u"\xFF0D" u"0010000000"), 0);
  EXPECT_EQ(d.m_nMilliseconds, -kMillisPerHour);
  EXPECT_EQ(d.SetFromDigits(u"+0000000001"), 0);
  EXPECT_EQ(d.m_nMilliseconds, 1);
}

TEST(Durations, FieldSetters) {
  CDuration d(2 * kMillisPerDay + 5 * kMillisPerHour + 6 * kMillisPerMinute + 7 * 1000 + 8);
  d.SetHours(10);
  EXPECT_EQ(Format(d), u"2100607008");
  d.SetMinutes(30);
  EXPECT_EQ(Format(d), u"2103007008");
  d.SetSeconds(59);
  EXPECT_EQ(Format(d), u"2103059008");
  d.SetMilliseconds(1);
  EXPECT_EQ(Format(d), u"2103059001");
  d.SetHours(30);  // no carry: 30 hours on top of two days
  // Two days and 30 hours are 78 hours, which are written as three days and 06 hours.
  EXPECT_EQ(Format(d), u"3063059001");
}

TEST(Durations, MaskedText) {
  struct Case {
    const char16_t* text;
    const char16_t* mask;
    // J takes as many digits as the text has, while the other letters take one character per
    // letter. The number of L letters sets the scale: ".5" with L is 500 ms and ".05" with LL is
    // 50. A minus in front of the days makes the whole duration negative.
    int64_t ms;
  } cases[] = {
      {u"12:34:56", u"HH:MM:SS", 12 * kMillisPerHour + 34 * kMillisPerMinute + 56 * 1000},
      {u"3 12:34", u"J HH:MM", 3 * kMillisPerDay + 12 * kMillisPerHour + 34 * kMillisPerMinute},
      {u"-3 12:34", u"+J HH:MM", -(3 * kMillisPerDay + 12 * kMillisPerHour + 34 * kMillisPerMinute)},
      {u"125 01", u"J HH", 125 * kMillisPerDay + kMillisPerHour},
      {u"01:02.5", u"MM:SS.L", kMillisPerMinute + 2000 + 500},
      {u"01:02.05", u"MM:SS.LL", kMillisPerMinute + 2000 + 50},
      {u"01:02.005", u"MM:SS.LLL", kMillisPerMinute + 2000 + 5},
      {u"2", u"HH", 0},  // too few characters for the field
      {u"", u"J HH:MM", 0},
  };
  for (const Case& c : cases) {
    CDuration d(99);
    // The result is 0 even for an empty or too short text, so a caller cannot tell a missing field
    // from a zero. The start value of 99 shows that the old duration is replaced.
    EXPECT_EQ(d.SetFromMaskedText(c.text, c.mask), 0);
    EXPECT_EQ(d.m_nMilliseconds, c.ms) << std::u16string_view(c.mask).size();
  }
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

class DateTimeCachedText : public test::ProcessStateFixture {};

TEST_F(DateTimeCachedText, GettersReplaceTheCacheAndCopiesDoNotShareIt) {
  // The last argument is the time of day in milliseconds, here 13:45:30.250.
  CDateTime t(2024, 2, 29, 13 * 3600000 + 45 * 60000 + 30250);
  EXPECT_EQ(std::u16string(t.GetDateText().GetText()), u"20240229");
  // The returned text lives in one block held by t, and asking for another text replaces it, so
  // text from an earlier getter must not be used after the next call.
  EXPECT_EQ(Allocator().LiveBlocks(), 1u);
  EXPECT_EQ(std::u16string(t.GetHourMinuteText().GetText()), u"1345");
  EXPECT_EQ(Allocator().LiveBlocks(), 1u);  // replaced, not added

  CDateTime copy(t);
  EXPECT_TRUE(copy == t);
  EXPECT_EQ(Allocator().LiveBlocks(), 1u);  // the copy's cache is null
  copy = t;
  EXPECT_EQ(Allocator().LiveBlocks(), 1u);
  t.ReleaseText();
  EXPECT_EQ(Allocator().LiveBlocks(), 0u);

  // A cache that cannot be set answers an empty text.
  Allocator().FailNext(kAllocOutOfMemory);
  // The cache was released above, so this call has to allocate and meets the injected failure.
  EXPECT_TRUE(t.GetDateText().IsEmpty());
  Allocator().FailNext(7);
  EXPECT_TRUE(t.GetHourMinuteText().IsEmpty());
  // An injected failure hits one allocation; the same getter works again straight afterwards.
  EXPECT_EQ(std::u16string(t.GetHourMinuteText().GetText()), u"1345");
}

TEST_F(DateTimeCachedText, TodayAndNowFollowTheFixtureClock) {
  // The third value is the weekday, 5 for Friday, and the fourth is the day of the month.
  Clock().local = CSystemTime{1999, 12, 5, 31, 23, 59, 59, 999};
  CDateTime now;
  now.SetNow();
  EXPECT_EQ(std::u16string(now.GetDateText().GetText()), u"19991231");
  char16_t today[kDateTextChars];
  DateToday(today);
  EXPECT_EQ(std::u16string(today), u"19991231");
}

}  // namespace
}  // namespace qz
