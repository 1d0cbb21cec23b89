#include "foundation/text/Base64.h"

#include <array>
#include <cstdlib>

#include "foundation/core/Allocation.h"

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

size_t Base64EncodeTo(const void* bytes, size_t n, char* text) {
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
  return pos;
}

size_t Base64EncodeAlloc(const void* bytes, size_t n, char** outText, size_t* outLength) {
  if (outText == nullptr) return 0;
  *outText = nullptr;
  if (outLength != nullptr) *outLength = 0;
  if ((bytes == nullptr && n != 0) || n / 3 >= (SIZE_MAX - 5) / 4) return 0;
  const size_t length = 4 * ((n + 2) / 3);
  char* text = static_cast<char*>(AllocOrNull(length + 1));
  if (text == nullptr) return 0;
  const size_t pos = Base64EncodeTo(bytes, n, text);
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
  // Every 4 significant characters give at most 3 bytes, so the block below always
  // has room for the bytes and the NUL.
  const size_t capacity = (n / 4 + (n % 4 != 0 ? 1 : 0)) * 3 + 1;
  auto* out = static_cast<uint8_t*>(AllocOrNull(capacity));
  if (out == nullptr) return 0;

  // Line breaks (CR, LF, CR LF) and spaces may stand anywhere, also inside a
  // group of four: they are skipped and the group goes on after them. One or two
  // '=' closing a group take their bytes off the output.
  size_t length = 0;
  uint32_t group = 0;
  int inGroup = 0;
  size_t padding = 0;  // '=' at the end of the significant characters so far
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n' || c == ' ') continue;
    padding = c == '=' ? padding + 1 : 0;
    group = (group << 6) | kDecode[c];
    if (++inGroup == 4) {
      out[length++] = static_cast<uint8_t>(group >> 16);
      out[length++] = static_cast<uint8_t>(group >> 8);
      out[length++] = static_cast<uint8_t>(group);
      length -= padding < 2 ? padding : 2;
      group = 0;
      inGroup = 0;
      padding = 0;
    }
  }
  // An unpadded last group of two or three characters gives one or two bytes.
  if (inGroup >= 2) {
    const size_t lineStart = length;
    group <<= 6 * (4 - inGroup);
    out[length++] = static_cast<uint8_t>(group >> 16);
    if (inGroup == 3) out[length++] = static_cast<uint8_t>(group >> 8);
    const size_t made = length - lineStart;
    const size_t drop = padding < 2 ? padding : 2;
    length -= drop < made ? drop : made;
  }
  out[length] = 0;
  *outBytes = out;
  if (outLength != nullptr) *outLength = length;
  return length;
}

}  // namespace qz
