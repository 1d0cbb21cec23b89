/*
 * Reduces free text to restricted names, joins such names with spaces and supplies numbered
 * default names. The slug and the identifier name follow separate rules: the slug switches on
 * bytes, while the identifier looks ASCII up in a table built at compile time. Results are
 * collected in a local string and handed to the buffer at the end, where a failing code becomes an
 * exception.
 */
#include "foundation/strings/NameText.h"

#include <array>
#include <cstring>
#include <new>
#include <string>

#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextCompare.h"
#include "foundation/text/TextConversion.h"

namespace qz {

namespace {

constexpr int32_t kMaxSlug = 260;

// ASCII code to the character written in identifier-safe names (0: left out).
constexpr std::array<char, 128> MakeIdentifierTable() {
  // Later assignments override earlier ones, so the order matters: tab is first "X" from the
  // control range and then "-".
  std::array<char, 128> table{};
  for (int c = 1; c < 32; ++c) table[c] = 'X';
  for (int c = 32; c < 127; ++c) table[c] = static_cast<char>(c);
  for (char c : std::string_view("!$(),;=@[]{}~")) table[static_cast<uint8_t>(c)] = 'X';
  table[127] = 'X';
  for (char c : std::string_view("\t +^_`")) table[static_cast<uint8_t>(c)] = '-';
  for (char c : std::string_view("\"#%&'*./:?\\|")) table[static_cast<uint8_t>(c)] = 0;
  table['<'] = 'P';
  table['>'] = 'S';
  return table;
}
constexpr std::array<char, 128> kIdentifierTable = MakeIdentifierTable();

void Check(int32_t code) {
  if (code != 0) throw std::bad_alloc();
}

}  // namespace

void MakeSlug(const char* text, CRefBuffer& out) {
  out.Empty();
  if (text == nullptr || text[0] == 0) return;
  std::string slug;
  // The limit counts bytes written, not bytes read, so characters that are left out do not use it
  // up.
  for (const char* p = text; *p != 0 && slug.size() < static_cast<size_t>(kMaxSlug); ++p) {
    char mapped = *p;
    // When the mapping does not give exactly one character, the original byte is used.
    if (MapNarrowChar(*p, &mapped) != 1) mapped = *p;
    const auto byte = static_cast<uint8_t>(mapped);
    switch (byte) {
      case '\t': case ' ': case '_': slug.push_back('-'); break;
      case '"': case '%': case '&': case '\'': case '*': case '.': case '/': case ':': case '?': case '\\':
      case '|': break;
      // This differs from the identifier table, where "+" becomes "-".
      case '+': slug.push_back('_'); break;
      case '<': slug.push_back('P'); break;
      case '>': slug.push_back('S'); break;
      default:
        if (byte == 0) break;
        // The test uses the unsigned byte, so values of 0x80 and more are kept and not taken for
        // control codes.
        slug.push_back(byte < 32 ? 'X' : mapped);
        break;
    }
  }
  if (!slug.empty()) Check(out.Assign(slug.data(), static_cast<int32_t>(slug.size())));
}

void IdentifierName(const char16_t* text, int32_t n, CRefBuffer& out) {
  out.Empty();
  if (text == nullptr || n <= 0) return;
  std::string name;
  // The digit itself is still added by the loop, so "3d view" becomes "X3d-view".
  if (text[0] >= u'0' && text[0] <= u'9') name.push_back('X');
  for (int32_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c < 128) {
      // A zero character inside the n characters has a zero table entry, so it is skipped and does
      // not end the name.
      if (kIdentifierTable[c] != 0) name.push_back(kIdentifierTable[c]);
    } else if (c < 160) {
      name.push_back('X');
    } else {
      char16_t mapped = 0;
      if (MapChar(c, kStrIgnoreAccents, &mapped) != 1) continue;
      if (mapped < 128) {
        if (kIdentifierTable[mapped] != 0) name.push_back(kIdentifierTable[mapped]);
      } else if (mapped >= 160) {
        name += Utf8FromWideText(std::u16string_view(&mapped, 1));
      }
    }
  }
  if (!name.empty()) Check(out.Assign(name.data(), static_cast<int32_t>(name.size())));
}

void JoinAsIdentifiers(CRefBuffer& out, const char16_t* const* texts, int32_t count) {
  out.Empty();
  std::string joined;
  for (int32_t i = 0; i < count; ++i) {
    const char16_t* text = texts[i] ? texts[i] : u"";
    int32_t length = 0;
    while (text[length] != 0) ++length;
    CRefBuffer name;
    IdentifierName(text, length, name);
    // IdentifierName turns a space into "-", so spaces in the result are separators: "a b" and "c"
    // give "a-b c". A null or empty text still gets its separator.
    if (i > 0) joined.push_back(' ');
    joined.append(name.GetText(), static_cast<size_t>(name.GetLength()));
  }
  if (!joined.empty()) Check(out.Assign(joined.data(), static_cast<int32_t>(joined.size())));
}

void AppendWithSpace(CRefBuffer& buffer, const CRefBuffer& other) {
  if (other.GetLength() == 0) return;
  if (buffer.GetLength() == 0) {
    buffer = other;
    return;
  }
  Check(buffer.AppendBytes(" ", 1));
  Check(buffer.AppendBytes(other.GetText(), other.GetLength()));
}

void SetDefaultNumberedName(CRefBuffer& buffer, const char* prefix, int32_t n) {
  // A name already present is kept. With 7, the prefix "item" gives "item_7" and a null prefix
  // gives "_7".
  if (buffer.GetLength() != 0) return;
  std::string name = prefix ? prefix : "";
  name.push_back('_');
  name += std::to_string(n);
  Check(buffer.Assign(name.data(), static_cast<int32_t>(name.size())));
}

}  // namespace qz
