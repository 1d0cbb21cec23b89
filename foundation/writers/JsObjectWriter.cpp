#include "foundation/writers/JsObjectWriter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/values/Colour.h"
#include "foundation/time/DateTime.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The JSON form of every byte: backslash and double quote with a backslash,
// "<" and ">" as \u003C and \u003E (so that no "</script>" or "<!--" can be
// formed), the control bytes by their short or \u00XX forms; every other byte
// (UTF-8 sequences included) unchanged (length 0). The line terminators U+2028 and
// U+2029, which end a JavaScript string, are escaped apart (PutEscapedAt).
struct Escape {
  uint8_t length;
  char text[7];
};

constexpr std::array<Escape, 256> MakeJsonEscapes() {
  std::array<Escape, 256> table{};
  constexpr char kHex[] = "0123456789ABCDEF";
  auto set = [&table](int byte, const char* text) {
    uint8_t n = 0;
    while (text[n] != 0) {
      table[byte].text[n] = text[n];
      ++n;
    }
    table[byte].length = n;
  };
  for (int byte = 0; byte < 0x20; ++byte) {
    char text[7] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15], 0};
    set(byte, text);
  }
  set('\b', "\\b");
  set('\t', "\\t");
  set('\n', "\\n");
  set('\f', "\\f");
  set('\r', "\\r");
  set('\\', "\\\\");
  set('"', "\\\"");
  set('<', "\\u003C");
  set('>', "\\u003E");
  return table;
}

constexpr std::array<Escape, 256> kJsonEscapes = MakeJsonEscapes();

// Input units handled per reservation: every unit writes at most 6 bytes.
constexpr int32_t kChunk = 4096;
constexpr int32_t kMaxPerUnit = 6;

int32_t CheckedLength(size_t n) {
  if (n >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
  return static_cast<int32_t>(n);
}

// The lead byte of U+2028 and U+2029 in UTF-8 (E2 80 A8, E2 80 A9).
constexpr uint8_t kLineTerminatorLead = 0xE2;

inline char* PutEscapedByte(char* out, uint8_t byte) {
  const Escape& e = kJsonEscapes[byte];
  if (e.length == 0) {
    *out++ = static_cast<char>(byte);
  } else {
    std::memcpy(out, e.text, 6);
    out += e.length;
  }
  return out;
}

// The byte p[i] of a UTF-8 text of n bytes, escaped; U+2028 and U+2029 as \u2028
// and \u2029. Answers the new output position; i moves past what was taken.
inline char* PutEscapedAt(char* out, const uint8_t* p, int32_t& i, int32_t n) {
  if (p[i] == kLineTerminatorLead && n - i >= 3 && p[i + 1] == 0x80 && (p[i + 2] & 0xFE) == 0xA8) {
    std::memcpy(out, p[i + 2] == 0xA8 ? "\\u2028" : "\\u2029", 6);
    i += 3;
    return out + 6;
  }
  return PutEscapedByte(out, p[i++]);
}

#if defined(__SSE2__)
// The lanes of x that hold a byte the table escapes: below 0x20, '"', '\\',
// '<' or '>' ('<' and '>' differ in one bit only), or that may start a line
// terminator (0xE2).
inline __m128i EscapedLanes(__m128i x) {
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x1F)), x);
  const __m128i quote = _mm_cmpeq_epi8(x, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(x, _mm_set1_epi8('\\'));
  const __m128i angle = _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x02)), _mm_set1_epi8('>'));
  const __m128i lead = _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(kLineTerminatorLead)));
  return _mm_or_si128(_mm_or_si128(_mm_or_si128(control, quote), _mm_or_si128(backslash, angle)), lead);
}
#endif

// Escaped UTF-8 bytes into out, which has room for 6 bytes per input byte.
// Sixteen bytes at a time are copied as they are up to the first byte that
// needs escaping (the copy may write past that byte, within the room of the
// bytes that follow, and is overwritten).
inline char* EscapeUtf8Into(char* out, const uint8_t* p, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  while (n - i >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), x);
    const int hits = _mm_movemask_epi8(EscapedLanes(x));
    if (hits == 0) {
      out += 16;
      i += 16;
      continue;
    }
    const int plain = __builtin_ctz(static_cast<unsigned>(hits));
    out += plain;
    i += plain;
    out = PutEscapedAt(out, p, i, n);
  }
  // The rest of a short text: eight, then four bytes at a time the same way.
  if (n - i >= 8) {
    const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), x);
    const int hits = _mm_movemask_epi8(EscapedLanes(x)) & 0xFF;
    const int plain = hits == 0 ? 8 : __builtin_ctz(static_cast<unsigned>(hits));
    out += plain;
    i += plain;
  }
  if (n - i >= 4) {
    int32_t four;
    std::memcpy(&four, p + i, 4);
    std::memcpy(out, &four, 4);
    const int hits = _mm_movemask_epi8(EscapedLanes(_mm_cvtsi32_si128(four))) & 0xF;
    const int plain = hits == 0 ? 4 : __builtin_ctz(static_cast<unsigned>(hits));
    out += plain;
    i += plain;
  }
#endif
  while (i < n) out = PutEscapedAt(out, p, i, n);
  return out;
}

// Member names are short: one that fits in kShortName bytes is escaped while
// it is measured, into the room the member's reservation keeps for it.
constexpr int32_t kShortName = 64;

// "name": into out (room for kShortName * kMaxPerUnit + 3 bytes), nothing for a
// null name; answers the new output position, or null when the name is longer
// than kShortName bytes (what was written is then left uncounted).
inline char* PutShortNamePart(char* out, const char* name) {
  if (name == nullptr) return out;
  const auto* p = reinterpret_cast<const uint8_t*>(name);
  *out++ = '"';
  int32_t k = 0;
  // The name ends at its NUL, so the two bytes after a 0xE2 followed by 0x80 are
  // readable.
  while (k < kShortName && p[k] != 0) out = PutEscapedAt(out, p, k, p[k + 1] == 0 ? k + 1 : k + 3);
  if (p[k] != 0) return nullptr;
  *out++ = '"';
  *out++ = ':';
  return out;
}

// The wide units [i, stop) as escaped UTF-8 into out, which has room for 6
// bytes per unit and one unit more (a surrogate pair may end one unit after
// stop, never after n). Answers the new output position; i ends at stop or
// stop + 1.
inline char* EscapeWideInto(char* out, const char16_t* text, int32_t& i, int32_t stop, int32_t n) {
  while (i < stop) {
#if defined(__SSE2__)
    // Eight ASCII units that need no escaping are narrowed and copied at once
    // (units of 0x80 and above narrow to bytes with the top bit set).
    if (stop - i >= 8) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i bytes = _mm_packus_epi16(units, units);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
      const int stops = _mm_movemask_epi8(_mm_or_si128(EscapedLanes(bytes), bytes)) & 0xFF;
      if (stops == 0) {
        out += 8;
        i += 8;
        continue;
      }
      const int plain = __builtin_ctz(static_cast<unsigned>(stops));
      out += plain;
      i += plain;
    } else if (stop - i >= 4) {
      const __m128i units = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + i));
      const __m128i bytes = _mm_packus_epi16(units, units);
      const int32_t four = _mm_cvtsi128_si32(bytes);
      std::memcpy(out, &four, 4);
      const int stops = _mm_movemask_epi8(_mm_or_si128(EscapedLanes(bytes), bytes)) & 0xF;
      const int plain = stops == 0 ? 4 : __builtin_ctz(static_cast<unsigned>(stops));
      out += plain;
      i += plain;
      if (stops == 0) continue;
    }
#endif
    uint32_t c = text[i++];
    if ((c & 0xFFFE) == 0x2028) {
      std::memcpy(out, c == 0x2028 ? "\\u2028" : "\\u2029", 6);
      out += 6;
      continue;
    }
    if (c < 0x80) {
      const Escape& e = kJsonEscapes[c];
      if (e.length == 0) {
        *out++ = static_cast<char>(c);
      } else {
        std::memcpy(out, e.text, 6);
        out += e.length;
      }
      continue;
    }
    // UTF-8 as the module's converter writes it: pairs joined, a lone
    // surrogate as U+FFFD.
    out = platform::PutUtf8OfUnit(out, c, text, n, i);
  }
  return out;
}

}  // namespace

void CJsObjectWriter::AppendEscapedUtf8(const char* bytes, int32_t n) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  for (int32_t i = 0; i < n;) {
    int32_t count = n - i > kChunk ? kChunk : n - i;
    // A chunk does not end inside a line terminator's three bytes.
    if (count < n - i) {
      if (p[i + count - 1] == kLineTerminatorLead) {
        count -= 1;
      } else if (p[i + count - 2] == kLineTerminatorLead) {
        count -= 2;
      }
    }
    char* out = Room(count * kMaxPerUnit);
    m_nUsed += static_cast<int32_t>(EscapeUtf8Into(out, p + i, count) - out);
    i += count;
  }
}

void CJsObjectWriter::AppendEscapedWide(const char16_t* text, int32_t n) {
  for (int32_t i = 0; i < n;) {
    const int32_t stop = n - i > kChunk ? i + kChunk : n;
    char* out = Room((stop - i + 1) * kMaxPerUnit);
    m_nUsed += static_cast<int32_t>(EscapeWideInto(out, text, i, stop, n) - out);
  }
}

void CJsObjectWriter::WriteNamePart(const char* name) {
  if (name == nullptr) return;
  AppendByte('"');
  AppendEscapedUtf8(name, CheckedLength(std::strlen(name)));
  AppendBytes("\":", 2);
}

void CJsObjectWriter::AddMember(const char* name, bool last, bool quoted, const char* bytes, int32_t n) {
  WriteNamePart(name);
  if (quoted) AppendByte('"');
  if (n > 0 && bytes != nullptr) {
    if (quoted) {
      AppendEscapedUtf8(bytes, n);
    } else {
      AppendBytes(bytes, n);
    }
  }
  if (quoted) AppendByte('"');
  EndMember(last);
}

void CJsObjectWriter::AddMemberName(const char* name) { WriteNamePart(name); }

void CJsObjectWriter::AddTextMember(const char* name, bool last, bool quoted, const char* text) {
  AddMember(name, last, quoted, text, text ? CheckedLength(std::strlen(text)) : 0);
}

void CJsObjectWriter::AddIntegerMember(const char* name, bool last, int64_t n) {
  WriteNamePart(name);
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, n);
  AppendBytes(digits, static_cast<int32_t>(result.ptr - digits));
  EndMember(last);
}

void CJsObjectWriter::AddRealMember(const char* name, bool last, double x) {
  WriteNamePart(name);
  if (!std::isfinite(x)) {
    AppendBytes("null", 4);
  } else {
    // The general format with 6 significant digits is "%g" in the C locale.
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::general, 6);
    AppendBytes(digits, static_cast<int32_t>(result.ptr - digits));
  }
  EndMember(last);
}

void CJsObjectWriter::WriteBoolean(const char* name, bool last, bool b) {
  WriteNamePart(name);
  if (b) {
    AppendBytes("true", 4);
  } else {
    AppendBytes("false", 5);
  }
  EndMember(last);
}

void CJsObjectWriter::AddWideStringMember(const char* name, bool last, int32_t mode, const char16_t* text) {
  size_t length = 0;
  if (text != nullptr)
    while (text[length] != 0) ++length;
  AddWideStringMember(name, last, mode, text, CheckedLength(length));
}

void CJsObjectWriter::AddWideStringMember(const char* name, bool last, int32_t mode, const char16_t* text,
                                          int32_t length) {
  if (text == nullptr || length < 0) length = 0;
  if (mode == kJsEscaped && length < kChunk) {
    // A short member in one reservation: "name":"text",
    char* const start = Room((kShortName + length + 1) * kMaxPerUnit + 6);
    char* out = PutShortNamePart(start, name);
    if (out != nullptr) {
      *out++ = '"';
      int32_t i = 0;
      out = EscapeWideInto(out, text, i, length, length);
      *out++ = '"';
      if (!last) *out++ = ',';
      m_nUsed += static_cast<int32_t>(out - start);
      return;
    }
  }
  WriteNamePart(name);
  if (mode == kJsEscaped) {
    AppendByte('"');
    AppendEscapedWide(text, length);
    AppendByte('"');
  } else if (length > 0) {
    const size_t bytes = Utf8FromWide(text, static_cast<size_t>(length), nullptr, 0);
    char* out = Room(CheckedLength(bytes));
    Utf8FromWide(text, static_cast<size_t>(length), out, bytes);
    m_nUsed += static_cast<int32_t>(bytes);
  }
  EndMember(last);
}

void CJsObjectWriter::AddRefStringMember(const char* name, bool last, int32_t mode, const CRefString& text) {
  AddWideStringMember(name, last, mode, text.GetText(), text.GetLength());
}

void CJsObjectWriter::AddValueTextMember(const char* name, bool last, int32_t mode, const CValue& value) {
  CRefString text;
  if (value.GetAsString(text, nullptr) != 0) text.Empty();
  AddRefStringMember(name, last, mode, text);
}

void CJsObjectWriter::AddEscapedMember(const char* name, bool last, const CRefBuffer& utf8) {
  AddEscapedMember(name, last, utf8.GetText(), utf8.GetLength());
}

void CJsObjectWriter::AddEscapedMember(const char* name, bool last, const char* utf8, int32_t n) {
  if (utf8 == nullptr || n < 0) n = 0;
  if (n < kChunk) {
    // A short member in one reservation: "name":"text",
    char* const start = Room((kShortName + n) * kMaxPerUnit + 6);
    char* out = PutShortNamePart(start, name);
    if (out != nullptr) {
      *out++ = '"';
      out = EscapeUtf8Into(out, reinterpret_cast<const uint8_t*>(utf8), n);
      *out++ = '"';
      if (!last) *out++ = ',';
      m_nUsed += static_cast<int32_t>(out - start);
      return;
    }
  }
  WriteNamePart(name);
  AppendByte('"');
  if (utf8 != nullptr && n > 0) AppendEscapedUtf8(utf8, n);
  AppendByte('"');
  EndMember(last);
}

void CJsObjectWriter::AddDateMember(const char* name, bool last, const CDateTime& date) {
  WriteNamePart(name);
  char digits[48] = "new Date(";
  char* at = digits + 9;
  at = std::to_chars(at, digits + sizeof digits - 1, date.ToUnixMilliseconds()).ptr;
  *at++ = ')';
  AppendBytes(digits, static_cast<int32_t>(at - digits));
  EndMember(last);
}

void CJsObjectWriter::AddColourMember(const char* name, bool last, int32_t /*spare*/, bool keepQuiet,
                                      uint32_t colour, int32_t alpha) {
  char text[32];
  if (!FormatCssColour(colour, text, alpha)) {
    if (keepQuiet || !IsColourNone(colour)) return;
    std::strcpy(text, "transparent");
  }
  AddTextMember(name, last, true, text);
}

void CJsObjectWriter::EndObject(bool last) {
  AppendByte('}');
  EndMember(last);
}

bool CJsObjectWriter::WriteObject(IJsObjectDescriber& describer, bool bare) {
  if (!bare) AppendByte('{');
  const bool wrote = describer.DescribeMembers(1, *this);
  if (!bare) AppendByte('}');
  return wrote;
}

CJsObjectScope::CJsObjectScope(CJsObjectWriter& writer, bool last)
    : m_writer(writer), m_last(last), m_exceptions(std::uncaught_exceptions()) {}

CJsObjectScope::~CJsObjectScope() noexcept(false) {
  if (std::uncaught_exceptions() > m_exceptions) return;  // abandoned by an exception
  m_writer.EndObject(m_last);
}

bool WriteJsObjectValue(IJsObjectDescriber& describer, bool bare, CValue& result) {
  CJsObjectWriter writer;
  const bool wrote = writer.WriteObject(describer, bare);
  if (!wrote || writer.GetUsed() == 0) {
    result.Clear();
    return wrote;
  }
  CRefBuffer text;
  if (text.Assign(writer.GetData(), writer.GetUsed()) != 0) throw std::bad_alloc();
  if (result.SetBuffer(text) == 100) throw std::bad_alloc();
  return wrote;
}

bool FormatCssColour(uint32_t colour, char* out, int32_t alpha) {
  if (colour > 0xFFFFFFu) return false;
  const unsigned red = colour & 0xFF;
  const unsigned green = (colour >> 8) & 0xFF;
  const unsigned blue = (colour >> 16) & 0xFF;
  const unsigned alphaByte = static_cast<unsigned>(alpha) & 0xFF;
  if (alphaByte == 0xFF) {
    std::snprintf(out, 22, "#%06X", (red << 16) | (green << 8) | blue);
  } else {
    std::snprintf(out, 22, "rgba(%u,%u,%u,%u)", red, green, blue, alphaByte);
  }
  return true;
}

}  // namespace qz
