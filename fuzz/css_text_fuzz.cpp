// CSS string texts: whatever the text, written between quotes inside "url(...)" it
// reads back whole through the style-sheet tokenizer, with nothing after the function
// and no "</" that would end a style element. A value taken as a whole CSS value holds
// no "<", backslash or control character.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/testing/BrowserTokens.h"
#include "foundation/text/TextConversion.h"
#include "foundation/writers/CssText.h"

namespace css_text_fuzz {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace css_text_fuzz

extern "C" int QzFuzz_css_text(const uint8_t* data, size_t size) {
  using namespace css_text_fuzz;
  const std::u16string text = qz::WideFromUtf8Text(std::string(reinterpret_cast<const char*>(data), size));
  std::u16string written = u"url('";
  qz::AppendCssStringText(written, text);
  written += u"')";
  std::u16string value;
  Check(qz::test::ReadCssUrlFunction(written, value));
  std::u16string expected = text;
  for (char16_t& c : expected) {
    if (c == 0) c = 0xFFFD;  // a style sheet holds no NUL: the tokenizer reads U+FFFD
  }
  Check(value == expected);
  Check(written.find(u"</") == std::u16string::npos);
  if (qz::IsWholeCssValue(text)) {
    for (char16_t c : text) Check(c >= 0x20 && c != 0x7F && c != u'<' && c != u'\\');
  }
  return 0;
}
