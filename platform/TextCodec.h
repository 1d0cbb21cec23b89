#pragma once
// The one UTF-8 <-> UTF-16 codec of the project, used by the foundation, qz240le,
// the bridges and the writers. One rule for text that is not valid Unicode:
// - UTF-8 in: each maximal subpart of an ill-formed sequence (the longest start of
//   a well-formed sequence, or else a single byte) becomes one U+FFFD, and decoding
//   goes on with the byte that ended it, so a cut sequence never swallows the
//   character after it ("x\xE2A" is x, U+FFFD, A). Overlong forms, encoded
//   surrogates (ED A0..BF) and anything above U+10FFFF are ill formed, so each of
//   their bytes becomes one U+FFFD.
// - UTF-16 in: a surrogate pair is one character; a lone surrogate is U+FFFD
//   (EF BF BD in UTF-8).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz::platform {

inline constexpr uint32_t kReplacementCharacter = 0xFFFD;
inline constexpr uint32_t kMaxCodePoint = 0x10FFFF;

inline constexpr bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
inline constexpr bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline constexpr bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character of UTF-16 unit c, already read from text[i - 1]: a high surrogate
// is joined with the low surrogate at text[i] (i moves past it); a lone surrogate
// gives U+FFFD.
template <class Index>
inline uint32_t JoinUtf16(uint32_t c, const char16_t* text, Index n, Index& i) {
  if (!IsSurrogate(c)) return c;
  if (IsHighSurrogate(c) && i < n && IsLowSurrogate(text[i])) {
    return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00u);
  }
  return kReplacementCharacter;
}

// The character at text[i] (i < n); i moves past it.
template <class Index>
inline uint32_t NextUtf16(const char16_t* text, Index n, Index& i) {
  const uint32_t c = text[i++];
  return JoinUtf16(c, text, n, i);
}

// Bytes of a character in UTF-8 (c a code point up to U+10FFFF).
inline constexpr size_t Utf8Length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The UTF-8 bytes of character c (not a surrogate, at most U+10FFFF) at out;
// answers the position after them.
inline char* PutUtf8(char* out, uint32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// For single-pass writers: the UTF-8 bytes of UTF-16 unit c, already read from
// text[i - 1], joined with its low surrogate as JoinUtf16 does. The caller has
// room for 4 bytes.
template <class Index>
inline char* PutUtf8OfUnit(char* out, uint32_t c, const char16_t* text, Index n, Index& i) {
  return PutUtf8(out, JoinUtf16(c, text, n, i));
}

// One step of UTF-8 decoding over bytes[0, n) (n >= 1): the character and the
// bytes it took, or U+FFFD and the length of the maximal ill-formed subpart.
struct Utf8Step {
  uint32_t character;
  uint32_t length;
  bool valid;
};
Utf8Step DecodeUtf8(const unsigned char* bytes, size_t n);

// Converters that answer the full converted length in units and write at most
// `capacity` units into out (out may be null to measure). The input is exactly n
// units; no terminator is looked for.
size_t Utf16FromUtf8(const char* bytes, size_t n, char16_t* out, size_t capacity);
size_t Utf8FromUtf16(const char16_t* text, size_t n, char* out, size_t capacity);

std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);
// Appends to out.
void AppendUtf8ToUtf16(std::string_view bytes, std::u16string& out);
void AppendUtf16ToUtf8(std::u16string_view text, std::string& out);

// True when the bytes are well-formed UTF-8 (decoding them needs no U+FFFD).
bool IsValidUtf8(const char* bytes, size_t n);
// True when the text holds no lone surrogate.
bool IsWellFormedUtf16(std::u16string_view text);

}  // namespace qz::platform
