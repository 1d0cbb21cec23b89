/*
 * Converts text between UTF-8 and UTF-16 and checks whether either is well formed. The two
 * converters share one pattern: a fast path copies runs of ASCII, and other input goes character
 * by character through DecodeUtf8 or NextUtf16. They go on counting after the output is full, so
 * one function both measures and writes. The Append functions use this by calling a converter
 * twice, first with a null output to learn the size.
 */
#include "platform/TextCodec.h"

#include <cstring>

namespace qz::platform {
namespace {

// Drops a unit that does not fit; the caller advances its position regardless, which keeps the
// returned length complete.
template <class Char>
void PutUnit(Char* out, size_t capacity, size_t at, Char unit) {
  if (out && at < capacity) out[at] = unit;
}

// Eight bytes (or four UTF-16 units) of ASCII: none has a bit above 0x7F.
constexpr uint64_t kHighBits8 = 0x8080808080808080ull;
// Each 16-bit unit is tested with FF80, so both 0x00E9 and 0x4E2D leave the fast path.
constexpr uint64_t kHighBits16 = 0xFF80FF80FF80FF80ull;

inline uint64_t Load64(const void* p) {
  uint64_t word;
  // Copying allows any alignment, which a cast pointer would not.
  std::memcpy(&word, p, sizeof word);
  return word;
}

// True when `count` more units fit in the output from `at` (always, to measure).
inline bool Fits(const void* out, size_t capacity, size_t at, size_t count) {
  // The first test matters because at can run past capacity, where the subtraction would wrap to a
  // huge number.
  return out == nullptr || (at <= capacity && capacity - at >= count);
}

}  // namespace

Utf8Step DecodeUtf8(const unsigned char* bytes, size_t n) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return {lead, 1, true};
  // Well-formed sequences: the lead byte fixes the length and the range of the
  // second byte (which excludes overlong forms, surrogates and values above
  // U+10FFFF); every later byte is 80..BF.
  uint32_t follow;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  uint32_t c;
  if (lead >= 0xC2 && lead <= 0xDF) {
    follow = 1, c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    follow = 2, c = lead & 0x0Fu;
    // E0 80 80 would spell U+0000 in three bytes, and ED A0 80 would spell the surrogate U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    follow = 3, c = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacementCharacter, 1, false};
  }
  uint32_t k = 1;
  for (; k <= follow && k < n; ++k) {
    const unsigned char b = bytes[k];
    if (b < low || b > high) break;
    low = 0x80;
    high = 0xBF;
    // E2 82 AC goes from 0x2 to 0x82 to 0x20AC, six bits a step.
    c = (c << 6) | (b & 0x3Fu);
  }
  // k counts the lead and the accepted bytes, so E2 82 41 answers length 2 and the next step
  // starts at 41. Input that ends early takes the same way out.
  if (k <= follow) return {kReplacementCharacter, k, false};
  return {c, k, true};
}

size_t Utf16FromUtf8(const char* bytes, size_t n, char16_t* out, size_t capacity) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  size_t at = 0;
  size_t i = 0;
  while (i < n) {
    // ASCII eight bytes at a time where they fit.
    if (n - i >= 8 && (Load64(p + i) & kHighBits8) == 0 && Fits(out, capacity, at, 8)) {
      if (out != nullptr)
        for (size_t k = 0; k < 8; ++k) out[at + k] = p[i + k];
      i += 8;
      at += 8;
      continue;
    }
    if (p[i] < 0x80) {
      PutUnit<char16_t>(out, capacity, at++, p[i++]);
      continue;
    }
    const Utf8Step step = DecodeUtf8(p + i, n - i);
    i += step.length;
    uint32_t c = step.character;
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600: the top ten bits 0x3D give D83D, the low ten 0x200 give DE00.
      c -= 0x10000;
      PutUnit<char16_t>(out, capacity, at++, static_cast<char16_t>(0xD800 + (c >> 10)));
      PutUnit<char16_t>(out, capacity, at++, static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      PutUnit<char16_t>(out, capacity, at++, static_cast<char16_t>(c));
    }
  }
  return at;
}

size_t Utf8FromUtf16(const char16_t* text, size_t n, char* out, size_t capacity) {
  size_t at = 0;
  size_t i = 0;
  while (i < n) {
    // ASCII four units at a time where they fit.
    if (n - i >= 4 && (Load64(text + i) & kHighBits16) == 0 && Fits(out, capacity, at, 4)) {
      if (out != nullptr)
        for (size_t k = 0; k < 4; ++k) out[at + k] = static_cast<char>(text[i + k]);
      i += 4;
      at += 4;
      continue;
    }
    const uint32_t c = NextUtf16(text, n, i);
    // PutUtf8 checks no bounds, so it writes directly only with room for the longest form; nearer
    // the end the bytes go through a small buffer and PutUnit.
    if (out && at + 4 <= capacity) {
      at = static_cast<size_t>(PutUtf8(out + at, c) - out);
      continue;
    }
    char bytes[4];
    const size_t length = static_cast<size_t>(PutUtf8(bytes, c) - bytes);
    for (size_t k = 0; k < length; ++k) PutUnit<char>(out, capacity, at++, bytes[k]);
  }
  return at;
}

void AppendUtf8ToUtf16(std::string_view bytes, std::u16string& out) {
  const size_t start = out.size();
  // The resize may move the buffer, so bytes must not be a view into out.
  out.resize(start + Utf16FromUtf8(bytes.data(), bytes.size(), nullptr, 0));
  Utf16FromUtf8(bytes.data(), bytes.size(), out.data() + start, out.size() - start);
}

void AppendUtf16ToUtf8(std::u16string_view text, std::string& out) {
  const size_t start = out.size();
  out.resize(start + Utf8FromUtf16(text.data(), text.size(), nullptr, 0));
  Utf8FromUtf16(text.data(), text.size(), out.data() + start, out.size() - start);
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  AppendUtf8ToUtf16(bytes, out);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  AppendUtf16ToUtf8(text, out);
  return out;
}

bool IsValidUtf8(const char* bytes, size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const Utf8Step step = DecodeUtf8(p + i, n - i);
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

bool IsWellFormedUtf16(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsSurrogate(text[i])) continue;
    if (!IsHighSurrogate(text[i]) || i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) return false;
    // Skips the low half of the pair, which would otherwise be refused as a lone surrogate.
    ++i;
  }
  return true;
}

}  // namespace qz::platform
