/*
 * Checks how regional settings are read from the host's system locale, cached per key and cut to
 * length, how numeric overrides sit on top of the defaults, and how a mask counts its reference to
 * a locale. The cache and the overrides are shared by all callers, threads included, so each test
 * needs to start with both of them empty: a short date cached by one test would answer the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "controls/basic/masks/DateTimeMask.h"
#include "controls/basic/masks/InputMask.h"
#include "controls/basic/masks/tests/MaskFixture.h"

namespace qz {
namespace {

using test::kEnglishProfile;
using test::kFrenchProfile;

class RegionalSettingsTest : public test::MaskFixture {
 protected:
  // Counts the host's profile reads so far. The tests compare two counts instead of expecting a
  // fixed total.
  size_t ProfileReads() { return Host().CallsNamed("Locale.GetProfileSetting").size(); }
};

TEST_F(RegionalSettingsTest, ReadsTheSystemLocaleAndCachesPerKey) {
  UseSystemProfile(kFrenchProfile);
  std::u16string out;
  GetRegionalSetting(kRegionalShortDate, u"x", out);
  EXPECT_EQ(out, u"dd/MM/yyyy");
  GetRegionalSetting(kRegionalCurrencySymbol, u"x", out);
  EXPECT_EQ(out, u"\u20AC");
  // Cached: a later change of the system is not seen.
  UseSystemProfile(kEnglishProfile);
  GetRegionalSetting(kRegionalShortDate, u"x", out);
  EXPECT_EQ(out, u"dd/MM/yyyy");
  // This key was not asked for before the profile changed, so it is read now and gets the English
  // format: the cache fills key by key, not all at once.
  GetRegionalSetting(kRegionalTimeFormat, u"x", out);
  EXPECT_EQ(out, u"h:mm:ss tt");
}

TEST_F(RegionalSettingsTest, LongValuesAreCutAndCachedAsCut) {
  IHostLocale* system = UseSystemProfile(kFrenchProfile);
  // Twenty characters go in and fifteen come out, ending at 'e'.
  Host().SetLocaleProfileSetting(system, "sShortDate", u"0123456789abcdefghij");
  std::u16string out;
  GetRegionalSetting(kRegionalShortDate, u"", out);
  EXPECT_EQ(out, u"0123456789abcde");
  // Taken after the first read, so an equal count later proves that the second answer came from
  // the cache.
  const size_t reads = ProfileReads();
  GetRegionalSetting(kRegionalShortDate, u"", out);
  EXPECT_EQ(out, u"0123456789abcde");
  EXPECT_EQ(ProfileReads(), reads);
}

TEST_F(RegionalSettingsTest, AMissingKeyCachesTheFirstCallersDefault) {
  IHostLocale* system = UseSystemProfile(kFrenchProfile);
  // A null setting removes the key. The first caller's default "0" is then cached as if it were
  // the value, which is why the second caller gets "0" and not its own "5".
  Host().SetLocaleProfileSetting(system, "iDigits", nullptr);
  std::u16string out;
  GetRegionalSetting(kRegionalDigits, u"0", out);
  EXPECT_EQ(out, u"0");
  GetRegionalSetting(kRegionalDigits, u"5", out);
  EXPECT_EQ(out, u"0");
  // A default longer than the buffer is cut like a value.
  Host().SetLocaleProfileSetting(system, "iNegCurr", nullptr);
  GetRegionalSetting(kRegionalNegCurr, u"0123456789abcdefghij", out);
  EXPECT_EQ(out, u"0123456789abcde");
}

TEST_F(RegionalSettingsTest, AnEmptyValueIsReadAgainEveryTime) {
  IHostLocale* system = UseSystemProfile(kFrenchProfile);
  Host().SetLocaleProfileSetting(system, "sDecimal", u"");
  std::u16string out = u"x";
  const size_t reads = ProfileReads();
  GetRegionalSetting(kRegionalDecimal, u"", out);
  EXPECT_EQ(out, u"");
  GetRegionalSetting(kRegionalDecimal, u"", out);
  // One read for each of the two calls: an empty answer does not count as cached, so the "," set
  // below is picked up at once.
  EXPECT_EQ(ProfileReads(), reads + 2);
  Host().SetLocaleProfileSetting(system, "sDecimal", u",");
  GetRegionalSetting(kRegionalDecimal, u"", out);
  EXPECT_EQ(out, u",");
}

TEST_F(RegionalSettingsTest, WithoutASystemLocaleEveryKeyIsTheDefault) {
  std::u16string out;
  GetRegionalSetting(kRegionalCurrency, u"3", out);
  EXPECT_EQ(out, u"3");
  // The two keys just outside the valid range, one below and one above, also answer the caller's
  // default.
  GetRegionalSetting(-1, u"d", out);
  EXPECT_EQ(out, u"d");
  GetRegionalSetting(kRegionalSettingCount, u"e", out);
  EXPECT_EQ(out, u"e");
}

TEST_F(RegionalSettingsTest, ConcurrentReadersAgreeOnOneAnswer) {
  UseSystemProfile(kFrenchProfile);
  std::vector<std::thread> threads;
  std::vector<std::u16string> answers(8);
  for (size_t t = 0; t < answers.size(); ++t) {
    // The index is captured by value because the loop goes on changing t. Each thread writes just
    // its own element of a vector that keeps its size, so the answers need no lock.
    threads.emplace_back([&answers, t] {
      for (int i = 0; i < 200; ++i) {
        std::u16string out;
        GetRegionalSetting(static_cast<int32_t>(i % kRegionalSettingCount), u"?", out);
        if (i % kRegionalSettingCount == kRegionalShortDate) answers[t] = out;
        // Even threads set the thousands separator and odd ones the decimal. If setting one kind
        // wrote back a stale copy of the other, one of the two flags checked below could be lost.
        OverrideNumeric(t % 2 == 0 ? kOverrideThousand : kOverrideDecimal, u".");
        (void)GetNumericOverrides();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::u16string& answer : answers) EXPECT_EQ(answer, u"dd/MM/yyyy");
  // Overrides of different kinds set at the same time all stay.
  const CNumericOverrides overrides = GetNumericOverrides();
  EXPECT_TRUE(overrides.bThousandSet && overrides.bDecimalSet);
  EXPECT_FALSE(overrides.bCurrencySet);
}

TEST_F(RegionalSettingsTest, NumericOverrides) {
  // The defaults, with each flag false: a flag tells an override from a default, whatever the
  // character is.
  CNumericOverrides o = GetNumericOverrides();
  EXPECT_EQ(o.cDecimal, u',');
  EXPECT_EQ(o.cThousand, u' ');
  EXPECT_EQ(o.sCurrency, u"\u20AC");
  EXPECT_FALSE(o.bDecimalSet || o.bThousandSet || o.bCurrencySet);
  // A separator is one character, so ".;" leaves '.'. The currency text is cut from 40 characters
  // to 31, and the unknown kind 7 changes nothing.
  OverrideNumeric(kOverrideDecimal, u".;");
  OverrideNumeric(kOverrideThousand, u"'");
  OverrideNumeric(kOverrideCurrency, std::u16string(40, u'$'));
  OverrideNumeric(7, u"ignored");
  o = GetNumericOverrides();
  EXPECT_EQ(o.cDecimal, u'.');
  EXPECT_TRUE(o.bDecimalSet);
  EXPECT_EQ(o.cThousand, u'\'');
  EXPECT_EQ(o.sCurrency, std::u16string(31, u'$'));
  EXPECT_TRUE(o.bCurrencySet);
}

TEST_F(RegionalSettingsTest, MaskKeepsOneReferenceToItsLocale) {
  IHostLocale* locale = NewLocale(kFrenchProfile);
  EXPECT_EQ(Host().GetLocaleReferences(locale), 1);
  {
    CDateTimeMask mask(u"JJ", true);
    EXPECT_EQ(mask.GetCodePage(), 1252);
    mask.SetLocale(locale, 0, 1256);
    EXPECT_EQ(Host().GetLocaleReferences(locale), 2);
    // Setting the locale it already holds must leave the count at 2, neither adding a reference
    // nor dropping one.
    mask.SetLocale(locale, 0, 1256);
    EXPECT_EQ(Host().GetLocaleReferences(locale), 2);
    EXPECT_EQ(mask.GetLocale(), locale);
    EXPECT_EQ(mask.GetCodePage(), 1256);
    IHostLocale* other = NewLocale(kEnglishProfile);
    mask.SetLocale(other, 0, 1252);
    EXPECT_EQ(Host().GetLocaleReferences(locale), 1);
    EXPECT_EQ(Host().GetLocaleReferences(other), 2);
    mask.SetLocale(nullptr, 0, 1252);
    EXPECT_EQ(Host().GetLocaleReferences(other), 1);
    // The mask holds the locale again when the scope ends, so the count of 1 below shows that its
    // destructor gives the reference back.
    mask.SetLocale(locale, 0, 1252);
  }
  EXPECT_EQ(Host().GetLocaleReferences(locale), 1);
}

TEST_F(RegionalSettingsTest, BaseAnswers) {
  CDateTimeMask mask(u"JJ", true);
  CInputMask& base = mask;
  EXPECT_FALSE(base.IsFreeInput());
  EXPECT_EQ(base.GetPredefinedNumber(), 0);
  EXPECT_FALSE(base.IsDigitLayoutMask());
  EXPECT_FALSE(base.AcceptsSign());
  std::u16string out = u"kept";
  // For this mask the base call leaves the output untouched, so a caller must not expect it to be
  // cleared.
  base.GetInputPattern(out);
  EXPECT_EQ(out, u"kept");
}

}  // namespace
}  // namespace qz
