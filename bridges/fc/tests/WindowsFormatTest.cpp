/*
 * Formats into a string with eight guard characters past the stated capacity. The Format helper
 * checks the terminator and the guard on each call, so both tests check bounds along with text.
 */
#include "bridges/fc/WindowsFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::bridge {
namespace {

std::string Format(size_t capacity, const char* format, ...) {
  std::string out(capacity + 8, '#');
  va_list arguments;
  va_start(arguments, format);
  const size_t length = FormatWindowsV(out.data(), capacity, format, arguments);
  va_end(arguments);
  EXPECT_EQ(out[length], '\0');
  EXPECT_EQ(out.substr(capacity), std::string(8, '#')) << "wrote past the buffer";
  return out.substr(0, length);
}

TEST(WindowsFormatTest, ConversionsOfTheWindowsFormatter) {
  EXPECT_EQ(Format(64, "[%5d|%-5d|%05d|%.3d]", 42, -42, -42, 7), "[   42|-42  |-0042|007]");
  EXPECT_EQ(Format(64, "%u %x %X %#x %lu", 4294967295u, 255u, 255u, 255u, 3u), "4294967295 ff FF 0xff 3");
  EXPECT_EQ(Format(64, "%I64d %I64u", -9000000000LL, 9000000000ULL), "-9000000000 9000000000");
  // 70000 is 0x11170; its low 16 bits, 0x1170, are 4464.
  EXPECT_EQ(Format(64, "%hd %hu", 70000, 70000), "4464 4464");
  // The euro sign is byte 0x80 in code page 1252; U+4E2D has no byte there and becomes '?'.
  EXPECT_EQ(Format(64, "%c%C%lc", 'a', u'\u20AC', u'\u4E2D'), "a\x80?");
  EXPECT_EQ(Format(64, "[%.3s|%6s|%-6s|%s]", "abcdef", "ab", "ab", nullptr), "[abc|    ab|ab    |(null)]");
  EXPECT_EQ(Format(64, "%S|%ls|%hs", u"caf\u00E9", u"\u0153", "n"), "caf\xE9|\x9C|n");
  EXPECT_EQ(Format(64, "%d%%", 100), "100%");
  // No floating point: the type character stands for itself and takes no argument.
  EXPECT_EQ(Format(64, "%f|%d", 7), "f|7");
  // This width has no positive counterpart in a 32-bit int. 63 is the capacity less the
  // terminator.
  EXPECT_EQ(Format(64, "%-2147483648d|", 1).size(), 63u) << "a huge width stops at the buffer";
  EXPECT_EQ(Format(64, "end%"), "end");
}

TEST(WindowsFormatTest, NeverPassesTheBufferNorTheFormattersLimit) {
  const std::string text(1500, 'x');
  EXPECT_EQ(Format(256, "%s", text.c_str()), text.substr(0, 255));
  // 3000 characters would fit in 4096, so the formatter's own limit makes the cut.
  EXPECT_EQ(Format(4096, "%s%s", text.c_str(), text.c_str()).size(), kWindowsFormatLimit);
  EXPECT_EQ(Format(1, "%s", "abc"), "");
}

}  // namespace
}  // namespace qz::bridge
