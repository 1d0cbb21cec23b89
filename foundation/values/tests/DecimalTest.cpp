/*
 * Checks the 80-bit fixed-point CDecimal, which counts millionths in five 16-bit words, against
 * tables of worked cases and against a second computation on 128-bit integers. Raw and FromRaw
 * carry values between the words and an i128, so a test can reach bit patterns that no text or
 * conversion has to produce first. The table tests run an operation in place and read the value
 * back only when the returned pointer is not null, with nullopt standing for failure. The model
 * namespace repeats writing, parsing and rounding without using CDecimal, and the generated test
 * compares the two.
 */
#include "foundation/values/Decimal.h"

#include "foundation/strings/OwnedString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace qz {
namespace {

// __extension__ keeps GCC and Clang from warning about a type outside ISO C++ in pedantic builds.
// The 128 bits leave 48 to spare above the 80 of a value.
__extension__ typedef __int128 i128;

// The signed raw integer (millionths) of a value.
i128 Raw(const CDecimal& d) {
  // Word 0 is the lowest, so the loop starts at the top word and shifts each further one in below
  // it. The sum is not negative at this point, whatever the sign of the value.
  i128 raw = 0;
  for (int i = CDecimal::kWordCount - 1; i >= 0; --i) raw = (raw << 16) | d.Words()[i];
  // The words are an 80-bit two's complement number, so a set top bit weighs -2^79 instead of
  // +2^79. Five words of 0xFFFF add up to 2^80 - 1, and taking off 2^80 gives -1.
  if (d.IsNegative()) raw -= i128{1} << 80;
  return raw;
}

// Inverse of Raw for -2^79 to 2^79 - 1. There is no range check: the cast drops whatever lies
// above 80 bits. A negative raw shifts its sign down, so -1 puts 0xFFFF into all the words.
CDecimal FromRaw(i128 raw) {
  CDecimal d;
  for (int i = 0; i < CDecimal::kWordCount; ++i) d.Words()[i] = static_cast<uint16_t>(raw >> (16 * i));
  return d;
}

const i128 kMaxRaw = (i128{1} << 79) - 1;  // 604462909807314587.353087

// Goes by the returned length, not by a terminator. Copying each char16_t into a char loses
// nothing, since a number's text holds only digits, a minus and a point.
std::string Text(const CDecimal& d) {
  char16_t buffer[CDecimal::kTextCapacity];
  const size_t length = d.ToText(buffer, CDecimal::kTextCapacity);
  return std::string(buffer, buffer + length);
}

// The text of the parsed value, or nullopt on overflow.
std::optional<std::string> ParseText(std::u16string_view text) {
  CDecimal d;
  if (d.Parse(text) == nullptr) return std::nullopt;
  return Text(d);
}

// For literals that must parse. The expectation is not fatal, so after a failure the test goes on
// with whatever d holds. This takes the narrow overload of Parse, while ParseText takes the wide
// one.
CDecimal Dec(std::string_view text) {
  CDecimal d;
  EXPECT_NE(d.Parse(text), nullptr) << text;
  return d;
}

// Parsing stops at the first character that cannot continue the number and keeps what it has, so a
// text without digits is zero and not an error. Only a magnitude out of range fails. Leading zeros
// do not count towards it: 27 of them before a 1 still give 1.
TEST(DecimalTest, ParseAndWrite) {
  struct Case {
    std::u16string_view text;
    std::optional<std::string> expected;
  } cases[] = {
      {u"12.3456789", "12.345678"},  // the seventh decimal is cut, not rounded
      {u"-0.5", "-0.5"},
      {u"1e5", "1"},  // 'e' ends the number
      {u"100", "100"},
      {u"0.1", "0.1"},
      {u"0", "0"},
      {u"", "0"},
      {u"-", "0"},
      {u"-0", "0"},
      {u"   +7", "7"},
      {u"\uFF0D3.25", "-3.25"},
      {u"\uFF0B2", "2"},
      {u"-0.000001", "-0.000001"},
      {u"5.", "5"},
      {u".5", "0.5"},
      {u"12.5000", "12.5"},
      {u"1.2.3", "1.2"},
      {u"3,5", "3"},
      {u" -12", "-12"},
      {u"0000000000000000000000000001", "1"},
      {u"604462909807314587.353087", "604462909807314587.353087"},  // the largest value
      {u"-604462909807314587.353087", "-604462909807314587.353087"},
      {u"604462909807314587.353088", std::nullopt},
      {u"604462909807314588", std::nullopt},
      {u"99999999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseText(c.text), c.expected) << std::string(c.text.begin(), c.text.end());

  // Looks at the words themselves, because a wrong scale in Parse could be cancelled by the same
  // mistake in ToText. -0.5 must be stored as -500000 millionths.
  EXPECT_EQ(Raw(Dec("-0.5")), -500000);
  EXPECT_EQ(Raw(Dec("12.3456789")), 12345678);
  EXPECT_EQ(Raw(Dec("604462909807314587.353087")), kMaxRaw);
}

// Starts from raw words, so writing is tested without Parse. It covers the zeros after the point
// (1 is "0.000001"), the trailing zeros that are cut (1230000 is "1.23") and a whole number
// without a point.
TEST(DecimalTest, WritesRawValues) {
  struct Case {
    i128 raw;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {-1, "-0.000001"},
      {1, "0.000001"},
      {12500000, "12.5"},
      {100000000, "100"},
      {-1000000, "-1"},
      {1230000, "1.23"},
      {kMaxRaw, "604462909807314587.353087"},
      {-kMaxRaw - 1, "-604462909807314587.353088"},  // -2^79, reachable only as raw words
  };
  for (const auto& c : cases) EXPECT_EQ(Text(FromRaw(c.raw)), c.expected);

  // Too small an output gets an empty text.
  char16_t small[4] = {u'x', u'x', u'x', u'x'};
  // "-0.000001" has nine characters and cannot fit into four. The result is length 0 with a
  // terminator in the first unit, not a shortened number.
  EXPECT_EQ(FromRaw(-1).ToText(small, 4), 0u);
  EXPECT_EQ(small[0], 0);
  // The capacity includes the terminator: "1" needs two units, and the returned length of 1 leaves
  // the terminator out.
  EXPECT_EQ(FromRaw(1000000).ToText(small, 2), 1u);

  COwnedString owned;
  FromRaw(-1).ToText(owned);
  EXPECT_TRUE(owned.Equals(u"-0.000001"));
}

// Halves go away from zero for both signs, so 2.345 and -2.345 become 2.35 and -2.35. Places
// outside 0 to 5 leave the value as it is and still succeed, as the cases with 6, 9 and -1 show.
TEST(DecimalTest, Round) {
  struct Case {
    const char* value;
    int places;
    std::optional<std::string> expected;
  } cases[] = {
      {"2.345", 2, "2.35"},
      {"-2.345", 2, "-2.35"},
      {"2.344", 2, "2.34"},
      {"-2.344", 2, "-2.34"},
      {"0.5", 0, "1"},
      {"-0.5", 0, "-1"},
      {"1.499999", 0, "1"},
      {"123.456789", 5, "123.45679"},
      {"123.456789", 1, "123.5"},
      {"0.000005", 5, "0.00001"},
      {"123.456789", 6, "123.456789"},
      {"123.456789", 9, "123.456789"},
      {"123.456789", -1, "123.456789"},
      {"604462909807314587.353082", 5, "604462909807314587.35308"},
  };
  for (const auto& c : cases) {
    CDecimal d = Dec(c.value);
    CDecimal* result = d.Round(c.places);
    EXPECT_EQ(result ? std::optional<std::string>(Text(d)) : std::nullopt, c.expected) << c.value << " " << c.places;
  }
}

// Within half a unit of the largest magnitudes, rounding down fits and must not
// report the overflow that adding the half unit first would meet; rounding up
// past the limit still overflows.
TEST(DecimalTest, RoundNearTheLimits) {
  const i128 kMinRaw = -kMaxRaw - 1;  // -604462909807314587.353088
  // With one place the unit is 100000 millionths. The largest value has the fraction 353087, of
  // which 53087 is past the half of 50000, so it would round up to 400000 and leave the range.
  // With two places the unit is 10000, the rest of 3087 is below 5000, and .35 fits.
  struct Case {
    i128 raw;
    int places;
    std::optional<std::string> expected;
  } cases[] = {
      {kMaxRaw, 0, "604462909807314587"},
      {kMaxRaw, 1, std::nullopt},  // .4 is past .353087
      {kMaxRaw, 2, "604462909807314587.35"},
      {kMaxRaw, 3, "604462909807314587.353"},
      {kMaxRaw, 4, std::nullopt},  // .3531
      {kMaxRaw, 5, std::nullopt},  // .35309
      {kMaxRaw - 53087, 0, "604462909807314587"},  // .3
      {-kMaxRaw, 0, "-604462909807314587"},
      {-kMaxRaw, 2, "-604462909807314587.35"},
      {kMinRaw, 0, "-604462909807314587"},
      {kMinRaw, 1, std::nullopt},
      {kMinRaw, 2, "-604462909807314587.35"},
      {kMinRaw, 3, "-604462909807314587.353"},
      {kMinRaw, 4, std::nullopt},
      {kMinRaw, 5, std::nullopt},  // -.35309 is below -.353088
      {kMinRaw, 6, "-604462909807314587.353088"},
  };
  for (const auto& c : cases) {
    CDecimal d = FromRaw(c.raw);
    CDecimal* result = d.Round(c.places);
    EXPECT_EQ(result ? std::optional<std::string>(Text(d)) : std::nullopt, c.expected)
        << Text(FromRaw(c.raw)) << " " << c.places;
  }
}

// The smallest value, -2^79 millionths, is written as a text that reads back;
// one millionth below it, or the same magnitude positive, does not fit.
TEST(DecimalTest, SmallestValueReadsBack) {
  const i128 kMinRaw = -kMaxRaw - 1;
  // Overflow cannot be judged by the sign bit after negating alone. 2^80 - 1 negated within 80
  // bits comes out as 1, and 2^80 leaves five zero words, so both would pass for small values if
  // the magnitude were not checked first.
  struct Case {
    std::string_view text;
    std::optional<i128> raw;
  } cases[] = {
      {"-604462909807314587.353088", kMinRaw},
      {"-604462909807314587.3530889", kMinRaw},  // the seventh decimal is ignored
      {" -0604462909807314587.353088x", kMinRaw},
      {"-604462909807314587.353089", std::nullopt},
      {"604462909807314587.353088", std::nullopt},
      {"+604462909807314587.353088", std::nullopt},
      {"-1208925819614629174.706175", std::nullopt},  // 2^80 - 1 millionths
      {"-1208925819614629174.706176", std::nullopt},  // 2^80: a carry out of the words
      {"-6044629098073145873.53088", std::nullopt},
  };
  for (const auto& c : cases) {
    CDecimal d;
    CDecimal* result = d.Parse(c.text);
    EXPECT_EQ(result ? std::optional<i128>(Raw(d)) : std::nullopt, c.raw) << c.text;
  }
  // The fullwidth minus does not fit into a narrow text, so the lowest value is also read through
  // the wide overload.
  CDecimal wide;
  ASSERT_NE(wide.Parse(std::u16string_view(u"\uFF0D604462909807314587.353088")), nullptr);
  EXPECT_EQ(Raw(wide), kMinRaw);

  // The written text goes straight back into Parse with its length, which shows that the one value
  // without a positive counterpart survives both directions.
  const CDecimal lowest = FromRaw(kMinRaw);
  char16_t text[CDecimal::kTextCapacity];
  const size_t length = lowest.ToText(text, CDecimal::kTextCapacity);
  CDecimal back;
  ASSERT_NE(back.Parse(std::u16string_view(text, length)), nullptr);
  EXPECT_EQ(back, lowest);
}

// Generated values over the whole range, its edges and the rounding boundaries
// next to them, held against an independent computation on 128-bit integers:
// the text written, the value read back from that text and from decorated or
// random texts, and rounding to 0..5 decimals.
namespace model {

__extension__ typedef unsigned __int128 u128;

const i128 kMinRaw = -kMaxRaw - 1;
const u128 kLimit = u128{1} << 79;  // magnitudes up to 2^79 - 1, or 2^79 when negative

// Adding 1 before negating and again afterwards as unsigned avoids negating the lowest i128, which
// would overflow. For -5 this is -(-4) = 4, then 5.
u128 Magnitude(i128 raw) { return raw < 0 ? static_cast<u128>(-(raw + 1)) + 1 : static_cast<u128>(raw); }

// Puts the sign back, or returns nullopt when the magnitude does not fit. The negative side
// reaches one further, to 2^79. A negative zero comes out as 0: magnitude - 1 wraps to all ones,
// which reads as -1, and -(-1) - 1 is 0.
std::optional<i128> Signed(u128 magnitude, bool negative) {
  if (magnitude > (negative ? kLimit : kLimit - 1)) return std::nullopt;
  return negative ? -static_cast<i128>(magnitude - 1) - 1 : static_cast<i128>(magnitude);
}

// The remainders come lowest digit first, so each goes in at the front. Testing after the division
// gives zero its one digit "0" instead of an empty text.
std::string Digits(u128 n) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  } while (n != 0);
  return digits;
}

std::string Text(i128 raw) {
  const u128 magnitude = Magnitude(raw);
  // Adding 1000000 keeps the leading zeros of the fraction: 5 millionths become 1000005, and
  // without the first digit that is "000005". For 12500000 the fraction is "500000", trimmed to
  // "5", and the text is "12.5".
  std::string fraction = Digits(magnitude % 1000000 + 1000000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return (raw < 0 ? "-" : "") + Digits(magnitude / 1000000) + (fraction.empty() ? "" : "." + fraction);
}

// Accepts the ASCII digits only, and does not depend on the locale as isdigit can.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Parse by the grammar: spaces, one sign, digits, '.' and a digit then at most
// six fraction digits counted; anything else ends the number.
std::optional<i128> Parse(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  // At most one sign is taken, plain or fullwidth. A second one is no digit, so it ends the number
  // at zero.
  if (i < text.size() && (text[i] == u'-' || text[i] == u'\uFF0D')) {
    negative = true;
    ++i;
  } else if (i < text.size() && (text[i] == u'+' || text[i] == u'\uFF0B')) {
    ++i;
  }
  u128 magnitude = 0;
  bool tooLarge = false;
  auto take = [&](char16_t digit) {
    magnitude = magnitude * 10 + static_cast<unsigned>(digit - u'0');
    // Keeps long digit runs from wrapping the 128 bits. A magnitude of 2^100 is already far past
    // the limit and more digits only raise it, so the flag settles the result and the count may
    // restart from 0.
    if (magnitude >= (u128{1} << 100)) tooLarge = true, magnitude = 0;
  };
  for (; i < text.size() && IsDigit(text[i]); ++i) take(text[i]);
  int decimals = 0;
  // A point counts only with a digit right after it, so "5." stops before the point and "1..1" is
  // 1. The loop ends after six decimals, which cuts the seventh without rounding.
  if (i + 1 < text.size() && text[i] == u'.' && IsDigit(text[i + 1]))
    for (++i; i < text.size() && IsDigit(text[i]) && decimals < 6; ++i, ++decimals) take(text[i]);
  // Fills up to six decimals so that the magnitude is in millionths: "12.5" stands at 125 after
  // one decimal, and five zeros make it 12500000.
  for (; decimals < 6; ++decimals) take(u'0');
  if (tooLarge) return std::nullopt;
  return Signed(magnitude, negative);
}

// Rounds the magnitude and then restores the sign, which sends halves away from zero on both
// sides. With 2 places the unit is 10000: 2345000 drops 5000, twice that reaches the unit, and
// 2340000 + 10000 gives 2350000. Signed turns a result past the limit into nullopt.
std::optional<i128> Round(i128 raw, int places) {
  u128 unit = 1;
  for (int k = places; k < 6; ++k) unit *= 10;
  const u128 magnitude = Magnitude(raw);
  const u128 dropped = magnitude % unit;
  return Signed(magnitude - dropped + (2 * dropped >= unit ? unit : 0), raw < 0);
}

}  // namespace model

TEST(DecimalTest, GeneratedValuesAgreeWithIntegerArithmetic) {
  // The fixed seed makes a failure come back with the same values on the next run.
  std::mt19937_64 random(20261214);
  std::vector<i128> values = {0, 1, -1, kMaxRaw, kMaxRaw - 1, model::kMinRaw, model::kMinRaw + 1, 500000, -500000};
  // Around each edge, and around every rounding boundary next to the edges.
  for (i128 d = -1500; d <= 1500; ++d) {
    // The offsets put this run at kMaxRaw - 3000 up to kMaxRaw and the next one at kMinRaw up to
    // kMinRaw + 3000, so neither leaves the range and FromRaw cuts nothing off.
    values.push_back(kMaxRaw - 1500 + d);
    values.push_back(model::kMinRaw + 1500 + d);
    values.push_back(d);
  }
  for (i128 unit = 10; unit <= 1000000; unit *= 10) {
    for (const i128 edge : {kMaxRaw, -kMaxRaw - 1}) {
      // The remainder takes the sign of edge, so subtracting it moves toward zero at both ends.
      // For unit 10 the upper edge ending in 353087 gives a base ending in 353080.
      const i128 base = edge - edge % unit;  // the multiple of unit next to the edge, toward zero
      for (const i128 step : {i128{0}, unit, 2 * unit})
        for (i128 d = -1; d <= 1; ++d) {
          // Lands on the half between two multiples and one millionth to either side. With unit 10
          // at the upper edge these end in 353084, 353085 and 353086, and the steps repeat this
          // one and two units further in.
          const i128 v = edge < 0 ? base + step - unit / 2 + d : base - step + unit / 2 + d;
          // A half can lie beyond the edge. With unit 1000 the upper base ends in 353000 and its
          // half in 353500, past 353087, so that value is left out.
          if (v >= model::kMinRaw && v <= kMaxRaw) values.push_back(v);
        }
    }
  }
  for (int k = 0; k < 60000; ++k) {
    // Drawing the bit length first gives small and large magnitudes an equal chance. Drawn evenly
    // over the range, nearly all values would have 18 whole digits.
    const int bits = static_cast<int>(random() % 80);
    i128 raw = static_cast<i128>((static_cast<model::u128>(random()) << 64 | random()) & ((model::u128{1} << bits) - 1));
    // The extra 1 lets the negative side reach -2^79: the largest magnitude drawn is 2^79 - 1, and
    // one more is still in range.
    if (random() & 1) raw = -raw - static_cast<i128>(random() & 1);
    values.push_back(raw);
  }

  // None of these starts with a digit, or with a point followed by a digit, so none changes the
  // number it is appended to.
  static const std::u16string kEndings[] = {u"", u"x", u"e5", u".", u"..1", u" 1", u",5", u"-"};
  for (const i128 raw : values) {
    const CDecimal value = FromRaw(raw);
    ASSERT_EQ(Raw(value), raw);
    const std::string text = model::Text(raw);
    ASSERT_EQ(Text(value), text);

    // Its own text and a decorated form of it read back.
    CDecimal back;
    ASSERT_NE(back.Parse(std::string_view(text)), nullptr) << text;
    ASSERT_EQ(Raw(back), raw) << text;
    std::u16string decorated(random() % 3, u' ');
    const bool negative = raw < 0;
    const int sign = static_cast<int>(random() % 3);
    if (negative) decorated += sign == 0 ? u'\uFF0D' : u'-';
    else if (sign == 1) decorated += u'+';
    else if (sign == 2) decorated += u'\uFF0B';
    decorated.append(random() % 3, u'0');
    for (const char c : text.substr(negative ? 1 : 0)) decorated += static_cast<char16_t>(c);
    // A length of 7 from the point on means that all six decimals are present. Only then is a
    // further digit ignored; behind 12.5 it would make a different number, such as 12.53.
    if (text.find('.') != std::string::npos && text.size() - text.find('.') == 7 && (random() & 1))
      decorated += static_cast<char16_t>(u'0' + random() % 10);  // a seventh decimal, ignored
    decorated += kEndings[random() % std::size(kEndings)];
    const std::optional<i128> expected = model::Parse(decorated);
    // The decoration does not change the value, and raw is in range, so the model must accept the
    // text. This guards the dereference of expected below.
    ASSERT_TRUE(expected.has_value());
    CDecimal parsed;
    ASSERT_NE(parsed.Parse(decorated), nullptr) << text;
    ASSERT_EQ(Raw(parsed), *expected) << text;

    for (int places = 0; places <= 5; ++places) {
      // Round changes its object, so each number of places starts from a fresh copy.
      CDecimal rounded = value;
      const CDecimal* result = rounded.Round(places);
      const std::optional<i128> want = model::Round(raw, places);
      // Failure must agree as well as the value. After a failed Round the content of the value is
      // not looked at.
      ASSERT_EQ(result != nullptr, want.has_value()) << text << " " << places;
      if (want) {
        ASSERT_EQ(Raw(rounded), *want) << text << " " << places;
      }
    }
  }

  // Random digit texts, most of them beyond the range.
  for (int k = 0; k < 40000; ++k) {
    std::u16string text;
    if (random() & 1) text += u'-';
    // Up to 25 whole digits where the limit has 18, so many texts overflow, some far enough to
    // pass 2^80. None at all gives texts such as ".5" or "-". The fraction of 0 to 8 digits covers
    // a bare point and decimals that are cut.
    const int whole = static_cast<int>(random() % 26);
    for (int d = 0; d < whole; ++d) text += static_cast<char16_t>(u'0' + random() % 10);
    if (random() % 4 != 0) {
      text += u'.';
      const int fraction = static_cast<int>(random() % 9);
      for (int d = 0; d < fraction; ++d) text += static_cast<char16_t>(u'0' + random() % 10);
    }
    const std::optional<i128> expected = model::Parse(text);
    CDecimal parsed;
    const CDecimal* result = parsed.Parse(text);
    const std::string narrow(text.begin(), text.end());
    ASSERT_EQ(result != nullptr, expected.has_value()) << narrow;
    if (expected) {
      ASSERT_EQ(Raw(parsed), *expected) << narrow;
    }
  }
}

// A negative sum must stay above -2^79: Add reports that exact result as overflow, although Parse
// and Round accept it.
TEST(DecimalTest, Add) {
  struct Case {
    i128 a;
    i128 b;
    std::optional<i128> sum;
  } cases[] = {
      {1000000, 2000000, 3000000},
      {1000000, -1000000, 0},
      {-5, -7, -12},
      {kMaxRaw, 1, std::nullopt},  // the largest value plus one millionth
      {kMaxRaw, -kMaxRaw, 0},      // mixed signs never overflow
      {-kMaxRaw, -1, std::nullopt},  // exactly -2^79
      {-kMaxRaw, -kMaxRaw, std::nullopt},
      {kMaxRaw - 1, 1, kMaxRaw},
  };
  for (const auto& c : cases) {
    CDecimal d = FromRaw(c.a);
    CDecimal* result = d.Add(FromRaw(c.b));
    EXPECT_EQ(result ? std::optional<i128>(Raw(d)) : std::nullopt, c.sum) << static_cast<long long>(c.a);
  }
  // The operand is the object being changed, so Add must not lose words of the operand while it
  // writes the sum.
  CDecimal self = Dec("21.25");
  ASSERT_NE(self.Add(self), nullptr);
  EXPECT_EQ(Text(self), "42.5");
}

// Both work on millionths and must rescale: 1.5 × 2 is 1500000 × 2000000 / 1000000 = 3000000, and
// 2 / 3 is 2000000 × 1000000 / 3000000, rounded to 666667. Halves go away from zero, which is why
// half of the largest value ends in 676544 and not in 676543.
TEST(DecimalTest, MultiplyAndDivide) {
  struct Case {
    const char* a;
    char op;
    const char* b;
    std::optional<std::string> expected;
  } cases[] = {
      {"1.5", '*', "2", "3"},
      {"-1.5", '*', "2", "-3"},
      {"-1.5", '*', "-2", "3"},
      {"0.000001", '*', "0.5", "0.000001"},  // half a millionth rounds away from zero
      {"-0.000001", '*', "0.5", "-0.000001"},
      {"0.000001", '*', "0.4", "0"},
      {"12.345678", '*', "1000", "12345.678"},
      {"604462909807314587.353087", '*', "1", "604462909807314587.353087"},
      {"604462909807314587.353087", '*', "-1", "-604462909807314587.353087"},
      {"604462909807314587.353087", '*', "1.000001", std::nullopt},
      {"1000000000000", '*', "1000000000000", std::nullopt},
      {"1", '/', "3", "0.333333"},
      {"2", '/', "3", "0.666667"},
      {"-2", '/', "3", "-0.666667"},
      {"2", '/', "-3", "-0.666667"},
      {"10", '/', "4", "2.5"},
      {"0.000001", '/', "2", "0.000001"},
      {"-0.000001", '/', "2", "-0.000001"},
      {"0.000001", '/', "3", "0"},
      {"1", '/', "0", std::nullopt},  // division by zero
      {"0", '/', "0", std::nullopt},
      {"604462909807314587.353087", '/', "0.000001", std::nullopt},  // quotient too large
      {"604462909807314587.353087", '/', "604462909807314587.353087", "1"},
      {"604462909807314587.353087", '/', "2", "302231454903657293.676544"},
  };
  for (const auto& c : cases) {
    CDecimal a = Dec(c.a);
    const CDecimal b = Dec(c.b);
    CDecimal* result = c.op == '*' ? a.Multiply(b) : a.Divide(b);
    EXPECT_EQ(result ? std::optional<std::string>(Text(a)) : std::nullopt, c.expected)
        << c.a << " " << c.op << " " << c.b;
  }
}

// The static forms work in place on a number of one to five words, lowest word first, and the
// result must fit into that same count. The last argument of Multiply says whether the product is
// divided by 1000000.
TEST(DecimalTest, WordCountsOfMultiplyAndDivide) {
  // A 32-bit integer times a currency value, unscaled and scaled.
  uint16_t two[2] = {3, 0};  // 3
  EXPECT_TRUE(CDecimal::Multiply(two, 2, FromRaw(1000), false));
  EXPECT_EQ(two[0] + (two[1] << 16), 3000);
  EXPECT_FALSE(CDecimal::Multiply(two, 2, FromRaw(1000000), false));  // 3e9 is not below 2^31
  // Both words hold the sign. -1 × 2500000 / 1000000 is -2.5, which becomes -3, and the upper word
  // must stay 0xFFFF for the pair to read as negative.
  uint16_t neg[2] = {0xFFFF, 0xFFFF};  // -1
  EXPECT_TRUE(CDecimal::Multiply(neg, 2, FromRaw(2500000), true));
  EXPECT_EQ(static_cast<int16_t>(neg[0]), -3);  // -2.5 rounds away from zero
  EXPECT_EQ(neg[1], 0xFFFF);
  // A dividend given a multiplier: 7 × 1,000,000 / 2,000,000.
  uint16_t seven[1] = {7};
  // One() is 1000000 in raw form, which is the multiplier that turns a plain quotient into
  // millionths.
  const CDecimal scale = CDecimal::One();
  EXPECT_TRUE(CDecimal::Divide(seven, 1, FromRaw(2000000), &scale));
  EXPECT_EQ(seven[0], 4);  // 3.5 rounds up
  // Counts of zero and six and a null number are refused with false.
  uint16_t any[1] = {1};
  EXPECT_FALSE(CDecimal::Divide(any, 0, FromRaw(1), nullptr));
  EXPECT_FALSE(CDecimal::Multiply(any, 6, FromRaw(1), false));
  EXPECT_FALSE(CDecimal::Divide(nullptr, 1, FromRaw(1), nullptr));
}

// The fast 128-bit forms and the word-by-word forms must agree on everything,
// intermediates beyond 128 bits included.
TEST(DecimalTest, FastAndWordFormsAgree) {
  std::mt19937_64 random(12345);
  // Draws a bit length up to maxBits, then a number below that power of two with either sign, so
  // magnitudes stay at or below 2^maxBits - 1.
  auto value = [&](int maxBits) {
    const int bits = static_cast<int>(random() % (maxBits + 1));
    i128 raw = (static_cast<i128>(random()) << 64 | random()) & ((i128{1} << bits) - 1);
    if (bits == 0) raw = 0;
    return (random() & 1) ? -raw : raw;
  };
  for (int round = 0; round < 20000; ++round) {
    const int count = 1 + static_cast<int>(random() % 5);
    // One bit less than the words hold, which leaves room for the sign: with one word a is within
    // ±32767.
    const i128 a = value(16 * count - 1);
    const CDecimal b = FromRaw(value(79));
    const CDecimal m = FromRaw(value(79));
    const bool rescale = (random() & 1) != 0;
    const bool withMultiplier = (random() & 1) != 0;
    uint16_t fast[5];
    uint16_t words[5];
    for (int i = 0; i < 5; ++i) fast[i] = words[i] = static_cast<uint16_t>(a >> (16 * i));
    // b can come out as zero, so the answers to a division by zero are compared too. Afterwards
    // the words are compared whatever was returned, so both forms must also leave the same words
    // behind on failure.
    ASSERT_EQ(CDecimal::Multiply(fast, count, b, rescale), decimal_detail::MultiplyWords(words, count, b, rescale));
    for (int i = 0; i < count; ++i) ASSERT_EQ(fast[i], words[i]);
    // The multiplication has overwritten both arrays, so the dividend is set up anew before
    // dividing.
    for (int i = 0; i < 5; ++i) fast[i] = words[i] = static_cast<uint16_t>(a >> (16 * i));
    const CDecimal* multiplier = withMultiplier ? &m : nullptr;
    ASSERT_EQ(CDecimal::Divide(fast, count, b, multiplier), decimal_detail::DivideWords(words, count, b, multiplier));
    for (int i = 0; i < count; ++i) ASSERT_EQ(fast[i], words[i]);
  }
  // A dividend beyond 128 bits whose quotient fits: (2^79 - 1) × (2^79 - 1) / (2^79 - 1).
  CDecimal big = FromRaw(kMaxRaw);
  const CDecimal same = FromRaw(kMaxRaw);
  ASSERT_TRUE(CDecimal::Divide(big.Words(), 5, same, &same));
  EXPECT_EQ(Raw(big), kMaxRaw);
  big = FromRaw(-kMaxRaw);
  ASSERT_TRUE(CDecimal::Divide(big.Words(), 5, same, &same));
  EXPECT_EQ(Raw(big), -kMaxRaw);
}

// The lowest int32_t is included because its magnitude does not fit into an int32_t, so negating
// it there would overflow.
TEST(DecimalTest, FromIntDoubleAndHex) {
  CDecimal d;
  EXPECT_EQ(Text(*d.FromInt32(-3)), "-3");
  EXPECT_EQ(Text(*d.FromInt32(std::numeric_limits<int32_t>::min())), "-2147483648");
  EXPECT_EQ(Text(*d.FromInt32(std::numeric_limits<int32_t>::max())), "2147483647");

  // 1e17 is below the limit of about 6.04e17 and 1e18 is above it. Infinities and NaN fail like a
  // number that is too large, and a tiny negative that rounds to zero loses its sign.
  struct DoubleCase {
    double x;
    std::optional<std::string> expected;
  } doubles[] = {
      {1.5, "1.5"},
      {0.1, "0.1"},
      {-2.25, "-2.25"},
      {12.3456789, "12.345679"},  // the fixed-point text rounds to six decimals
      {-0.0000004, "0"},
      {1e17, "100000000000000000"},
      {1e18, std::nullopt},
      {1e200, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {-std::numeric_limits<double>::infinity(), std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const auto& c : doubles) {
    CDecimal* result = d.FromDouble(c.x);
    EXPECT_EQ(result ? std::optional<std::string>(Text(d)) : std::nullopt, c.expected) << c.x;
  }

  // The hex digits are the raw words, not a scaled number: 7A120 is 500000, which stands for 0.5.
  // Twenty digits fill all 80 bits, so twenty F give -1, and a leading 8 sets the sign bit.
  struct HexCase {
    std::u16string_view text;
    i128 raw;
  } hexes[] = {
      {u"7A120", 500000},
      {u"  c350", 50000},
      {u"1388zz", 5000},
      {u"1F4", 500},
      {u"xyz", 0},
      {u"", 0},
      {u"FFFFFFFFFFFFFFFFFFFF", -1},
      {u"000000000000000000012345", 1},  // only the first 20 digits count
      {u"80000000000000000000", -kMaxRaw - 1},
  };
  for (const auto& c : hexes)
    EXPECT_EQ(Raw(*d.ParseHex(c.text)), c.raw) << std::string(c.text.begin(), c.text.end());
  EXPECT_EQ(Raw(*d.ParseHex(std::string_view("32"))), 50);
}

TEST(DecimalTest, WordHelpers) {
  CDecimal d;
  // Takes the character, not its numeric value, and refuses one that is not a digit.
  EXPECT_TRUE(d.MultiplyBy10AndAdd(u'7'));
  EXPECT_EQ(Raw(d), 7);
  EXPECT_FALSE(d.MultiplyBy10AndAdd(u'x'));
  // There are two ways to overflow. kMaxRaw / 10 ends in 35308, so appending 8 gives exactly 2^79,
  // which still fits into 80 bits but reads as negative. Ten times kMaxRaw does not fit into the
  // 80 bits at all.
  CDecimal top = FromRaw(kMaxRaw / 10);
  EXPECT_TRUE(top.MultiplyBy10AndAdd(u'7'));  // exactly the largest value
  EXPECT_EQ(Raw(top), kMaxRaw);
  top = FromRaw(kMaxRaw / 10);
  EXPECT_FALSE(top.MultiplyBy10AndAdd(u'8'));  // sets the top bit
  top = FromRaw(kMaxRaw);
  EXPECT_FALSE(top.MultiplyBy10AndAdd(u'0'));  // carry out of the fifth word

  // The second argument enters at the bottom and the return value is the bit pushed out at the
  // top. 0x8001 becomes 0x0003 and hands on a 1, 0xFFFF takes it in and hands on another, and the
  // last word ends as 1 with nothing left over.
  uint16_t words[3] = {0x8001, 0xFFFF, 0x0000};
  EXPECT_EQ(CDecimal::ShiftLeftWords(words, 1, 3), 0);
  EXPECT_EQ(words[0], 0x0003);
  EXPECT_EQ(words[1], 0xFFFF);
  EXPECT_EQ(words[2], 0x0001);
  uint16_t high[1] = {0x8000};
  EXPECT_EQ(CDecimal::ShiftLeftWords(high, 0, 1), 1);
  EXPECT_EQ(high[0], 0);

  int bytes = -1;
  int bits = -1;
  // The size is given in bytes, here 6 for three words. The highest set bit is bit 8 of word 1,
  // which is bit 24 overall, so 25 bits in 4 bytes are significant.
  const uint16_t value[3] = {0x00FF, 0x0100, 0};
  CDecimal::SignificantBits(&bytes, &bits, value, 6);
  EXPECT_EQ(bytes, 4);
  EXPECT_EQ(bits, 25);
  const uint16_t zero[2] = {0, 0};
  CDecimal::SignificantBits(&bytes, &bits, zero, 4);
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(bits, 0);

  // Two's complement across words: 1 inverted is 0xFFFE, 0xFFFF, and adding 1 gives 0xFFFF twice,
  // which is -1.
  uint16_t negate[2] = {1, 0};
  CDecimal::Negate(negate, 2);
  EXPECT_EQ(negate[0], 0xFFFF);
  EXPECT_EQ(negate[1], 0xFFFF);
}

}  // namespace
}  // namespace qz
