/*
 * Runs the numbered masks through FormatValue and compares the text that comes out with a table,
 * then asks a few masks what they say about themselves. Some numbers regroup or rewrite text that
 * fits a pattern, others lay out digits, and numbers with neither hand the stored text back
 * unchanged. Stored text that does not fit also comes back as it was.
 */
#include "controls/basic/masks/PredefinedMask.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/basic/masks/tests/MaskFixture.h"

namespace qz {
namespace {

class PredefinedMaskTest : public test::MaskFixture {};

struct PredefinedCase {
  int32_t number;
  const char16_t* stored;
  const char16_t* expected;
};

TEST_F(PredefinedMaskTest, WritesEveryPredefinedMask) {
  // Several rows share a number to pin down edges of one rule. In 21, pairs are counted from the
  // right, so "123" gives "1.23", and letters are dropped, so "a1b2" gives "12". In 76, the eight
  // digits "21234567" gain a leading 0 and become "021 23 45 67", while the nine digits
  // "021234567" are grouped as "02 123 45 67".
  const PredefinedCase cases[] = {
      {1, u"dupont", u"Dupont"},
      {1, u"", u""},
      {2, u"dupont", u"DUPONT"},
      {18, u"\u00e9t\u00e9", u"\u00c9T\u00c9"},
      {3, u"DUPONT", u"dupont"},
      {24, u"123456789", u"123 456 789"},
      {24, u"12345678", u"12345678"},  // no match: unchanged
      {25, u"12345678901234", u"123 456 789 01234"},
      {26, u"0a1b2c3d4e5f", u"0a:1b:2c:3d:4e:5f"},
      {26, u"0a-1b:2c3d-4e:5f", u"0a:1b:2c:3d:4e:5f"},
      {30, u"a  b  ", u"a b"},
      {30, u"a     b", u"a b"},
      {31, u"1234567812345678", u"1234 5678 1234 5678"},
      {32, u"123412345612345", u"1234 123456 12345"},
      {33, u"AB123456C", u"AB 12 34 56 C"},
      {34, u"123456789", u"123-45-6789"},
      {35, u"123-456789", u"123-456-789"},
      {37, u"12345612312", u"123456 123 12"},
      {38, u"X1234567L", u"X1234567-L"},
      {39, u"A12345", u"A-12345"},
      {40, u"RSSMRA85T10A562S", u"RSS MRA 85T10 A562 S"},
      {42, u"S1234567D", u"S 1234567 D"},
      {49, u"K1A0B1", u"K1A 0B1"},
      {50, u"1234AB", u"1234 AB"},
      {53, u"SW1A1AA", u"SW1A 1AA"},
      {53, u"M11AE", u"M1 1AE"},
      {55, u"12345678", u"12345-678"},
      {57, u"1234567", u"1234-567"},
      {61, u"1234512345ABCDEFGHIJK12", u"12345 12345 ABCDEFGHIJK 12"},
      {78, u"6f9619ff-8b86-d011-b42d-00c04fc964ff", u"6f9619ff8b86d011b42d00c04fc964ff"},
      {80, u"6f9619ff-8b86", u"{6f9619ff-8b86}"},
      {80, u"{6f9619ff-8b86}", u"{6f9619ff-8b86}"},
      // Digit layouts.
      {21, u"0123456789", u"01.23.45.67.89"},
      {21, u"123", u"1.23"},
      {21, u"01.23", u"01.23"},
      {21, u"", u""},
      {21, u"a1b2", u"12"},
      {75, u"123456789", u"012 345 67 89"},
      {75, u"0123456789", u"012 345 67 89"},
      {75, u"1123456789", u"1123456789"},  // the first position needs a '0'
      {75, u"12345", u"12345"},
      {76, u"0471234567", u"0471 23 45 67"},
      {76, u"021234567", u"02 123 45 67"},
      {76, u"21234567", u"021 23 45 67"},
      {76, u"051234567", u"051 23 45 67"},
      {77, u"1234567890", u"123 456-7890"},
      {77, u"123456789", u"123456789"},  // one digit short: unchanged
      // Neither pattern nor layout.
      {10, u"as typed", u"as typed"},
      {79, u"x", u"x"},
      {999, u"x", u"x"},
  };
  for (const PredefinedCase& c : cases) {
    // A new mask for each row, with no locale set, so no row depends on the one before.
    CPredefinedMask mask(c.number);
    // The starting text shows that FormatValue writes its output even when the answer is empty:
    // the rows expecting u"" would otherwise still read "kept".
    std::u16string out = u"kept";
    mask.FormatValue(c.stored, out, nullptr);
    EXPECT_EQ(out, c.expected) << c.number;
  }
}

TEST_F(PredefinedMaskTest, MaskAnswers) {
  auto mask = CreatePredefinedMask(24);
  EXPECT_TRUE(mask->HasPattern());
  EXPECT_FALSE(mask->IsFreeInput());
  EXPECT_EQ(mask->GetPredefinedNumber(), 24);
  EXPECT_FALSE(mask->IsDigitLayoutMask());
  EXPECT_EQ(mask->GetReplacement(), u"%1 %2 %3");
  EXPECT_TRUE(CPredefinedMask(10).IsFreeInput());
  // Free input is narrower than "leaves the text alone": 79 returns "x" unchanged in the table
  // above and still answers false here, while 10 answers true.
  EXPECT_FALSE(CPredefinedMask(79).IsFreeInput());
  EXPECT_FALSE(CPredefinedMask(81).IsFreeInput());
  EXPECT_TRUE(CPredefinedMask(21).IsDigitLayoutMask());
  EXPECT_TRUE(CPredefinedMask(76).IsDigitLayoutMask());
  EXPECT_FALSE(CPredefinedMask(78).IsDigitLayoutMask());
  // Number 16 answers 65001, the UTF-8 code page, even after SetLocale passes 1252. Number 24
  // takes the code page it is given.
  CPredefinedMask utf8(16);
  utf8.SetLocale(nullptr, 0, 1252);
  EXPECT_EQ(utf8.GetCodePage(), 65001);
  CPredefinedMask other(24);
  other.SetLocale(nullptr, 0, 1250);
  EXPECT_EQ(other.GetCodePage(), 1250);
}

}  // namespace
}  // namespace qz
