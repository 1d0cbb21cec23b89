/*
 * Checks ParseFormatDirective against a table of printf-style directives, each given as the text
 * after the '%'. A row's FormatSyntax decides which flags, length modifiers and stars are read, so
 * the same text can parse differently under another syntax. Each row is parsed in three forms,
 * which must all give the row's answer. The parser returns a pointer to the conversion character,
 * or null when the text ends first, and the fields it filled are compared in both cases.
 */
#include "platform/FormatDirective.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::platform {
namespace {

using L = FormatLength;

// Joining both length sets lets rows such as "llu" and "I64d" share one syntax.
constexpr FormatSyntax kC{"-+ 0#", kCFormatLengths | kWindowsFormatLengths, true, true};
// With no kLongLong here, "lld" takes one 'l' as kLong and leaves the second as the conversion.
constexpr FormatSyntax kWindows{"-0#", LengthBit(L::kShort) | LengthBit(L::kLong) | LengthBit(L::kInt64), false, false};

struct Case {
  const char* directive;  // what follows the '%'
  const FormatSyntax* syntax;
  const char* flags;  // the flags read, in the order -+ 0#
  // -1 when no digits give it; a '*' also leaves -1 and is told apart by widthStar.
  int width;
  // -1 without a '.', but 0 for a lone one, as in ".s".
  int precision;
  bool widthStar;
  bool precisionStar;
  L length;
  char conversion;  // 0: the format ends inside the directive
  // For "-+ 0#12.5x": five flags, two digits, the '.' and one digit make 9. Not compared when
  // conversion is 0.
  size_t consumed;  // characters before the conversion
};

// Edge cases to keep: a width too large for int stops at 2147483647 while all its 11 digits are
// still consumed, and 'I' without a full 64 or 32 after it is kPointer, so "I6" ends on '6'.
const Case kCases[] = {
    {"d", &kC, "", -1, -1, false, false, L::kNone, 'd', 0},
    {"-+ 0#12.5x", &kC, "-+ 0#", 12, 5, false, false, L::kNone, 'x', 9},
    {"0-8d", &kC, "-0", 8, -1, false, false, L::kNone, 'd', 3},
    {".s", &kC, "", -1, 0, false, false, L::kNone, 's', 1},
    {"*.*f", &kC, "", -1, -1, true, true, L::kNone, 'f', 3},
    {"99999999999d", &kC, "", 2147483647, -1, false, false, L::kNone, 'd', 11},
    {"hhd", &kC, "", -1, -1, false, false, L::kChar, 'd', 2},
    {"hd", &kC, "", -1, -1, false, false, L::kShort, 'd', 1},
    {"ls", &kC, "", -1, -1, false, false, L::kLong, 's', 1},
    {"llu", &kC, "", -1, -1, false, false, L::kLongLong, 'u', 2},
    {"I64d", &kC, "", -1, -1, false, false, L::kInt64, 'd', 3},
    {"I32d", &kC, "", -1, -1, false, false, L::kInt32, 'd', 3},
    {"Ix", &kC, "", -1, -1, false, false, L::kPointer, 'x', 1},
    {"zu", &kC, "", -1, -1, false, false, L::kSize, 'u', 1},
    {"jd", &kC, "", -1, -1, false, false, L::kIntMax, 'd', 1},
    {"Lf", &kC, "", -1, -1, false, false, L::kLongDouble, 'f', 1},
    {"Fs", &kC, "", -1, -1, false, false, L::kNone, 's', 1},  // far pointer prefix
    {"Ns", &kC, "", -1, -1, false, false, L::kNone, 's', 1},  // near pointer prefix
    {"Flx", &kC, "", -1, -1, false, false, L::kLong, 'x', 2},
    {"F", &kC, "", -1, -1, false, false, L::kNone, 'F', 0},  // a conversion of its own
    {"Ff", &kC, "", -1, -1, false, false, L::kNone, 'F', 0},
    {"ws", &kC, "", -1, -1, false, false, L::kNone, 'w', 0},  // not known to this syntax
    {"5.2", &kC, "", 5, 2, false, false, L::kNone, 0, 3},     // ends inside
    {"I6", &kC, "", -1, -1, false, false, L::kPointer, '6', 1},
    {"", &kC, "", -1, -1, false, false, L::kNone, 0, 0},
    // The Windows formatter knows fewer flags, no '*' and three sizes.
    {"+d", &kWindows, "", -1, -1, false, false, L::kNone, '+', 0},
    {"*d", &kWindows, "", -1, -1, false, false, L::kNone, '*', 0},
    {"#010I64x", &kWindows, "0#", 10, -1, false, false, L::kInt64, 'x', 7},
    {"lld", &kWindows, "", -1, -1, false, false, L::kLong, 'l', 1},  // one length modifier
    {"hlx", &kC, "", -1, -1, false, false, L::kShort, 'l', 1},
    {"zd", &kWindows, "", -1, -1, false, false, L::kNone, 'z', 0},
};

// Emits the flags in the fixed order of Case::flags, so "0-8d" compares as "-0" whatever order the
// text had.
std::string FlagsOf(const FormatDirective& d) {
  std::string flags;
  if (d.left) flags += '-';
  if (d.plus) flags += '+';
  if (d.space) flags += ' ';
  if (d.zero) flags += '0';
  if (d.alternate) flags += '#';
  return flags;
}

TEST(FormatDirectiveTest, Directives) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.directive);
    // Terminated, bounded by an end, and as UTF-16: the same answer.
    const std::string narrow(c.directive);
    // Widening char by char is enough because the rows are plain ASCII.
    const std::u16string wide(narrow.begin(), narrow.end());
    // The extra text lies beyond the end passed below: reading past it would turn "5.2" into a
    // directive with conversion 't'.
    const std::string longer = narrow + "tail";
    for (int form = 0; form < 3; ++form) {
      FormatDirective d;
      size_t at = 0;
      bool found = false;
      if (form == 0) {
        // A null end leaves the terminating NUL to mark where the text stops.
        const char* p = ParseFormatDirective(narrow.c_str(), static_cast<const char*>(nullptr), *c.syntax, d);
        found = p != nullptr;
        at = found ? static_cast<size_t>(p - narrow.c_str()) : 0;
      } else if (form == 1) {
        const char* p = ParseFormatDirective(longer.c_str(), longer.c_str() + narrow.size(), *c.syntax, d);
        found = p != nullptr;
        at = found ? static_cast<size_t>(p - longer.c_str()) : 0;
      } else {
        const char16_t* p = ParseFormatDirective(wide.data(), wide.data() + wide.size(), *c.syntax, d);
        found = p != nullptr;
        at = found ? static_cast<size_t>(p - wide.data()) : 0;
      }
      EXPECT_EQ(found, c.conversion != 0) << form;
      // Also holds when nothing was found: the conversion must then be 0.
      EXPECT_EQ(static_cast<char>(d.conversion), c.conversion) << form;
      // Without a result `at` is just 0, while a row such as "5.2" lists 3.
      if (found) {
        EXPECT_EQ(at, c.consumed) << form;
      }
      EXPECT_EQ(FlagsOf(d), c.flags) << form;
      EXPECT_EQ(d.width, c.width) << form;
      EXPECT_EQ(d.precision, c.precision) << form;
      EXPECT_EQ(d.widthFromArgument, c.widthStar) << form;
      EXPECT_EQ(d.precisionFromArgument, c.precisionStar) << form;
      EXPECT_EQ(d.length, c.length) << form;
    }
  }
}

}  // namespace
}  // namespace qz::platform
