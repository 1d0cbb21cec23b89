// Arbitrary bytes through the text conversions: UTF-8 and code page 1252 both
// ways, the UTF-8 validity check, the number parser and the host strings built
// from them. Nothing may read past the input or crash; every byte survives code
// page 1252 both ways.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/text/NumberText.h"
#include "foundation/strings/RefString.h"

extern "C" int QzFuzz_text_conversion(const uint8_t* data, size_t size) {
  using namespace qz;
  const char* bytes = reinterpret_cast<const char*>(data);
  std::u16string wide = WideFromUtf8Text(std::string_view(bytes, size));
  // Decoded text always encodes back to valid UTF-8.
  std::string back = Utf8FromWideText(wide);
  if (!IsValidUtf8(back.data(), back.size())) std::abort();
  // Valid input comes back byte for byte; any input's decoded text decodes again to itself.
  if (IsValidUtf8(bytes, size) && back != std::string_view(bytes, size)) std::abort();
  if (WideFromUtf8Text(back) != wide) std::abort();
  std::u16string fromCp1252;
  static_cast<void>(MultiByteToWide(kCodePage1252, bytes, size, fromCp1252));
  std::string toCp1252;
  static_cast<void>(WideToMultiByte(kCodePage1252, fromCp1252.data(), fromCp1252.size(), toCp1252));
  if (toCp1252 != std::string(bytes, size)) std::abort();

  CRefString text;
  (void)text.SetFromBytes(bytes, static_cast<int32_t>(size), 1, kCodePageUtf8);
  CRefBuffer buffer;
  (void)buffer.SetFromRefString(text, kCodePage1252);  // nothing converted: empty
  std::u16string terminated = wide;  // a zero-terminated copy for the parser
  const char16_t* end = nullptr;
  (void)TextToDouble(terminated.c_str(), &end);
  if (end < terminated.c_str() || end > terminated.c_str() + terminated.size()) std::abort();
  return 0;
}
