/*
 * Converts narrow texts between the configured ANSI code page and UTF-16, formats printf-style
 * text, and implements the owned narrow string that uses both. Each conversion asks for the code
 * page again, then takes the UTF-8 path, the iconv path or the 1252 table, which also serves when
 * iconv cannot open the page. Formatting parses each directive, rebuilds it for the C library and
 * measures before it writes. The string's setters end in SetBlock, AssignExactly or Clear, which
 * keep one invariant: an empty text has a null block and length 0, any other a NUL-terminated
 * block whose first NUL stands at the length.
 */
#include "extlang/AnsiText.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "extlang/ModuleFrame.h"
#include "platform/CodePage1252.h"
#include "platform/FormatDirective.h"
#include "platform/TextCodec.h"

namespace qz::le {
namespace {

char16_t From1252(unsigned char byte) { return platform::Cp1252ToUtf16(byte); }

// Other code pages through iconv ("CP<n>"), one character at a time on failure so
// that an unmappable character becomes a replacement instead of ending the text.
bool IconvConvert(const char* to, const char* from, const char* in, size_t inBytes, size_t unitBytes,
                  std::string& out, const char* replacement, size_t replacementBytes) {
  // Opening comes before the first append, so a false answer leaves the output untouched and the
  // callers can go on to the 1252 conversion with the same string.
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* src = const_cast<char*>(in);
  size_t left = inBytes;
  std::vector<char> buffer(std::max<size_t>(64, inBytes * 4 + 16));
  while (left > 0) {
    char* dst = buffer.data();
    size_t room = buffer.size();
    size_t rc = ::iconv(cd, &src, &left, &dst, &room);
    out.append(buffer.data(), buffer.size() - room);
    if (rc == static_cast<size_t>(-1)) {
      // A full buffer is no error: its content is already appended, and iconv has moved src and
      // left past what it consumed, so the next round goes on from there.
      if (errno == E2BIG) continue;
      // Invalid or incomplete input: replace one unit and go on.
      out.append(replacement, replacementBytes);
      // The skip is one byte for narrow input and two for UTF-16. The minimum keeps a cut-off last
      // unit from taking left below zero, and skipping at least one byte makes the loop end.
      size_t skip = std::min(left, unitBytes);
      src += skip;
      left -= skip;
      ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  ::iconv_close(cd);
  return true;
}

// Builds the converter name from the number: 850 gives "CP850".
std::string IconvName(uint32_t codePage) { return "CP" + std::to_string(codePage); }

// The UTF-8 and 1252 paths append while the iconv path sets the whole text, so the caller must
// pass an empty string, as ToWide does.
void AnsiToWide(std::string_view in, std::u16string& out) {
  const uint32_t codePage = GetAnsiCodePage();
  if (codePage == kCodePageUtf8) {
    platform::AppendUtf8ToUtf16(in, out);
    return;
  }
  if (codePage != kCodePage1252) {
    std::string bytes;
    static const char16_t kReplacement = 0xFFFD;
    // Naming the byte order in "UTF-16LE" keeps iconv from putting a byte order mark in front of
    // the text.
    if (IconvConvert("UTF-16LE", IconvName(codePage).c_str(), in.data(), in.size(), 1, bytes,
                     reinterpret_cast<const char*>(&kReplacement), 2)) {
      // Two bytes make one UTF-16 unit, so 10 converted bytes give a text of 5 units.
      out.resize(bytes.size() / 2);
      std::memcpy(out.data(), bytes.data(), out.size() * 2);
      return;
    }
  }
  out.reserve(in.size());
  for (char c : in) out.push_back(From1252(static_cast<unsigned char>(c)));
}

char16_t UpperUnit(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  // In this range capitals lie 0x20 below their small letters: 0xE9 becomes 0xC9. 0xF7 is the
  // division sign and would turn into the multiplication sign 0xD7, so it is left out.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  switch (c) {
    // This letter needs its own case because 0xFF - 0x20 would give 0xDF, the sharp s. Its capital
    // lies outside Latin-1.
    case 0xFF: return 0x178;
    case 0x161: return 0x160;
    case 0x153: return 0x152;
    case 0x17E: return 0x17D;
    default: return c;
  }
}

// Base letter of a code-page 1252 repertoire character, for the accent-blind fallback.
char16_t BaseLetter(char16_t c) {
  // Upper-casing first lets the table hold capitals only: 0xEA becomes 0xCA, which falls in 0xC8
  // to 0xCB and gives E. Characters outside the ranges, such as 0xC6, come back upper-cased but
  // otherwise whole.
  c = UpperUnit(c);
  static constexpr struct {
    char16_t first, last, base;
  } kRanges[] = {{0xC0, 0xC5, u'A'}, {0xC7, 0xC7, u'C'}, {0xC8, 0xCB, u'E'}, {0xCC, 0xCF, u'I'},
                 {0xD1, 0xD1, u'N'}, {0xD2, 0xD6, u'O'}, {0xD8, 0xD8, u'O'}, {0xD9, 0xDC, u'U'},
                 {0xDD, 0xDD, u'Y'}, {0x178, 0x178, u'Y'}, {0x160, 0x160, u'S'}, {0x17D, 0x17D, u'Z'}};
  for (const auto& r : kRanges) {
    if (c >= r.first && c <= r.last) return r.base;
  }
  return c;
}

// The cast is needed because isspace is undefined for negative values, which bytes from 0x80 up
// give where char is signed.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool IsConvertibleCodePage(uint32_t codePage) {
  if (codePage == kCodePage1252 || codePage == kCodePageUtf8) return true;
  const std::string name = IconvName(codePage);
  // Both directions are opened, since ToWide needs one and ToNarrow the other. The name string
  // must outlive the loop because the pairs hold only its pointer.
  for (const auto& [to, from] : {std::pair{"UTF-16LE", name.c_str()}, std::pair{name.c_str(), "UTF-16LE"}}) {
    const iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    ::iconv_close(cd);
  }
  return true;
}

// A null source gives a null answer, an empty one a pointer to an empty text. The pointer belongs
// to the holder and stays good only until the holder is converted into again or destroyed.
const char16_t* ToWide(WideText& holder, const char* ansi) {
  holder.m_text.clear();
  holder.m_bNull = ansi == nullptr;
  if (ansi) AnsiToWide(ansi, holder.m_text);
  return holder.Get();
}

std::string ToNarrow(const char16_t* text, size_t length) {
  std::string out;
  if (!text) return out;
  // The npos default is replaced by the real length before use, because the iconv call below
  // multiplies the length by two to get bytes.
  if (length == std::string::npos) length = std::char_traits<char16_t>::length(text);
  const uint32_t codePage = GetAnsiCodePage();
  if (codePage == kCodePageUtf8) {
    platform::AppendUtf16ToUtf8(std::u16string_view(text, length), out);
    return out;
  }
  if (codePage != kCodePage1252 &&
      IconvConvert(IconvName(codePage).c_str(), "UTF-16LE", reinterpret_cast<const char*>(text), length * 2, 2,
                   out, "?", 1)) {
    return out;
  }
  return platform::Utf16ToCp1252(std::u16string_view(text, length));
}

void ToNarrow(const char16_t* text, CAnsiString& out) {
  if (!text) {
    out.Clear();
    return;
  }
  std::string narrow = ToNarrow(text);
  // The pointer form ends at the first NUL, while the pointer and length form above converts
  // embedded NULs like other characters.
  out.AssignExactly(narrow.data(), narrow.size());
}

// Goes through UTF-16 so that one letter table serves every code page: in 1252 the byte 0xE9
// becomes U+00E9, then U+00C9, then the byte 0xC9.
void UpperCaseAnsi(std::string& text) {
  if (text.empty()) return;
  WideText wide;
  ToWide(wide, text.c_str());
  std::u16string upper = wide.Text();
  for (char16_t& c : upper) c = UpperUnit(c);
  text = ToNarrow(upper.data(), upper.size());
}

bool LooseEquals(const char* a, const char* b) {
  if (IHostStringService* service = GetHostStringService()) {
    return service->CompareNarrow(kLooseCompareLocale, kLooseCompareFlags, a, -1, b, -1) == 0;
  }
  WideText wa, wb;
  ToWide(wa, a);
  ToWide(wb, b);
  const std::u16string& ta = wa.Text();
  const std::u16string& tb = wb.Text();
  // Units are compared one to one, so no letter expands: the ligature U+0153 does not equal "oe",
  // while U+00E9 equals "E". A null text converts to an empty one and so equals an empty text.
  if (ta.size() != tb.size()) return false;
  for (size_t i = 0; i < ta.size(); ++i) {
    if (BaseLetter(ta[i]) != BaseLetter(tb[i])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Formatting

size_t EstimateFormattedLength(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  size_t n = EstimateFormattedLengthV(format, arguments);
  va_end(arguments);
  return n;
}

namespace {

// C flags, lengths and "*", the Windows size prefixes and the 16-bit pointer
// prefixes (dropped).
constexpr platform::FormatSyntax kFormatSyntax{"-+ 0#", platform::kCFormatLengths | platform::kWindowsFormatLengths,
                                               true, true};

// Names the lengths whose argument is read as long long. The choice must match what the caller
// passed, or every later argument would be read from the wrong place.
bool Is64BitLength(platform::FormatLength length) {
  using L = platform::FormatLength;
  return length == L::kLongLong || length == L::kQuad || length == L::kIntMax || length == L::kInt64;
}

// "I" and "I32" take an int here, as on the 32-bit platform the callers were written for.
bool IsLongLength(platform::FormatLength length) {
  using L = platform::FormatLength;
  return length == L::kLong || length == L::kSize || length == L::kPtrDiff;
}

}  // namespace

// Adds one for each literal character and a generous figure for each directive: "%5d items" gives
// 32 + 6 = 38. The terminating NUL is not counted.
size_t EstimateFormattedLengthV(const char* format, va_list arguments) {
  if (!format) return 0;
  va_list args;
  // Walking a copy leaves the caller's list unread, so the caller can still format with it.
  va_copy(args, arguments);
  size_t total = 0;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      ++total;
      ++p;
      continue;
    }
    ++p;
    if (*p == '%') {
      ++total;
      ++p;
      continue;
    }
    platform::FormatDirective d;
    const char* at = platform::ParseFormatDirective(p, static_cast<const char*>(nullptr), kFormatSyntax, d);
    // After a directive that cannot be parsed the positions of the remaining arguments are
    // unknown, so the walk stops and answers the sum so far.
    if (!at) break;
    p = at + 1;
    const size_t extra = d.alternate ? 2 : 0;
    size_t width = d.width < 0 ? 0 : static_cast<size_t>(d.width);
    if (d.widthFromArgument) {
      // The arguments must be taken in C's order: width, precision, then the value.
      const int w = va_arg(args, int);
      // A negative width argument means left-justified with its absolute value, so -5 counts as 5.
      // Widening to 64 bits first keeps the negation of the smallest int from overflowing.
      width = w < 0 ? static_cast<size_t>(-static_cast<int64_t>(w)) : static_cast<size_t>(w);
    }
    bool hasPrecision = d.precision >= 0;
    size_t precision = hasPrecision ? static_cast<size_t>(d.precision) : 0;
    if (d.precisionFromArgument) {
      const int pr = va_arg(args, int);
      // A negative precision argument counts as no precision at all, as in C.
      hasPrecision = pr >= 0;
      precision = pr < 0 ? 0 : static_cast<size_t>(pr);
    }
    const char32_t type = d.conversion;
    size_t count = 0;
    switch (type) {
      case 'c':
      case 'C':
        (void)va_arg(args, int);
        count = 2;
        break;
      case 's':
      case 'S': {
        // A capital S is wide unless marked short, a small s is wide only when marked long. A
        // wrong choice would measure the text with the wrong unit size.
        const bool wide = type == 'S' ? d.length != platform::FormatLength::kShort
                                      : d.length == platform::FormatLength::kLong;
        size_t length;
        if (wide) {
          const char16_t* w = va_arg(args, const char16_t*);
          // A null text counts 6, the length of "(null)".
          length = w ? std::char_traits<char16_t>::length(w) : 6;
        } else {
          const char* s = va_arg(args, const char*);
          length = s ? std::strlen(s) : 6;
        }
        count = std::max<size_t>(std::max(width, length), 1);
        if (hasPrecision) count = std::min(count, std::max<size_t>(precision, 1));
        break;
      }
      case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'p':
        if (type == 'p') {
          (void)va_arg(args, void*);
        } else if (Is64BitLength(d.length)) {
          (void)va_arg(args, long long);
        } else if (IsLongLength(d.length)) {
          (void)va_arg(args, long);
        } else {
          (void)va_arg(args, int);
        }
        // 32 covers the digits of a 64-bit number in any of these bases: octal, the longest, needs
        // 22. A larger width plus precision replaces it.
        count = std::max<size_t>(32, width + precision);
        break;
      case 'n':
        (void)va_arg(args, void*);
        // The pointer is still taken from the list so that the next directive reads its own
        // argument, but nothing is printed.
        count = 0;
        break;
      default:
        (void)va_arg(args, double);
        count = std::max<size_t>(512, width + precision);
        break;
    }
    total += count + extra;
  }
  va_end(args);
  return total;
}

bool FormatAnsi(std::string& out, const char* format, va_list arguments) {
  if (!format) return false;
  // Rebuild each directive for the C library: the Windows size prefixes become
  // their C forms; wide conversions, whose char16_t arguments the C library cannot
  // read, are refused.
  std::string fmt;
  fmt.reserve(std::strlen(format) + 8);
  for (const char* p = format; *p;) {
    if (*p != '%') {
      fmt.push_back(*p++);
      continue;
    }
    fmt.push_back(*p++);
    if (*p == '%') {
      // Both signs are copied, because the C library reads the rebuilt format and turns the pair
      // into one sign itself.
      fmt.push_back(*p++);
      continue;
    }
    platform::FormatDirective d;
    const char* at = platform::ParseFormatDirective(p, static_cast<const char*>(nullptr), kFormatSyntax, d);
    if (!at) return false;
    p = at + 1;
    const char32_t type = d.conversion;
    const bool wideSize = d.length == platform::FormatLength::kLong;
    if (type == 'S' || type == 'C' || (wideSize && (type == 's' || type == 'c'))) return false;
    if (type == 'n') return false;  // writes through an argument: never from a format here
    // The conversion is appended below as a single char, so a character beyond ASCII would be cut
    // to another one.
    if (type > 0x7F) return false;
    if (d.left) fmt.push_back('-');
    if (d.plus) fmt.push_back('+');
    if (d.space) fmt.push_back(' ');
    if (d.zero) fmt.push_back('0');
    if (d.alternate) fmt.push_back('#');
    // A star is passed on as a star: the C library then takes the width from the same argument
    // list, which is why no argument is read here.
    if (d.widthFromArgument) fmt.push_back('*');
    else if (d.width >= 0) fmt += std::to_string(d.width);
    if (d.precisionFromArgument) fmt += ".*";
    else if (d.precision >= 0) fmt += "." + std::to_string(d.precision);
    using L = platform::FormatLength;
    // Several length names share one C form: "%I64d" is rebuilt as "%lld".
    switch (d.length) {
      case L::kChar: fmt += "hh"; break;
      case L::kShort: fmt += "h"; break;
      case L::kLong: fmt += "l"; break;
      case L::kLongLong:
      case L::kQuad:
      case L::kInt64: fmt += "ll"; break;
      case L::kIntMax: fmt += "j"; break;
      case L::kSize: fmt += "z"; break;
      case L::kPtrDiff: fmt += "t"; break;
      case L::kLongDouble: fmt += "L"; break;
      default: break;
    }
    fmt.push_back(static_cast<char>(type));
  }
  va_list measure;
  // vsnprintf uses up the list it is given, so the measuring and the writing pass each work on
  // their own copy.
  va_copy(measure, arguments);
  int needed = std::vsnprintf(nullptr, 0, fmt.c_str(), measure);
  va_end(measure);
  if (needed < 0) return false;
  // The extra byte is for the NUL that vsnprintf writes. The resize below drops it again.
  std::string result(static_cast<size_t>(needed) + 1, '\0');
  va_list write;
  va_copy(write, arguments);
  int written = std::vsnprintf(result.data(), result.size(), fmt.c_str(), write);
  va_end(write);
  if (written < 0) return false;
  result.resize(static_cast<size_t>(std::min(written, needed)));
  // The output is replaced only here, so every refusal above leaves it unchanged, and an argument
  // may point into its old text.
  out = std::move(result);
  return true;
}

// ---------------------------------------------------------------------------
// CAnsiString

namespace {

// Text blocks come from the C++ heap without exceptions: a failed allocation answers
// null, which every setter reports instead of throwing.
char* NewTextBlock(size_t bytes) { return static_cast<char*>(::operator new(bytes, std::nothrow)); }
// Takes null as well, so callers need not test whether the string has a block.
void FreeTextBlock(char* block) { ::operator delete(block); }

}  // namespace

CAnsiString& CAnsiString::operator=(CAnsiString&& other) noexcept {
  // Without this test a move onto itself would free the block and then lose the text.
  if (this != &other) {
    Clear();
    m_psz = other.m_psz;
    m_nLength = other.m_nLength;
    other.m_psz = nullptr;
    other.m_nLength = 0;
  }
  return *this;
}

// Expects n bytes without a NUL among them, because n is stored as the length unchecked.
bool CAnsiString::SetBlock(const char* text, size_t n) {
  if (n == 0) {
    Clear();
    return true;
  }
  // With an equal length the block is reused and its final NUL stays in place. memmove allows the
  // source to be the block itself.
  if (m_psz && n == m_nLength) {
    std::memmove(m_psz, text, n);
    return true;
  }
  char* block = NewTextBlock(n + 1);
  if (!block) return false;  // the text stays as it was; the caller is told
  std::memcpy(block, text, n);
  block[n] = '\0';
  // The old block goes only after the copy, since the source may lie inside it, as when a string
  // is assigned its own tail.
  FreeTextBlock(m_psz);
  m_psz = block;
  m_nLength = n;
  return true;
}

bool CAnsiString::Assign(const char* text) {
  if (text == m_psz && text) return true;
  if (!text || !*text) {
    Clear();
    return true;
  }
  return SetBlock(text, std::strlen(text));
}

void CAnsiString::AssignExactly(const char* text, size_t n) {
  if (!text) {
    Clear();
    return;
  }
  if (n == 0) {
    Clear();
    return;
  }
  // The bytes may hold a NUL; the length is what strlen finds, as every reader sees it.
  char* block = NewTextBlock(n + 1);
  if (!block) return;
  std::memcpy(block, text, n);
  block[n] = '\0';
  FreeTextBlock(m_psz);
  m_psz = block;
  // For the five bytes "ab", NUL, "cd" the block holds all five, but the length becomes 2.
  m_nLength = std::strlen(block);
  // A text that begins with a NUL is empty, and the block just made is dropped so that empty keeps
  // meaning a null block.
  if (m_nLength == 0) Clear();
}

void CAnsiString::AssignAtMost(const char* text, size_t n) {
  if (!text) {
    Clear();
    return;
  }
  const void* nul = std::memchr(text, '\0', n);
  // With "hello", n = 3 finds no NUL and takes "hel", while n = 10 stops at the NUL and takes 5
  // bytes.
  size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : n;
  if (text == m_psz && length == m_nLength) return;
  std::string copy(text, length);
  RequireCopied(SetBlock(copy.data(), copy.size()));
}

void CAnsiString::Clear() {
  FreeTextBlock(m_psz);
  m_psz = nullptr;
  m_nLength = 0;
}

void CAnsiString::SetDot() { RequireCopied(Assign(".")); }

void CAnsiString::AppendDot() {
  if (IsEmpty()) {
    SetDot();
  } else {
    Append(".");
  }
}

void CAnsiString::AppendBytes(const char* text, size_t n) {
  if (!text || n == 0) return;
  // Lets callers count the terminator: "ab" passed with n = 3 appends two bytes.
  if (text[n - 1] == '\0') --n;
  if (IsEmpty()) {
    AssignExactly(text, n);
    return;
  }
  // Joining in a separate string keeps the source readable when it is part of this text.
  std::string joined(View());
  joined.append(text, n);
  // Measuring the joined text cuts it at an embedded NUL: "ab" plus the three bytes "c", NUL, "d"
  // gives "abc".
  RequireCopied(SetBlock(joined.data(), std::strlen(joined.c_str())));
}

void CAnsiString::Append(const char* text) {
  if (text) AppendBytes(text, std::strlen(text));
}

CAnsiString CAnsiString::Concat(const char* other) const {
  CAnsiString result(*this);
  result.Append(other);
  return result;
}

void CAnsiString::MakeUpper() {
  if (IsEmpty()) return;
  std::string text(View());
  UpperCaseAnsi(text);
  RequireCopied(SetBlock(text.data(), text.size()));
}

void CAnsiString::Trim() {
  std::string_view v = View();
  while (!v.empty() && IsSpace(v.back())) v.remove_suffix(1);
  while (!v.empty() && IsSpace(v.front())) v.remove_prefix(1);
  // Only an unchanged text has the full length, so it keeps its block and pointers to it stay
  // good. A text of spaces alone shrinks to length 0 and is cleared by SetBlock.
  if (v.size() == m_nLength) return;
  std::string copy(v);
  RequireCopied(SetBlock(copy.data(), copy.size()));
}

bool CAnsiString::TextEquals(const char* a, const char* b) {
  // An empty or null text is settled here without asking the host service. Past this line a is not
  // empty, and a null b is compared as "".
  if (!a || !*a) return !b || !*b;
  return LooseEquals(a, b ? b : "");
}

CAnsiString CAnsiString::Mid(size_t start) const {
  CAnsiString result;
  if (start < m_nLength) result.AssignExactly(m_psz + start, m_nLength - start);
  return result;
}

CAnsiString CAnsiString::Mid(size_t start, size_t count) const {
  CAnsiString result;
  // The start lies below the length, so the subtraction cannot wrap: on "abcdef", Mid(4, 10) takes
  // min(10, 2) bytes and gives "ef". Positions and counts are bytes, not characters.
  if (start < m_nLength) result.AssignExactly(m_psz + start, std::min(count, m_nLength - start));
  return result;
}

CAnsiString CAnsiString::Left(size_t count) const { return Mid(0, count); }

// Searches are byte-wise: exact for the single-byte code pages and for UTF-8, whose
// multibyte sequences never contain an ASCII byte.
int32_t CAnsiString::Find(char c) const {
  if (IsEmpty()) return -1;
  const void* hit = std::memchr(m_psz, c, m_nLength);
  return hit ? static_cast<int32_t>(static_cast<const char*>(hit) - m_psz) : -1;
}

int32_t CAnsiString::ReverseFind(char c) const {
  if (IsEmpty()) return -1;
  size_t at = View().rfind(c);
  return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

int32_t CAnsiString::Find(const char* text, size_t start) const {
  // A start equal to the length is allowed; there only an empty search text is found, at that
  // index.
  if (!text || start > m_nLength) return -1;
  size_t at = View().find(text, start);
  return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

void CAnsiString::ReplaceAll(const char* search, const char* replacement) {
  if (!search || !*search || IsEmpty()) return;
  const std::string_view what(search);
  const std::string_view with(replacement ? replacement : "");
  std::string_view text = View();
  if (text.find(what) == std::string_view::npos) return;
  std::string result;
  result.reserve(text.size());
  size_t from = 0;
  // The search goes on behind each match in the old text, so replacements are not searched again:
  // "aaa" with "aa" replaced by "b" gives "ba".
  for (size_t at; (at = text.find(what, from)) != std::string_view::npos; from = at + what.size()) {
    result.append(text.substr(from, at - from));
    result.append(with);
  }
  result.append(text.substr(from));
  if (result.empty()) {
    Clear();
  } else {
    RequireCopied(SetBlock(result.data(), result.size()));
  }
}

bool CAnsiString::Token(const char* separator, size_t n, CAnsiString& out) const {
  if (!separator || !*separator) return false;
  const std::string_view sep(separator);
  const std::string_view text = View();
  size_t start = 0;
  // Skips n separators. In "a;b;;c" token 2 is empty but present, token 3 is "c", and token 4
  // answers false for lack of a fourth separator.
  for (size_t i = 0; i < n; ++i) {
    size_t at = text.find(sep, start);
    if (at == std::string_view::npos) return false;
    start = at + sep.size();
  }
  size_t end = text.find(sep, start);
  if (end == std::string_view::npos) end = text.size();
  // The token is copied out first, so the output may be this same string.
  std::string token(text.substr(start, end - start));
  out.AssignExactly(token.data(), token.size());
  return true;
}

bool CAnsiString::Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  bool ok = FormatV(format, arguments);
  va_end(arguments);
  return ok;
}

bool CAnsiString::FormatV(const char* format, va_list arguments) {
  std::string text;
  if (!FormatAnsi(text, format, arguments)) return false;
  // The finished text is stored last, so the string can be an argument of its own formatting.
  AssignExactly(text.data(), text.size());
  return true;
}

int64_t CAnsiString::ToInt64() const {
  uint64_t value = 0;
  // Neither spaces nor a sign are skipped: "12ab" gives 12 and "-5" gives 0. The sum is unsigned,
  // so too many digits wrap in a defined way: 18446744073709551615 comes back as -1.
  for (const char* p = Text(); *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint64_t>(*p - '0');
  return static_cast<int64_t>(value);
}

}  // namespace qz::le
