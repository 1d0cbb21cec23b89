#pragma once
// How a browser reads the script and style texts that the writers produce: the string
// literals of a script and of a style sheet, decoded the way the browser's tokenizers
// decode them. Tests hand the writers hostile texts and check that each text comes
// back whole from one literal, with nothing after it that the browser would run.
#include <cstdint>
#include <string>
#include <string_view>

namespace qz::test {

namespace browser_tokens_detail {

inline int32_t HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

inline bool IsJsLineTerminator(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

}  // namespace browser_tokens_detail

// The script string literal that starts at `pos` (a single or double quote): its value
// in `value`, `pos` just after its closing quote. False when the literal is not closed
// before the end of the text or holds a raw line terminator (older script engines end
// the line at U+2028 and U+2029 as well).
inline bool ReadJsStringLiteral(std::u16string_view text, size_t& pos, std::u16string& value) {
  using namespace browser_tokens_detail;
  value.clear();
  if (pos >= text.size() || (text[pos] != u'"' && text[pos] != u'\'')) return false;
  const char16_t quote = text[pos++];
  while (pos < text.size()) {
    const char16_t c = text[pos++];
    if (c == quote) return true;
    if (IsJsLineTerminator(c)) return false;
    if (c != u'\\') {
      value.push_back(c);
      continue;
    }
    if (pos >= text.size()) return false;
    const char16_t e = text[pos++];
    switch (e) {
      case u'n': value.push_back(u'\n'); break;
      case u'r': value.push_back(u'\r'); break;
      case u't': value.push_back(u'\t'); break;
      case u'b': value.push_back(u'\b'); break;
      case u'f': value.push_back(u'\f'); break;
      case u'v': value.push_back(u'\v'); break;
      case u'0': value.push_back(u'\0'); break;
      case u'x':
      case u'u': {
        const size_t digits = e == u'x' ? 2 : 4;
        if (pos + digits > text.size()) return false;
        int32_t code = 0;
        for (size_t i = 0; i < digits; ++i) {
          const int32_t d = HexDigit(text[pos + i]);
          if (d < 0) return false;
          code = code * 16 + d;
        }
        pos += digits;
        value.push_back(static_cast<char16_t>(code));
        break;
      }
      default:
        if (IsJsLineTerminator(e)) return false;  // a continued line: not what a writer emits
        value.push_back(e);
    }
  }
  return false;
}

// The style-sheet string token that starts at `pos` (a single or double quote), as
// the CSS tokenizer reads it: its value in `value`, `pos` just after its closing quote.
// False for a bad string (a raw line feed, carriage return or form feed) or one not
// closed before the end of the text.
inline bool ReadCssString(std::u16string_view text, size_t& pos, std::u16string& value) {
  using namespace browser_tokens_detail;
  value.clear();
  if (pos >= text.size() || (text[pos] != u'"' && text[pos] != u'\'')) return false;
  const char16_t quote = text[pos++];
  while (pos < text.size()) {
    const char16_t c = text[pos++];
    if (c == quote) return true;
    if (c == u'\n' || c == u'\r' || c == u'\f') return false;
    if (c != u'\\') {
      value.push_back(c);
      continue;
    }
    if (pos >= text.size()) return false;
    if (text[pos] == u'\n' || text[pos] == u'\f') {  // an escaped line break continues the string
      ++pos;
      continue;
    }
    if (HexDigit(text[pos]) < 0) {
      value.push_back(text[pos++]);
      continue;
    }
    uint32_t code = 0;
    for (int i = 0; i < 6 && pos < text.size() && HexDigit(text[pos]) >= 0; ++i) {
      code = code * 16 + static_cast<uint32_t>(HexDigit(text[pos++]));
    }
    if (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t' || text[pos] == u'\n')) ++pos;
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code > 0xFFFF) {
      code -= 0x10000;
      value.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      value.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      value.push_back(static_cast<char16_t>(code));
    }
  }
  return false;
}

// A CSS "url(" function holding one string and nothing else: its string's value.
// False for any other shape (text after the closing parenthesis included).
inline bool ReadCssUrlFunction(std::u16string_view text, std::u16string& value) {
  constexpr std::u16string_view kStart = u"url(";
  if (text.substr(0, kStart.size()) != kStart) return false;
  size_t pos = kStart.size();
  if (!ReadCssString(text, pos, value)) return false;
  return pos + 1 == text.size() && text[pos] == u')';
}

}  // namespace qz::test
