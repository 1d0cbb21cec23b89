/*
 * Checks the code page 1252 conversions in both directions, for single characters and for strings.
 */
#include "platform/CodePage1252.h"

#include <gtest/gtest.h>

namespace qz::platform {
namespace {

TEST(CodePage1252Test, EveryByteRoundTripsAndOtherCharactersBecomeAQuestionMark) {
  // Includes bytes such as 0x81, to which the code page assigns no character; they must survive
  // the round trip too.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(static_cast<unsigned char>(Utf16ToCp1252(Cp1252ToUtf16(static_cast<unsigned char>(b)))), b) << b;
  }
  EXPECT_EQ(Cp1252ToUtf16(0x80), u'\u20AC');
  EXPECT_EQ(Cp1252ToUtf16(0xE9), u'\u00E9');
  EXPECT_EQ(Utf16ToCp1252(u'\u0153'), '\x9C');
  EXPECT_EQ(Utf16ToCp1252(u'\u4E2D'), '?');
  EXPECT_EQ(Utf16ToCp1252(u"\u20ACt\u00E9 \u4E2D"), "\x80t\xE9 ?");
  EXPECT_EQ(Cp1252ToUtf16(std::string_view("\x80t\xE9")), u"\u20ACt\u00E9");
}

}  // namespace
}  // namespace qz::platform
