/*
 * Formats a printf-like text into a fixed buffer and cuts what does not fit. FormatWindowsV walks
 * the format once: plain characters go straight to a BoundedOutput, while each directive is parsed
 * into a Spec and passed with its argument to the function that writes its kind of field. Those
 * functions work out sign, digits and padding, and all their output goes through the same
 * BoundedOutput, which drops the excess. Finish has to come last, because it writes the closing
 * NUL. No state is kept between calls.
 */
#include "bridges/fc/WindowsFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/CodePage1252.h"
#include "platform/FormatDirective.h"

namespace qz::bridge {
namespace {

// Appends while there is room; what does not fit is dropped.
class BoundedOutput {
 public:
  // One byte is held back for the NUL: a capacity of 256 leaves room for 255 characters, and one
  // of 5000 is held to 1024. The capacity must be at least 1, since the subtraction is unsigned.
  BoundedOutput(char* out, size_t capacity)
      : m_out(out), m_room(std::min(capacity - 1, kWindowsFormatLimit)) {}
  void Put(char c) {
    if (m_length < m_room) m_out[m_length++] = c;
  }
  void Put(const char* text, size_t length) {
    for (size_t i = 0; i < length && m_length < m_room; ++i) m_out[m_length++] = text[i];
  }
  void Repeat(char c, size_t count) {
    for (size_t i = 0; i < count && m_length < m_room; ++i) m_out[m_length++] = c;
  }
  bool Full() const { return m_length >= m_room; }
  // The length never passes the room, which is at most capacity - 1, so the NUL always lands
  // inside the buffer.
  size_t Finish() {
    m_out[m_length] = '\0';
    return m_length;
  }

 private:
  char* m_out;
  size_t m_room;
  size_t m_length = 0;
};

struct Spec {
  bool left = false;
  bool zero = false;
  bool alternate = false;
  size_t width = 0;
  bool hasPrecision = false;
  size_t precision = 0;
};

// The directives of wvsprintfA: flags '-', '0' and '#', counts written as numbers,
// the size prefixes h, l and I64.
constexpr platform::FormatSyntax kSyntax{
    "-0#",
    platform::LengthBit(platform::FormatLength::kShort) | platform::LengthBit(platform::FormatLength::kLong) |
        platform::LengthBit(platform::FormatLength::kInt64),
    false, false};
// Counts are kept far above any output this formatter writes.
constexpr size_t kCountLimit = size_t{1} << 20;

// Writes a field body with its padding; `prefix` (sign or "0x") goes before zeros.
void PutField(BoundedOutput& out, const Spec& spec, const char* prefix, size_t prefixLength, const char* body,
              size_t bodyLength, size_t leadingZeros) {
  // Padding goes to one of three places: spaces before the prefix, zeros between prefix and body,
  // or spaces after the body. For -42 with "%08d" the length is 3 and the pad 5, giving
  // "-0000042". The flag '-' wins over '0'.
  const size_t length = prefixLength + leadingZeros + bodyLength;
  const size_t pad = spec.width > length ? spec.width - length : 0;
  if (!spec.left && !spec.zero) out.Repeat(' ', pad);
  out.Put(prefix, prefixLength);
  out.Repeat('0', leadingZeros + (!spec.left && spec.zero ? pad : 0));
  out.Put(body, bodyLength);
  if (spec.left) out.Repeat(' ', pad);
}

// Takes the spec by value because a precision switches its zero flag off for this field only.
void PutInteger(BoundedOutput& out, Spec spec, bool isSigned, int base, bool upper, uint64_t magnitude,
                bool negative) {
  // Digits written from the end of the buffer.
  const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // The longest case, a 64-bit number in decimal, has 20 digits.
  char buffer[24];
  char* digits = buffer + sizeof buffer;
  uint64_t rest = magnitude;
  // The body runs at least once, so that 0 yields the digit "0".
  do {
    *--digits = symbols[rest % static_cast<unsigned>(base)];
    rest /= static_cast<unsigned>(base);
  } while (rest != 0);
  size_t count = static_cast<size_t>(buffer + sizeof buffer - digits);
  char prefix[2];
  size_t prefixLength = 0;
  if (isSigned && negative) prefix[prefixLength++] = '-';
  // The "0x" overwrites the prefix from its start; it cannot meet a sign, since signed conversions
  // are decimal. Zero gets no "0x".
  if (spec.alternate && base == 16 && magnitude != 0) {
    prefix[0] = '0';
    prefix[1] = upper ? 'X' : 'x';
    prefixLength = 2;
  }
  size_t zeros = 0;
  if (spec.hasPrecision) {
    // A precision sets the least number of digits and turns zero padding into spaces: 42 with
    // "%08.3d" becomes five spaces and "042".
    spec.zero = false;
    // Zero with an explicit precision of 0 writes no digit at all; only the width's padding
    // remains.
    if (spec.precision == 0 && magnitude == 0) count = 0;
    zeros = spec.precision > count ? spec.precision - count : 0;
  }
  PutField(out, spec, prefix, prefixLength, digits, count, zeros);
}

void PutNarrowText(BoundedOutput& out, const Spec& spec, const char* text) {
  if (!text) text = "(null)";
  // With a precision the scan stops at the limit before it reads further, so a text of that length
  // needs no NUL.
  const size_t limit = spec.hasPrecision ? spec.precision : SIZE_MAX;
  size_t length = 0;
  while (length < limit && text[length]) ++length;
  PutField(out, spec, nullptr, 0, text, length, 0);
}

void PutWideText(BoundedOutput& out, const Spec& spec, const char16_t* text) {
  if (!text) {
    PutNarrowText(out, spec, nullptr);
    return;
  }
  const size_t limit = spec.hasPrecision ? spec.precision : SIZE_MAX;
  size_t length = 0;
  while (length < limit && text[length]) ++length;
  // The width is counted in UTF-16 units of the source, before their conversion to code page 1252.
  const size_t pad = spec.width > length ? spec.width - length : 0;
  if (!spec.left) out.Repeat(spec.zero ? '0' : ' ', pad);
  for (size_t i = 0; i < length && !out.Full();) {
    const char16_t c = text[i++];
    out.Put(platform::Cp1252OfUnit(c, text, length, i));
  }
  if (spec.left) out.Repeat(' ', pad);
}

}  // namespace

size_t FormatWindowsV(char* out, size_t capacity, const char* format, va_list arguments) {
  BoundedOutput output(out, capacity);
  if (!format) return output.Finish();
  // Works on a copy, so the caller's list keeps its position and the caller still ends it.
  va_list args;
  va_copy(args, arguments);
  const char* p = format;
  // Once the output is full the rest of the format is not read, and its arguments are not fetched.
  while (*p && !output.Full()) {
    if (*p != '%') {
      output.Put(*p++);
      continue;
    }
    ++p;
    if (*p == '%') {
      output.Put(*p++);
      continue;
    }
    platform::FormatDirective parsed;
    const char* at = platform::ParseFormatDirective(p, static_cast<const char*>(nullptr), kSyntax, parsed);
    // A directive the parser refuses ends the formatting; the text written so far is kept.
    if (!at) break;
    p = at;
    Spec spec;
    spec.left = parsed.left;
    spec.zero = parsed.zero;
    spec.alternate = parsed.alternate;
    // The cap keeps the sums of widths and lengths small; the output limit cuts far earlier
    // anyway.
    spec.width = parsed.width < 0 ? 0 : std::min<size_t>(static_cast<size_t>(parsed.width), kCountLimit);
    spec.hasPrecision = parsed.precision >= 0;
    spec.precision = spec.hasPrecision ? std::min<size_t>(static_cast<size_t>(parsed.precision), kCountLimit) : 0;
    enum class Size { Default, Short, Long, Wide64 } size = Size::Default;
    if (parsed.length == platform::FormatLength::kShort) size = Size::Short;
    if (parsed.length == platform::FormatLength::kLong) size = Size::Long;
    if (parsed.length == platform::FormatLength::kInt64) size = Size::Wide64;
    const char type = *p;
    // A format that ends inside a directive, such as "50%", stops here and gives "50".
    if (!type) break;
    ++p;
    switch (type) {
      case 'd':
      case 'i': {
        // Only I64 takes a 64-bit argument. The prefix l reads an int, because a long has 32 bits
        // on Windows.
        const int64_t v = size == Size::Wide64 ? va_arg(args, long long) : va_arg(args, int);
        // The prefix h keeps the low 16 bits with their sign: 65535 prints as "-1".
        const int64_t n = size == Size::Short ? static_cast<int16_t>(v) : v;
        // Negating in unsigned arithmetic also holds for the lowest 64-bit value, whose magnitude
        // does not fit the signed type.
        const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
        PutInteger(output, spec, true, 10, false, magnitude, n < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        // A 32-bit value is widened with zeros, so -1 under "%x" gives "ffffffff", and "ffff"
        // under "%hx".
        uint64_t v = size == Size::Wide64 ? va_arg(args, unsigned long long) : va_arg(args, unsigned int);
        if (size == Size::Short) v = static_cast<uint16_t>(v);
        PutInteger(output, spec, false, type == 'u' ? 10 : 16, type == 'X', v, false);
        break;
      }
      case 'c':
      case 'C': {
        const int v = va_arg(args, int);
        // The capital letter means wide unless h is given, and l makes either letter wide: "%C"
        // and "%lc" are wide, "%hC" is narrow.
        const bool wide = size == Size::Long || (type == 'C' && size != Size::Short);
        const char c = wide ? platform::Utf16ToCp1252(static_cast<char16_t>(v)) : static_cast<char>(v);
        // The length is given as 1, so a zero character is written and counted like any other.
        PutField(output, spec, nullptr, 0, &c, 1, 0);
        break;
      }
      case 's':
      case 'S': {
        const bool wide = size == Size::Long || (type == 'S' && size != Size::Short);
        if (wide) {
          PutWideText(output, spec, va_arg(args, const char16_t*));
        } else {
          PutNarrowText(output, spec, va_arg(args, const char*));
        }
        break;
      }
      default:
        // Not a conversion of this formatter (floating point among them): the
        // character stands for itself and no argument is taken.
        output.Put(type);
        break;
    }
  }
  va_end(args);
  return output.Finish();
}

}  // namespace qz::bridge
