#pragma once
// Text conversions between UTF-16 and 8-bit code pages (Windows code-page
// numbers; 65001 is UTF-8). Code page 1252 and UTF-8 are the project's own
// code; any other code page goes through iconv.
//
// Invalid input never stops a conversion. UTF-8 and code page 1252 follow the
// platform codec's one rule (platform/TextCodec.h, platform/CodePage1252.h): each
// maximal ill-formed UTF-8 subpart becomes one U+FFFD, an unpaired surrogate
// becomes U+FFFD in UTF-8, and a character without a byte in code page 1252 (a
// surrogate pair counts as one character) becomes one '?'. Through iconv, a byte
// that iconv refuses becomes U+FFFD and a character without a byte becomes '?'.
// A code page that iconv does not know converts nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

inline constexpr uint32_t kCodePage1252 = 1252;
inline constexpr uint32_t kCodePageUtf8 = 65001;

// Code page 1252 byte to UTF-16: 0x80-0x9F by the Windows-1252 table, the five
// undefined positions and every other byte to the same code point.
char16_t Cp1252ToUnicode(uint8_t byte);
// UnicodeToCp1252Char: the Windows-1252 byte of a character; answers 1, or 0
// when it has none.
int UnicodeToCp1252Char(char16_t c, uint8_t* out);
// 1 when every character of the zero-terminated text maps to code page 1252.
int IsCodePage1252Text(const char16_t* text);

// Sequence length announced by a UTF-8 lead byte (1 to 6; 1 for 0xFE, 0xFF).
int Utf8SequenceLength(uint8_t lead);
// 1 when the zero-terminated text is well-formed UTF-8 (no overlong form, no
// encoded surrogate, nothing above U+10FFFF); null answers 0.
int IsValidUtf8(const char* text);
// The same over n bytes.
bool IsValidUtf8(const char* bytes, size_t n);

// Windows character set to code page (0 for an unknown set).
uint32_t CharsetToCodePage(uint32_t charset);

// Low-level converters: they answer the full converted length in units and
// write at most `capacity` units into out (out may be null to measure). Input
// is exactly n units (no terminator is looked for). Cp1252FromWide writes one
// byte per character, so a surrogate pair gives one byte.
size_t WideFromUtf8(const char* bytes, size_t n, char16_t* out, size_t capacity);
size_t Utf8FromWide(const char16_t* text, size_t n, char* out, size_t capacity);
size_t WideFromCp1252(const char* bytes, size_t n, char16_t* out, size_t capacity);
size_t Cp1252FromWide(const char16_t* text, size_t n, char* out, size_t capacity);

// Any code page (1252 and 65001 by the functions above, others through iconv).
// False when the code page is unknown; otherwise out holds the result.
[[nodiscard]] bool MultiByteToWide(uint32_t codePage, const char* bytes, size_t n, std::u16string& out);
[[nodiscard]] bool WideToMultiByte(uint32_t codePage, const char16_t* text, size_t n, std::string& out);

// WideFromCodePage: a new malloc'd zero-terminated text (n = -1: the input is
// zero-terminated); null when nothing can be converted or memory runs out.
char16_t* WideFromCodePage(const char* bytes, int32_t n, uint32_t codePage);

// Convenience for module-internal code.
std::string Utf8FromWideText(std::u16string_view text);
std::u16string WideFromUtf8Text(std::string_view text);

}  // namespace qz
