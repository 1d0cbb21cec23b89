/*
 * Checks how a stored date is turned into a caption such as "3 hours ago", measured against a
 * clock the fixture holds still. The distance picks a caption, taken from the module's messages or
 * from a locale of version 7, and the unit tokens in it (RAA, RMM and so on) become numbered
 * inserts that are filled with the counts. Captions can come from the host, so the tests also
 * cover inserts that must stay plain text and the other insert numbering used on Windows 5.1.
 */
#include "controls/basic/masks/RelativeDurationMask.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/basic/masks/tests/MaskFixture.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/core/SystemVersion.h"

namespace qz {
namespace {

using test::kNoLocale;
using test::Utf8;

using test::kEnglishProfile;
using test::kFrenchProfile;

// Storage layouts: year, month and day, then hour, minute and second in the first one. A stored
// text must fill the whole layout, or it is shown as stored.
constexpr const char16_t* kDateTime = u"AAAAMMJJHHmmSS";
constexpr const char16_t* kDateOnly = u"AAAAMMJJ";

class RelativeDurationMaskTest : public test::MaskFixture {};

struct RelativeCase {
  const char16_t* storage;
  int32_t profile;
  const char16_t* stored;
  const char* expected;
};

// The clock stands at Thursday 2024-02-29 13:45:30.250 local time.
TEST_F(RelativeDurationMaskTest, ChoosesAndWritesCaptions) {
  // Calendar days and weeks count, not just elapsed time. 23:59:59 the day before is under 14
  // hours back and still reads "hier", while midnight of the same day reads "il y a 13 heures".
  // Weeks start on Monday: the 26th is three days ago, but Sunday the 25th is last week. Fractions
  // are dropped, so 13:46:00, which is 29.75 seconds ahead, reads 29.
  const RelativeCase cases[] = {
      {kDateTime, kNoLocale, u"20240229134500", "il y a 30 secondes"},
      {kDateTime, kNoLocale, u"20240229134529", "il y a 1 seconde"},
      {kDateTime, kNoLocale, u"20240228235959", "hier"},
      {kDateTime, kNoLocale, u"20240228000000", "hier"},
      {kDateTime, kNoLocale, u"20240229134000", "il y a 5 minutes"},
      {kDateTime, kNoLocale, u"20240229134430", "il y a 1 minute"},
      {kDateTime, kNoLocale, u"20240229104530", "il y a 3 heures"},
      {kDateTime, kNoLocale, u"20240229000000", "il y a 13 heures"},
      {kDateTime, kNoLocale, u"20240226120000", "il y a 3 jours"},
      {kDateTime, kNoLocale, u"20240219120000", "la semaine derni\xC3\xA8re"},
      {kDateTime, kNoLocale, u"20240208120000", "il y a 3 semaines"},
      {kDateTime, kNoLocale, u"20240115120000", "il y a un mois"},
      {kDateTime, kNoLocale, u"20231215120000", "il y a un an"},  // one calendar year apart
      {kDateTime, kNoLocale, u"20210101120000", "il y a 3 ans"},
      {kDateTime, kNoLocale, u"20240229134600", "dans 29 secondes"},
      {kDateTime, kNoLocale, u"20240229140000", "dans 14 minutes"},
      {kDateTime, kNoLocale, u"20240229220000", "dans 8 heures"},
      {kDateTime, kNoLocale, u"20240301000000", "demain"},
      {kDateTime, kNoLocale, u"20240303000000", "dans 3 jours"},
      {kDateTime, kNoLocale, u"20240306000000", "la semaine prochaine"},
      {kDateTime, kNoLocale, u"20240320000000", "dans un mois"},  // the next calendar month
      {kDateTime, kNoLocale, u"20240501000000", "dans 3 mois"},
      {kDateTime, kNoLocale, u"20250301000000", "dans un an"},
      {kDateTime, kNoLocale, u"20300301000000", "dans 6 ans"},
      // Date-only values: the present day is "today".
      {kDateOnly, kNoLocale, u"20240229", "aujourd'hui"},
      {kDateOnly, kNoLocale, u"20240228", "hier"},
      {kDateOnly, kNoLocale, u"20240301", "demain"},
      {kDateOnly, kNoLocale, u"20240227", "il y a 2 jours"},
      {kDateOnly, kNoLocale, u"20240225", "la semaine derni\xC3\xA8re"},  // a Sunday: last week
      // English captions from the locale object (version 7).
      {kDateTime, kEnglishProfile, u"20240229134500", "30 seconds ago"},
      {kDateTime, kEnglishProfile, u"20240228090000", "yesterday"},
      {kDateTime, kEnglishProfile, u"20240229140000", "in 14 minutes"},
      {kDateOnly, kEnglishProfile, u"20240229", "today"},
      // A locale without captions keeps the module's.
      {kDateTime, kFrenchProfile, u"20240229134500", "il y a 30 secondes"},
      // Values that cannot be read are shown as stored.
      {kDateTime, kNoLocale, u"2024", "2024"},
      {kDateTime, kNoLocale, u"zzzz", "zzzz"},
      {kDateTime, kNoLocale, u"", ""},
      {kDateTime, kNoLocale, u"20241399000000", "20241399000000"},
      {kDateTime, kNoLocale, u"20240229250000", "20240229250000"},
      {kDateOnly, kNoLocale, u"2024022", "2024022"},
  };
  for (const RelativeCase& c : cases) {
    CRelativeDurationMask mask(u"UseDateRelativeDurationMask", c.storage);
    // The locale is set before formatting because the caption may come from it.
    if (c.profile != kNoLocale) mask.SetLocale(NewLocale(c.profile), 0, 1252);
    std::u16string out;
    mask.FormatValue(c.stored, out, nullptr);
    // Both sides are UTF-8 here, which is why the accented letter is spelled as two bytes in the
    // table.
    EXPECT_EQ(Utf8(out), c.expected) << Utf8(c.stored);
  }
}

TEST_F(RelativeDurationMaskTest, ExactlyNowUsesCaptionEleven) {
  // The clock normally stands 250 ms past the second. Without clearing them the distance to
  // 13:45:30 would not be exactly zero.
  Clock().local.wMilliseconds = 0;
  CRelativeDurationMask mask(u"", kDateTime);
  std::u16string out;
  mask.FormatValue(u"20240229134530", out, nullptr);
  EXPECT_EQ(out, u"maintenant");
  EXPECT_EQ(mask.GetPredefinedNumber(), kRelativeDurationMaskNumber);
}

TEST_F(RelativeDurationMaskTest, CaptionsFromMessagesAndLocale) {
  CRelativeDurationMask mask(u"", kDateOnly);
  EXPECT_EQ(mask.GetCaption(0), u"il y a RAA an(s)");
  EXPECT_EQ(mask.GetCaption(23), u"aujourd'hui");
  IHostLocale* locale = NewLocale(kEnglishProfile);
  Host().SetLocaleFlag(locale, kLocaleVersion, 6);
  mask.SetLocale(locale, 0, 1252);
  EXPECT_EQ(mask.GetCaption(23), u"aujourd'hui");  // version 6 gives no captions
  Host().SetLocaleFlag(locale, kLocaleVersion, 7);
  // SetLocale is called again with the same locale after its version moves to 7, and the caption
  // then comes from the locale.
  mask.SetLocale(locale, 0, 1252);
  EXPECT_EQ(mask.GetCaption(23), u"today");
}

TEST_F(RelativeDurationMaskTest, CaptionsMayShowTheValueThroughDateTokens) {
  IHostLocale* locale = NewLocale(kEnglishProfile);
  // Date tokens in a caption are filled from the stored value, not from the distance: caption 7
  // shows the 09:30 of the value, and caption 6 its weekday and date.
  Host().SetLocaleText(locale, kLocaleCaption0 + 7, u"yesterday at HH:mm");
  Host().SetLocaleText(locale, kLocaleCaption0 + 6, u"Dddd JJ/MM");
  CRelativeDurationMask mask(u"", kDateTime);
  mask.SetLocale(locale, 0, 1252);
  std::u16string out;
  mask.FormatValue(u"20240228093000", out, nullptr);
  EXPECT_EQ(out, u"yesterday at 09:30");
  mask.FormatValue(u"20240226093000", out, nullptr);
  EXPECT_EQ(out, u"Monday 26/02");
}

TEST_F(RelativeDurationMaskTest, HostCaptionsCannotReadPastTheUnitValues) {
  IHostLocale* locale = NewLocale(kEnglishProfile);
  // Just RSS is replaced, by 30. The insert numbers above seven, the !s! format and the bare
  // percent signs stay as text, so a caption cannot reach beyond the seven unit values.
  Host().SetLocaleText(locale, kLocaleCaption0 + 10, u"RSS s %8!I64d! %99 %1!s! %% 100%");
  // Units are numbered from years (1) to seconds (7), so %7 gives 30 and %2 gives 0 months,
  // written side by side as "300". The rest, "%0 %", is kept.
  Host().SetLocaleText(locale, kLocaleCaption0 + 9, u"%7!I64d!%2!I64d!%0 %");
  CRelativeDurationMask mask(u"", kDateTime);
  mask.SetLocale(locale, 0, 1252);
  std::u16string out;
  mask.FormatValue(u"20240229134500", out, nullptr);
  EXPECT_EQ(out, u"30 s %8!I64d! %99 %1!s! %% 100%");
  mask.FormatValue(u"20240229134000", out, nullptr);  // 5 min 30 s: seconds 30, months 0
  EXPECT_EQ(out, u"300%0 %");
}

TEST_F(RelativeDurationMaskTest, ExpandsOnlyTheSevenUnitInserts) {
  const std::array<int64_t, kUnitCount> units = {1, 2, 3, 4, 5, 6, 7};
  std::u16string out;
  // Plain numbering: insert n is unit n, for 1 to 7. Inserts 8 and 0 are out of range, and "%1"
  // without its format is not an insert.
  ExpandUnitInserts(u"%1!I64d! %4!I64d! %7!I64d! %8!I64d! %0!I64d! %1 %", units, false, out);
  EXPECT_EQ(out, u"1 4 7 %8!I64d! %0!I64d! %1 %");
  // In the other numbering unit k answers to insert 2k - 1, so %3 is the second unit and %13 the
  // seventh. The even number 2 and the 15 that would be an eighth unit stay as text.
  ExpandUnitInserts(u"%1!I64d! %3!I64d! %13!I64d! %2!I64d! %15!I64d!", units, true, out);
  EXPECT_EQ(out, u"1 2 7 %2!I64d! %15!I64d!");
  // A number too long for 32 bits must not wrap round into a valid insert.
  ExpandUnitInserts(u"%123456789012!I64d!", units, false, out);
  EXPECT_EQ(out, u"%123456789012!I64d!");
}

TEST_F(RelativeDurationMaskTest, XpNumberingOfInserts) {
  CRelativeDurationMask mask(u"", kDateTime);
  std::u16string caption = u"RMM mois RAA";
  mask.ReplaceUnitTokens(caption);
  EXPECT_EQ(caption, u"%2!I64d! mois %1!I64d!");
  {
    // The inner scope ends before the next version is put in place, so the two substitutions do
    // not overlap.
    CScopedService<uint32_t> version(ModuleServices().foundation.windowsVersion, PackWindowsVersion(5, 1));
    EXPECT_TRUE(CRelativeDurationMask::UsesXpInsertNumbering());
    caption = u"RMM mois";
    mask.ReplaceUnitTokens(caption);
    EXPECT_EQ(caption, u"%3!I64d! mois");
  }
  CScopedService<uint32_t> version(ModuleServices().foundation.windowsVersion, PackWindowsVersion(6, 0));
  EXPECT_FALSE(CRelativeDurationMask::UsesXpInsertNumbering());
}

TEST_F(RelativeDurationMaskTest, CalendarSplitOfYearsAndMonths) {
  IHostLocale* locale = NewLocale(kEnglishProfile);
  // The ending "(s)" becomes "s" for counts above one and is dropped for one, so "week(s)" gives
  // "2 weeks" or "1 week". The word "day" in the third caption has no such ending and stays as it
  // is.
  Host().SetLocaleText(locale, kLocaleCaption0 + 0, u"RAA year(s) RMM month(s) ago");
  Host().SetLocaleText(locale, kLocaleCaption0 + 2, u"RMM month(s) RWW week(s) ago");
  Host().SetLocaleText(locale, kLocaleCaption0 + 4, u"RWW week(s) RJJ day ago");
  CRelativeDurationMask mask(u"", kDateTime);
  mask.SetLocale(locale, 0, 1252);
  std::u16string out;
  // 2021-05-30 to 2024-02-29 13:45: 2 years and 8 whole months.
  mask.FormatValue(u"20210530120000", out, nullptr);
  // Two years lead to 2023-05-30 and eight months more to 2024-01-30. A ninth month would pass the
  // clock's 29 February, so it is not counted.
  EXPECT_EQ(out, u"2 years 8 months ago");
  // Saturday 2024-06-15 at noon.
  Clock().local = {2024, 6, 6, 15, 12, 0, 0, 0};
  mask.FormatValue(u"20240301120000", out, nullptr);  // 3 months and 14 days
  // Three months from 1 March lead to 1 June, and the 14 days left make two weeks.
  EXPECT_EQ(out, u"3 months 2 weeks ago");
  // Sunday 2024-06-02: two weeks apart by their Mondays, 13 days by the calendar.
  mask.FormatValue(u"20240602120000", out, nullptr);
  // The Mondays are 27 May and 10 June, two weeks apart, which picks the caption in weeks. The
  // numbers in it come from the 13 days: 13 = 7 + 6.
  EXPECT_EQ(out, u"1 week 6 day ago");
}

}  // namespace
}  // namespace qz
