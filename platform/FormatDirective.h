#pragma once
// The one parser of printf-style format directives, shared by the project's
// formatters (the bounded formatter of qz240page, the message templates' "!...!"
// inserts, qz240le's ANSI formatting and the Fortran bridge's Windows formatter).
// It reads a directive's flags, width, precision, length modifier and conversion
// character; what each of them means for the output (argument sizes, padding,
// conversions) stays the formatter's own. A syntax says which flags and length
// modifiers a formatter knows: the first character it does not know is the
// conversion.
#include <climits>
#include <cstdint>

namespace qz::platform {

enum class FormatLength : uint8_t {
  kNone,
  kChar,        // hh
  kShort,       // h
  kLong,        // l
  kLongLong,    // ll
  kQuad,        // q
  kIntMax,      // j
  kSize,        // z
  kPtrDiff,     // t
  kLongDouble,  // L
  kInt32,       // I32
  kInt64,       // I64
  kPointer,     // I (pointer-sized)
  kWide,        // w
};

constexpr uint32_t LengthBit(FormatLength length) { return 1u << static_cast<unsigned>(length); }

struct FormatSyntax {
  const char* flags;  // the flag characters
  uint32_t lengths;   // LengthBit of each length modifier known
  bool star;          // "*" takes a width or precision from the arguments
  // The 16-bit pointer prefixes are read and dropped: "N" always, "F" only before
  // a length modifier or one of the conversions s S p c C d i o u x X n
  // (otherwise "F" is a conversion).
  bool farNear;
};

// The length modifiers of C (hh h l ll j z t L) with q.
inline constexpr uint32_t kCFormatLengths =
    LengthBit(FormatLength::kChar) | LengthBit(FormatLength::kShort) | LengthBit(FormatLength::kLong) |
    LengthBit(FormatLength::kLongLong) | LengthBit(FormatLength::kQuad) | LengthBit(FormatLength::kIntMax) |
    LengthBit(FormatLength::kSize) | LengthBit(FormatLength::kPtrDiff) | LengthBit(FormatLength::kLongDouble);
// The Windows size prefixes I, I32 and I64.
inline constexpr uint32_t kWindowsFormatLengths =
    LengthBit(FormatLength::kInt32) | LengthBit(FormatLength::kInt64) | LengthBit(FormatLength::kPointer);

struct FormatDirective {
  bool left = false;       // -
  bool plus = false;       // +
  bool space = false;      // ' '
  bool zero = false;       // 0
  bool alternate = false;  // #
  bool widthFromArgument = false;
  bool precisionFromArgument = false;
  int width = -1;      // -1: none; a written count saturates at INT_MAX
  int precision = -1;  // -1: none; "." alone is 0
  FormatLength length = FormatLength::kNone;
  char32_t conversion = 0;
};

namespace format_internal {

template <class Char>
struct Cursor {
  const Char* p;
  const Char* end;  // null: the format ends at its NUL
  char32_t At(int k = 0) const {
    if (end && p + k >= end) return 0;
    for (int i = 0; i < k; ++i)
      if (p[i] == 0) return 0;
    return static_cast<char32_t>(p[k]);
  }
};

inline bool IsOneOf(char32_t c, const char* set) {
  if (c == 0 || c > 0x7F) return false;
  for (; *set; ++set)
    if (static_cast<char32_t>(*set) == c) return true;
  return false;
}

template <class Char>
int ReadCount(Cursor<Char>& in) {
  int64_t value = 0;
  for (char32_t c; (c = in.At()) >= '0' && c <= '9'; ++in.p) {
    value = value * 10 + (c - '0');
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(value);
}

// Reads one length modifier the syntax knows; false when there is none.
template <class Char>
bool ReadLength(Cursor<Char>& in, uint32_t known, FormatLength& length) {
  struct Token {
    const char* text;
    FormatLength length;
  };
  // Longest first, so that "ll" wins over "l" and "I64" over "I".
  static constexpr Token kTokens[] = {
      {"I64", FormatLength::kInt64},   {"I32", FormatLength::kInt32},    {"hh", FormatLength::kChar},
      {"ll", FormatLength::kLongLong}, {"h", FormatLength::kShort},      {"l", FormatLength::kLong},
      {"q", FormatLength::kQuad},      {"j", FormatLength::kIntMax},     {"z", FormatLength::kSize},
      {"t", FormatLength::kPtrDiff},   {"L", FormatLength::kLongDouble}, {"I", FormatLength::kPointer},
      {"w", FormatLength::kWide},
  };
  for (const Token& token : kTokens) {
    if ((known & LengthBit(token.length)) == 0) continue;
    int n = 0;
    while (token.text[n] && in.At(n) == static_cast<char32_t>(token.text[n])) ++n;
    if (token.text[n] != 0) continue;
    in.p += n;
    length = token.length;
    return true;
  }
  return false;
}

}  // namespace format_internal

// Parses the directive that starts at p, just after its '%' ("%%" is the caller's).
// end bounds the format (null: it ends at its NUL). Answers the position of the
// conversion character (d.conversion), or null when the format ends before one;
// d holds what was read either way. Nothing is read past end or the NUL.
template <class Char>
const Char* ParseFormatDirective(const Char* p, const Char* end, const FormatSyntax& syntax, FormatDirective& d) {
  using namespace format_internal;
  Cursor<Char> in{p, end};
  for (char32_t c; IsOneOf(c = in.At(), syntax.flags); ++in.p) {
    switch (c) {
      case '-': d.left = true; break;
      case '+': d.plus = true; break;
      case ' ': d.space = true; break;
      case '0': d.zero = true; break;
      case '#': d.alternate = true; break;
      default: break;
    }
  }
  if (syntax.star && in.At() == '*') {
    d.widthFromArgument = true;
    ++in.p;
  } else if (in.At() >= '0' && in.At() <= '9') {
    d.width = ReadCount(in);
  }
  if (in.At() == '.') {
    ++in.p;
    if (syntax.star && in.At() == '*') {
      d.precisionFromArgument = true;
      ++in.p;
    } else {
      d.precision = ReadCount(in);
    }
  }
  // The 16-bit pointer prefix, then at most one length modifier.
  if (syntax.farNear && (in.At() == 'N' || (in.At() == 'F' && IsOneOf(in.At(1), "sSpcCdiouxXnhlI")))) ++in.p;
  ReadLength(in, syntax.lengths, d.length);
  d.conversion = in.At();
  return d.conversion == 0 ? nullptr : in.p;
}

}  // namespace qz::platform
