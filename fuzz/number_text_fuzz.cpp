// Decimal and number texts from arbitrary bytes: the decimal parsers (decimal and
// hexadecimal, narrow and wide), the number-text normaliser and the double
// parser. A decimal that parses writes a text that parses back to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/text/NumberText.h"
#include "foundation/text/NumberTextNormalise.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Decimal.h"

extern "C" int QzFuzz_number_text(const uint8_t* data, size_t size) {
  using namespace qz;
  if (size < 1 || size > 4096) return 0;
  const uint8_t selector = data[0];
  const std::string_view narrow(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::u16string wide = WideFromUtf8Text(narrow);

  CDecimal decimal;
  if (decimal.Parse(narrow) != nullptr) {
    char16_t text[CDecimal::kTextCapacity];
    const size_t length = decimal.ToText(text, CDecimal::kTextCapacity);
    CDecimal back;
    char16_t again[CDecimal::kTextCapacity];
    if (back.Parse(std::u16string_view(text, length)) == nullptr) std::abort();
    const size_t againLength = back.ToText(again, CDecimal::kTextCapacity);
    if (std::u16string_view(again, againLength) != std::u16string_view(text, length)) std::abort();
  }
  CDecimal other;
  (void)other.Parse(std::u16string_view(wide));
  (void)other.ParseHex(narrow);
  (void)other.ParseHex(std::u16string_view(wide));

  // The normaliser works in place within a capacity.
  const size_t capacity = wide.size() + 1 + selector % 8;
  std::u16string buffer(capacity, u'\0');
  std::memcpy(buffer.data(), wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  (void)NormalizeNumberText(buffer.data(), capacity, int32_t(selector % 10) - 1);
  if (buffer[capacity - 1] != 0 && std::char_traits<char16_t>::length(buffer.c_str()) >= capacity) std::abort();

  const char16_t* end = nullptr;
  (void)TextToDouble(wide.c_str(), &end);
  if (end < wide.c_str() || end > wide.c_str() + wide.size()) std::abort();
  char form[64];
  (void)NarrowTextToDoubleForm(wide.c_str(), form, sizeof form);
  return 0;
}
