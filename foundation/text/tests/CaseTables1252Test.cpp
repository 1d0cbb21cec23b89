/*
 * Checks the single-byte and wide case mapping, the base letter lookup and the caseless compare of
 * the Windows-1252 tables. The byte test runs each pair in both directions, and the wide test
 * covers letters whose code points differ from their byte values.
 */
#include <gtest/gtest.h>

#include "foundation/text/CaseTables1252.h"

namespace qz {
namespace {

TEST(CaseTables1252Test, BytePairs) {
  struct Case {
    uint8_t lower, upper, base;
  };
  // A base letter keeps the lower case of its source, so 0xE9 gives 'e'; where there is none, the
  // byte itself is expected back.
  const Case cases[] = {
      {'a', 'A', 'a'}, {'z', 'Z', 'z'}, {0xE9, 0xC9, 'e'},  // é É
      {0xE7, 0xC7, 'c'}, {0xFE, 0xDE, 0xFE},                 // ç Ç; þ Þ has no base letter
      {0x9A, 0x8A, 's'}, {0x9C, 0x8C, 0x9C}, {0x9E, 0x8E, 'z'}, {0xFF, 0x9F, 'y'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperCase1252(c.lower), c.upper) << int{c.lower};
    EXPECT_EQ(LowerCase1252(c.upper), c.lower) << int{c.upper};
    EXPECT_EQ(UpperCase1252(c.upper), c.upper);
    EXPECT_EQ(BaseLetter1252(c.lower), c.base) << int{c.lower};
  }
  // No case: ß, ÷ and ×, µ, digits.
  for (int c : {0xDF, 0xF7, 0xD7, 0xB5, int{'5'}, 0x80}) {
    EXPECT_EQ(UpperCase1252(static_cast<uint8_t>(c)), c);
    EXPECT_EQ(LowerCase1252(static_cast<uint8_t>(c)), c);
  }
}

TEST(CaseTables1252Test, WideCharactersOfTheCodePage) {
  EXPECT_EQ(UpperCaseWide(u'\u00ff'), u'\u0178');
  EXPECT_EQ(LowerCaseWide(u'\u0178'), u'\u00ff');
  EXPECT_EQ(UpperCaseWide(u'\u0161'), u'\u0160');
  EXPECT_EQ(UpperCaseWide(u'\u00e0'), u'\u00c0');
  EXPECT_EQ(BaseLetterWide(u'\u00c0'), u'A');
  EXPECT_EQ(BaseLetterWide(u'\u017d'), u'Z');
  EXPECT_EQ(UpperCaseWide(u'\u0430'), u'\u0430');  // outside the code page: unchanged
  // Byte 0x9A is š in the code page, but U+009A must not be mapped through the byte table.
  EXPECT_EQ(UpperCaseWide(u'\u009a'), u'\u009a');  // a C1 control, not š
}

TEST(CaseTables1252Test, CompareNoCase) {
  EXPECT_EQ(CompareNoCase1252("Libell\xC9", "libell\xE9"), 0);
  // A plain byte compare would give the opposite sign, since 'a' (0x61) is above 'A' (0x41).
  EXPECT_LT(CompareNoCase1252("abc", "ABD"), 0);
  EXPECT_GT(CompareNoCase1252("abcd", "ABC"), 0);
  EXPECT_EQ(CompareNoCase1252(nullptr, ""), 0);
}

}  // namespace
}  // namespace qz
