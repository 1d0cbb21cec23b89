#include "foundation/text/Base64.h"

#include <array>
#include <cstdlib>

namespace qz {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of every byte: its index in the alphabet, 0 for anything else. 256
// entries, so any byte (0x80 and above included) is looked up in range.
constexpr std::array<uint8_t, 256> MakeDecodeTable() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
  return table;
}
constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

size_t Base64EncodeAlloc(const void* bytes, size_t n, char** outText, size_t* outLength) {
  if (outText == nullptr) return 0;
  *outText = nullptr;
  if (outLength != nullptr) *outLength = 0;
  if ((bytes == nullptr && n != 0) || n / 3 >= (SIZE_MAX - 5) / 4) return 0;
  const size_t length = 4 * ((n + 2) / 3);
  char* text = static_cast<char*>(std::malloc(length + 1));
  if (text == nullptr) return 0;
  const auto* in = static_cast<const uint8_t*>(bytes);
  size_t pos = 0;
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    text[pos++] = kAlphabet[group >> 18];
    text[pos++] = kAlphabet[(group >> 12) & 63];
    text[pos++] = kAlphabet[(group >> 6) & 63];
    text[pos++] = kAlphabet[group & 63];
  }
  if (i < n) {
    const bool two = i + 1 < n;
    const uint32_t group = (uint32_t{in[i]} << 16) | (two ? uint32_t{in[i + 1]} << 8 : 0u);
    text[pos++] = kAlphabet[group >> 18];
    text[pos++] = kAlphabet[(group >> 12) & 63];
    text[pos++] = two ? kAlphabet[(group >> 6) & 63] : '=';
    text[pos++] = '=';
  }
  text[pos] = 0;
  *outText = text;
  if (outLength != nullptr) *outLength = pos;
  return pos;
}

size_t Base64DecodeAlloc(const char* text, size_t n, uint8_t** outBytes, size_t* outLength) {
  if (outBytes == nullptr) return 0;
  *outBytes = nullptr;
  if (outLength != nullptr) *outLength = 0;
  if (text == nullptr && n != 0) return 0;
  // Every line of s significant characters gives at most 3s/4 bytes, so the
  // block below always has room for the bytes and the NUL.
  const size_t capacity = (n / 4 + (n % 4 != 0 ? 1 : 0)) * 3 + 1;
  auto* out = static_cast<uint8_t*>(std::malloc(capacity));
  if (out == nullptr) return 0;

  size_t length = 0;
  size_t i = 0;
  while (i < n) {
    // One line: up to a carriage return. Line feeds and spaces inside are skipped.
    const size_t lineStart = length;
    uint32_t group = 0;
    int inGroup = 0;
    size_t padding = 0;  // '=' at the end of the line's significant characters
    for (; i < n && text[i] != '\r'; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '\n' || c == ' ') continue;
      padding = c == '=' ? padding + 1 : 0;
      group = (group << 6) | kDecode[c];
      if (++inGroup == 4) {
        out[length++] = static_cast<uint8_t>(group >> 16);
        out[length++] = static_cast<uint8_t>(group >> 8);
        out[length++] = static_cast<uint8_t>(group);
        group = 0;
        inGroup = 0;
      }
    }
    // An unpadded last group of two or three characters gives one or two bytes.
    if (inGroup >= 2) {
      group <<= 6 * (4 - inGroup);
      out[length++] = static_cast<uint8_t>(group >> 16);
      if (inGroup == 3) out[length++] = static_cast<uint8_t>(group >> 8);
    }
    // One or two '=' at the end of the line take their bytes off the output; the
    // next line goes on from there.
    const size_t made = length - lineStart;
    const size_t drop = padding < 2 ? padding : 2;
    length -= drop < made ? drop : made;
    if (i < n) {  // the carriage return and a line feed after it
      ++i;
      if (i < n && text[i] == '\n') ++i;
    }
  }
  out[length] = 0;
  *outBytes = out;
  if (outLength != nullptr) *outLength = length;
  return length;
}

}  // namespace qz
