#pragma once
// The UTF-8 bytes of one UTF-16 unit, for the writers' single-pass loops: a
// surrogate pair is joined with the unit that follows it (the index moves past
// it) and a lone surrogate becomes U+FFFD, as the module's converter writes them.
// The caller has room for 4 bytes and handles units below 0x80 itself.
#include <cstdint>

namespace qz {

template <class Index>
inline char* PutUtf8OfUnit(char* out, uint32_t c, const char16_t* text, Index n, Index& i) {
  if (c >= 0xD800 && c <= 0xDFFF) {
    if (c <= 0xDBFF && i < n && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i] - 0xDC00u);
      ++i;
    } else {
      c = 0xFFFD;
    }
  }
  if (c < 0x800) {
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

}  // namespace qz
