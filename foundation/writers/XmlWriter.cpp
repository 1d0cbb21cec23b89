#include "foundation/writers/XmlWriter.h"

#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "foundation/text/TextConversion.h"
#include "foundation/strings/TextConverter.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// How each byte is written: kCopy as itself, otherwise the replacement text of
// the given length (0 = dropped).
constexpr uint8_t kCopy = 0xFF;

struct XmlEscape {
  uint8_t length;
  char text[7];
};
using XmlTable = std::array<XmlEscape, 256>;

constexpr XmlTable MakeXmlTable(bool escapeLineEnds, bool cdata) {
  XmlTable table{};
  auto set = [&table](int byte, const char* text) {
    uint8_t n = 0;
    while (text[n] != 0) {
      table[byte].text[n] = text[n];
      ++n;
    }
    table[byte].length = n;
  };
  for (int byte = 0; byte < 256; ++byte) table[byte].length = kCopy;
  // Control bytes that XML 1.0 does not allow; tab, LF and CR are allowed.
  for (int byte = 0; byte < 0x20; ++byte)
    if (byte != '\t' && byte != '\n' && byte != '\r') set(byte, "");
  if (!cdata) {
    if (escapeLineEnds) {
      set('\n', "&#xa;");
      set('\r', "&#xd;");
    }
    set('"', "&quot;");
    set('&', "&amp;");
    set('\'', "&apos;");
    set('<', "&lt;");
    set('>', "&gt;");
  }
  return table;
}

constexpr XmlTable kXmlPlain = MakeXmlTable(false, false);
constexpr XmlTable kXmlLineEnds = MakeXmlTable(true, false);
constexpr XmlTable kXmlCData = MakeXmlTable(false, true);

constexpr int32_t kXmlChunk = 4096;
constexpr int32_t kXmlMaxPerUnit = 6;

int32_t CheckedXmlLength(size_t n) {
  if (n >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
  return static_cast<int32_t>(n);
}

// Writes one byte through the table; answers the new output position.
inline char* PutByte(char* out, uint8_t byte, const XmlTable& table) {
  const XmlEscape& e = table[byte];
  if (e.length == kCopy) {
    *out++ = static_cast<char>(byte);
  } else {
    std::memcpy(out, e.text, 6);
    out += e.length;
  }
  return out;
}

}  // namespace

CXmlWriter::CXmlWriter(bool utf8Output, uint32_t sourceCodePage, bool escapeLineEnds)
    : m_bUtf8(utf8Output ? 1 : 0),
      m_nSourceCodePage(sourceCodePage),
      m_bEscapeLineEnds(escapeLineEnds ? 1 : 0) {
  AppendText(utf8Output ? "<?xml version=\"1.0\" encoding=\"utf-8\" ?>"
                        : "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>");
}

int CXmlWriter::WriteEscapedBytes(const char* bytes, int32_t n) {
  if (bytes == nullptr || n <= 0) return 1;
  const XmlTable& table = m_bEscapeLineEnds ? kXmlLineEnds : kXmlPlain;
  // Bytes of 0x80 and above are copied as they are (the table says so), so the
  // continuation bytes of a UTF-8 sequence stay with their lead byte, while an
  // ASCII byte is always escaped, even where a broken sequence announced more.
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  int32_t i = 0;
  while (i < n) {
    const int32_t stop = n - i > kXmlChunk ? i + kXmlChunk : n;
    char* out = Room((stop - i) * kXmlMaxPerUnit);
    char* const start = out;
    for (; i < stop; ++i) out = PutByte(out, p[i], table);
    m_nUsed += static_cast<int32_t>(out - start);
  }
  return 1;
}

int CXmlWriter::WriteEscapedCString(const char* text) {
  if (text == nullptr) return 1;
  return WriteEscapedBytes(text, CheckedXmlLength(std::strlen(text)));
}

int CXmlWriter::WriteEscapedNarrow(const char* text) {
  if (text == nullptr || text[0] == 0) return 1;
  const int32_t n = CheckedXmlLength(std::strlen(text));
  if (!m_bUtf8 || m_nSourceCodePage == kCodePageUtf8) return WriteEscapedBytes(text, n);
  if (m_nSourceCodePage == kCodePage1252) {
    // Code page 1252 straight to UTF-8, escaped on the way.
    const XmlTable& table = m_bEscapeLineEnds ? kXmlLineEnds : kXmlPlain;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    int32_t i = 0;
    while (i < n) {
      const int32_t stop = n - i > kXmlChunk ? i + kXmlChunk : n;
      char* out = Room((stop - i) * kXmlMaxPerUnit);
      char* const start = out;
      for (; i < stop; ++i) {
        if (p[i] < 0x80) {
          out = PutByte(out, p[i], table);
        } else {
          out = platform::PutUtf8(out, Cp1252ToUnicode(p[i]));
        }
      }
      m_nUsed += static_cast<int32_t>(out - start);
    }
    return 1;
  }
  CTextConverter converter;
  if (converter.NarrowToUtf8(text, m_nSourceCodePage) != 0) return 1;  // nothing convertible
  return WriteEscapedBytes(converter.Narrow(), converter.NarrowLength());
}

int CXmlWriter::WriteEscapedText(const char16_t* text) {
  if (text == nullptr) return 1;
  size_t length = 0;
  while (text[length] != 0) ++length;
  return WriteEscapedText(text, CheckedXmlLength(length));
}

int CXmlWriter::WriteEscapedText(const char16_t* text, int32_t n) {
  if (text == nullptr || n <= 0) return 1;
  const XmlTable& table = m_bEscapeLineEnds ? kXmlLineEnds : kXmlPlain;
  int32_t i = 0;
  while (i < n) {
    const int32_t stop = n - i > kXmlChunk ? i + kXmlChunk : n;
    char* out = Room((stop - i + 1) * kXmlMaxPerUnit);
    char* const start = out;
    while (i < stop) {
      uint32_t c = text[i++];
      if (c < 0x80) {
        out = PutByte(out, static_cast<uint8_t>(c), table);
        continue;
      }
      if (!m_bUtf8) {
        // Code page 1252: a character without a byte there (a surrogate pair
        // included) becomes one '?'.
        uint8_t byte = '?';
        if (platform::IsSurrogate(c)) platform::JoinUtf16(c, text, n, i);
        else UnicodeToCp1252Char(static_cast<char16_t>(c), &byte);
        out = PutByte(out, byte, table);
        continue;
      }
      out = platform::PutUtf8OfUnit(out, c, text, n, i);
    }
    m_nUsed += static_cast<int32_t>(out - start);
  }
  return 1;
}

void CXmlWriter::WriteWithoutControls(const char* bytes, int32_t n) {
  if (bytes == nullptr || n <= 0) return;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  char* out = Room(n);
  char* const start = out;
  for (int32_t i = 0; i < n; ++i)
    if (kXmlCData[p[i]].length == kCopy) *out++ = static_cast<char>(p[i]);
  m_nUsed += static_cast<int32_t>(out - start);
}

int CXmlWriter::WriteCData(const char* bytes, int32_t n) {
  if (bytes == nullptr || n <= 0) return 1;
  static constexpr char kOpen[] = "<![CDATA[";
  static constexpr char kSplit[] = "]]><![CDATA[";
  AppendBytes(kOpen, 9);
  // Control bytes are dropped first, so the "]]>" looked for is the one the
  // output would hold: the brackets are counted as they are written, and a ">"
  // after two of them starts a new section in front of it.
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  int brackets = 0;
  int32_t i = 0;
  while (i < n) {
    const int32_t stop = n - i > kXmlChunk ? i + kXmlChunk : n;
    char* out = Room((stop - i) * 13);
    char* const start = out;
    for (; i < stop; ++i) {
      const uint8_t byte = p[i];
      if (kXmlCData[byte].length != kCopy) continue;  // dropped control byte
      if (byte == '>' && brackets >= 2) {
        std::memcpy(out, kSplit, 12);
        out += 12;
      }
      brackets = byte == ']' ? brackets + 1 : 0;
      *out++ = static_cast<char>(byte);
    }
    m_nUsed += static_cast<int32_t>(out - start);
  }
  AppendBytes("]]>", 3);
  return 1;
}

}  // namespace qz
