#pragma once
// Code page 1252 <-> UTF-16: the one table of the project, used by the text layers
// of qz240page and qz240le and by the bridges.
//
// One rule for characters that code page 1252 lacks: each becomes one '?'. A
// surrogate pair (a character above U+FFFF) is one character, so one '?'; a lone
// surrogate is one '?' too.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/TextCodec.h"

namespace qz::platform {

// The UTF-16 character of a code-page 1252 byte (the five unassigned bytes keep their
// value, as the Windows conversion does).
char16_t Cp1252ToUtf16(unsigned char byte);
// The code-page 1252 byte of a UTF-16 character (the five unassigned values
// included); false when the code page lacks it.
bool Utf16ToCp1252Byte(char16_t character, unsigned char* byte);
// The code-page 1252 byte of a UTF-16 character, or '?' when the code page lacks it.
char Utf16ToCp1252(char16_t character);

inline constexpr char kCp1252Replacement = '?';

// The code-page 1252 byte of UTF-16 unit c, already read from text[i - 1]: a
// surrogate pair (i moves past its low half) or a lone surrogate gives '?'.
template <class Index>
inline char Cp1252OfUnit(char16_t c, const char16_t* text, Index n, Index& i) {
  if (IsSurrogate(c)) {
    JoinUtf16(c, text, n, i);
    return kCp1252Replacement;
  }
  return Utf16ToCp1252(c);
}

std::u16string Cp1252ToUtf16(std::string_view text);
std::string Utf16ToCp1252(std::u16string_view text);
// Measuring converter: answers the length of the code-page 1252 form of text[0, n)
// and writes at most `capacity` bytes of it into out (out may be null).
size_t Cp1252FromUtf16(const char16_t* text, size_t n, char* out, size_t capacity);

}  // namespace qz::platform
