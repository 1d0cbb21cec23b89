#include "foundation/errors/MessageTemplate.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"
#include "platform/FormatDirective.h"

namespace qz {

CMessageInsert::CMessageInsert(const CRefString& text) noexcept : m_kind(Kind::Text), m_text(text.GetText()) {}
CMessageInsert::CMessageInsert(const COwnedString& text) noexcept : m_kind(Kind::Text), m_text(text.GetText()) {}

namespace {

// The printf part of an insert ("!...!"), split into its pieces.
struct InsertSpec {
  std::string flags;  // any of "-+ 0#"
  int width = -1;
  int precision = -1;
  char type = 's';  // the conversion character
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Size prefixes (h, l, ll, w, I, I32, I64, z, L ...) are read and dropped: the
// insert's own kind decides the width of the value. Counts come from the text only.
constexpr platform::FormatSyntax kSyntax{
    "-+ 0#", platform::kCFormatLengths | platform::kWindowsFormatLengths | platform::LengthBit(platform::FormatLength::kWide),
    false, false};
// Counts are capped so that a rebuilt directive and its output stay small.
constexpr int kCountLimit = 10000;

// Reads "flags width .precision size type" between the exclamation marks.
// Answers false when the part is malformed.
bool ParseSpec(const char16_t* begin, const char16_t* end, InsertSpec& spec) {
  platform::FormatDirective parsed;
  const char16_t* type = platform::ParseFormatDirective(begin, end, kSyntax, parsed);
  if (type == nullptr || end - type != 1) return false;
  if (parsed.conversion > 0x7F || std::strchr("diouxXcCsSeEfFgGaAp", static_cast<char>(parsed.conversion)) == nullptr)
    return false;
  if (parsed.left) spec.flags += '-';
  if (parsed.plus) spec.flags += '+';
  if (parsed.space) spec.flags += ' ';
  if (parsed.zero) spec.flags += '0';
  if (parsed.alternate) spec.flags += '#';
  spec.width = parsed.width < 0 ? -1 : std::min(parsed.width, kCountLimit);
  spec.precision = parsed.precision < 0 ? -1 : std::min(parsed.precision, kCountLimit);
  spec.type = static_cast<char>(parsed.conversion);
  return true;
}

void AppendAscii(std::u16string& out, const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(text[i]));
}

// Pads a finished piece to the width, on the left unless the "-" flag is set.
void AppendPadded(std::u16string& out, const std::u16string& piece, const InsertSpec& spec) {
  const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
  const bool left = spec.flags.find('-') != std::string::npos;
  const size_t pad = piece.size() < width ? width - piece.size() : 0;
  if (!left) out.append(pad, u' ');
  out += piece;
  if (left) out.append(pad, u' ');
}

// A text insert: the precision cuts it, the width pads it.
void AppendText(std::u16string& out, std::u16string text, const InsertSpec& spec) {
  if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) text.resize(spec.precision);
  AppendPadded(out, text, spec);
}

std::u16string TextOf(const CMessageInsert& insert) {
  if (insert.GetKind() == CMessageInsert::Kind::Text) return insert.Text() ? insert.Text() : u"";
  if (insert.NarrowText() == nullptr) return {};
  return WideFromUtf8Text(insert.NarrowText());
}

// A value through the C library's printf with a directive rebuilt from the parsed fields;
// the buffer bounds it (widths and precisions are capped at 10000 by the parser).
// The directive character comes as an int: va_start after a parameter that undergoes
// promotion (a char) is undefined.
void AppendPrintf(std::u16string& out, const InsertSpec& spec, const char* lengthPrefix, int type, ...) {
  char directive[32];
  int used = std::snprintf(directive, sizeof directive, "%%%s", spec.flags.c_str());
  if (spec.width >= 0) used += std::snprintf(directive + used, sizeof directive - used, "%d", spec.width);
  if (spec.precision >= 0) used += std::snprintf(directive + used, sizeof directive - used, ".%d", spec.precision);
  std::snprintf(directive + used, sizeof directive - used, "%s%c", lengthPrefix, type);
  va_list args;
  va_start(args, type);
  va_list measure;
  va_copy(measure, args);
  const int needed = std::vsnprintf(nullptr, 0, directive, measure);
  va_end(measure);
  if (needed > 0) {
    std::string buffer(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), directive, args);
    AppendAscii(out, buffer.data(), static_cast<size_t>(needed));
  }
  va_end(args);
}

void AppendInsert(std::u16string& out, const CMessageInsert& insert, const InsertSpec& spec) {
  using Kind = CMessageInsert::Kind;
  const char type = spec.type;
  const bool integerType = std::strchr("diouxX", type) != nullptr;
  const bool realType = std::strchr("eEfFgGaA", type) != nullptr;
  switch (insert.GetKind()) {
    case Kind::Empty:
      AppendText(out, {}, spec);
      return;
    case Kind::Text:
    case Kind::NarrowText:
      AppendText(out, TextOf(insert), spec);
      return;
    case Kind::Signed:
    case Kind::Unsigned: {
      const bool isSigned = insert.GetKind() == Kind::Signed;
      if (type == 'c' || type == 'C') {
        const char16_t c = static_cast<char16_t>(isSigned ? insert.Signed() : insert.Unsigned());
        AppendText(out, c ? std::u16string(1, c) : std::u16string(), spec);
      } else if (realType) {
        AppendPrintf(out, spec, "", type,
                     isSigned ? static_cast<double>(insert.Signed()) : static_cast<double>(insert.Unsigned()));
      } else if (integerType && type != 'd' && type != 'i') {
        const uint64_t bits = insert.IsWide() ? insert.Unsigned() : (insert.Unsigned() & 0xFFFFFFFFu);
        AppendPrintf(out, spec, "ll", type, static_cast<unsigned long long>(bits));
      } else {
        // "d"/"i", or a text directive: the decimal of the value as it is typed.
        InsertSpec decimal = spec;
        if (!integerType) decimal.precision = -1;
        if (isSigned) {
          AppendPrintf(out, decimal, "ll", 'd', static_cast<long long>(insert.Signed()));
        } else {
          AppendPrintf(out, decimal, "ll", 'u', static_cast<unsigned long long>(insert.Unsigned()));
        }
      }
      return;
    }
    case Kind::Real:
      if (realType) {
        AppendPrintf(out, spec, "", type, insert.Real());
      } else if (integerType) {
        AppendPrintf(out, spec, "ll", (type == 'd' || type == 'i') ? 'd' : type,
                     static_cast<long long>(insert.Real()));
      } else {
        InsertSpec general = spec;
        general.precision = -1;
        AppendPrintf(out, general, "", 'g', insert.Real());
      }
      return;
    case Kind::Pointer: {
      // Upper-case hexadecimal with every digit of a pointer.
      char digits[2 * sizeof(void*) + 1];
      std::snprintf(digits, sizeof digits, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(insert.Pointer())));
      std::u16string text;
      AppendAscii(text, digits, std::strlen(digits));
      AppendPadded(out, text, spec);
      return;
    }
  }
}

}  // namespace

void AppendFromTemplate(std::u16string& out, const char16_t* messageTemplate, MessageInserts inserts) {
  if (messageTemplate == nullptr) return;
  const char16_t* p = messageTemplate;
  while (*p != 0) {
    if (*p != u'%') {
      const char16_t* start = p;
      while (*p != 0 && *p != u'%') ++p;
      out.append(start, p);
      continue;
    }
    ++p;  // past '%'
    const char16_t c = *p;
    if (c == 0) {
      out.push_back(u'%');
      break;
    }
    if (c == u'0') break;  // end of the text
    if (IsDigit(c)) {
      int number = c - u'0';
      ++p;
      if (IsDigit(*p)) {
        number = number * 10 + (*p - u'0');
        ++p;
      }
      InsertSpec spec;
      if (*p == u'!') {
        const char16_t* close = p + 1;
        while (*close != 0 && *close != u'!') ++close;
        if (*close == u'!' && ParseSpec(p + 1, close, spec)) {
          p = close + 1;
        } else {
          spec = InsertSpec();  // malformed part: the "!" stays as text
        }
      }
      if (number >= 1 && static_cast<size_t>(number) <= inserts.size()) {
        AppendInsert(out, inserts[static_cast<size_t>(number) - 1], spec);
      }
      continue;
    }
    switch (c) {
      case u'n':
        out += u"\r\n";
        break;
      case u'r':
        out.push_back(u'\r');
        break;
      case u't':
        out.push_back(u'\t');
        break;
      default:  // "%%", "% ", "%.", "%!" and anything else: the character itself
        out.push_back(c);
        break;
    }
    ++p;
  }
}

bool FormatFromTemplate(const char16_t* messageTemplate, CRefString& out, MessageInserts inserts) {
  std::u16string text;
  AppendFromTemplate(text, messageTemplate, inserts);
  if (out.Assign(text.data(), static_cast<int32_t>(text.size())) != 0) return false;
  return !text.empty();
}

bool FormatFromTemplateOwned(const char16_t* messageTemplate, COwnedString& out, MessageInserts inserts) {
  std::u16string text;
  AppendFromTemplate(text, messageTemplate, inserts);
  out.SetN(text.data(), static_cast<int32_t>(text.size()));
  return !text.empty();
}

}  // namespace qz
