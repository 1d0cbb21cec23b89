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

// The quoted literal that starts at `pos` (a single or double quote), as both
// tokenizers read it: a raw character for which `breaks` answers true makes it bad;
// after a backslash, `readEscape` (text, pos, value) reads the escape from `pos` (never
// at the end of the text) and answers false for a bad one.
template <typename Breaks, typename ReadEscape>
bool ReadQuotedLiteral(std::u16string_view text, size_t& pos, std::u16string& value, Breaks breaks,
                       ReadEscape readEscape) {
  value.clear();
  if (pos >= text.size() || (text[pos] != u'"' && text[pos] != u'\'')) return false;
  const char16_t quote = text[pos++];
  while (pos < text.size()) {
    const char16_t c = text[pos++];
    if (c == quote) return true;
    if (breaks(c)) return false;
    if (c != u'\\') {
      value.push_back(c);
      continue;
    }
    if (pos >= text.size() || !readEscape(text, pos, value)) return false;
  }
  return false;
}

}  // namespace browser_tokens_detail

// The script string literal that starts at `pos` (a single or double quote): its value
// in `value`, `pos` just after its closing quote. False when the literal is not closed
// before the end of the text or holds a raw line terminator (older script engines end
// the line at U+2028 and U+2029 as well).
inline bool ReadJsStringLiteral(std::u16string_view text, size_t& pos, std::u16string& value) {
  using namespace browser_tokens_detail;
  return ReadQuotedLiteral(text, pos, value, IsJsLineTerminator,
                           [](std::u16string_view t, size_t& at, std::u16string& out) {
                             const char16_t e = t[at++];
                             switch (e) {
                               case u'n': out.push_back(u'\n'); return true;
                               case u'r': out.push_back(u'\r'); return true;
                               case u't': out.push_back(u'\t'); return true;
                               case u'b': out.push_back(u'\b'); return true;
                               case u'f': out.push_back(u'\f'); return true;
                               case u'v': out.push_back(u'\v'); return true;
                               case u'0': out.push_back(u'\0'); return true;
                               case u'x':
                               case u'u': {
                                 const size_t digits = e == u'x' ? 2 : 4;
                                 if (at + digits > t.size()) return false;
                                 int32_t code = 0;
                                 for (size_t i = 0; i < digits; ++i) {
                                   const int32_t d = HexDigit(t[at + i]);
                                   if (d < 0) return false;
                                   code = code * 16 + d;
                                 }
                                 at += digits;
                                 out.push_back(static_cast<char16_t>(code));
                                 return true;
                               }
                               default:
                                 // A continued line is not what a writer emits.
                                 if (IsJsLineTerminator(e)) return false;
                                 out.push_back(e);
                                 return true;
                             }
                           });
}

// The style-sheet string token that starts at `pos` (a single or double quote), as
// the CSS tokenizer reads it: its value in `value`, `pos` just after its closing quote.
// False for a bad string (a raw line feed, carriage return or form feed) or one not
// closed before the end of the text.
inline bool ReadCssString(std::u16string_view text, size_t& pos, std::u16string& value) {
  using namespace browser_tokens_detail;
  return ReadQuotedLiteral(
      text, pos, value, [](char16_t c) { return c == u'\n' || c == u'\r' || c == u'\f'; },
      [](std::u16string_view t, size_t& at, std::u16string& out) {
        if (t[at] == u'\n' || t[at] == u'\f') {  // an escaped line break continues the string
          ++at;
          return true;
        }
        if (HexDigit(t[at]) < 0) {
          out.push_back(t[at++]);
          return true;
        }
        uint32_t code = 0;
        for (int i = 0; i < 6 && at < t.size() && HexDigit(t[at]) >= 0; ++i) {
          code = code * 16 + static_cast<uint32_t>(HexDigit(t[at++]));
        }
        if (at < t.size() && (t[at] == u' ' || t[at] == u'\t' || t[at] == u'\n')) ++at;
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        if (code > 0xFFFF) {
          code -= 0x10000;
          out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
          out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
          out.push_back(static_cast<char16_t>(code));
        }
        return true;
      });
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
