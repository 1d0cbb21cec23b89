#include "foundation/values/Decimal.h"

#include "foundation/strings/OwnedString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace qz {
namespace {

__extension__ typedef __int128 i128;

// The signed raw integer (millionths) of a value.
i128 Raw(const CDecimal& d) {
  i128 raw = 0;
  for (int i = CDecimal::kWordCount - 1; i >= 0; --i) raw = (raw << 16) | d.Words()[i];
  if (d.IsNegative()) raw -= i128{1} << 80;
  return raw;
}

CDecimal FromRaw(i128 raw) {
  CDecimal d;
  for (int i = 0; i < CDecimal::kWordCount; ++i) d.Words()[i] = static_cast<uint16_t>(raw >> (16 * i));
  return d;
}

const i128 kMaxRaw = (i128{1} << 79) - 1;  // 604462909807314587.353087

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

CDecimal Dec(std::string_view text) {
  CDecimal d;
  EXPECT_NE(d.Parse(text), nullptr) << text;
  return d;
}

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

  EXPECT_EQ(Raw(Dec("-0.5")), -500000);
  EXPECT_EQ(Raw(Dec("12.3456789")), 12345678);
  EXPECT_EQ(Raw(Dec("604462909807314587.353087")), kMaxRaw);
}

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
  EXPECT_EQ(FromRaw(-1).ToText(small, 4), 0u);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(FromRaw(1000000).ToText(small, 2), 1u);

  COwnedString owned;
  FromRaw(-1).ToText(owned);
  EXPECT_TRUE(owned.Equals(u"-0.000001"));
}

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
      {"604462909807314587.353087", 5, std::nullopt},  // the amount added first overflows
      {"604462909807314587.353087", 0, std::nullopt},  // 0.5 more does not fit
      {"-604462909807314587.353087", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    CDecimal d = Dec(c.value);
    CDecimal* result = d.Round(c.places);
    EXPECT_EQ(result ? std::optional<std::string>(Text(d)) : std::nullopt, c.expected) << c.value << " " << c.places;
  }
  CDecimal lowest = FromRaw(-kMaxRaw - 1);
  EXPECT_EQ(lowest.Round(2), nullptr);
}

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
  CDecimal self = Dec("21.25");
  ASSERT_NE(self.Add(self), nullptr);
  EXPECT_EQ(Text(self), "42.5");
}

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

TEST(DecimalTest, WordCountsOfMultiplyAndDivide) {
  // A 32-bit integer times a currency value, unscaled and scaled.
  uint16_t two[2] = {3, 0};  // 3
  EXPECT_TRUE(CDecimal::Multiply(two, 2, FromRaw(1000), false));
  EXPECT_EQ(two[0] + (two[1] << 16), 3000);
  EXPECT_FALSE(CDecimal::Multiply(two, 2, FromRaw(1000000), false));  // 3e9 is not below 2^31
  uint16_t neg[2] = {0xFFFF, 0xFFFF};  // -1
  EXPECT_TRUE(CDecimal::Multiply(neg, 2, FromRaw(2500000), true));
  EXPECT_EQ(static_cast<int16_t>(neg[0]), -3);  // -2.5 rounds away from zero
  EXPECT_EQ(neg[1], 0xFFFF);
  // A dividend given a multiplier: 7 × 1,000,000 / 2,000,000.
  uint16_t seven[1] = {7};
  const CDecimal scale = CDecimal::One();
  EXPECT_TRUE(CDecimal::Divide(seven, 1, FromRaw(2000000), &scale));
  EXPECT_EQ(seven[0], 4);  // 3.5 rounds up
  uint16_t any[1] = {1};
  EXPECT_FALSE(CDecimal::Divide(any, 0, FromRaw(1), nullptr));
  EXPECT_FALSE(CDecimal::Multiply(any, 6, FromRaw(1), false));
  EXPECT_FALSE(CDecimal::Divide(nullptr, 1, FromRaw(1), nullptr));
}

// The fast 128-bit forms and the word-by-word forms must agree on everything,
// intermediates beyond 128 bits included.
TEST(DecimalTest, FastAndWordFormsAgree) {
  std::mt19937_64 random(12345);
  auto value = [&](int maxBits) {
    const int bits = static_cast<int>(random() % (maxBits + 1));
    i128 raw = (static_cast<i128>(random()) << 64 | random()) & ((i128{1} << bits) - 1);
    if (bits == 0) raw = 0;
    return (random() & 1) ? -raw : raw;
  };
  for (int round = 0; round < 20000; ++round) {
    const int count = 1 + static_cast<int>(random() % 5);
    const i128 a = value(16 * count - 1);
    const CDecimal b = FromRaw(value(79));
    const CDecimal m = FromRaw(value(79));
    const bool rescale = (random() & 1) != 0;
    const bool withMultiplier = (random() & 1) != 0;
    uint16_t fast[5];
    uint16_t words[5];
    for (int i = 0; i < 5; ++i) fast[i] = words[i] = static_cast<uint16_t>(a >> (16 * i));
    ASSERT_EQ(CDecimal::Multiply(fast, count, b, rescale), decimal_detail::MultiplyWords(words, count, b, rescale));
    for (int i = 0; i < count; ++i) ASSERT_EQ(fast[i], words[i]);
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

TEST(DecimalTest, FromIntDoubleAndHex) {
  CDecimal d;
  EXPECT_EQ(Text(*d.FromInt32(-3)), "-3");
  EXPECT_EQ(Text(*d.FromInt32(std::numeric_limits<int32_t>::min())), "-2147483648");
  EXPECT_EQ(Text(*d.FromInt32(std::numeric_limits<int32_t>::max())), "2147483647");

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
  EXPECT_TRUE(d.MultiplyBy10AndAdd(u'7'));
  EXPECT_EQ(Raw(d), 7);
  EXPECT_FALSE(d.MultiplyBy10AndAdd(u'x'));
  CDecimal top = FromRaw(kMaxRaw / 10);
  EXPECT_TRUE(top.MultiplyBy10AndAdd(u'7'));  // exactly the largest value
  EXPECT_EQ(Raw(top), kMaxRaw);
  top = FromRaw(kMaxRaw / 10);
  EXPECT_FALSE(top.MultiplyBy10AndAdd(u'8'));  // sets the top bit
  top = FromRaw(kMaxRaw);
  EXPECT_FALSE(top.MultiplyBy10AndAdd(u'0'));  // carry out of the fifth word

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
  const uint16_t value[3] = {0x00FF, 0x0100, 0};
  CDecimal::SignificantBits(&bytes, &bits, value, 6);
  EXPECT_EQ(bytes, 4);
  EXPECT_EQ(bits, 25);
  const uint16_t zero[2] = {0, 0};
  CDecimal::SignificantBits(&bytes, &bits, zero, 4);
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(bits, 0);

  uint16_t negate[2] = {1, 0};
  CDecimal::Negate(negate, 2);
  EXPECT_EQ(negate[0], 0xFFFF);
  EXPECT_EQ(negate[1], 0xFFFF);
}

}  // namespace
}  // namespace qz
