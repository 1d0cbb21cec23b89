// ESC-formatted item texts from arbitrary bytes: the formatting interpreter on
// the bytes and on their wide form, the V and key sections, and the key section's
// escaping, which must read back to the text it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/EscFormatting.h"
#include "foundation/values/Value.h"

extern "C" int QzFuzz_esc_formatting(const uint8_t* data, size_t size) {
  using namespace qz;
  if (size < 1 || size > 0x10000) return 0;
  const uint32_t options = data[0] & 1 ? kEscPlainText : 0;
  const bool utf8 = (data[0] & 2) != 0;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const int32_t n = static_cast<int32_t>(size - 1);

  CRefBuffer out;
  StripEscFormattingBytes(bytes, n, options, out);
  std::u16string wide;
  static_cast<void>(MultiByteToWide(kCodePage1252, bytes, size_t(n), wide));
  StripEscFormatting(wide.c_str(), utf8, options, out);
  CValue value;
  StripEscFormatting(wide.c_str(), utf8, value, options);
  CValue text;
  RequireRefOk(text.SetText(wide.c_str()));
  StripEscFormattingFromValue(text, options);

  CRefString section;
  GetEscVSection(wide.c_str(), section);
  ExtractEscKeySectionText(wide.c_str(), section);
  CValue key;
  ExtractEscKeySection(wide.c_str(), key);

  // Any text without ESC (NULs included) survives the key section's escaping.
  if (wide.find(kEsc) != std::u16string::npos) return 0;
  CRefString encoded;
  EncodeEscKeySection(wide.data(), static_cast<int32_t>(wide.size()), encoded);
  CRefString decoded;
  if (!ExtractEscKeySectionText(encoded.GetText(), decoded)) std::abort();
  const std::u16string_view back(decoded.GetText() ? decoded.GetText() : u"", size_t(decoded.GetLength()));
  if (back != std::u16string_view(wide)) std::abort();
  return 0;
}
