#pragma once
// Percent-encoding of texts for URLs.
#include <cstdint>

namespace qz {

class CRefBuffer;
class CNarrowTextEncoder;

// Option bits.
inline constexpr uint32_t kUrlEncodeReserved = 0x1;  // " & ' , : < > @ \ and % encoded
inline constexpr uint32_t kUrlEncodePercent = 0x2;   // % encoded
inline constexpr uint32_t kUrlEncodePlusAsFFFF = 0x4;  // + as %EE%BF%BF (U+FFFF in UTF-8)
inline constexpr uint32_t kUrlEncodeKeepPlus = 0x8;  // + copied (without bit 2)

// Percent-encodes n bytes into out (replacing it): bytes 0x00-0x20 and
// 0x80-0xFF always as "%XX" (upper-case hexadecimal), the others by the option
// bits; "#" only when a ".", "/" or backslash follows somewhere later.
void PercentEncodeBytes(CRefBuffer& out, const char* bytes, int32_t n, uint32_t options);
// The wide text's narrow bytes (by the encoder) percent-encoded into out; out
// is empty for a null or empty text.
void UrlEncodeText(CRefBuffer& out, const char16_t* text, CNarrowTextEncoder& converter, uint32_t options);

}  // namespace qz
