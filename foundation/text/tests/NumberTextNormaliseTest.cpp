/*
 * Checks the in-place normaliser for number texts and its helpers for trimming, incrementing,
 * inserting and deleting. A table pins exponents, rounding, signs and trailing zeros, and the
 * later tests cover refusals, capacity limits and the helpers on their own.
 */
#include "foundation/text/NumberTextNormalise.h"

#include <gtest/gtest.h>

#include <string>

namespace qz {
namespace {

struct NormaliseCase {
  const char16_t* input;
  int32_t decimals;
  const char16_t* expected;
};

// The zeroed buffer and the copy limit of 127 keep the text terminated, whatever the input length.
std::u16string Normalise(const char16_t* input, int32_t decimals, size_t capacity = 128) {
  char16_t buffer[128] = {};
  std::u16string(input).copy(buffer, 127);
  EXPECT_TRUE(NormalizeNumberText(buffer, capacity, decimals)) << "input";
  return buffer;
}

TEST(NumberTextNormalise, Table) {
  // The separator decides what happens to padded zeros: with 2 decimals "12,3" becomes "12,30",
  // while "12.3" stays as it is. With -1 nothing is rounded and trailing zeros go in both forms. A
  // value that rounds to zero loses its minus sign, as "-0,04" does.
  const NormaliseCase cases[] = {
      {u"1.5E+3", -1, u"1500"},
      {u"1.5E-3", -1, u"0.0015"},
      {u"2.5E0", -1, u"2.5"},
      {u"-1.5E-3", -1, u"-0.0015"},
      {u"1,5e2", -1, u"150"},
      {u"1.25E1", -1, u"12.5"},
      {u"12,345", 2, u"12,35"},
      {u"12,3", 2, u"12,30"},
      {u"12.3", 2, u"12.3"},
      {u"9.99", 1, u"10"},
      {u"-9.96", 1, u"-10"},
      {u"1.5", 0, u"2"},
      {u"12,", 2, u"12"},
      {u"7", 2, u"7"},  // "7.00", then the zeros of a "." text go
      {u"7", 0, u"7"},
      {u"-0.000", -1, u"0"},
      {u"-0,04", 1, u"0,0"},
      {u"+7", -1, u"7"},
      {u"  42.50  ", -1, u"42.5"},
      {u"12,500", -1, u"12,5"},
      {u"100", -1, u"100"},
      {u"1E+5", -1, u"100000"},
  };
  for (const NormaliseCase& c : cases) {
    EXPECT_EQ(Normalise(c.input, c.decimals), std::u16string(c.expected))
        << std::string(c.input, c.input + std::char_traits<char16_t>::length(c.input)) << " n=" << c.decimals;
  }
}

TEST(NumberTextNormalise, RefusesTooLongTextsAndResultsThatDoNotFit) {
  std::u16string tooLong(81, u'1');
  std::u16string buffer = tooLong + u'\0';
  EXPECT_FALSE(NormalizeNumberText(buffer.data(), buffer.size(), -1));
  // A refused text must come back unchanged.
  EXPECT_EQ(buffer.substr(0, 81), tooLong);

  char16_t exponent[] = u"1E+0000000001";  // exponent part of 10 characters
  // The capacity of 14 just holds this text and its terminator, so the refusal comes from the
  // exponent's length.
  EXPECT_FALSE(NormalizeNumberText(exponent, 14, -1));

  // The plain form of 1E+10 needs 12 characters with the terminator.
  char16_t small[12] = u"1E+10";
  // Six characters hold the input with its terminator, but not the eleven digits of the result.
  EXPECT_FALSE(NormalizeNumberText(small, 6, -1));
  EXPECT_EQ(std::u16string(small), u"1E+10");
  EXPECT_TRUE(NormalizeNumberText(small, 12, -1));
  EXPECT_EQ(std::u16string(small), u"10000000000");

  // A huge exponent stops growing at 50 characters and never writes past 80.
  char16_t huge[128] = u"1E999999999";
  EXPECT_TRUE(NormalizeNumberText(huge, 128, -1));
  EXPECT_EQ(std::u16string(huge).size(), 50u);
  EXPECT_FALSE(NormalizeNumberText(nullptr, 10, -1));
}

TEST(NumberTextNormalise, CompanionOperations) {
  char16_t text[16] = u"  a b  ";
  TrimSpaces(text);
  EXPECT_EQ(std::u16string(text), u"a b");

  char16_t digits[16] = u"9.99";
  // The carry skips the point and turns every nine into zero; the result 0 reports that it ran out
  // of digits. In "-1.29" below it stops at the 2, and the result is -1.
  EXPECT_EQ(IncrementDigits(digits, digits + 4), 0);
  EXPECT_EQ(std::u16string(digits), u"0.00");
  char16_t digits2[16] = u"-1.29";
  EXPECT_EQ(IncrementDigits(digits2, digits2 + 5), -1);
  EXPECT_EQ(std::u16string(digits2), u"-1.30");

  char16_t grow[5] = u"ab";
  EXPECT_TRUE(InsertChar(grow, 5, 1, u'x'));
  EXPECT_EQ(std::u16string(grow), u"axb");
  // A position past the end appends. The text now has four characters and a terminator, which
  // fills the buffer, so the next insertion must fail.
  EXPECT_TRUE(InsertChar(grow, 5, 99, u'y'));
  EXPECT_EQ(std::u16string(grow), u"axby");
  EXPECT_FALSE(InsertChar(grow, 5, 0, u'z'));
  DeleteChar(grow, 1);
  // Deleting past the end changes nothing.
  DeleteChar(grow, 10);
  EXPECT_EQ(std::u16string(grow), u"aby");
}

}  // namespace
}  // namespace qz
