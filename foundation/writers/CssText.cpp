/*
 * Prepares text for style sheets in two ways: one function rewrites special characters as escapes
 * for the inside of a CSS string, the other changes nothing and only answers whether a whole value
 * may be written unchanged.
 */
#include "foundation/writers/CssText.h"

#include <cstdint>

namespace qz {

void AppendCssStringText(std::u16string& out, std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  out.reserve(out.size() + text.size());
  for (const char16_t c : text) {
    const bool escaped =
        c < 0x20 || c == 0x7F || c == u'\'' || c == u'"' || c == u'\\' || c == u'(' || c == u')' || c == u'<';
    if (!escaped) {
      out.push_back(c);
      continue;
    }
    const uint32_t code = c == 0 ? 0xFFFD : c;
    out.push_back(u'\\');
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const uint32_t digit = (code >> shift) & 15;
      // Leading zeros are skipped, but the last digit is always written: a double quote, 0x0022,
      // becomes \22 and a space.
      if (digit == 0 && !started && shift > 0) continue;
      started = true;
      out.push_back(kHex[digit]);
    }
    out.push_back(u' ');
  }
}

bool IsWholeCssValue(std::u16string_view value) {
  int32_t depth = 0;
  char16_t quote = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    // A "<" ends a style element wherever it stands, strings included.
    if (c < 0x20 || c == 0x7F || c == u'\\' || c == u'<') return false;
    // Inside a string only the same quote matters. Backslashes were refused above, so that quote
    // cannot be an escaped one.
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    switch (c) {
      case u'\'':
      case u'"': quote = c; break;
      case u'(': ++depth; break;
      case u')':
        // Refused at once, because ")(" would otherwise end with a depth of 0.
        if (--depth < 0) return false;
        break;
      case u';':
      case u'{':
      case u'}':
      case u'!': return false;
      case u'/':
        if (i + 1 < value.size() && value[i + 1] == u'*') return false;
        break;
      default: break;
    }
  }
  return depth == 0 && quote == 0;
}

}  // namespace qz
