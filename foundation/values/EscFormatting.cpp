/*
 * Reduces ESC-coded item texts to their kept pieces and reads or writes sections framed by
 * ESC-letter markers. Stripping works on narrow bytes: wide text is converted first, then an
 * Interpreter walks a Cursor over the bytes and collects its output in one string, which is copied
 * to the caller's buffer at the end. The section functions search the wide text directly through
 * FindSection. The CValue overloads wrap these routines, and result code 100 from storing text
 * becomes std::bad_alloc.
 */
#include "foundation/values/EscFormatting.h"

#include <new>
#include <string>

#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr char kEscByte = 27;
constexpr char kRecordSeparator = 30;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// A cursor over n bytes: reads never go past the end.
struct Cursor {
  const char* p;
  int32_t n;
  int32_t i = 0;
  bool AtEnd() const { return i >= n; }
  // Answers 0 past the end, so callers can look ahead freely. A NUL byte in the text looks the
  // same, so scanning loops also test AtEnd.
  char Peek(int32_t ahead = 0) const { return i + ahead < n ? p[i + ahead] : 0; }
  bool StartsWithNoCase(const char* word) const {
    for (int32_t k = 0; word[k] != 0; ++k)
      if (Upper(Peek(k)) != word[k]) return false;
    return true;
  }
  // Answers 0 when no digit follows. The callers ask for at most nine digits, which keeps the
  // value within int32_t.
  int32_t ReadNumber(int32_t maxDigits) {
    int32_t value = 0;
    for (int32_t k = 0; k < maxDigits && IsDigit(Peek()); ++k) value = value * 10 + (p[i++] - '0');
    return value;
  }
};

// "RGB(" or "RVB(" with up to three numbers and ")", or one letter.
uint32_t ReadColour(Cursor& c) {
  if (c.StartsWithNoCase("RGB(") || c.StartsWithNoCase("RVB(")) {
    c.i += 4;
    uint32_t parts[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      while (c.Peek() == ' ') ++c.i;
      // A part keeps its low eight bits, so 300 becomes 44. Missing parts stay 0: "RGB(255)" gives
      // 0x0000FF.
      parts[k] = static_cast<uint32_t>(c.ReadNumber(9)) & 0xFF;
      while (c.Peek() == ' ') ++c.i;
      if (c.Peek() != ',') break;
      ++c.i;
    }
    while (!c.AtEnd() && c.Peek() != ')') ++c.i;
    if (c.Peek() == ')') ++c.i;
    return parts[0] + 256 * parts[1] + 65536 * parts[2];
  }
  if (c.AtEnd()) return 0;
  return EscColourOfLetter(c.p[c.i++], 0);
}

// "(" colour ["," colour] ")": read and discarded; whatever else stands inside
// the parentheses is passed over up to the closing one.
void SkipColourList(Cursor& c) {
  if (c.Peek() != '(') return;
  ++c.i;
  int depth = 1;
  // ReadColour takes an "RGB(" group together with its own closing parenthesis, so depth still
  // stands for the outer one afterwards.
  if (IsLetter(c.Peek())) ReadColour(c);
  while (!c.AtEnd() && depth > 0) {
    const char ch = c.p[c.i++];
    if (ch == '(') ++depth;
    if (ch == ')') --depth;
  }
}

class Interpreter {
 public:
  Interpreter(uint32_t options, std::string& out) : m_plain((options & kEscPlainText) != 0), m_out(out) {}

  // The cursor is passed by value, so Nested can run a slice of the text without moving the outer
  // position, while both write to the same m_out.
  void Run(Cursor c) {
    while (!c.AtEnd()) {
      if (c.p[c.i] != kEscByte) {
        const int32_t start = c.i;
        while (!c.AtEnd() && c.p[c.i] != kEscByte) ++c.i;
        Separate();
        m_out.append(c.p + start, static_cast<size_t>(c.i - start));
        continue;
      }
      ++c.i;  // the ESC
      if (c.AtEnd()) break;
      const char command = c.p[c.i++];
      switch (command) {
        // Only the marker goes; the text of a V section is kept as an ordinary run.
        case 'V':
          break;
        case 'K':
        case 'L':
          SkipKeySection(c);
          break;
        case 'A':
          Separate();
          if (c.Peek() == '(') {
            while (!c.AtEnd() && c.p[c.i] != ')') ++c.i;
            if (!c.AtEnd()) ++c.i;
          }
          break;
        case 'B':
          Separate();
          Image(c);
          break;
        case 'C':
          Separate();
          Nested(c);
          break;
        case 'D':
        case 'E':
        case 'R':
          Separate();
          SkipColourList(c);
          break;
        case 'F':
        case 'T':
          Separate();
          ReadColour(c);
          break;
        case 'X':
        case 'Y':
          Separate();
          if (c.Peek() == '+' || c.Peek() == '-') ++c.i;
          c.ReadNumber(4);
          break;
        default:
          break;  // unknown letters: dropped with their ESC
      }
    }
  }

 private:
  // Without the plain option, a non-empty output ends with one ESC before the
  // next piece.
  void Separate() {
    // Testing the last byte keeps separators single: "a", ESC "FR", "b" gives "a", ESC, "b". A
    // command at the very start adds no ESC, but one at the end can leave a trailing ESC.
    if (!m_plain && !m_out.empty() && m_out.back() != kEscByte) m_out.push_back(kEscByte);
  }

  static void SkipKeySection(Cursor& c) {
    while (!c.AtEnd()) {
      if (c.p[c.i] == kEscByte && c.Peek(1) == 'K') {
        c.i += 2;
        return;
      }
      ++c.i;
    }
  }

  // Reads either "N" with a name ending at "[]", or a number with an optional second one in
  // brackets: "12[3]" gives "12,3". Any other tail is passed over up to the next ']'. The plain
  // option consumes the same bytes but outputs none.
  void Image(Cursor& c) {
    std::string kept;
    if (c.Peek() == 'N') {
      ++c.i;
      const int32_t start = c.i;
      while (!c.AtEnd() && !(c.p[c.i] == '[' && c.Peek(1) == ']')) ++c.i;
      kept.assign(c.p + start, static_cast<size_t>(c.i - start));
      if (!c.AtEnd()) c.i += 2;
    } else {
      kept = std::to_string(c.ReadNumber(9));
      if (c.Peek() == '[') {
        ++c.i;
        kept.push_back(',');
        kept += std::to_string(c.ReadNumber(9));
        if (c.Peek() == ']') {
          ++c.i;
          if (!m_plain) m_out += kept;
          return;
        }
      }
      while (!c.AtEnd() && c.p[c.i] != ']') ++c.i;
      if (!c.AtEnd()) ++c.i;
    }
    if (!m_plain) m_out += kept;
  }

  // Without the opening "(" and record separator, only the command letter is consumed and what
  // follows is read as normal text. Without the closing pair, the content runs to the end.
  void Nested(Cursor& c) {
    if (c.Peek() != '(' || c.Peek(1) != kRecordSeparator) return;
    const int32_t start = c.i + 2;
    int32_t end = start;
    while (end < c.n && !(c.p[end] == kRecordSeparator && end + 1 < c.n && c.p[end + 1] == ')')) ++end;
    Run(Cursor{c.p + start, end - start});
    c.i = end < c.n ? end + 2 : c.n;
  }

  bool m_plain;
  std::string& m_out;
};

void Check(int32_t code) {
  if (code == 100) throw std::bad_alloc();
}

}  // namespace

// Case matters: a lowercase letter gives the darker shade of its capital. 'S' and 'T' set the top
// byte, so their results are not plain 0x00BBGGRR colours.
uint32_t EscColourOfLetter(char letter, uint32_t defaultColour) {
  switch (letter) {
    case 'B': return 0xFF0000;
    case 'C': return 0xFFFF00;
    case 'G': return 0xC0C0C0;
    case 'J': return 0x00FFFF;
    case 'M': return 0xFF00FF;
    case 'R': return 0x0000FF;
    case 'S': return 0xF4000000;
    case 'T': return 0xFF000000;
    case 'V': return 0x00FF00;
    case 'W': return 0xFFFFFF;
    case 'b': return 0x800000;
    case 'c': return 0x808000;
    case 'g': return 0x808080;
    case 'j': return 0x008080;
    case 'm': return 0x800080;
    case 'r': return 0x000080;
    case 'v': return 0x008000;
    default: return defaultColour;
  }
}

// The buffer is emptied before the text is read, so text must not point into out. It stays empty
// when nothing is kept.
void StripEscFormattingBytes(const char* text, int32_t n, uint32_t options, CRefBuffer& out) {
  out.Empty();
  if (text == nullptr || n <= 0) return;
  std::string result;
  Interpreter(options, result).Run(Cursor{text, n});
  if (!result.empty()) Check(out.Assign(result.data(), static_cast<int32_t>(result.size())));
}

void StripEscFormatting(const char16_t* text, bool utf8, uint32_t options, CRefBuffer& out) {
  out.Empty();
  if (text == nullptr || text[0] == 0) return;
  size_t length = 0;
  while (text[length] != 0) ++length;
  std::string narrow;
  static_cast<void>(
      WideToMultiByte(utf8 ? kCodePageUtf8 : kCodePage1252, text, length, narrow));  // own tables: never fails
  StripEscFormattingBytes(narrow.data(), static_cast<int32_t>(narrow.size()), options, out);
}

namespace {

// The text between the first two ESC + letter markers: start and length.
bool FindSection(const char16_t* text, char16_t letter, int32_t& start, int32_t& length) {
  if (text == nullptr) return false;
  int32_t first = -1;
  for (int32_t i = 0; text[i] != 0; ++i) {
    // The look-ahead reads at worst the terminating NUL. For ESC V a b ESC V, first is 2, the
    // second marker stands at 4 and length is 2, so neither marker is included.
    if (text[i] == kEsc && text[i + 1] == letter) {
      if (first < 0) {
        first = i + 2;
        ++i;
      } else {
        start = first;
        length = i - first;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool GetEscVSection(const char16_t* text, CRefString& out) {
  out.Empty();
  int32_t start = 0;
  int32_t length = 0;
  // Two adjacent markers give true with out empty, so the answer, not the length, tells a missing
  // section from an empty one.
  if (!FindSection(text, u'V', start, length)) return false;
  if (length > 0) Check(out.Assign(text + start, length));
  return true;
}

bool ExtractEscKeySectionText(const char16_t* text, CRefString& out) {
  out.Empty();
  int32_t start = 0;
  int32_t length = 0;
  if (!FindSection(text, u'K', start, length)) return false;
  // One pass gives what the three replacements (\n, then \0, then \z) give.
  std::u16string key;
  key.reserve(static_cast<size_t>(length));
  for (int32_t i = start; i < start + length; ++i) {
    const char16_t c = text[i];
    // The bounds test keeps the look-ahead inside the section, so a final backslash is kept. An
    // unknown pair such as "\q" stays whole. A matched pair is passed in one step, so "\zn" gives
    // a backslash and 'n', not a line feed.
    if (c == u'\\' && i + 1 < start + length) {
      const char16_t next = text[i + 1];
      if (next == u'n' || next == u'0' || next == u'z') {
        key.push_back(next == u'n' ? u'\n' : next == u'0' ? u'\0' : u'\\');
        ++i;
        continue;
      }
    }
    key.push_back(c);
  }
  if (!key.empty()) Check(out.Assign(key.data(), static_cast<int32_t>(key.size())));
  return true;
}

void EncodeEscKeySection(const char16_t* text, int32_t n, CRefString& out) {
  // A null text or an n of 0 still gives both markers, an empty section that reads back as found.
  std::u16string encoded = {kEsc, u'K'};
  for (int32_t i = 0; text != nullptr && i < n; ++i) {
    switch (text[i]) {
      case u'\\': encoded += u"\\z"; break;
      case u'\0': encoded += u"\\0"; break;
      case u'\n': encoded += u"\\n"; break;
      default: encoded.push_back(text[i]); break;
    }
  }
  encoded += {kEsc, u'K'};
  Check(out.Assign(encoded.data(), static_cast<int32_t>(encoded.size())));
}

namespace {

void SetStringValue(CValue& out, const CRefString& text) {
  if (out.SetString(text) == 100) throw std::bad_alloc();
}

}  // namespace

void StripEscFormatting(const char16_t* text, bool utf8, CValue& out, uint32_t options) {
  CRefBuffer stripped;
  StripEscFormatting(text, utf8, options, stripped);
  if (utf8) {
    SetStringValue(out, RefStringFromUtf8(stripped.GetText()));
  } else if (out.SetBuffer(stripped) == 100) {
    throw std::bad_alloc();
  }
}

void StripEscFormattingFromValue(CValue& value, uint32_t options) {
  if (value.IsNull()) return;
  const uint8_t code = value.GetTypeCode();
  if (!CValue::IsTextType(code)) return;
  if (CValue::IsWideText(code)) {
    CRefString text;
    // Without an ESC the value is left untouched, which also saves the conversion. The local text
    // keeps the characters available while value, both source and target, is replaced.
    if (value.GetAsString(text, nullptr) != 0 || text.FindChars(&kEsc, 1, 0) < 0) return;
    StripEscFormatting(text.GetText(), true, value, options);
    return;
  }
  CRefBuffer bytes;
  if (value.GetAsBuffer(bytes, nullptr) != 0 || std::string_view(bytes.GetText()).find(kEscByte) == std::string_view::npos)
    return;
  CRefBuffer stripped;
  StripEscFormattingBytes(bytes.GetText(), bytes.GetLength(), options, stripped);
  if (value.SetBuffer(stripped) == 100) throw std::bad_alloc();
}

bool GetEscVSection(const char16_t* text, CValue& out) {
  CRefString section;
  // The value is written only when the section is found.
  if (!GetEscVSection(text, section)) return false;
  SetStringValue(out, section);
  return true;
}

bool ExtractEscKeySection(const char16_t* text, CValue& out) {
  CRefString key;
  if (!ExtractEscKeySectionText(text, key)) return false;
  SetStringValue(out, key);
  return true;
}

}  // namespace qz
