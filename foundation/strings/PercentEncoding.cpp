/*
 * Turns bytes or UTF-16 text into percent-encoded text for URLs. Wide text first goes through the
 * narrow encoder into a temporary buffer, whose bytes and length then feed the byte encoder. That
 * one makes two passes: the first sizes the output for the worst case and finds the last path
 * separator, the second writes the bytes, and the length is then cut to what was written.
 */
#include "foundation/strings/PercentEncoding.h"

#include <limits>
#include <new>

#include "foundation/strings/NarrowTextEncoder.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

void PercentEncodeBytes(CRefBuffer& out, const char* bytes, int32_t n, uint32_t options) {
  out.Empty();
  if (bytes == nullptr || n <= 0) return;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  // Sized once: three bytes per input byte, six more per "+" written as nine.
  int64_t size = static_cast<int64_t>(n) * 3;
  int32_t lastPathSeparator = -1;  // a "#" before it is encoded
  for (int32_t i = 0; i < n; ++i) {
    if (p[i] == '+' && (options & kUrlEncodePlusAsFFFF)) size += 6;
    // One position settles every "#": in "a#b.c" the dot at 3 lies behind the "#" at 1, which
    // becomes %23; in "a.b#c" the "#" is copied.
    if (p[i] == '.' || p[i] == '/' || p[i] == '\\') lastPathSeparator = i;
  }
  // The 64-bit total is checked before it is narrowed to the int32_t that SetSize takes.
  if (size > std::numeric_limits<int32_t>::max() / 2) throw std::bad_alloc();
  if (out.SetSize(static_cast<int32_t>(size)) != 0) throw std::bad_alloc();
  char* o = out.GetBuffer();
  static constexpr char kHex[] = "0123456789ABCDEF";
  int32_t at = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t byte = p[i];
    bool encode;
    if (byte <= 0x20 || byte >= 0x80) {
      encode = true;
    } else {
      switch (byte) {
        case '"': case '&': case '\'': case ',': case ':': case '<': case '>': case '@': case '\\':
          encode = (options & kUrlEncodeReserved) != 0;
          break;
        case '%': encode = (options & (kUrlEncodeReserved | kUrlEncodePercent)) != 0; break;
        case '#': encode = lastPathSeparator > i; break;
        case '+':
          if (options & kUrlEncodePlusAsFFFF) {
            for (char c : {'%', 'E', 'E', '%', 'B', 'F', '%', 'B', 'F'}) o[at++] = c;
            continue;
          }
          encode = (options & kUrlEncodeKeepPlus) == 0;
          break;
        default: encode = false; break;
      }
    }
    if (encode) {
      o[at++] = '%';
      o[at++] = kHex[byte >> 4];
      o[at++] = kHex[byte & 15];
    } else {
      o[at++] = static_cast<char>(byte);
    }
  }
  // Drops the unused part of the worst-case size; "a b" reserves 9 bytes and keeps 5.
  RequireRefOk(out.SetLength(at));
}

void UrlEncodeText(CRefBuffer& out, const char16_t* text, CNarrowTextEncoder& converter, uint32_t options) {
  out.Empty();
  if (text == nullptr || text[0] == 0) return;
  CRefBuffer narrow;
  int32_t length = 0;
  converter.Convert(text, -1, narrow, length);
  PercentEncodeBytes(out, narrow.GetText(), length, options);
}

}  // namespace qz
