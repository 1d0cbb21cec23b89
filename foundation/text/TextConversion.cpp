// Code page 1252 and UTF-8 by the project's own code; other code pages through
// iconv.
#include "foundation/text/TextConversion.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/CodePage1252.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

bool IsUndefinedCp1252(uint8_t byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// The byte of c in code page 1252, the five undefined positions included (so
// that every byte survives a round trip); false when there is none.
bool Cp1252ByteOf(char16_t c, uint8_t* out) { return platform::Utf16ToCp1252Byte(c, out); }

// The answer is either a literal or scratch itself, so scratch must live as long as the name is
// used.
const char* IconvName(uint32_t codePage, char* scratch, size_t size) {
  switch (codePage) {
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 12000: return "UTF-32LE";
    case 12001: return "UTF-32BE";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 20932:
    case 51932: return "EUC-JP";
    case 50220:
    case 50221:
    case 50222: return "ISO-2022-JP";
    case 51936: return "EUC-CN";
    case 51949: return "EUC-KR";
    case 52936: return "HZ";
    case 54936: return "GB18030";
    case 65000: return "UTF-7";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    default: break;
  }
  // The part number is the distance from 28590: 28592 becomes ISO-8859-2 and 28606 becomes
  // ISO-8859-16.
  if (codePage >= 28591 && codePage <= 28606) {
    std::snprintf(scratch, size, "ISO-8859-%u", codePage - 28590);
    return scratch;
  }
  std::snprintf(scratch, size, "CP%u", codePage);
  return scratch;
}

// Converts through iconv with per-unit fall-backs. In: unit size of the input,
// the replacement to put out (UTF-16LE bytes or narrow bytes) when a unit has
// no conversion.
bool IconvConvert(const char* to, const char* from, const char* in, size_t inBytes, size_t inUnit,
                  const char* replacement, size_t replacementBytes, std::string& out) {
  // An unknown encoding name is the only way to answer false, and out has not been touched by
  // then.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Only a first guess at the size; the E2BIG branch doubles it when it proves too small.
  out.assign(inBytes * 2 + 16, '\0');
  size_t written = 0;
  char* src = const_cast<char*>(in);
  size_t left = inBytes;
  while (left > 0) {
    // Recomputed on every pass because a resize can move the string's storage.
    char* dst = out.data() + written;
    size_t room = out.size() - written;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    // iconv advances src, left and room even when it stops with an error, so the output so far is
    // kept and the next pass goes on from there.
    written = out.size() - room;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL (a sequence cut at the end): one replacement, skip a unit.
    if (out.size() - written < replacementBytes) out.resize(out.size() * 2 + replacementBytes);
    std::memcpy(out.data() + written, replacement, replacementBytes);
    written += replacementBytes;
    // The last unit may be incomplete, such as a single byte left over with a unit size of 2.
    // Limiting the skip to left keeps the subtraction from wrapping around and ends the loop.
    size_t skip = left < inUnit ? left : inUnit;
    src += skip;
    left -= skip;
  }
  // Flush any shift state.
  for (;;) {
    // A null input asks iconv for the bytes that return to the initial state, which an encoding
    // such as ISO-2022-JP needs after switching character sets. This can run out of room too, so
    // it grows and retries like the main loop.
    char* dst = out.data() + written;
    size_t room = out.size() - written;
    size_t r = iconv(cd, nullptr, nullptr, &dst, &room);
    written = out.size() - room;
    if (r != static_cast<size_t>(-1) || errno != E2BIG) break;
    out.resize(out.size() * 2);
  }
  iconv_close(cd);
  out.resize(written);
  return true;
}

}  // namespace

char16_t Cp1252ToUnicode(uint8_t byte) {
  return platform::Cp1252ToUtf16(byte);
}

// Stricter than Cp1252ByteOf: a character whose byte is one of the five undefined positions is
// refused. out may be null for a pure test and is written only on success.
int UnicodeToCp1252Char(char16_t c, uint8_t* out) {
  uint8_t byte = 0;
  if (!Cp1252ByteOf(c, &byte)) return 0;
  if (byte >= 0x80 && byte <= 0x9F && IsUndefinedCp1252(byte)) return 0;
  if (out) *out = byte;
  return 1;
}

// Stops at the first character without a byte. Null and empty texts answer 1, as nothing in them
// fails.
int IsCodePage1252Text(const char16_t* text) {
  if (!text) return 1;
  for (; *text; ++text)
    if (!UnicodeToCp1252Char(*text, nullptr)) return 0;
  return 1;
}

// Looks at the value range alone and validates nothing: 0xE2 gives 3, but a continuation byte such
// as 0x80 falls into the second range and gives 2. Pass it only the first byte of a sequence.
int Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  if (lead < 0xFE) return 6;
  return 1;
}

bool IsValidUtf8(const char* bytes, size_t n) { return platform::IsValidUtf8(bytes, n); }

int IsValidUtf8(const char* text) {
  if (!text) return 0;
  return IsValidUtf8(text, std::strlen(text)) ? 1 : 0;
}

// Searches the table row by row; 128 gives 932. No row holds code page 0, so 0 plainly means not
// found.
uint32_t CharsetToCodePage(uint32_t charset) {
  static constexpr struct {
    uint32_t charset;
    uint32_t codePage;
  } kTable[] = {
      {0, 1252},   {255, 1252}, {2, 42},     {128, 932},  {129, 949},  {130, 1361},
      {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
      {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {65001, 65001},
  };
  for (const auto& row : kTable)
    if (row.charset == charset) return row.codePage;
  return 0;
}

size_t WideFromUtf8(const char* bytes, size_t n, char16_t* out, size_t capacity) {
  return platform::Utf16FromUtf8(bytes, n, out, capacity);
}

size_t Utf8FromWide(const char16_t* text, size_t n, char* out, size_t capacity) {
  return platform::Utf8FromUtf16(text, n, out, capacity);
}

size_t WideFromCp1252(const char* bytes, size_t n, char16_t* out, size_t capacity) {
  if (out) {
    size_t count = n < capacity ? n : capacity;
    for (size_t i = 0; i < count; ++i) out[i] = Cp1252ToUnicode(static_cast<uint8_t>(bytes[i]));
  }
  // Each byte becomes exactly one unit, so the full length is n even when capacity cut the writing
  // short or out was null.
  return n;
}

size_t Cp1252FromWide(const char16_t* text, size_t n, char* out, size_t capacity) {
  return platform::Cp1252FromUtf16(text, n, out, capacity);
}

// out is cleared before anything is read, so bytes must not point into it, and it stays empty when
// the code page is unknown.
bool MultiByteToWide(uint32_t codePage, const char* bytes, size_t n, std::u16string& out) {
  out.clear();
  if (codePage == kCodePage1252) {
    out.resize(n);
    WideFromCp1252(bytes, n, out.data(), n);
    return true;
  }
  if (codePage == kCodePageUtf8) {
    // The first call only measures and the second fills exactly that much room.
    out.resize(WideFromUtf8(bytes, n, nullptr, 0));
    WideFromUtf8(bytes, n, out.data(), out.size());
    return true;
  }
  char scratch[24];
  std::string converted;
  static constexpr char kReplacement[] = {'\xFD', '\xFF'};  // U+FFFD in UTF-16LE
  // Naming the byte order keeps iconv from putting a byte order mark in front. The input unit is
  // one byte, so a refused byte costs one U+FFFD and conversion resumes at the next byte.
  if (!IconvConvert("UTF-16LE", IconvName(codePage, scratch, sizeof scratch), bytes, n, 1, kReplacement, 2,
                    converted))
    return false;
  out.resize(converted.size() / 2);
  // The bytes are copied as they are into char16_t, which relies on a little-endian host.
  std::memcpy(out.data(), converted.data(), out.size() * 2);
  return true;
}

bool WideToMultiByte(uint32_t codePage, const char16_t* text, size_t n, std::string& out) {
  out.clear();
  if (codePage == kCodePage1252) {
    out.resize(Cp1252FromWide(text, n, nullptr, 0));
    Cp1252FromWide(text, n, out.data(), out.size());
    return true;
  }
  if (codePage == kCodePageUtf8) {
    out.resize(Utf8FromWide(text, n, nullptr, 0));
    Utf8FromWide(text, n, out.data(), out.size());
    return true;
  }
  char scratch[24];
  // iconv counts bytes, hence n * 2. The input unit of 2 makes the fallback skip one whole UTF-16
  // unit for each '?'.
  return IconvConvert(IconvName(codePage, scratch, sizeof scratch), "UTF-16LE", reinterpret_cast<const char*>(text),
                      n * 2, 2, "?", 1, out);
}

// The caller owns the block and releases it with free. Null comes back for null input, an unknown
// code page or a failed allocation, whereas empty input gives a block holding just the terminator.
// With an explicit n, zeros inside the input are converted too, so the result can be longer than
// its first terminator suggests.
char16_t* WideFromCodePage(const char* bytes, int32_t n, uint32_t codePage) {
  if (!bytes) return nullptr;
  size_t count = n < 0 ? std::strlen(bytes) : static_cast<size_t>(n);
  std::u16string wide;
  if (!MultiByteToWide(codePage, bytes, count, wide)) return nullptr;
  auto* result = static_cast<char16_t*>(std::malloc((wide.size() + 1) * sizeof(char16_t)));
  if (!result) return nullptr;
  if (!wide.empty()) std::memcpy(result, wide.data(), wide.size() * sizeof(char16_t));
  result[wide.size()] = 0;
  return result;
}

std::string Utf8FromWideText(std::u16string_view text) {
  // Measures first so the string is allocated once at its final size; the second call then
  // overwrites the filler.
  std::string out(Utf8FromWide(text.data(), text.size(), nullptr, 0), '\0');
  Utf8FromWide(text.data(), text.size(), out.data(), out.size());
  return out;
}

std::u16string WideFromUtf8Text(std::string_view text) {
  std::u16string out(WideFromUtf8(text.data(), text.size(), nullptr, 0), u'\0');
  WideFromUtf8(text.data(), text.size(), out.data(), out.size());
  return out;
}

}  // namespace qz
