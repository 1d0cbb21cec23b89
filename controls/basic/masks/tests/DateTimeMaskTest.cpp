/*
 * Checks date and time masks in both directions: stored digits become display text through
 * FormatValueWithFlags or FormatValue, and typed text becomes stored digits through
 * ParseDisplayText. The table tests build a fresh CDateTimeMask for each row from a mask text, a
 * date-or-time flag and an optional storage layout, and attach a locale before converting. The
 * other tests prepare the host's locale object, the computer's locale or the clock by hand,
 * because names, named masks and missing date parts depend on them. Order matters there: locale
 * texts and flags are set first and SetLocale follows, and it is called again after a flag
 * changes.
 */
#include "controls/basic/masks/DateTimeMask.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/basic/masks/tests/MaskFixture.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

using test::kNoLocale;
using test::Utf8;

using test::kEnglishProfile;
using test::kFrenchProfile;

class DateTimeMaskTest : public test::MaskFixture {
 protected:
  // For kNoLocale the mask never sees SetLocale, since -1 is not a profile the host could be asked
  // for. Any other profile gets a new locale object, whose reference the fixture releases in
  // TearDown. 1252 is the Western European code page; the weekday test below shows that this
  // argument can change the output.
  void ApplyProfile(CInputMask& mask, int32_t profile) {
    if (profile != kNoLocale) mask.SetLocale(NewLocale(profile), 0, 1252);
  }
};

// One value to format. An empty stored text stands for an unset value, and expected is UTF-8 so
// that it can be compared with, and printed like, Utf8(out).
struct FormatCase {
  const char16_t* mask;
  bool isDate;
  const char16_t* storage;  // null: the default
  int32_t profile;
  const char16_t* stored;
  const char* expected;
};

// J and D both mean the day, A and Y both the year. The number of letters sets the form: for 5
// January, J gives "5", JJ "05", three letters the short weekday and four the full one. The case
// of the letters sets the case of a name: Jjjj gives "Vendredi", jjjj "vendredi", JJJj "VENDREDI",
// and JJJJ leaves the name as the locale's list has it.
TEST_F(DateTimeMaskTest, FormatsTheTokenGrammarUnderEachProfile) {
  // Short French months are three characters, "sep" or "aoû", but June and July keep four, as
  // "jui" would fit both. A part that is absent or cut short shows as underscores: "2024013" has
  // one digit left for the day, so it reads "__/01/2024". A name that cannot be found leaves
  // nothing, as month 13 does in " 2024". In a time mask MM is the minute, so the same letters
  // depend on isDate and on the storage layout.
  const FormatCase cases[] = {
      // Dates, numeric tokens.
      {u"JJ/MM/AAAA", true, nullptr, kFrenchProfile, u"20240105", "05/01/2024"},
      {u"DD/MM/YY", true, nullptr, kFrenchProfile, u"20240105", "05/01/24"},
      {u"J/M/YYYY", true, nullptr, kFrenchProfile, u"20241105", "5/11/2024"},
      {u"AAAA-MM-JJ", true, nullptr, kEnglishProfile, u"20240105", "2024-01-05"},
      // Names and their case forms (French names from the locale's lists).
      {u"Jjjj J Mmmm AAAA", true, nullptr, kFrenchProfile, u"20240105", "Vendredi 5 Janvier 2024"},
      {u"jjjj J mmmm AAAA", true, nullptr, kFrenchProfile, u"20240105", "vendredi 5 janvier 2024"},
      {u"JJJj JJ MMMm", true, nullptr, kFrenchProfile, u"20240105", "VENDREDI 05 JANVIER"},
      {u"JJJJ MMMM", true, nullptr, kFrenchProfile, u"20240105", "vendredi janvier"},
      {u"Jjj J Mmm", true, nullptr, kFrenchProfile, u"20240105", "Ven 5 Jan"},
      {u"JJj DDd MMm", true, nullptr, kFrenchProfile, u"20240105", "VEN VEN JAN"},
      {u"J MMM", true, nullptr, kFrenchProfile, u"20240601", "1 juin"},
      {u"J MMM", true, nullptr, kFrenchProfile, u"20240715", "15 juil"},
      {u"J MMM", true, nullptr, kFrenchProfile, u"20240915", "15 sep"},
      {u"J MMM", true, nullptr, kFrenchProfile, u"20240815", "15 ao\u00FB"},
      {u"Dddd, Mmmm J, AAAA", true, nullptr, kEnglishProfile, u"20240105", "Friday, January 5, 2024"},
      {u"DDD MMM", true, nullptr, kEnglishProfile, u"20240107", "Sun Jan"},
      {u"L", true, nullptr, kFrenchProfile, u"20240105", "V"},
      {u"L J", true, nullptr, kEnglishProfile, u"20240107", "S 7"},
      {u"LJ", true, nullptr, kEnglishProfile, u"20240107", "L7"},  // "L" before a letter is a literal
      // Without a locale: the module's own (French) names.
      {u"Jjjj J Mmmm", true, nullptr, kNoLocale, u"20241225", "Mercredi 25 D\u00E9cembre"},
      // Unset and invalid parts.
      {u"JJ/MM/AAAA", true, nullptr, kFrenchProfile, u"", "__/__/____"},
      {u"JJ/MM/AAAA", true, nullptr, kFrenchProfile, u"2024013", "__/01/2024"},
      {u"Jjjj JJ/MM", true, nullptr, kFrenchProfile, u"20240231", " 31/02"},  // no weekday for an invalid date
      {u"MMMM AAAA", true, nullptr, kFrenchProfile, u"20241300", " 2024"},
      // Times.
      {u"HH:MM", false, nullptr, kFrenchProfile, u"0930", "09:30"},
      {u"HH:MM:SS", false, nullptr, kFrenchProfile, u"235959", "23:59:59"},
      {u"HH:mm", false, nullptr, kFrenchProfile, u"0705", "07:05"},
      {u"H:MM AM", false, nullptr, kEnglishProfile, u"1305", "1:05 PM"},
      {u"HH:MM AP", false, nullptr, kEnglishProfile, u"0005", "12:05 AM"},
      {u"H:MM PM", false, nullptr, kFrenchProfile, u"1200", "12:00 PM"},
      {u"HH:MM:SS.CCC", false, u"HHMMSSCCC", kFrenchProfile, u"093005123", "09:30:05.123"},
      {u"HH:MM:SS,CC", false, u"HHMMSSCCC", kFrenchProfile, u"093005123", "09:30:05,12"},
      {u"HH:MM", false, nullptr, kFrenchProfile, u"", "__:__"},
      // Date-time storage: all rows, "MM" the month and "mm" the minute.
      {u"JJ/MM/AAAA HH:mm", true, u"AAAAMMJJHHmmSS", kFrenchProfile, u"20240105093000", "05/01/2024 09:30"},
      {u"MM HH:mm:SS", true, u"YYYYMMDDHHmmSS", kFrenchProfile, u"20240105093012", "01 09:30:12"},
      {u"JJ/MM HH:mm:SS.CCC", true, u"YYYYMMDDHHmmSSCCC", kFrenchProfile, u"20240105093012345",
       "05/01 09:30:12.345"},
  };
  for (const FormatCase& c : cases) {
    CDateTimeMask mask(c.mask, c.isDate, c.storage);
    ApplyProfile(mask, c.profile);
    std::u16string out;
    // The answer is 1 for all rows, including the empty value and 20240231. Such values show
    // placeholders or lose a name; they do not make the call fail.
    EXPECT_EQ(mask.FormatValueWithFlags(c.stored, out, 0), 1);
    EXPECT_EQ(Utf8(out), c.expected) << Utf8(c.mask) << " / " << Utf8(c.stored);
  }
}

// A locale object flagged to follow the system for dates lends the mask none of its own names. The
// object here is French and the computer's locale English, so "Friday" proves which of the two was
// read.
TEST_F(DateTimeMaskTest, SystemNamesWhenTheLocaleFollowsTheSystem) {
  UseSystemProfile(kEnglishProfile);
  IHostLocale* locale = NewLocale(kFrenchProfile);
  // The flag has to be on the object before SetLocale hands it to the mask.
  Host().SetLocaleFlag(locale, kLocaleDateFollows, 1);
  CDateTimeMask mask(u"Jjjj J Mmm", true);
  mask.SetLocale(locale, 0, 1252);
  std::u16string out;
  mask.FormatValueWithFlags(u"20240105", out, 0);
  EXPECT_EQ(Utf8(out), "Friday 5 Jan");
  // Asking for the system's abbreviation takes the system's own.
  UseSystemProfile(kFrenchProfile);
  // The same locale object serves again, still following the system, but the computer's locale is
  // now French. A new mask is built and attached after that change.
  CDateTimeMask french(u"J Mmm", true);
  french.SetLocale(locale, 0, 1252);
  // With the flag the month is the system's own short form, "Févr." with its point. The same mask
  // without the flag gives the three characters "Fév", so the flag acts on one call and is not
  // remembered.
  french.FormatValueWithFlags(u"20240205", out, kFormatSystemAbbreviation);
  EXPECT_EQ(Utf8(out), "5 F\u00E9vr.");
  french.FormatValueWithFlags(u"20240205", out, 0);
  EXPECT_EQ(Utf8(out), "5 F\u00E9v");
}

// Name lists come from the host and may have too few fields or very long ones. A missing field
// gives an empty name, and a long one is cut to 64 characters, so neither can upset the rest of
// the output.
TEST_F(DateTimeMaskTest, ShortLocaleListsAndOverlongNamesAreBounded) {
  IHostLocale* locale = NewLocale(kFrenchProfile);
  // Two fields cover January and February alone, which is why March has no name below.
  Host().SetLocaleText(locale, kLocaleMonths, u"un;deux");
  std::u16string longName(500, u'x');
  // The weekday list starts with Monday, so the 500 characters belong to Monday and "b" to
  // Tuesday. Friday would be the fifth field and is missing.
  Host().SetLocaleText(locale, kLocaleWeekdays, (longName + u";b").c_str());
  CDateTimeMask mask(u"MMMM|JJJJ", true);
  mask.SetLocale(locale, 0, 1252);
  std::u16string out;
  mask.FormatValueWithFlags(u"20240301", out, 0);  // March: no third field; a Friday
  EXPECT_EQ(out, u"|");
  mask.FormatValueWithFlags(u"20240226", out, 0);  // a Monday: the first field, cut
  EXPECT_EQ(out, u"deux|" + std::u16string(64, u'x'));
  // The result is a month number counted from 1, or -1 when no field matches. "DEUX" finds the
  // lower-case "deux" with the last argument true.
  EXPECT_EQ(mask.FindMonthByName(u"deux", false, kNameAsGiven, false, false), 2);
  EXPECT_EQ(mask.FindMonthByName(u"DEUX", false, kNameAsGiven, false, true), 2);
  EXPECT_EQ(mask.FindMonthByName(u"trois", false, kNameAsGiven, false, true), -1);
}

// Under code page 936, simplified Chinese, the first two characters of a weekday name are dropped,
// so a name of three characters shows its last one. The code page given to SetLocale decides this,
// not the locale object, which stays the same throughout.
TEST_F(DateTimeMaskTest, WeekdayNamesLoseTwoCharactersOnFarEastCodePages) {
  IHostLocale* locale = NewLocale(kFrenchProfile);
  Host().SetLocaleText(locale, kLocaleWeekdays, u"\u661F\u671F\u4E00;b;c;d;e;f;g");
  CDateTimeMask mask(u"Jjjj", true);
  mask.SetLocale(locale, 0, 936);
  std::u16string out;
  mask.FormatValueWithFlags(u"20240226", out, 0);
  EXPECT_EQ(out, u"\u4E00");
  // Attaching the same object again with 1252 brings back the whole name, so the cut is made for
  // the mask and does not alter the locale's list.
  mask.SetLocale(locale, 0, 1252);
  mask.FormatValueWithFlags(u"20240226", out, 0);
  EXPECT_EQ(out, u"\u661F\u671F\u4E00");
}

// One typed text to read. The expected text follows the storage layout and not the mask, so a time
// typed as "09:30" under HH:MM is expected as "093000", with the seconds filled in.
struct ParseCase {
  const char16_t* mask;
  bool isDate;
  const char16_t* storage;
  int32_t profile;
  const char16_t* display;
  const char* expected;  // the storage text, "" when refused
};

// A single J or M takes one or two digits when a separator follows, so 5/1 and 15/11 both read.
// With another token right behind it, J takes one digit: "1012024" under JMMAAAA splits into 1, 01
// and 2024. A year of two digits, 24, becomes 2024. Parts the mask has no token for, or that were
// left blank, come from the local clock, except that a mask without a day token gives day 1.
TEST_F(DateTimeMaskTest, ReadsTypedTextsBack) {
  // The weekday name is read past but not held against the date: 12 July 2024 is a Friday, yet
  // "lundi 12 Juillet 2024" is accepted. Where a month name is expected, its digits will do, as in
  // "3 07 2024". With a twelve-hour marker 12 AM is hour 0, so 12:30 AM gives 003000, while 12:15
  // PM stays 121500 and 1:05 PM becomes 130500. HH and MM need both digits, so "9:3" is refused.
  const ParseCase cases[] = {
      {u"JJ/MM/AAAA", true, nullptr, kFrenchProfile, u"05/01/2024", "20240105"},
      {u"J/M/AAAA", true, nullptr, kFrenchProfile, u"5/1/2024", "20240105"},
      {u"J/M/AAAA", true, nullptr, kFrenchProfile, u"15/11/2024", "20241115"},
      {u"JJ/MM/AA", true, nullptr, kFrenchProfile, u"05/01/24", "20240105"},
      {u"JJ/MM/AAAA", true, nullptr, kFrenchProfile, u"05/01/202_", "20200105"},
      {u"JMMAAAA", true, nullptr, kFrenchProfile, u"1012024", "20240101"},
      // Completed from the local clock (2024-02-29).
      {u"JJ/MM", true, nullptr, kFrenchProfile, u"05/__", "20240205"},
      {u"JJ/MM", true, nullptr, kFrenchProfile, u"05/03", "20240305"},
      {u"J", true, nullptr, kFrenchProfile, u"5", "20240205"},
      {u"MM/AAAA", true, nullptr, kFrenchProfile, u"03/2024", "20240301"},  // no day token: day 1
      // Names.
      {u"Jjjj J Mmmm AAAA", true, nullptr, kFrenchProfile, u"Vendredi 5 Janvier 2024", "20240105"},
      {u"Jjjj J Mmmm AAAA", true, nullptr, kFrenchProfile, u"lundi 12 Juillet 2024", "20240712"},
      {u"J Mmmm AAAA", true, nullptr, kFrenchProfile, u"3 JUIL 2024", "20240703"},
      {u"Jjjj J Mmmm AAAA", true, nullptr, kFrenchProfile, u"lundi 12 JUILLET 2024", ""},
      {u"J Mmm AAAA", true, nullptr, kFrenchProfile, u"3 Juil 2024", "20240703"},
      {u"J Mmm AAAA", true, nullptr, kFrenchProfile, u"3 07 2024", "20240703"},
      {u"Dddd, Mmmm J, AAAA", true, nullptr, kEnglishProfile, u"Friday, January 5, 2024", "20240105"},
      // Refused or incomplete.
      {u"JJ/MM/AAAA", true, nullptr, kFrenchProfile, u"ab/01/2024", ""},
      {u"JJ/MM/AAAA", true, nullptr, kFrenchProfile, u"05/xx/2024", ""},
      {u"JJ/MM/AAAA", true, nullptr, kFrenchProfile, u"05/01", ""},
      {u"JJ/MM/AAAA", true, nullptr, kFrenchProfile, u"", ""},
      {u"JJ/MM/AAAA", true, nullptr, kFrenchProfile, u"__/__/____", ""},
      {u"JJ/MM/AAAA", true, nullptr, kFrenchProfile, u"99999999999999999999", "99999999"},  // not checked here
      // Times.
      {u"HH:MM", false, nullptr, kFrenchProfile, u"09:30", "093000"},
      {u"HH:MM:SS", false, nullptr, kFrenchProfile, u"23:59:58", "235958"},
      {u"H:MM AM", false, nullptr, kEnglishProfile, u"1:05 PM", "130500"},
      {u"H:MM AM", false, nullptr, kEnglishProfile, u"1:05 pm", "130500"},
      {u"HH:MM AM", false, nullptr, kEnglishProfile, u"12:30 AM", "003000"},
      {u"HH:MM AM", false, nullptr, kEnglishProfile, u"12:15 PM", "121500"},
      {u"HH:MM", false, nullptr, kFrenchProfile, u"9:3", ""},
      {u"HH:MM", false, nullptr, kFrenchProfile, u"__:__", ""},
      {u"HH:MM", false, nullptr, kFrenchProfile, u"xx:30", ""},
      // Date-time storage.
      {u"JJ/MM/AAAA HH:mm", true, u"AAAAMMJJHHmmSS", kFrenchProfile, u"05/01/2024 09:30", "20240105093000"},
      {u"JJ/MM/AAAA HH:mm:SS.CCC", true, u"AAAAMMJJHHmmSSCCC", kFrenchProfile, u"05/01/2024 09:30:01.5__",
       "20240105093001005"},
  };
  for (const ParseCase& c : cases) {
    CDateTimeMask mask(c.mask, c.isDate, c.storage);
    ApplyProfile(mask, c.profile);
    // The starting text shows that a refused input empties the result: the rows expecting "" would
    // fail if "kept" were left in place.
    std::u16string out = u"kept";
    mask.ParseDisplayText(c.display, out);
    EXPECT_EQ(Utf8(out), c.expected) << Utf8(c.mask) << " / " << Utf8(c.display);
  }
}

// Missing parts must come from the user's calendar. Around midnight the local and UTC clocks can
// disagree on the day, the month and even the year, and the test sets them apart to show which one
// is read.
TEST_F(DateTimeMaskTest, ADayAloneTakesTheLocalMonthNotTheUtcOne) {
  // Half past midnight on 1 March locally, still 29 February in UTC.
  Clock().local = {2024, 3, 5, 1, 0, 30, 0, 0};
  // The values are year, month, weekday counted from Sunday as 0, day, and then the time. Taking
  // the month from this clock would give 20240205 below.
  Clock().utc = {2024, 2, 4, 29, 23, 30, 0, 0};
  CDateTimeMask mask(u"JJ/MM", true);
  std::u16string out;
  mask.ParseDisplayText(u"05/__", out);
  EXPECT_EQ(out, u"20240305");
  // The same half hour at the turn of the year. The mask has no year token, so "05/06" takes 2025
  // from the local clock; the UTC clock would give 2024.
  Clock().local = {2025, 1, 3, 1, 0, 30, 0, 0};
  Clock().utc = {2024, 12, 2, 31, 23, 30, 0, 0};
  CDateTimeMask dayMonth(u"JJ/MM", true);
  dayMonth.ParseDisplayText(u"05/06", out);
  EXPECT_EQ(out, u"20250605");
}

// Parse fills separate fields and answers 1 or 0. An answer of 1 does not mean a complete date:
// "05/01" passes here with the year unset, while ParseDisplayText turns the same text under the
// same mask into an empty result. Callers must look at the fields as well.
TEST_F(DateTimeMaskTest, ParseAnswersAndEarlyEnds) {
  CDateTimeMask mask(u"JJ/MM/AAAA", true);
  CMaskDateFields fields;
  EXPECT_EQ(mask.Parse(u"05/01", u"JJ/MM/AAAA", fields), 1);  // ends early with the day set
  EXPECT_EQ(fields.wDay, 5);
  EXPECT_EQ(fields.wYear, kFieldUnset);
  // An empty text and a wrong character in the first position both answer 0, so the answer alone
  // does not tell them apart.
  EXPECT_EQ(mask.Parse(u"", u"JJ/MM/AAAA", fields), 0);
  EXPECT_EQ(mask.Parse(u"x5/01/2024", u"JJ/MM/AAAA", fields), 0);
  CDateTimeMask time(u"HH:MM:SS", false);
  EXPECT_EQ(time.Parse(u"10:20", u"HH:MM:SS", fields), 1);
  EXPECT_EQ(fields.wSecond, 0);  // hour and minute set: the second becomes 0
  EXPECT_EQ(fields.wMillisecond, kFieldUnset);
}

// One named mask to resolve. The expected text is the mask that GetMaskText gives once the name
// has been replaced.
struct NamedCase {
  const char16_t* mask;
  bool isDate;
  const char16_t* storage;
  int32_t systemProfile;  // kNoLocale: no system locale
  const char16_t* expected;
};

// The resolved masks are spelt with the French letters J and A even when the system locale is
// English. A date-time storage layout makes UseSystemMask cover both halves, and the minute is
// then written mm, because MM is already the month.
TEST_F(DateTimeMaskTest, ResolvesNamedAndSystemMasks) {
  // UseSystemMask is recognised in any letter case, but the HTML5 names must match exactly. A text
  // that names nothing is kept and serves as the mask itself, as the lower-case HTML5 row shows.
  const NamedCase cases[] = {
      {u"UseSystemMask", true, nullptr, kNoLocale, u"JJ/MM/AAAA"},
      {u"usesystemmask", false, nullptr, kNoLocale, u"HH:MM:SS"},
      {u"UseSystemMask", true, nullptr, kEnglishProfile, u"M/J/AAAA"},
      {u"UseSystemMask", false, nullptr, kEnglishProfile, u"H:MM:SS AM"},
      {u"UseDatePickerDateMask", true, nullptr, kFrenchProfile, u"JJ/MM/AAAA"},
      {u"UseDatePickerTimeMask", true, nullptr, kFrenchProfile, u"HH:MM:SS"},
      {u"UseSystemMask", true, u"AAAAMMJJHHmmSS", kFrenchProfile, u"JJ/MM/AAAA HH:mm:SS"},
      {u"UseDatePickerDateTimeMask", true, u"AAAAMMJJHHmmSS", kEnglishProfile, u"M/J/AAAA H:mm:SS AM"},
      {u"UseDateHTML5DateMask", true, nullptr, kNoLocale, u"AAAA-MM-JJ"},
      {u"UseDateHTML5DateTimeMask", true, u"AAAAMMJJHHmmSS", kNoLocale, u"AAAA-MM-JJTHH:mmZ"},
      {u"UseDateHTML5HeureMask", false, nullptr, kNoLocale, u"HH:MM:SS"},
      {u"usedatehtml5datemask", true, nullptr, kNoLocale, u"usedatehtml5datemask"},  // exact names
      {u"JJ.MM", true, nullptr, kNoLocale, u"JJ.MM"},
  };
  for (const NamedCase& c : cases) {
    // Regional settings are cached for the process. Without emptying the cache before the next
    // locale is installed, a row could be answered from the settings of the row before.
    ResetRegionalSettingsForTesting();
    UseSystemLocale(c.systemProfile == kNoLocale ? nullptr : NewLocale(c.systemProfile));
    CDateTimeMask mask(c.mask, c.isDate, c.storage);
    std::u16string out;
    EXPECT_EQ(mask.GetMaskText(out), 1);
    EXPECT_EQ(out, c.expected) << Utf8(c.mask);
  }
}

// A mask made from UseSystemMask stays tied to that name after it has been resolved. SetLocale
// therefore rebuilds it, first from the element's own locale and later from the computer's again.
TEST_F(DateTimeMaskTest, UseSystemMaskFollowsTheElementLocale) {
  UseSystemProfile(kFrenchProfile);
  CDateTimeMask mask(u"UseSystemMask", true);
  std::u16string text;
  mask.GetMaskText(text);
  EXPECT_EQ(text, u"JJ/MM/AAAA");
  IHostLocale* english = NewLocale(kEnglishProfile);
  mask.SetLocale(english, 0, 1252);  // date settings of its own
  mask.GetMaskText(text);
  // Built from the element's locale the English mask has two-digit tokens, MM/JJ/AAAA, whereas the
  // English system locale in the table above gives M/J/AAAA. The two sources are not
  // interchangeable.
  EXPECT_EQ(text, u"MM/JJ/AAAA");
  std::u16string out;
  mask.FormatValue(u"20240105", out, nullptr);
  EXPECT_EQ(out, u"01/05/2024");
  Host().SetLocaleFlag(english, kLocaleDateFollows, 1);
  // Attached again so that the changed flag takes effect; the date settings now come from the
  // French system locale.
  mask.SetLocale(english, 0, 1252);
  mask.GetMaskText(text);
  EXPECT_EQ(text, u"JJ/MM/AAAA");
  // A mask text that names no named mask is kept through a change of locale.
  CDateTimeMask plain(u"AAAA", true);
  plain.SetLocale(english, 0, 1252);
  plain.GetMaskText(text);
  EXPECT_EQ(text, u"AAAA");
}

// A storage format counts as date-time once it holds hours and minutes after the date; seconds and
// milliseconds are optional. Letter case matters, because MM and mm are different tokens, and so
// "yyyymmddhhmmss" is not recognised.
TEST_F(DateTimeMaskTest, StorageFormatsAndRange) {
  EXPECT_TRUE(CDateTimeMask::IsDateTimeStorageFormat(u"YYYYMMDDHHmmSS"));
  EXPECT_TRUE(CDateTimeMask::IsDateTimeStorageFormat(u"AAAAMMJJHHmmSSCCC"));
  EXPECT_TRUE(CDateTimeMask::IsDateTimeStorageFormat(u"AAAAMMJJHHmm"));
  EXPECT_FALSE(CDateTimeMask::IsDateTimeStorageFormat(u"AAAAMMJJ"));
  EXPECT_FALSE(CDateTimeMask::IsDateTimeStorageFormat(u"yyyymmddhhmmss"));
  EXPECT_TRUE(CDateTimeMask::IsTwelveHourMask(u"H:MM AM"));
  // "AM" directly followed by another letter is not a marker. In "H:MM AM" it stands at the end.
  EXPECT_FALSE(CDateTimeMask::IsTwelveHourMask(u"AMM"));
  EXPECT_TRUE(CDateTimeMask::IsTwelveHourMask(u"HH PM"));

  // Without a storage argument a date mask stores AAAAMMJJ and a time mask HHMMSS, even if the
  // mask itself shows no seconds.
  CDateTimeMask date(u"JJ/MM/AAAA", true);
  EXPECT_EQ(date.GetStorageFormat(), u"AAAAMMJJ");
  CDateTimeMask time(u"HH:MM", false);
  EXPECT_EQ(time.GetStorageFormat(), u"HHMMSS");
  EXPECT_EQ(date.AsDateTimeMask(), &date);
  EXPECT_EQ(date.AsNumericMask(), nullptr);
  EXPECT_EQ(date.GetLowerYear(), 1900);
  EXPECT_EQ(date.GetUpperYear(), 2999);
  CValue lower;
  RequireRefOk(lower.SetText(u"20000101"));
  CValue upper;
  RequireRefOk(upper.SetText(u"20991231"));
  // The bounds are full stored dates, but the year getters report just their years: 20000101 gives
  // 2000 and 20991231 gives 2099.
  date.SetRange(&lower, &upper);
  EXPECT_EQ(date.GetLowerYear(), 2000);
  EXPECT_EQ(date.GetUpperYear(), 2099);
  CValue empty;
  date.SetRange(&empty, nullptr);  // absent values leave the years
  EXPECT_EQ(date.GetLowerYear(), 2000);
}

// The mapping reaches beyond ASCII, as U+00E9 becomes U+00C9, and a character without case comes
// back as it was.
TEST_F(DateTimeMaskTest, CaseMappingOfSingleCharacters) {
  EXPECT_EQ(CDateTimeMask::MapCharToUpper(u'\u00E9'), u'\u00C9');
  EXPECT_EQ(CDateTimeMask::MapCharToLower(u'A'), u'a');
  EXPECT_EQ(CDateTimeMask::MapCharToUpper(u'1'), u'1');
}

// AM in the mask marks a place; the text written there is the locale's, so 1530 shows "pm" in
// lower case. Reading ignores the case of the marker: "03:30 PM" gives 3 + 12 = 15 hours, with 00
// for the seconds.
TEST_F(DateTimeMaskTest, MarkersFromTheLocale) {
  IHostLocale* locale = NewLocale(kEnglishProfile);
  Host().SetLocaleText(locale, kLocaleMorning, u"am");
  Host().SetLocaleText(locale, kLocaleAfternoon, u"pm");
  CDateTimeMask mask(u"HH:MM AM", false);
  mask.SetLocale(locale, 0, 1252);
  std::u16string out;
  mask.FormatValue(u"1530", out, nullptr);
  EXPECT_EQ(out, u"03:30 pm");
  mask.ParseDisplayText(u"03:30 PM", out);
  EXPECT_EQ(out, u"153000");
}

}  // namespace
}  // namespace qz
