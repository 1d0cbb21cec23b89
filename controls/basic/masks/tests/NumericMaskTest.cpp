/*
 * Checks number masks: how values are written under them, how typed text is turned back into a
 * plain number, and what a mask reports about its sign, type, decimals and colours. A mask text
 * fixes the layout, with a space for group positions and a comma for the decimal point, while the
 * separators and currency sign actually written come from the locale or the process-wide
 * overrides. Named masks are replaced by a text built from regional settings, so those tests
 * install the settings before building the mask. Overflow warnings go to a recording function that
 * the fixture installs in place of the usual reporter.
 */
#include "controls/ControlServices.h"
#include "controls/basic/masks/NumericMask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/basic/masks/tests/MaskFixture.h"
#include "foundation/errors/ErrorTable.h"

namespace qz {
namespace {

using test::kNoLocale;
using test::Utf8;

using test::kEnglishProfile;
using test::kFrenchProfile;


// One recorded warning. The reporter receives string views, so the texts are copied here in order
// to outlast the call.
struct CReported {
  int32_t error;
  std::u16string value, mask, shown;
};
// Global because the reporter is a plain function pointer and has no object to write to. SetUp
// empties it, so that a test sees its own warnings alone.
std::vector<CReported> gReported;

// Drops the element without touching it, which lets a test pass a pointer that is not a real
// element.
void Record(CElement*, int32_t error, std::u16string_view value, std::u16string_view mask, std::u16string_view shown) {
  gReported.push_back({error, std::u16string(value), std::u16string(mask), std::u16string(shown)});
}

class NumericMaskTest : public test::MaskFixture {
 protected:
  void SetUp() override {
    MaskFixture::SetUp();
    gReported.clear();
  }

 private:
  // As a member it is installed when the fixture object is constructed, before SetUp, and undone
  // when the object is destroyed, after TearDown.
  const CScopedService<MaskWarningReporter> m_reporter{ControlServices().masks.maskWarningReporter, &Record};
};

struct NumericFormatCase {
  const char16_t* mask;
  int32_t profile;
  // Reaches the mask through SetLocale, so it has no effect in rows without a locale.
  uint32_t flags;
  const char16_t* value;
  const char* expected;
};

// After the comma, 9 always writes a digit and 0 drops trailing zeros: 12 gives "12,00" under 999
// 999,99 but "12" under 999 999,00. Before the comma it is the other way round, and 000 000 pads
// 42 to "000 042". The spaces and commas of the mask are positions, not output, so with the
// English locale 99 999,99 writes "12,345.50".
TEST_F(NumericMaskTest, WritesNumbersUnderMasks) {
  // Sections separated by semicolons serve positive, negative and zero values in that order, and a
  // negative section brings its own marks, so -12.5 shows as "(12,50)". One % multiplies by 100,
  // turning 0.25 into "25 %", while %% just writes the sign. One $ stands for the currency symbol
  // in force and $$ for a dollar sign. DiskSize divides by 1024 until the unit fits, 1536 giving
  // "1,50 Ko", and stops at Po however large the value is.
  const NumericFormatCase cases[] = {
      {u"999 999,99", kNoLocale, 0, u"1234.5", "1 234,50"},
      {u"999 999,99", kNoLocale, 0, u"12", "12,00"},
      {u"999 999,00", kNoLocale, 0, u"12", "12"},
      {u"999 999,00", kNoLocale, 0, u"12.5", "12,5"},
      {u"9,99", kNoLocale, 0, u"1.2345", "1,23"},  // cut, not rounded
      {u"999 999,99", kNoLocale, 0, u"-1234.5", "-1 234,50"},
      {u"+999 999", kNoLocale, 0, u"-12", "-12"},
      {u"+999 999", kNoLocale, 0, u"+12", "12"},
      {u"000 000", kNoLocale, 0, u"42", "000 042"},
      {u"999", kNoLocale, 0, u"", "0"},
      {u"999.", kNoLocale, 0, u"12", "12."},     // '.' with no position after it
      {u"9.999", kNoLocale, 0, u"1234", "1 234"},  // '.' as a group position
      {u"$ 999", kNoLocale, 0, u"12", "\u20AC12"},  // no group separator before the first position
      {u"$$ 999", kNoLocale, 0, u"12", "$12"},
      {u"999 $", kNoLocale, 0, u"12", "12 \u20AC"},
      {u"99 %", kNoLocale, 0, u"0.25", "25 %"},
      {u"999,9 %%", kNoLocale, 0, u"12.5", "12,5 %"},
      {u"999,99;(999,99);[Rouge]z\u00E9ro", kNoLocale, 0, u"-12.5", "(12,50)"},
      {u"999,99;(999,99);[Rouge]z\u00E9ro", kNoLocale, 0, u"0", "z\u00E9ro"},
      {u"999,99;(999,99);[Rouge]z\u00E9ro", kNoLocale, 0, u"7", "7,00"},
      {u"+999;-999", kNoLocale, 0, u"5", "+5"},  // with sections a '+' is written as '+'
      {u"999--", kNoLocale, 0, u"5", "5-"},
      {u"(999)", kNoLocale, 0, u"5", "5"},
      {u"(999)", kNoLocale, 0, u"-5", "(5)"},
      {u"999 h", kNoLocale, 0, u"5", "5 h"},
      {u"99 999", kEnglishProfile, 0, u"12345", "12,345"},
      {u"99 999,99", kEnglishProfile, 0, u"12345.5", "12,345.50"},
      {u"99 999,99 $", kFrenchProfile, 0, u"12345.5", "12 345,50 \u20AC"},
      {u"99 999,99 $", kEnglishProfile, 0, u"12345.5", "12,345.50 $"},
      {u"MoneySystemMask", kNoLocale, 0, u"1234.5", "1 234"},  // "iCurrDigits" absent: 0 decimals
      {u"DiskSize", kNoLocale, 0, u"1536", "1,50 Ko"},
      {u"DiskSize", kNoLocale, 0, u"512", "512 octets"},
      {u"DiskSize", kNoLocale, 0, u"1", "1 octets"},
      {u"DiskSize", kEnglishProfile, 0, u"1", "1 byte"},
      {u"DiskSize", kEnglishProfile, 0, u"2", "2 bytes"},
      {u"DiskSize", kEnglishProfile, 0, u"3221225472", "3.00 GB"},
      {u"DiskSize", kNoLocale, 0, u"1e30", "888178419700125,25 Po"},
      {u"UseNumFloat", kNoLocale, 0, u"12.345", "12.345"},
  };
  for (const NumericFormatCase& c : cases) {
    CNumericMask mask(c.mask);
    if (c.profile != kNoLocale) mask.SetLocale(NewLocale(c.profile), c.flags, 1252);
    std::u16string out;
    mask.FormatValue(c.value, out, nullptr);
    EXPECT_EQ(Utf8(out), c.expected) << Utf8(c.mask) << " / " << Utf8(c.value);
  }
  EXPECT_TRUE(gReported.empty());
}

// A value with more digits than the mask has positions is never shown cut, as that would be read
// as another number. Plus signs replace it, and the owner is told the value, the mask and the text
// shown.
TEST_F(NumericMaskTest, OverflowShowsPlusSignsAndWarnsTheOwner) {
  CNumericMask mask(u"999");
  std::u16string out;
  auto* owner = reinterpret_cast<CElement*>(&out);  // any element: the reporter only passes it on
  mask.FormatValue(u"12345", out, owner);
  EXPECT_EQ(out, u"+++");
  ASSERT_EQ(gReported.size(), 1u);
  EXPECT_EQ(gReported[0].error, errors::kWarnMaskMismatch);
  EXPECT_EQ(gReported[0].value, u"12345");
  EXPECT_EQ(gReported[0].mask, u"999");
  EXPECT_EQ(gReported[0].shown, u"+++");
  CNumericMask wide(u"99 999 999");
  wide.FormatValue(u"123456789", out, owner);
  // Eight positions give five plus signs here, so their number does not simply follow the width of
  // the mask.
  EXPECT_EQ(out, u"+++++");
  EXPECT_TRUE(mask.FormatNumber(kOverflowText, out));  // the overflow text stays as it is
  EXPECT_EQ(out, kOverflowText);
  CNumericMask none(u"h");
  none.FormatValue(u"12", out, nullptr);  // no owner: nothing reported
  EXPECT_EQ(out, u"+");
  // Two reports in all, from the two overflows that had an owner. The overflow text passed to
  // FormatNumber and the call without an owner added none.
  EXPECT_EQ(gReported.size(), 2u);
}

struct SystemCase {
  const char16_t* mask;
  int32_t systemProfile;
  int32_t localeProfile;
  uint32_t flags;
  const char16_t* expected;
};

// The built masks keep the neutral layout of space and comma even for English settings; the real
// separators are applied when a number is written. UseNumFloat resolves to an empty text, and
// DiskSize keeps its name as its text.
TEST_F(NumericMaskTest, BuildsSystemMasks) {
  // The same profile can give different masks by its source. English as the system locale yields
  // two sections with parentheses for negatives, while English as the element's locale yields a
  // single section beginning with "+$".
  const SystemCase cases[] = {
      {u"NumSystemMask", kFrenchProfile, kNoLocale, 0, u"+99 999 999 999 999 999,99"},
      {u"NumSystemMask", kNoLocale, kNoLocale, 0, u"+99 999 999 999 999 999"},
      {u"MoneySystemMask", kFrenchProfile, kNoLocale, 0, u"+99 999 999 999 999 999,99"},
      // "iNegCurr" 8, "iCurrency" 3.
      {u"MoneySystemMask$", kFrenchProfile, kNoLocale, 0, u"+99 999 999 999 999 999,99 $"},
      // "iNegCurr" 0 gives the parenthesised form, "iCurrency" 0 the symbol first.
      {u"MoneySystemMask$", kEnglishProfile, kNoLocale, 0,
       u"$99 999 999 999 999 999,99;$(99 999 999 999 999 999,99)"},
      // A locale object with its own settings.
      {u"NumSystemMask", kNoLocale, kEnglishProfile, 0, u"+99 999 999 999 999 999,99"},
      {u"MoneySystemMask$", kNoLocale, kEnglishProfile, 0, u"+$99 999 999 999 999 999,99"},
      {u"MoneySystemMask$", kNoLocale, kFrenchProfile, 0, u"+99 999 999 999 999 999,99 $"},
      {u"UseNumFloat", kNoLocale, kNoLocale, 0, u""},
      {u"DiskSize", kNoLocale, kNoLocale, 0, u"DiskSize"},
  };
  for (const SystemCase& c : cases) {
    // The cached settings must go before the next locale is installed, and the mask is built last,
    // since its constructor already resolves the name when no SetLocale follows.
    ResetRegionalSettingsForTesting();
    UseSystemLocale(c.systemProfile == kNoLocale ? nullptr : NewLocale(c.systemProfile));
    CNumericMask mask(c.mask);
    if (c.localeProfile != kNoLocale) mask.SetLocale(NewLocale(c.localeProfile), c.flags, 1252);
    EXPECT_EQ(mask.MaskText(), c.expected) << Utf8(c.mask);
  }
}

// An override wins over the element's locale, which wins over the process-wide settings unless its
// flag says to follow them. The steps build on one another, so their order matters.
TEST_F(NumericMaskTest, SeparatorsFromTheLocaleAndTheOverrides) {
  IHostLocale* english = NewLocale(kEnglishProfile);
  CNumericMask number(u"99 999,99");
  EXPECT_EQ(number.GetThousandSeparator(), u' ');
  EXPECT_EQ(number.GetDecimalSeparator(), u',');
  number.SetLocale(english, 0, 1252);
  EXPECT_EQ(number.GetThousandSeparator(), u',');
  EXPECT_EQ(number.GetDecimalSeparator(), u'.');
  // Following the system: the process-wide separators.
  Host().SetLocaleFlag(english, kLocaleNumbersFollow, 1);
  // Attached again to take in the changed flag. No system locale is installed, so the group
  // separator falls back to the default space.
  number.SetLocale(english, 0, 1252);
  EXPECT_EQ(number.GetThousandSeparator(), u' ');
  // A space group separator shown as U+FFA0 when the locale says so.
  IHostLocale* french = NewLocale(kFrenchProfile);
  Host().SetLocaleFlag(french, kLocaleNarrowGroupSpace, 1);
  number.SetLocale(french, 0, 1252);
  EXPECT_EQ(number.GetThousandSeparator(), u'\uFFA0');
  // Overrides replace what the locale gave.
  OverrideNumeric(kOverrideDecimal, u".");
  OverrideNumeric(kOverrideCurrency, u"CHF");
  CNumericMask money(u"999,99 $");
  EXPECT_EQ(money.GetDecimalSeparator(), u'.');
  EXPECT_EQ(money.GetCurrencySymbol(), u"CHF");
  // Attaching a locale after the overrides must not undo them: the French decimal comma and its
  // currency symbol stay hidden.
  money.SetLocale(french, 0, 1252);
  EXPECT_EQ(money.GetDecimalSeparator(), u'.');
  EXPECT_EQ(money.GetCurrencySymbol(), u"CHF");
  std::u16string out;
  money.FormatValue(u"3.5", out, nullptr);
  EXPECT_EQ(out, u"3.50 CHF");
  // The currency link keeps the symbol it has.
  ClearNumericOverrides();
  CNumericMask linked(u"999,99 $");
  // The English locale would bring "$". With the link flag the mask keeps the euro sign it started
  // with, so an amount does not change currency along with the display language.
  linked.SetLocale(english, kLocaleFlagCurrencyLink, 1252);
  EXPECT_EQ(linked.GetCurrencySymbol(), u"\u20AC");
  // Floating masks keep '.' whatever the locale says.
  CNumericMask floating(u"UseNumFloat");
  floating.SetLocale(french, 0, 1252);
  EXPECT_EQ(floating.GetDecimalSeparator(), u'.');
  EXPECT_TRUE(floating.IsFreeInput());
}

struct UnformatCase {
  const char16_t* mask;
  const char16_t* display;
  const char16_t* expected;
};

// The result is locale-free: group separators go, the decimal separator becomes '.', and a
// negative gets a leading '-'. Under a % mask the number is divided by 100 even if no sign was
// typed, so "5" gives 0.05. Parentheses mean a negative only when the mask has them.
TEST_F(NumericMaskTest, UnformatsTypedTexts) {
  const UnformatCase cases[] = {
      {u"999 999,99", u"1 234,50", u"1234.50"},
      {u"999 999,99", u"-1 234,5", u"-1234.5"},
      {u"999,99;(999,99)", u"(12,50)", u"-12.50"},
      {u"999,99", u"(12,50)", u"12.50"},  // parentheses mean nothing to this mask
      {u"99 %", u"25 %", u"0.25"},
      {u"99 %", u"5", u"0.05"},
      {u"99,9 %", u"150,5", u"1.505"},
      {u"999", u"abc", u""},
      {u"999", u"", u""},
      {u"999,99", u"1,2,3", u"1.2.3"},
  };
  for (const UnformatCase& c : cases) {
    CNumericMask mask(c.mask);
    // A text without digits must empty the result, which the starting "kept" makes visible.
    std::u16string out = u"kept";
    mask.Unformat(c.display, out);
    EXPECT_EQ(out, c.expected) << Utf8(c.mask) << " / " << Utf8(c.display);
  }
}

TEST_F(NumericMaskTest, MaskQuestions) {
  // A '-', a '%', a parenthesis or a second section makes a mask accept a sign. A '+' on its own
  // does not.
  EXPECT_FALSE(CNumericMask(u"999").AcceptsSign());
  EXPECT_TRUE(CNumericMask(u"+999").AcceptsSign() == false);
  EXPECT_TRUE(CNumericMask(u"-999").AcceptsSign());
  EXPECT_TRUE(CNumericMask(u"99 %").AcceptsSign());
  EXPECT_TRUE(CNumericMask(u"(999)").AcceptsSign());
  EXPECT_TRUE(CNumericMask(u"999;999").AcceptsSign());

  EXPECT_EQ(CNumericMask(u"999,99").GetValueType(), kValueTypeReal);
  EXPECT_EQ(CNumericMask(u"999").GetValueType(), kValueTypeInt32);
  // Ten positions can hold 9999999999, which is beyond the 2147483647 of a 32-bit integer, so the
  // type widens. Decimals or a % make it real, since 25 % is stored as 0.25.
  EXPECT_EQ(CNumericMask(u"9 999 999 999").GetValueType(), kValueTypeInt64);
  EXPECT_EQ(CNumericMask(u"99 %").GetValueType(), kValueTypeReal);
  EXPECT_EQ(CNumericMask(u"DiskSize").GetValueType(), kValueTypeInt64);
  EXPECT_EQ(CNumericMask(u"UseNumFloatRange").GetValueType(), kValueTypeReal);
  EXPECT_EQ(CNumericMask(u"NumSystemMask").GetValueType(), kValueTypeReal);

  EXPECT_EQ(CNumericMask(u"999,99").GetDecimalCount(false), 2);
  EXPECT_EQ(CNumericMask(u"999").GetDecimalCount(true), 0);
  // A floating mask has no fixed number of decimals: the argument chooses whether that is reported
  // as -1 or as 0.
  EXPECT_EQ(CNumericMask(u"UseNumFloatRange").GetDecimalCount(true), -1);
  EXPECT_EQ(CNumericMask(u"UseNumFloatRange").GetDecimalCount(false), 0);

  std::u16string pattern;
  CNumericMask(u"DiskSize").GetInputPattern(pattern);
  EXPECT_EQ(pattern, u"99 999 999 999 999 999");
  // The input pattern is a single section without decoration. The parenthesised negative section
  // turns into a leading '+', and outer spaces and the % are removed.
  CNumericMask(u"999,99;(999,99)").GetInputPattern(pattern);
  EXPECT_EQ(pattern, u"+999,99");
  CNumericMask(u" 99 % ").GetInputPattern(pattern);
  EXPECT_EQ(pattern, u"99");
  CNumericMask(u"999 999").GetInputPattern(pattern);
  EXPECT_EQ(pattern, u"999 999");

  // Each section may carry a colour in brackets, and the sign of the value picks the section.
  // Colours are held with blue in the high byte and red in the low one, so #FF8000 comes back as
  // 0x0080FF.
  const CNumericMask colours(u"[Vert]999;[#FF8000]-999;[transparent]0");
  EXPECT_EQ(colours.GetColourForValue(u"5"), 0x00FF00u);
  EXPECT_EQ(colours.GetColourForValue(u"-5"), 0x0080FFu);
  EXPECT_EQ(colours.GetColourForValue(u"0"), kTransparentColour);
  EXPECT_EQ(CNumericMask(u"[Rouge]999").GetColourForValue(u"5"), kNoColour);  // no sections
}

// Names match in any letter case, except "transparent", which must be lower case. After '#' the
// digits are read as one hexadecimal number and then swapped: #1 is 0x000001, whose blue byte
// moves up to give 0x010000. Bad digits give 0, which is black and not the same as kNoColour.
TEST_F(NumericMaskTest, ColourNames) {
  EXPECT_EQ(ColourFromName(u"Rouge"), 0x0000FFu);
  EXPECT_EQ(ColourFromName(u"red"), 0x0000FFu);
  EXPECT_EQ(ColourFromName(u"PASTELBLUE"), 0xFF9999u);
  EXPECT_EQ(ColourFromName(u"Orange"), 0x40C0FFu);
  EXPECT_EQ(ColourFromName(u"#102030"), 0x302010u);
  EXPECT_EQ(ColourFromName(u"#1"), 0x010000u);
  EXPECT_EQ(ColourFromName(u"#zz"), 0u);
  EXPECT_EQ(ColourFromName(u"transparent"), kTransparentColour);
  EXPECT_EQ(ColourFromName(u"Transparent"), kNoColour);
  EXPECT_EQ(ColourFromName(u"Mauve"), kNoColour);
}

// The point moves two places in the text, with zeros added or removed as needed: 1.5 becomes "150"
// and 5 becomes "0.05". No needless zeros or trailing point remain, the sign is kept, and an empty
// text divides to "0".
TEST_F(NumericMaskTest, TextScaling) {
  EXPECT_EQ(MultiplyTextBy100(u"0"), u"0");
  EXPECT_EQ(MultiplyTextBy100(u"0.25"), u"25");
  EXPECT_EQ(MultiplyTextBy100(u"1.5"), u"150");
  EXPECT_EQ(MultiplyTextBy100(u"0.001"), u"0.1");
  EXPECT_EQ(MultiplyTextBy100(u"12"), u"1200");
  EXPECT_EQ(MultiplyTextBy100(u"-0.5"), u"-50");
  EXPECT_EQ(DivideTextBy100(u"25"), u"0.25");
  EXPECT_EQ(DivideTextBy100(u"5"), u"0.05");
  EXPECT_EQ(DivideTextBy100(u"12345.6"), u"123.456");
  EXPECT_EQ(DivideTextBy100(u"-100"), u"-1");
  EXPECT_EQ(DivideTextBy100(u""), u"0");
}

}  // namespace
}  // namespace qz
