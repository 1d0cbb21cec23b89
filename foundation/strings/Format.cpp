// The bounded printf-style formatter and the format-length estimates.
#include "foundation/strings/Format.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/text/TextConversion.h"
#include "platform/FormatDirective.h"

namespace qz {
namespace {

// Output that counts everything and stores what fits (capacity - 1 units).
template <class Char>
class Sink {
 public:
  // A null buffer gets capacity 0 whatever the caller passed, so the sink then only counts and
  // neither Put nor Finish touches memory.
  Sink(Char* out, size_t capacity) : m_out(out), m_capacity(out ? capacity : 0) {}

  void Put(Char c) {
    // The last unit is kept for the terminator: capacity 4 stores indexes 0 to 2. Adding 1 to the
    // length, rather than taking 1 from the capacity, keeps capacity 0 from wrapping round.
    if (m_length + 1 < m_capacity) m_out[m_length] = c;
    ++m_length;
  }
  void Repeat(Char c, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(c);
  }
  // Terminates the text after the last stored unit and returns the full length without the
  // terminator. A result equal to or above the capacity therefore means the text was cut.
  size_t Finish() {
    if (m_capacity) m_out[m_length < m_capacity ? m_length : m_capacity - 1] = 0;
    return m_length;
  }

 private:
  Char* m_out;
  size_t m_capacity;
  size_t m_length = 0;
};

enum class Size { Default, Char8, Short, Long64, Pointer };

struct Directive {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  // Never negative once parsed; the padding code casts it to size_t and relies on that.
  int width = 0;
  int precision = -1;  // -1: none
  Size size = Size::Default;
  bool longPrefix = false;  // "l": a wide character or text for c, s
  char type = 0;
};

// The directives of this formatter: C flags, lengths and "*", the Windows size
// prefixes, and the 16-bit pointer prefixes (dropped).
constexpr platform::FormatSyntax kSyntax{"-+ 0#", platform::kCFormatLengths | platform::kWindowsFormatLengths, true,
                                         true};

Size SizeOf(platform::FormatLength length) {
  using L = platform::FormatLength;
  switch (length) {
    case L::kChar: return Size::Char8;
    case L::kShort: return Size::Short;
    case L::kLongLong:
    case L::kQuad:
    case L::kIntMax:
    case L::kInt64: return Size::Long64;
    case L::kPointer:
    case L::kSize:
    case L::kPtrDiff: return Size::Pointer;
    // "l" lands here too, so %ld reads a 32-bit int; the prefix matters only for c and s, through
    // longPrefix.
    default: return Size::Default;
  }
}

// Reads the directive after '%' (and its "*" arguments); p ends on the type
// character. Answers false when the format ends inside the directive.
template <class FChar>
bool ParseDirective(const FChar*& p, Directive& d, va_list* ap) {
  platform::FormatDirective parsed;
  const FChar* type = platform::ParseFormatDirective(p, static_cast<const FChar*>(nullptr), kSyntax, parsed);
  d.left = parsed.left;
  d.plus = parsed.plus;
  d.space = parsed.space;
  d.zero = parsed.zero;
  d.alt = parsed.alternate;
  d.width = parsed.width < 0 ? 0 : parsed.width;
  d.precision = parsed.precision;
  // The star arguments come before the value in the list, width first and then precision, so they
  // must be taken here in this order.
  if (parsed.widthFromArgument) {
    int w = va_arg(*ap, int);
    if (w < 0) {
      d.left = true;
      // INT_MIN has no positive counterpart in an int, so negating it would overflow; the largest
      // width stands in for it.
      w = (w == INT_MIN) ? INT_MAX : -w;
    }
    d.width = w;
  }
  if (parsed.precisionFromArgument) {
    const int prec = va_arg(*ap, int);
    // A negative precision argument counts as no precision given, which differs from a precision
    // of 0.
    d.precision = prec < 0 ? -1 : prec;
  }
  d.size = SizeOf(parsed.length);
  d.longPrefix = parsed.length == platform::FormatLength::kLong;  // 32-bit integers, as on the host platform
  if (type == nullptr) return false;
  p = type;
  // A type character outside ASCII becomes '?', which no case handles, so it reaches the default
  // branch of the callers.
  d.type = parsed.conversion < 128 ? static_cast<char>(parsed.conversion) : '?';
  return true;
}

// Integer argument by size, as a signed or unsigned 64-bit value.
int64_t SignedArg(Size size, va_list* ap) {
  switch (size) {
    case Size::Char8: return static_cast<signed char>(va_arg(*ap, int));
    case Size::Short: return static_cast<short>(va_arg(*ap, int));
    case Size::Long64: return va_arg(*ap, long long);
    case Size::Pointer: return static_cast<int64_t>(va_arg(*ap, intptr_t));
    default: return va_arg(*ap, int);
  }
}
// Values narrower than 64 bits are extended with zeros, not the sign: -1 passed to %hu gives
// 65535.
uint64_t UnsignedArg(Size size, va_list* ap) {
  switch (size) {
    case Size::Char8: return static_cast<unsigned char>(va_arg(*ap, unsigned));
    case Size::Short: return static_cast<unsigned short>(va_arg(*ap, unsigned));
    case Size::Long64: return va_arg(*ap, unsigned long long);
    case Size::Pointer: return static_cast<uint64_t>(va_arg(*ap, uintptr_t));
    default: return va_arg(*ap, unsigned);
  }
}

// Pads with spaces only; zero padding is part of the body. bodyLength must equal the number of
// units writeBody puts, or the field gets the wrong width.
template <class Char>
void PutPadded(Sink<Char>& sink, const Directive& d, size_t bodyLength, const auto& writeBody) {
  size_t width = static_cast<size_t>(d.width);
  size_t pad = width > bodyLength ? width - bodyLength : 0;
  if (!d.left) sink.Repeat(Char(' '), pad);
  writeBody();
  if (d.left) sink.Repeat(Char(' '), pad);
}

template <class Char>
void PutInteger(Sink<Char>& sink, const Directive& d, bool negative, uint64_t magnitude, unsigned base, bool upper,
                const char* prefix) {
  // The longest case is a 64-bit value in octal, 22 digits, so 24 is enough. Digits are stored
  // lowest first and written out backwards.
  char digits[24];
  size_t n = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  while (magnitude) {
    digits[n++] = set[magnitude % base];
    magnitude /= base;
  }
  // A magnitude of 0 produces no digits in the loop. The default precision of 1 supplies its
  // single "0", while an explicit precision of 0 prints no digit at all.
  size_t precision = d.precision < 0 ? 1 : static_cast<size_t>(d.precision);
  size_t zeros = precision > n ? precision - n : 0;
  char sign = negative ? '-' : d.plus ? '+' : d.space ? ' ' : 0;
  size_t prefixLength = std::strlen(prefix);
  size_t body = (sign ? 1 : 0) + prefixLength + zeros + n;
  size_t width = static_cast<size_t>(d.width);
  // The 0 flag gives way to "-" and to an explicit precision. The fill goes between sign or prefix
  // and digits: %05d of -42 has a body of 3, gains 2 zeros and prints "-0042".
  if (d.zero && !d.left && d.precision < 0 && width > body) {
    zeros += width - body;
    body = width;
  }
  PutPadded(sink, d, body, [&] {
    if (sign) sink.Put(Char(sign));
    for (size_t i = 0; i < prefixLength; ++i) sink.Put(Char(prefix[i]));
    sink.Repeat(Char('0'), zeros);
    while (n) sink.Put(Char(digits[--n]));
  });
}

// The unit of a text of the other width, converted through code page 1252
// (characters without a byte become '?').
inline char16_t Widen(char c) { return Cp1252ToUnicode(static_cast<uint8_t>(c)); }
inline char Narrow(char16_t c) {
  uint8_t byte = 0;
  return UnicodeToCp1252Char(c, &byte) ? static_cast<char>(byte) : '?';
}
template <class Char, class Src>
Char ConvertUnit(Src c) {
  if constexpr (sizeof(Char) == sizeof(Src)) return static_cast<Char>(c);
  else if constexpr (sizeof(Char) == 2) return Widen(static_cast<char>(c));
  else return Narrow(static_cast<char16_t>(c));
}

// Whether a c/s/C/S directive takes the format's own width: "h" always means
// narrow and "l" wide; otherwise c and s are the own width, C and S the other.
template <class Char>
bool OwnWidth(const Directive& d) {
  // In a wide format %s and %ls take wide text, %S and %hs narrow. In a narrow format %s and %hs
  // take narrow text, %S and %ls wide.
  constexpr bool wide = sizeof(Char) == 2;
  if (d.size == Size::Short) return !wide;
  if (d.longPrefix) return wide;
  return d.type == 'c' || d.type == 's';
}

template <class Char, class Src>
void PutText(Sink<Char>& sink, const Directive& d, const Src* text) {
  static constexpr char kNull[] = "(null)";
  // The precision also bounds the reading: the loop tests the limit before the unit, so a text
  // without a terminator is fine if the precision stays within it.
  size_t limit = d.precision < 0 ? SIZE_MAX : static_cast<size_t>(d.precision);
  size_t n = 0;
  if (text) {
    while (n < limit && text[n]) ++n;
  } else {
    // A null text prints "(null)", cut by the precision like other text: %.3s gives "(nu".
    n = std::min<size_t>(6, limit);
  }
  PutPadded(sink, d, n, [&] {
    for (size_t i = 0; i < n; ++i) sink.Put(text ? ConvertUnit<Char>(text[i]) : Char(kNull[i]));
  });
}

template <class Char>
void PutDouble(Sink<Char>& sink, const Directive& d, double value) {
  // The directive is rebuilt for snprintf from the parsed fields, with star arguments already
  // resolved to numbers. Five flags and two ten-digit numbers need 29 characters at most,
  // terminator included.
  char spec[48];
  size_t n = 0;
  spec[n++] = '%';
  if (d.left) spec[n++] = '-';
  if (d.plus) spec[n++] = '+';
  if (d.space) spec[n++] = ' ';
  if (d.zero) spec[n++] = '0';
  if (d.alt) spec[n++] = '#';
  n += static_cast<size_t>(std::snprintf(spec + n, sizeof spec - n, "%d", d.width));
  if (d.precision >= 0) n += static_cast<size_t>(std::snprintf(spec + n, sizeof spec - n, ".%d", d.precision));
  spec[n++] = d.type;
  spec[n] = 0;
  char local[128];
  int needed = std::snprintf(local, sizeof local, spec, value);
  if (needed < 0) return;
  const char* text = local;
  std::string large;
  // Long results are formatted a second time into a buffer of the exact size: %f of 1e300 needs
  // 308 characters. The extra one is for the terminator snprintf writes.
  if (static_cast<size_t>(needed) >= sizeof local) {
    large.resize(static_cast<size_t>(needed) + 1);
    std::snprintf(large.data(), large.size(), spec, value);
    text = large.data();
  }
  for (int i = 0; i < needed; ++i) sink.Put(Char(static_cast<unsigned char>(text[i])));
}

// Takes the argument list by pointer so that the helpers all advance the same list. Each directive
// must consume exactly its own arguments, even when it prints nothing.
template <class Char>
size_t FormatCore(Char* out, size_t capacity, const Char* format, va_list* ap) {
  using Other = std::conditional_t<sizeof(Char) == 2, char, char16_t>;
  Sink<Char> sink(out, capacity);
  if (!format) return sink.Finish();
  for (const Char* p = format; *p;) {
    if (*p != '%') {
      sink.Put(*p++);
      continue;
    }
    ++p;
    if (*p == '%') {
      sink.Put(*p++);
      continue;
    }
    Directive d;
    // A format that ends inside a directive stops the output; what was written before it stays and
    // is still terminated.
    if (!ParseDirective(p, d, ap)) break;
    Char typeChar = *p++;
    switch (d.type) {
      case 'd':
      case 'i': {
        int64_t v = SignedArg(d.size, ap);
        // Negating in unsigned arithmetic is defined for the lowest 64-bit value too, where -v
        // would overflow.
        uint64_t magnitude = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        PutInteger(sink, d, v < 0, magnitude, 10, false, "");
        break;
      }
      case 'u': PutInteger(sink, d, false, UnsignedArg(d.size, ap), 10, false, ""); break;
      case 'x':
      case 'X': {
        uint64_t v = UnsignedArg(d.size, ap);
        PutInteger(sink, d, false, v, 16, d.type == 'X', (d.alt && v) ? (d.type == 'X' ? "0X" : "0x") : "");
        break;
      }
      case 'o': {
        uint64_t v = UnsignedArg(d.size, ap);
        Directive od = d;
        if (d.alt && v) {
          // "#" makes the first digit a 0.
          char digits[24];
          int n = std::snprintf(digits, sizeof digits, "%llo", static_cast<unsigned long long>(v));
          // One digit more than the value needs forces a leading zero: 8 is "10" in octal, so the
          // precision becomes 3 and prints "010".
          if (od.precision < n + 1) od.precision = n + 1;
        }
        PutInteger(sink, od, false, v, 8, false, "");
        break;
      }
      case 'p': {
        Directive pd = d;
        // Replaces any precision in the format, so a pointer shows all its digits, 16 with 64-bit
        // pointers, in upper case without a prefix.
        pd.precision = static_cast<int>(2 * sizeof(void*));
        PutInteger(sink, pd, false, reinterpret_cast<uintptr_t>(va_arg(*ap, void*)), 16, true, "");
        break;
      }
      case 'c':
      case 'C': {
        int c = va_arg(*ap, int);
        Char unit = OwnWidth<Char>(d) ? static_cast<Char>(c) : ConvertUnit<Char>(static_cast<Other>(c));
        PutPadded(sink, d, 1, [&] { sink.Put(unit); });
        break;
      }
      case 's':
      case 'S':
        if (OwnWidth<Char>(d)) PutText<Char>(sink, d, va_arg(*ap, const Char*));
        else PutText<Char>(sink, d, va_arg(*ap, const Other*));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A': PutDouble(sink, d, va_arg(*ap, double)); break;
      // The pointer is consumed to keep later arguments in step, but nothing is stored through it.
      case 'n': (void)va_arg(*ap, void*); break;
      // An unknown type prints just its own character and takes no value: %y gives "y".
      default: sink.Put(typeChar); break;
    }
  }
  return sink.Finish();
}

template <class Char>
size_t TextLengthOf(const Char* text) {
  return text ? std::char_traits<Char>::length(text) : 0;
}

// Walks the format as FormatCore does and reads the same argument types, but adds a rough size per
// directive instead of formatting. The total includes nothing for a terminator.
template <class Char>
size_t EstimateCore(const Char* format, va_list* ap) {
  using Other = std::conditional_t<sizeof(Char) == 2, char, char16_t>;
  // Each literal character of a wide format counts as 2, of a narrow one as 1.
  const size_t plain = sizeof(Char) == 2 ? 2 : 1;
  size_t total = 0;
  if (!format) return 0;
  for (const Char* p = format; *p;) {
    if (*p != '%') {
      total += plain;
      ++p;
      continue;
    }
    ++p;
    if (*p == '%') {
      total += plain;
      ++p;
      continue;
    }
    Directive d;
    if (!ParseDirective(p, d, ap)) break;
    ++p;
    if (d.alt) total += 2;
    size_t width = static_cast<size_t>(d.width);
    size_t precision = d.precision < 0 ? 0 : static_cast<size_t>(d.precision);
    switch (d.type) {
      case 'c':
      case 'C':
        (void)va_arg(*ap, int);
        total += 2;
        break;
      case 's':
      case 'S': {
        size_t n;
        if (OwnWidth<Char>(d)) {
          const Char* text = va_arg(*ap, const Char*);
          n = text ? TextLengthOf(text) : (sizeof(Char) == 2 ? 6 : 1);
        } else {
          const Other* text = va_arg(*ap, const Other*);
          n = TextLengthOf(text);
        }
        if (n < 1) n = 1;
        if (width > n) n = width;
        if (d.precision >= 0 && n > precision) n = precision;
        total += n;
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        (void)UnsignedArg(d.size, ap);
        // Any integer counts at least 32, more than the 22 digits of the longest octal value;
        // %40.10d counts 50.
        total += std::max<size_t>(width + precision, 32);
        break;
      case 'p':
        (void)va_arg(*ap, void*);
        total += std::max<size_t>(width + precision, 32);
        break;
      case 'n': (void)va_arg(*ap, void*); break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        (void)va_arg(*ap, double);
        // 512 covers %f of the largest double with the default six decimals: sign, 309 digits,
        // point and decimals make 317.
        total += std::max<size_t>(width + precision, 512);
        break;
      default: total += plain; break;
    }
  }
  return total;
}

}  // namespace

// Works on a copy, so the caller's list is not advanced and can serve again, for instance to
// measure with a null buffer first and then write.
size_t FormatWideV(char16_t* out, size_t capacity, const char16_t* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  size_t length = FormatCore(out, capacity, format, &copy);
  va_end(copy);
  return length;
}

size_t FormatWide(char16_t* out, size_t capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  size_t length = FormatWideV(out, capacity, format, args);
  va_end(args);
  return length;
}

size_t FormatNarrowV(char* out, size_t capacity, const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  size_t length = FormatCore(out, capacity, format, &copy);
  va_end(copy);
  return length;
}

size_t FormatNarrow(char* out, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t length = FormatNarrowV(out, capacity, format, args);
  va_end(args);
  return length;
}

// Leaves the caller's list unread as well, so the same list can go on to FormatWideV.
size_t EstimateFormatLength(const char16_t* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  size_t length = EstimateCore(format, &copy);
  va_end(copy);
  return length;
}

size_t EstimateFormatLengthNarrow(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  size_t length = EstimateCore(format, &copy);
  va_end(copy);
  return length;
}

}  // namespace qz
