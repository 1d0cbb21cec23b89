/*
 * Converts between code page 1252 and UTF-16 through one 32-entry table for bytes 0x80 to 0x9F.
 * Byte to character indexes the table and character to byte searches it, so both directions share
 * the same data. The string form towards 1252 runs the measuring converter twice: once for the
 * length, once to fill.
 */
#include "platform/CodePage1252.h"

namespace qz::platform {
namespace {

// Bytes 0x80-0x9F; every other byte is the character of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

char16_t Cp1252ToUtf16(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

bool Utf16ToCp1252Byte(char16_t character, unsigned char* byte) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    *byte = static_cast<unsigned char>(character);
    return true;
  }
  // U+20AC is found at index 0 and gives 0x80, while U+0080 has no entry and fails, leaving *byte
  // untouched.
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == character) {
      *byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

char Utf16ToCp1252(char16_t character) {
  unsigned char byte = 0;
  return Utf16ToCp1252Byte(character, &byte) ? static_cast<char>(byte) : '?';
}

std::u16string Cp1252ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(Cp1252ToUtf16(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf16ToCp1252(std::u16string_view text) {
  std::string out(Cp1252FromUtf16(text.data(), text.size(), nullptr, 0), '\0');
  Cp1252FromUtf16(text.data(), text.size(), out.data(), out.size());
  return out;
}

size_t Cp1252FromUtf16(const char16_t* text, size_t n, char* out, size_t capacity) {
  size_t at = 0;
  for (size_t i = 0; i < n;) {
    const char16_t c = text[i++];
    // i already stands past c and moves once more for a surrogate pair, hence the loop header
    // without an increment.
    const char byte = Cp1252OfUnit(c, text, n, i);
    if (out && at < capacity) out[at] = byte;
    // Counted even when nothing is stored, so the result is the full length.
    ++at;
  }
  return at;
}

}  // namespace qz::platform
