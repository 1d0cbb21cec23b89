/*
 * Turns text into HTML and recognises web addresses by their prefix. One encoder handles single
 * code-page-1252 bytes, and the length count runs that same encoder, so a measured size agrees
 * with what is later written. The other walks UTF-8 text through a cursor the caller owns and
 * appends to a buffer. No state is kept between calls.
 */
#include "foundation/strings/HtmlText.h"

#include <cstdio>
#include <cstring>

#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextConversion.h"

namespace qz {

namespace {

const char* NamedEntity(uint8_t byte) {
  switch (byte) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&#39;";  // text nodes and single-quoted attributes stay safe
    case '<': return "&lt;";
    case '>': return "&gt;";
    case 0x7F: return "&trade;";
    case 0x80: return "&euro;";
    case 0xB0: return "&deg;";
    case 0xE0: return "&agrave;";
    case 0xE7: return "&ccedil;";
    case 0xE8: return "&egrave;";
    case 0xE9: return "&eacute;";
    case 0xEA: return "&ecirc;";
    case 0xF9: return "&ugrave;";
    default: return nullptr;
  }
}

}  // namespace

int32_t HtmlEntityOfByte(uint8_t byte, char* out) {
  if (const char* entity = NamedEntity(byte)) {
    const size_t n = std::strlen(entity);
    std::memcpy(out, entity, n + 1);
    return static_cast<int32_t>(n);
  }
  // The named entities were tried first, so 0x80 never gets here; 0xE4 does and becomes "&#228;",
  // length 6.
  if (byte >= 0x80) return std::snprintf(out, 10, "&#%u;", static_cast<unsigned>(Cp1252ToUnicode(byte)));
  out[0] = static_cast<char>(byte);
  out[1] = 0;
  return 1;
}

int32_t HtmlEncodedLength(const char* text) {
  if (text == nullptr) return 0;
  int32_t total = 0;
  char scratch[16];
  for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p) total += HtmlEntityOfByte(*p, scratch);
  return total;
}

void HtmlEncodeUtf8Char(const char*& cursor, CRefBuffer& out, bool lineBreaks) {
  const auto byte = static_cast<uint8_t>(*cursor);
  if (byte == 0) return;
  switch (byte) {
    case '\r':
    case '\n':
    case '\v':
      // Each byte is handled alone, so a CR LF pair gives two breaks.
      if (lineBreaks) {
        RequireRefOk(out.AppendText("<br />"));
      } else {
        RequireRefOk(out.AppendBytes(cursor, 1));
      }
      ++cursor;
      return;
    case '"':
      RequireRefOk(out.AppendText("&quot;"));
      ++cursor;
      return;
    case '&':
      RequireRefOk(out.AppendText("&amp;"));
      ++cursor;
      return;
    case '<':
      RequireRefOk(out.AppendText("&lt;"));
      ++cursor;
      return;
    case '>':
      RequireRefOk(out.AppendText("&gt;"));
      ++cursor;
      return;
    default: break;
  }
  int32_t n = 1;
  // Starting at 1 guarantees that the cursor moves even on a malformed byte. For E2 82 followed by
  // "<", three bytes are announced but n stops at 2, and the next call still escapes the "<".
  if (byte >= 0x80) {
    const int32_t announced = Utf8SequenceLength(byte);
    while (n < announced && (static_cast<uint8_t>(cursor[n]) & 0xC0) == 0x80) ++n;
  }
  RequireRefOk(out.AppendBytes(cursor, n));
  cursor += n;
}

bool IsHttpUrl(const char16_t* text) {
  if (text == nullptr) return false;
  auto startsWith = [text](const char* prefix) {
    for (size_t i = 0; prefix[i] != 0; ++i) {
      // A terminator in a short text differs from the prefix character, so the loop ends before
      // reading past it.
      char16_t c = text[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      if (c != static_cast<char16_t>(prefix[i])) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace qz
