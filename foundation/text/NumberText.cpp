// Number texts: bounded integer writers and the text-to-double parser.
#include "foundation/text/NumberText.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace qz {
namespace {

// Digits of value in the radix, most significant first, into digits[]; answers
// the count.
size_t Digits(uint64_t value, uint32_t radix, char* digits) {
  static constexpr char kSet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Radix 2, the smallest the callers pass, needs up to 64 digits for a 64-bit value.
  char reversed[64];
  size_t n = 0;
  // Runs once even for 0, which gives "0" instead of an empty text. Remainders come lowest digit
  // first: 26 in radix 16 gives "a", then "1", and is turned round below to "1a".
  do {
    reversed[n++] = kSet[value % radix];
    value /= radix;
  } while (value);
  for (size_t i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  return n;
}

template <class Char>
size_t WriteNumber(Char* out, size_t capacity, bool negative, uint64_t magnitude, uint32_t radix) {
  char digits[66];
  size_t n = 0;
  if (negative) digits[n++] = '-';
  n += Digits(magnitude, radix, digits + n);
  if (out && capacity) {
    // Cuts from the right: -1234 with capacity 4 writes "-12" and still answers 5, so an answer of
    // capacity or more tells the caller that the text was cut.
    size_t count = n < capacity ? n : capacity - 1;
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<Char>(digits[i]);
    out[count] = 0;
  }
  return n;
}

uint64_t Magnitude(int64_t value) {
  // Negating in unsigned arithmetic also holds for INT64_MIN, giving 2^63, where -value would
  // overflow.
  return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsNumberChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'd' || c == u'D' || c == u'+' ||
         c == u'-';
}

// The number part from `from` on, with the first "d"/"D" as "E".
std::string NumberForm(const char16_t* from) {
  std::string form;
  bool exponentSeen = false;
  for (const char16_t* p = from; IsNumberChar(*p); ++p) {
    char c = static_cast<char>(*p);
    // Replaces one character by one, so offsets in the form match offsets in the text, which
    // TextToDouble relies on for *end.
    if ((c == 'd' || c == 'D') && !exponentSeen) {
      c = 'E';
      exponentSeen = true;
    }
    form += c;
  }
  return form;
}

locale_t CLocale() {
  // Created on the first call and kept for later ones; the "C" locale makes "." the decimal point
  // whatever locale the process has set.
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

size_t Int64ToText(char16_t* out, size_t capacity, int64_t value) {
  return WriteNumber(out, capacity, value < 0, Magnitude(value), 10);
}

size_t UInt64ToText(char16_t* out, size_t capacity, uint64_t value) { return WriteNumber(out, capacity, false, value, 10); }

size_t Int64ToNarrowText(char* out, size_t capacity, int64_t value) {
  return WriteNumber(out, capacity, value < 0, Magnitude(value), 10);
}

size_t UInt64ToNarrowText(char* out, size_t capacity, uint32_t radix, uint64_t value) {
  if (radix < 2 || radix > 36) {
    if (out && capacity) out[0] = 0;
    return 0;
  }
  return WriteNumber(out, capacity, false, value, radix);
}

size_t Int32ToText(char16_t* out, size_t capacity, int32_t value) { return Int64ToText(out, capacity, value); }

size_t NarrowTextToDoubleForm(const char16_t* text, char* out, size_t capacity) {
  if (!text) {
    if (out && capacity) out[0] = 0;
    return 0;
  }
  const char16_t* p = text;
  while (IsSpace(*p)) ++p;
  std::string form = NumberForm(p);
  if (out && capacity) {
    size_t count = form.size() < capacity ? form.size() : capacity - 1;
    form.copy(out, count);
    out[count] = 0;
  }
  return form.size();
}

double TextToDouble(const char16_t* text, const char16_t** end) {
  // Set before any return, so a refused text reports its very start, ahead of skipped white space.
  if (end) *end = text;
  if (!text) return 0.0;
  const char16_t* p = text;
  while (IsSpace(*p)) ++p;
  const char16_t* start = p;
  if (*p == u'+' || *p == u'-') ++p;
  // Looks behind the sign, so "-inf" and "+nan" are refused too. Without the "0x" test, "0x10"
  // would read as 0 with *end at the "x".
  if (*p == 0 || IsAsciiLetter(*p) || (*p == u'0' && (p[1] == u'x' || p[1] == u'X'))) return 0.0;
  std::string form = NumberForm(start);
  char* parsedEnd = nullptr;
  double value = strtod_l(form.c_str(), &parsedEnd, CLocale());
  size_t used = static_cast<size_t>(parsedEnd - form.c_str());
  // With "  1d3x", start is at index 2, the form is "1E3" and used is 3, so *end points at the "x"
  // and the value is 1000. When nothing parses, as for "+.", *end goes back to the text's start.
  if (end) *end = used ? start + used : text;
  return used ? value : 0.0;
}

}  // namespace qz
