#include "foundation/writers/XmlWriter.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "foundation/text/TextConversion.h"
#include "foundation/strings/TextConverter.h"
#include "platform/TextCodec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// UTF-8 output holds only characters of XML 1.0 (tab, LF, CR, U+0020..U+D7FF,
// U+E000..U+FFFD, U+10000..U+10FFFF), whatever the input:
// - a character XML does not allow is dropped, on every path: the control
//   characters below U+0020 by the byte tables, U+FFFE and U+FFFF here;
// - bytes that are no well-formed UTF-8 (a stray continuation or lead byte, a
//   cut, overlong or surrogate sequence, one beyond U+10FFFF) are read as the
//   platform codec reads them, one U+FFFD for each maximal ill-formed subpart,
//   and written as U+FFFD. In wide texts the UTF-8 encoding turns an
//   unpaired surrogate into U+FFFD the same way.
constexpr bool IsXmlNonCharacter(uint32_t c) { return c == 0xFFFE || c == 0xFFFF; }

constexpr char kXmlReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Writes the UTF-8 sequence that starts at p[i] (a byte of 0x80 or above) and
// moves i past it. A continuation byte is taken only while the sequence lasts,
// so an ASCII byte is never swallowed by a broken sequence and always goes
// through the escaping. Answers the new output position (unchanged when the
// character is dropped); at most 4 bytes are written.
inline char* PutUtf8Sequence(char* out, const uint8_t* p, int32_t n, int32_t& i) {
  const platform::Utf8Step step = platform::DecodeUtf8(p + i, static_cast<size_t>(n - i));
  const uint8_t* const sequence = p + i;
  i += static_cast<int32_t>(step.length);
  if (!step.valid) {
    std::memcpy(out, kXmlReplacement, 3);
    return out + 3;
  }
  if (IsXmlNonCharacter(step.character)) return out;
  std::memcpy(out, sequence, step.length);
  return out + step.length;
}

#if defined(__SSE2__)
// All ones in each lane of v that equals one of the five lanes-wide characters the
// escaping replaces (" & ' < >), compared with the lane width's equality.
template <typename Equal>
inline __m128i XmlSpecialLanes(__m128i v, const __m128i (&specials)[5], Equal equal) {
  return _mm_or_si128(_mm_or_si128(equal(v, specials[0]), equal(v, specials[1])),
                      _mm_or_si128(equal(v, specials[2]), _mm_or_si128(equal(v, specials[3]), equal(v, specials[4]))));
}
#endif

// Copies the leading run of wide units that are printable ASCII and need no
// escaping (0x20..0x7E but for " & ' < >), eight at a time, as bytes. Answers the
// number of units copied: up to the first unit that needs work, or the whole text
// (a tail shorter than eight units only after a run). The caller writes the next
// unit itself. Cells and property texts are mostly such runs.
inline int32_t CopyPlainAsciiRun(char* out, const char16_t* text, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi16(0x20);
  const __m128i span = _mm_set1_epi16(0x7F - 0x20);
  const __m128i minusOne = _mm_set1_epi16(-1);
  const __m128i specials[5] = {_mm_set1_epi16('"'), _mm_set1_epi16('&'), _mm_set1_epi16('\''), _mm_set1_epi16('<'),
                               _mm_set1_epi16('>')};
  // Two mask bits per unit, set for the plain ones.
  auto plainMask = [&](const char16_t* at, __m128i& v) {
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // v - 0x20 in 0..0x5E as a signed word: units below 0x20 and from 0x8020 up
    // turn negative, units from 0x7F up reach 0x5F.
    const __m128i shifted = _mm_sub_epi16(v, low);
    const __m128i inRange = _mm_and_si128(_mm_cmpgt_epi16(shifted, minusOne), _mm_cmplt_epi16(shifted, span));
    const __m128i special = XmlSpecialLanes(v, specials, [](__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); });
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(special, inRange)));
  };
  __m128i v;
  for (; i + 8 <= n; i += 8) {
    const unsigned mask = plainMask(text + i, v);
    // The eight bytes are stored either way (the caller's room covers them); the
    // output then advances by the plain units in front of the first other one.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
    if (mask != 0xFFFF) return i + std::countr_one(mask) / 2;
  }
  // A short tail after a plain run: the last eight units, overlapping the run
  // (whose bytes are written again, the same).
  if (i > 0 && i < n && plainMask(text + n - 8, v) == 0xFFFF) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n - 8), _mm_packus_epi16(v, v));
    return n;
  }
#else
  (void)out;
  (void)text;
  (void)n;
#endif
  return i;
}

// The same for bytes, sixteen at a time (an 8-bit text or UTF-8).
inline int32_t CopyPlainAsciiBytes(char* out, const uint8_t* bytes, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi8(0x20);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i specials[5] = {_mm_set1_epi8('"'), _mm_set1_epi8('&'), _mm_set1_epi8('\''), _mm_set1_epi8('<'),
                               _mm_set1_epi8('>')};
  auto plain = [&](const uint8_t* at, __m128i& v) {
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // As signed bytes, 0x80..0xFF are negative: below 0x20 like the controls.
    const __m128i bad =
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, low), _mm_cmpeq_epi8(v, del)),
                     XmlSpecialLanes(v, specials, [](__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }));
    return _mm_movemask_epi8(bad) == 0;
  };
  __m128i v;
  for (; i + 16 <= n; i += 16) {
    if (!plain(bytes + i, v)) return i;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
  if (i > 0 && i < n && plain(bytes + n - 16, v)) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), v);
    return n;
  }
#else
  (void)out;
  (void)bytes;
  (void)n;
#endif
  return i;
}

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
    : m_bUtf8(utf8Output ? 1 : 0), m_nSourceCodePage(sourceCodePage), m_bEscapeLineEnds(escapeLineEnds ? 1 : 0) {
  AppendText(utf8Output ? "<?xml version=\"1.0\" encoding=\"utf-8\" ?>"
                        : "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>");
}

int CXmlWriter::WriteEscapedBytes(const char* bytes, int32_t n) {
  if (bytes == nullptr || n <= 0) return 1;
  const XmlTable& table = m_bEscapeLineEnds ? kXmlLineEnds : kXmlPlain;
  // ASCII bytes go through the table; with UTF-8 output a byte of 0x80 and
  // above starts a sequence kept whole with its continuation bytes (or
  // replaced, or dropped: see PutUtf8Sequence); code page 1252 bytes of 0x80
  // and above are all characters and are copied.
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  const bool utf8 = m_bUtf8 != 0;
  int32_t i = 0;
  while (i < n) {
    const int32_t stop = n - i > kXmlChunk ? i + kXmlChunk : n;
    char* out = Room((stop - i) * kXmlMaxPerUnit);
    char* const start = out;
    while (i < stop) {
      const int32_t run = CopyPlainAsciiBytes(out, p + i, stop - i);
      out += run;
      i += run;
      const int32_t blockEnd = stop - i > 16 ? i + 16 : stop;
      while (i < blockEnd) {
        if (p[i] < 0x80 || !utf8) {
          out = PutByte(out, p[i++], table);
        } else {
          out = PutUtf8Sequence(out, p, n, i);
        }
      }
    }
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
      while (i < stop) {
        const int32_t run = CopyPlainAsciiBytes(out, p + i, stop - i);
        out += run;
        i += run;
        const int32_t blockEnd = stop - i > 16 ? i + 16 : stop;
        for (; i < blockEnd; ++i) {
          if (p[i] < 0x80) {
            out = PutByte(out, p[i], table);
          } else {
            out = platform::PutUtf8(out, Cp1252ToUnicode(p[i]));
          }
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
      const int32_t run = CopyPlainAsciiRun(out, text + i, stop - i);
      out += run;
      i += run;
      // The unit that ended the run, or a tail shorter than eight units, one by one.
      const int32_t blockEnd = stop - i >= 8 ? i + 1 : stop;
      while (i < blockEnd) {
        const uint32_t c = text[i++];
        if (c < 0x80) {
          out = PutByte(out, static_cast<uint8_t>(c), table);
          continue;
        }
        if (IsXmlNonCharacter(c)) continue;  // dropped in both outputs
        if (!m_bUtf8) {
          // Code page 1252: a character without a byte there (a surrogate pair
          // included) becomes one '?'.
          uint8_t byte = '?';
          if (platform::IsSurrogate(c))
            platform::JoinUtf16(c, text, n, i);
          else
            UnicodeToCp1252Char(static_cast<char16_t>(c), &byte);
          out = PutByte(out, byte, table);
          continue;
        }
        out = platform::PutUtf8OfUnit(out, c, text, n, i);
      }
    }
    m_nUsed += static_cast<int32_t>(out - start);
  }
  return 1;
}

void CXmlWriter::WriteWithoutControls(const char* bytes, int32_t n) {
  if (bytes == nullptr || n <= 0) return;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  const bool utf8 = m_bUtf8 != 0;
  int32_t i = 0;
  while (i < n) {
    const int32_t stop = n - i > kXmlChunk ? i + kXmlChunk : n;
    // A bad byte becomes the three bytes of U+FFFD.
    char* out = Room((stop - i) * 3);
    char* const start = out;
    while (i < stop) {
      if (p[i] < 0x80 || !utf8) {
        if (kXmlCData[p[i]].length == kCopy) *out++ = static_cast<char>(p[i]);
        ++i;
      } else {
        out = PutUtf8Sequence(out, p, n, i);
      }
    }
    m_nUsed += static_cast<int32_t>(out - start);
  }
}

int CXmlWriter::WriteCData(const char* bytes, int32_t n) {
  if (bytes == nullptr || n <= 0) return 1;
  static constexpr char kOpen[] = "<![CDATA[";
  static constexpr char kSplit[] = "]]><![CDATA[";
  AppendBytes(kOpen, 9);
  // Characters XML does not allow are dropped first, so the "]]>" looked for
  // is the one the output would hold: the brackets are counted as they are
  // written, and a ">" after two of them starts a new section in front of it.
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  const bool utf8 = m_bUtf8 != 0;
  int brackets = 0;
  int32_t i = 0;
  while (i < n) {
    const int32_t stop = n - i > kXmlChunk ? i + kXmlChunk : n;
    char* out = Room((stop - i) * 13);
    char* const start = out;
    while (i < stop) {
      const uint8_t byte = p[i];
      if (byte >= 0x80 && utf8) {
        char* const before = out;
        out = PutUtf8Sequence(out, p, n, i);
        if (out != before) brackets = 0;
        continue;
      }
      ++i;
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
