// Base64: any bytes survive an encode and decode round trip, and any text decodes
// without a fault into no more bytes than its block holds.
#include "foundation/text/Base64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int QzFuzz_base64(const uint8_t* data, size_t size) {
  char* text = nullptr;
  size_t textLength = 0;
  qz::Base64EncodeAlloc(data, size, &text, &textLength);
  if (text == nullptr || textLength != 4 * ((size + 2) / 3) || text[textLength] != '\0') std::abort();
  uint8_t* bytes = nullptr;
  size_t length = 0;
  qz::Base64DecodeAlloc(text, textLength, &bytes, &length);
  if (bytes == nullptr || length != size || (size != 0 && std::memcmp(bytes, data, size) != 0)) std::abort();
  std::free(bytes);
  std::free(text);

  // The input itself as a text, line breaks, padding and stray bytes included.
  bytes = nullptr;
  length = 0;
  qz::Base64DecodeAlloc(reinterpret_cast<const char*>(data), size, &bytes, &length);
  const size_t capacity = (size / 4 + (size % 4 != 0 ? 1 : 0)) * 3;
  if (bytes == nullptr || length > capacity || bytes[length] != 0) std::abort();
  std::free(bytes);
  return 0;
}
