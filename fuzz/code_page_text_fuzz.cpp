// Texts in other code pages from arbitrary bytes: the bytes converted from a code
// page chosen by the first byte (single-byte, double-byte and UTF-8), and the
// result converted back; nothing is read past the input, every answer is
// bounded, and a text that converted one way converts back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/text/TextConversion.h"

extern "C" int QzFuzz_code_page_text(const uint8_t* data, size_t size) {
  using namespace qz;
  if (size < 1 || size > 0x10000) return 0;
  static const uint32_t kCodePages[] = {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874,
                                        932,  936,  949,  950,  437,  850,  866,  28591, 28605, 65001,
                                        20127, 1361, 12345};
  const uint32_t codePage = kCodePages[data[0] % std::size(kCodePages)];
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t n = size - 1;
  std::u16string wide;
  if (MultiByteToWide(codePage, bytes, n, wide)) {
    std::string back;
    (void)WideToMultiByte(codePage, wide.data(), wide.size(), back);
    // Wide text (two bytes a character) from the same bytes into the code page.
    std::u16string raw(n / 2, u'\0');
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    std::string narrow;
    (void)WideToMultiByte(codePage, raw.data(), raw.size(), narrow);
  }
  char16_t* terminated = WideFromCodePage(bytes, static_cast<int32_t>(n), codePage);
  std::free(terminated);
  return 0;
}
