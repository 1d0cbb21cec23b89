/*
 * Checks how durations are written and read, and how times of day are parsed.
 * CDurationMask::Format turns milliseconds into text under a mask, ReadStoredValue turns a stored
 * text into milliseconds, and ParseDisplayText turns typed words into the stored text, so the
 * stored form is the meeting point of the last two. Named masks are tested on CDurationMask
 * objects, whose text a locale may replace. ParseTimeOfDay is a separate function with stricter
 * digit rules.
 */
#include "controls/basic/masks/DurationMask.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/basic/masks/tests/MaskFixture.h"
#include "foundation/time/Duration.h"

namespace qz {
namespace {

constexpr int64_t kDay = kMillisPerDay;
constexpr int64_t kHour = kMillisPerHour;
constexpr int64_t kMinute = kMillisPerMinute;
constexpr int64_t kSecond = kMillisPerSecond;

class DurationMaskTest : public test::MaskFixture {};

struct WriteCase {
  const char16_t* mask;
  int64_t milliseconds;
  const char16_t* expected;
};

// A leading +n limits how many units are written, counted from the first one that is not zero.
// With +2, 1 day 2 hours 3 minutes gives "1 j 02 h " and the minutes are dropped, while 5 minutes
// alone starts at the minutes and gives "05 m 00 s ". The literal after the last unit stays,
// including its space.
TEST_F(DurationMaskTest, WritesDurationsUnderMasks) {
  // Hundredths are rounded from milliseconds: 56 gives (56 + 5) / 10 = 6, written "06". When the
  // mask ends on a token, a unit can be added after it, as in "03:04 m".
  const WriteCase cases[] = {
      {u"+2J j HH h MM m SS s CC", kDay + 2 * kHour + 3 * kMinute, u"1 j 02 h "},
      {u"+2J j HH h MM m SS s CC", 5 * kMinute, u"05 m 00 s "},
      {u"+2J j HH h MM m SS s CC", -(kDay + 2 * kHour), u"-1 j 02 h "},
      {u"+2J j HH h MM m SS s CC", 0, u"00 s 00"},
      {u"+5J j HH h MM m SS s CC", kDay + 2 * kHour + 3 * kMinute + 4 * kSecond + 56, u"1 j 02 h 03 m 04 s 06"},
      {u"HH h", 2 * kDay + 2 * kHour, u"50 h"},  // no days token: the days become hours
      {u"+1MM", 125 * kMinute, u"05 m"},         // minutes within the hour, then the unit
      {u"HH:MM", 3 * kHour + 4 * kMinute, u"03:04 m"},
      {u"+1HH:MM", 3 * kHour + 4 * kMinute, u"03 h"},  // ':' is not written past the largest count
      {u"SS.CCC", 1005, u"01.005 ms"},
      {u"S 00C", 7, u"7 ms"},           // with "00C" the seconds need a non-zero part
      {u"S 00C", 2007, u"2 7"},
      {u"SS CC", 995, u"00 100"},       // hundredths round: (995 + 5) / 10
      {u"CC", 994, u"99 cs"},
      {u"J j", 150 * kDay, u"150 j"},
      {u"H", 150 * kHour, u"150 h"},
      {u"HH\\h", 3 * kHour, u"03\\"},   // a backslash takes the next character along
      {u"", kDay, u""},
      {u"+0MM", 5 * kMinute, u"05 m"},  // a count below 1 means 5
  };
  for (const WriteCase& c : cases) {
    std::u16string out;
    CDurationMask::Format(c.mask, CDuration(c.milliseconds), out);
    EXPECT_EQ(out, c.expected) << std::u16string_view(c.mask).size() << " " << c.milliseconds;
  }
}

struct StoredCase {
  const char16_t* storage;
  const char16_t* stored;
  int64_t expected;
};

// Without a layout the digits are split from the right: three for milliseconds, two each for
// seconds, minutes and hours, and the rest for days. So "1020304005" is 1 day, 02:03:04 and 005.
// With a layout the digits follow its letters instead. A sign may lead in both forms, and a text
// without digits gives zero.
TEST_F(DurationMaskTest, ReadsStoredTexts) {
  const StoredCase cases[] = {
      {u"", u"1020304005", kDay + 2 * kHour + 3 * kMinute + 4 * kSecond + 5},
      {u"", u"5000", 5 * kSecond},
      {u"", u"-5000", -5 * kSecond},
      {u"", u"+0000001000", kSecond},
      {u"", u"", 0},
      {u"", u"abc", 0},
      {u"", u"--", 0},
      {u"HH:MM", u"02:30", 2 * kHour + 30 * kMinute},
      {u"HH:MM", u"-02:30", -(2 * kHour + 30 * kMinute)},
      {u"JHHMMSS", u"1000001", kDay + kSecond},
  };
  for (const StoredCase& c : cases) {
    // Starting from 123 shows that the rows expecting 0 really write it.
    CDuration d(123);
    CDurationMask::ReadStoredValue(c.storage, c.stored, d);
    EXPECT_EQ(d.m_nMilliseconds, c.expected) << std::u16string_view(c.stored).size();
  }
}

struct TypedCase {
  const char16_t* typed;
  const char16_t* expected;  // "kept": left unchanged
};

// Each number is paired with a unit word, and the sum is written as days followed by HHMMSS and
// three digits of milliseconds. Units carry: 90 minutes become 01 hour 30, hence "0013000000".
TEST_F(DurationMaskTest, ReadsTypedDurations) {
  // The huge row shows the limit. The days stop at 999999999, and the hours keep their remainder,
  // since 99999999999 = 24 x 4166666666 + 15.
  const TypedCase cases[] = {
      {u"1 j 2 h", u"1020000000"},
      {u"2 h 30 m", u"0023000000"},
      {u"2 h 30", u"2060000000"},  // the last word names the unit of the last number
      {u"45 s", u"0000045000"},
      {u"150 ms", u"0000000150"},
      {u"12 cs", u"0000000120"},
      {u"90 m", u"0013000000"},  // carried into the hours
      {u"3 D", u"3000000000"},
      {u"-1 j", u"-1000000000"},
      {u"1 j 00 h 05 m", u"1000500000"},
      {u"abc", u"kept"},
      {u"5", u"kept"},
      {u"", u"kept"},
      {u"99999999999999999999999 j 99999999999 h", u"999999999150000000"},
  };
  for (const TypedCase& c : cases) {
    // Unlike the date mask, a refused text leaves the result untouched, so a caller cannot detect
    // refusal by an empty string.
    std::u16string out = u"kept";
    CDurationMask::ParseDisplayText(c.typed, out);
    EXPECT_EQ(out, c.expected) << std::u16string_view(c.typed).size();
  }
}

// The project mask is recognised by name in any letter case and remains replaceable: SetLocale
// puts the locale's duration mask in its place.
TEST_F(DurationMaskTest, NamedMasksAndTheLocale) {
  CDurationMask project(u"dureeprojetmask");
  EXPECT_EQ(project.MaskText(), kProjectDurationMask);
  CDurationMask picker(u"UseDatePickerDurationMask");
  EXPECT_EQ(picker.MaskText(), kProjectDurationMask);
  std::u16string out;
  project.FormatValue(u"1020304005", out, nullptr);
  EXPECT_EQ(out, u"1 j 02 h ");

  IHostLocale* english = NewLocale(test::kEnglishProfile);
  project.SetLocale(english, 0, 1252);
  EXPECT_EQ(project.MaskText(), u"+2J d HH h MM m");
  project.FormatValue(u"1020304005", out, nullptr);
  EXPECT_EQ(out, u"1 d 02 h ");
  // An empty locale text counts as none. Attaching again returns the mask from the locale's text
  // to the default.
  Host().SetLocaleText(english, kLocaleDuration, u"");
  project.SetLocale(english, 0, 1252);
  EXPECT_EQ(project.MaskText(), kProjectDurationMask);
  Host().SetLocaleFlag(english, kLocaleHasDuration, 0);
  CDurationMask kept(u"DureeProjetMask");
  kept.SetLocale(english, 0, 1252);
  EXPECT_EQ(kept.MaskText(), kProjectDurationMask);
  // Another mask text is not replaced by the locale's.
  CDurationMask own(u"HH:MM");
  own.SetLocale(english, 0, 1252);
  EXPECT_EQ(own.MaskText(), u"HH:MM");
}

struct TimeOfDayCase {
  const char16_t* text;
  bool accepted;
  uint32_t milliseconds;
};

// Two, four or six digits give hours, minutes and seconds, and empty text is midnight. Digits
// after the sixth are a fraction, so "1" is 100 ms and "12" is 120 ms; a fourth one is ignored,
// and a non-digit there ends the reading without refusal. Hours above 23, or minutes or seconds
// above 59, are refused.
TEST_F(DurationMaskTest, ParsesTimesOfDay) {
  const TimeOfDayCase cases[] = {
      {u"", true, 0},
      {u"12", true, 12 * kHour},
      {u"1230", true, 12 * kHour + 30 * kMinute},
      {u"123045", true, 12 * kHour + 30 * kMinute + 45 * kSecond},
      {u"1230451", true, 12 * kHour + 30 * kMinute + 45 * kSecond + 100},
      {u"12304512", true, 12 * kHour + 30 * kMinute + 45 * kSecond + 120},
      {u"123045123", true, 12 * kHour + 30 * kMinute + 45 * kSecond + 123},
      {u"1230451239", true, 12 * kHour + 30 * kMinute + 45 * kSecond + 123},
      {u"123045x9", true, 12 * kHour + 30 * kMinute + 45 * kSecond},
      {u"235959999", true, 86399999},
      {u"2400", false, 0},
      {u"1260", false, 0},
      {u"126000", false, 0},
      {u"1", false, 0},
      {u"123", false, 0},
      {u"12a0", false, 0},
      {u"12304", false, 0},
  };
  for (const TimeOfDayCase& c : cases) {
    // The 7 shows that a refused text does not touch the output.
    uint32_t ms = 7;
    EXPECT_EQ(ParseTimeOfDay(c.text, ms), c.accepted) << std::u16string_view(c.text).size();
    EXPECT_EQ(ms, c.accepted ? c.milliseconds : 7u);
  }
}

}  // namespace
}  // namespace qz
