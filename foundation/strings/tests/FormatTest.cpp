// The bounded formatter and the format-length estimates.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/strings/Format.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

std::u16string Wide(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  // With no buffer the call only measures. The second call gets length + 1, so its terminator
  // falls on the string's own closing zero.
  size_t length = FormatWideV(nullptr, 0, format, args);
  std::u16string out(length, u'\0');
  size_t written = FormatWideV(out.data(), length + 1, format, args);
  va_end(args);
  EXPECT_EQ(written, length);
  return out;
}

std::string Narrow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t length = FormatNarrowV(nullptr, 0, format, args);
  std::string out(length, '\0');
  FormatNarrowV(out.data(), length + 1, format, args);
  va_end(args);
  return out;
}

size_t Estimate(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  size_t n = EstimateFormatLength(format, args);
  va_end(args);
  return n;
}

size_t EstimateNarrow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t n = EstimateFormatLengthNarrow(format, args);
  va_end(args);
  return n;
}

TEST(FormatTest, WideDirectives) {
  EXPECT_EQ(Wide(u"%d|%i|%u", -5, 7, 4000000000u), u"-5|7|4000000000");
  // The sign counts towards the width: -42 in five places is -0042.
  EXPECT_EQ(Wide(u"[%5d][%-5d][%05d][%+d][% d]", 42, 42, -42, 5, 5), u"[   42][42   ][-0042][+5][ 5]");
  EXPECT_EQ(Wide(u"%x %X %#x %#X %o %#o", 255, 255, 255, 255, 8, 8), u"ff FF 0xff 0XFF 10 010");
  // Precision 0 with the value 0 prints no digits at all.
  EXPECT_EQ(Wide(u"%.3d|%.0d|", 7, 0), u"007||");
  EXPECT_EQ(Wide(u"%I64d %I64u", INT64_MIN, UINT64_MAX), u"-9223372036854775808 18446744073709551615");
  // %ld takes a 32-bit argument here, and %hd keeps the low 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(Wide(u"%lld %ld %hd %I32d", -1LL, -2, 70000, 3), u"-1 -2 4464 3");
  // The narrow byte 0x80 must come out as the euro sign, its meaning in code page 1252.
  EXPECT_EQ(Wide(u"%s|%S|%ls|%hs", u"wide", "narrow\x80", u"l", "h"), u"wide|narrow\u20AC|l|h");
  EXPECT_EQ(Wide(u"[%6s][%-6s][%.2s]", u"abc", u"abc", u"abc"), u"[   abc][abc   ][ab]");
  // Each star takes an int ahead of the value: 4 is the width for 7, 3 the width for 1, and 1 the
  // precision for "xy".
  EXPECT_EQ(Wide(u"[%*d][%-*d][%.*s]", 4, 7, 3, 1, 1, u"xy"), u"[   7][1  ][x]");
  EXPECT_EQ(Wide(u"%s|%S", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
            u"(null)|(null)");
  EXPECT_EQ(Wide(u"%c%C%%", u'\u00E9', 'A'), u"\u00E9A%");
  EXPECT_EQ(Wide(u"%.3f|%e|%g|%8.2f", 3.14159, 1234.5, 0.0001, -2.5), u"3.142|1.234500e+03|0.0001|   -2.50");
  // %n uses up its pointer argument but writes nothing through it, so null is accepted and %d
  // still gets 1.
  EXPECT_EQ(Wide(u"%n%d", nullptr, 1), u"1");
  // An unknown directive loses its percent sign and keeps its letter; a lone percent at the end
  // disappears.
  EXPECT_EQ(Wide(u"unknown %w stays, trailing %"), u"unknown w stays, trailing ");
  // Uppercase digits without a prefix, zero-filled to the pointer size: 14 zeros before AB with
  // 8-byte pointers.
  EXPECT_EQ(Wide(u"%p", reinterpret_cast<void*>(uintptr_t{0xAB})),
            std::u16string(2 * sizeof(void*) - 2, u'0') + u"AB");
  // One digit, the point and 600 decimals make 602, so long numbers are not cut.
  EXPECT_EQ(Wide(u"%.600f", 1.0).size(), 602u);
}

TEST(FormatTest, NarrowDirectives) {
  // In a narrow format %s is narrow and %S wide. The euro sign becomes byte 0x80, and a character
  // the code page lacks becomes a question mark.
  EXPECT_EQ(Narrow("%s=%S;%d", "key", u"\u20ACx\u4E2D", 3), "key=\x80x?;3");
  // 2.25 is exact in binary, so this is a true tie and rounds to the even digit, 2.2.
  EXPECT_EQ(Narrow("%I64d|%5.1f", INT64_C(-12), 2.25), "-12|  2.2");
}

TEST(FormatTest, NeverWritesPastTheCapacity) {
  char16_t buffer[8];
  for (char16_t& c : buffer) c = u'#';
  // Capacity includes the terminator, so 4 leaves room for "abc"; the answer is still the full
  // length, 6.
  EXPECT_EQ(FormatWide(buffer, 4, u"%s", u"abcdef"), 6u);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(buffer[4], u'#');
  EXPECT_EQ(FormatWide(buffer, 1, u"%d", 12345), 5u);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(FormatWide(buffer, 0, u"%d", 1), 1u);
  EXPECT_EQ(buffer[0], 0);
  char narrow[3] = {'#', '#', '#'};
  EXPECT_EQ(FormatNarrow(narrow, 2, "%d", -7), 2u);
  EXPECT_STREQ(narrow, "-");
}

TEST(FormatTest, Estimates) {
  EXPECT_EQ(Estimate(u"ab%%"), 6u);
  // In a wide format a literal character counts 2 and a plain number 32; the narrow estimate below
  // counts a literal as 1, so "ab" plus "xyz" gives 5.
  EXPECT_EQ(Estimate(u"x%d", 5), 2u + 32u);
  // Width and precision are added, 40 + 4, and replace the 32.
  EXPECT_EQ(Estimate(u"%40.4d", 5), 44u);
  EXPECT_EQ(Estimate(u"%s", u"abc"), 3u);
  // A null text counts as the six characters of "(null)", while an empty one counts 1.
  EXPECT_EQ(Estimate(u"%s", static_cast<const char16_t*>(nullptr)), 6u);
  EXPECT_EQ(Estimate(u"%s", u""), 1u);
  EXPECT_EQ(Estimate(u"%5.2s", u"abc"), 2u);
  EXPECT_EQ(Estimate(u"%8s", u"abc"), 8u);
  EXPECT_EQ(Estimate(u"%S", "abcd"), 4u);
  EXPECT_EQ(Estimate(u"%f|%I64d|%s", 1.0, INT64_C(1), u"z"), 512u + 2u + 32u + 2u + 1u);
  EXPECT_EQ(Estimate(u"%#x", 1), 2u + 32u);
  EXPECT_EQ(EstimateNarrow("ab%s", "xyz"), 5u);
  EXPECT_EQ(EstimateNarrow("%c%n", 'a', nullptr), 2u);
}

class FormatHolderTest : public test::ProcessStateFixture {};

TEST_F(FormatHolderTest, HoldersFormatExactly) {
  CRefString s(u"old");
  ASSERT_EQ(s.Format(u"%s-%03d-%S", u"id", 7, "n"), 0);
  EXPECT_EQ(std::u16string(s.GetText()), u"id-007-n");
  // The text is measured first, so the block holds exactly the 8 characters of "id-007-n".
  EXPECT_EQ(s.GetCapacity(), 8);
  ASSERT_EQ(s.Format(u"%s", u""), 0);
  EXPECT_TRUE(s.IsEmpty());

  COwnedString o;
  o.Format(u"%d%%", 50);
  EXPECT_TRUE(o.Equals(u"50%"));
  // The argument is the holder's own text, so the old text must stay readable until the new one is
  // built.
  o.Format(u"<%s>", o.GetText());
  EXPECT_TRUE(o.Equals(u"<50%>"));
}

}  // namespace
}  // namespace qz
