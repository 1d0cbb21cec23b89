/*
 * Compares, maps, searches and trims UTF-16 texts, leaving locale and character mapping to the
 * object StringService() returns and doing the option handling here. CompareWithOptions measures
 * both texts, lets PrepareText trim, map and strip them into one shared buffer, then hands the
 * results to ComparePrepared, which picks ordinal, natural or locale order. PrepareForCompare runs
 * the same preparation into a string, so a caller can keep a prepared text and call
 * ComparePrepared directly. Lengths below zero mean zero-terminated, and MeasureCompared resolves
 * them before the code here indexes a text.
 */
#include "foundation/text/TextCompare.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>

#include "foundation/text/CaseTables1252.h"
#include "foundation/text/PreparedCompare.h"

namespace qz {

namespace {

// Null counts as empty whatever length comes with it. A length of zero or more is taken as given,
// so zeros inside the text are then part of it.
int32_t MeasureCompared(const char16_t* text, int32_t length) {
  if (text == nullptr) return 0;
  if (length >= 0) return length;
  int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

int32_t Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// memcmp of the UTF-16LE bytes: per code unit the low byte, then the high byte.
int32_t CompareUtf16LeBytes(const char16_t* a, const char16_t* b, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    int lowA = a[i] & 0xFF;
    int lowB = b[i] & 0xFF;
    if (lowA != lowB) return lowA < lowB ? -1 : 1;
    // The units differ but their low bytes are equal, so the high bytes must differ and a tie is
    // impossible here.
    return (a[i] >> 8) < (b[i] >> 8) ? -1 : 1;
  }
  return 0;
}

// Common length bytewise, then the shorter sorts first.
int32_t CompareOrdinal(const char16_t* a, int32_t na, const char16_t* b, int32_t nb) {
  int32_t r = CompareUtf16LeBytes(a, b, std::min(na, nb));
  return r != 0 ? r : Sign(int64_t{na} - nb);
}

bool IsCompareDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

// Clears kStrLocaleOfText in the caller's flags as well as choosing the locale. Call it in a
// statement of its own before passing the flags on, because the order in which arguments are
// evaluated is not fixed.
int32_t LocaleFor(uint32_t& flags, const char16_t* text) {
  if (flags & kStrLocaleOfText) {
    flags &= ~kStrLocaleOfText;
    return StringService().GetLocaleOfText(text);
  }
  return kLocaleUserDefault;
}

// A work buffer on the stack for small texts, on the heap for large ones.
class CWorkBuffer {
 public:
  // The room is not initialised. Up to 8192 units stay in stack_, where data_ points by default;
  // one more moves the whole buffer to the heap.
  explicit CWorkBuffer(size_t chars) {
    if (chars > kStackChars) {
      heap_.reset(new char16_t[chars]);
      data_ = heap_.get();
    }
  }
  char16_t* Data() { return data_; }

 private:
  static constexpr size_t kStackChars = 16384 / sizeof(char16_t);  // 16 KB for both texts
  char16_t stack_[kStackChars];
  std::unique_ptr<char16_t[]> heap_;
  char16_t* data_ = stack_;
};

// Copies text into work (room for n characters) prepared by the option flags:
// trimmed, mapped with the mode, blanks removed. Answers the prepared length.
int32_t PrepareText(const char16_t* text, int32_t n, uint32_t flags, uint32_t mode, char16_t* work) {
  const char16_t* p = text;
  if (flags & kCmpTrim) {
    while (n > 0 && IsBlank(p[0])) {
      ++p;
      --n;
    }
    while (n > 0 && IsBlank(p[n - 1])) --n;
  }
  // A null text was measured as 0 and leaves here, so the memcpy below never receives a null
  // source.
  if (n == 0) return 0;
  if (mode != 0) {
    // The clamp keeps the answered count inside the n units that work has room for, so later steps
    // can index by it.
    n = std::clamp(StringService().MapChars(mode, work, n, p, n), 0, n);
  } else {
    std::memcpy(work, p, sizeof(char16_t) * static_cast<size_t>(n));
  }
  if (flags & kCmpRemoveBlanks) {
    int32_t k = 0;
    // Compacts in place: k never passes i, so no unit is overwritten before it has been read.
    for (int32_t i = 0; i < n; ++i) {
      if (!IsBlank(work[i])) work[k++] = work[i];
    }
    n = k;
  }
  return n;
}

}  // namespace

// The service's answer is returned as it comes, without the reduction to -1, 0 or 1 that
// CompareTextsN applies.
int32_t CompareTexts(const char16_t* text1, const char16_t* text2, uint32_t flags) {
  IHostStringService& service = StringService();
  if (flags & kStrLocaleOfText) {
    return service.CompareInTextLocale(flags & ~kStrLocaleOfText, text1, -1, text2, -1);
  }
  return service.Compare(kLocaleUserDefault, flags, text1, -1, text2, -1);
}

int32_t CompareTextsN(const char16_t* text1, const char16_t* text2, int32_t n, uint32_t flags) {
  // Tests k against n before reading, so a text without a terminator is not read beyond n units.
  // Null or a negative n gives 0.
  auto counted = [n](const char16_t* t) {
    int32_t k = 0;
    if (t != nullptr) {
      while (k < n && t[k] != 0) ++k;
    }
    return k;
  };
  int32_t locale = LocaleFor(flags, text2);
  return Sign(StringService().Compare(locale, flags, text1, counted(text1), text2, counted(text2)));
}

int32_t CompareTextsLocale(const char16_t* text1, int32_t length1, const char16_t* text2, int32_t length2,
                           uint32_t flags) {
  int32_t locale = LocaleFor(flags, text1);
  return StringService().Compare(locale, flags | kStrPieces, text1, length1, text2, length2);
}

int32_t CompareCharsLocale(char16_t c1, char16_t c2, uint32_t flags) {
  const char16_t a[2] = {c1, 0};
  const char16_t b[2] = {c2, 0};
  return CompareTextsLocale(a, 1, b, 1, flags);
}

int32_t CompareCharsNoCase(char16_t c1, char16_t c2) {
  return StringService().Compare(kLocaleUserDefault, kStrIgnoreCase | kStrIgnoreAccents, &c1, 1, &c2, 1);
}

int32_t CompareNarrowLoose(const char* text1, const char* text2) {
  return StringService().CompareNarrow(kLocaleUserDefault, kStrLooseNarrow, text1, -1, text2, -1);
}

int32_t CompareNamesByMode(int32_t mode, const char* text1, const char* text2) {
  if (text1 == nullptr) text1 = "";
  if (text2 == nullptr) text2 = "";
  switch (mode) {
    case 0:
      return Sign(std::strcmp(text1, text2));  // strcmp compares unsigned bytes
    case 1:
      return CompareNoCase1252(text1, text2);
    case 2:
      // Answers 0 for a match, so "foobar" with "foo" gives 0. An empty text 2 matches every text
      // 1.
      return std::strncmp(text1, text2, std::strlen(text2));
    case 3:
      return CompareNarrowLoose(text1, text2);
    default:
      return 0;
  }
}

// Walks both texts run by run, with i and j at the start of a run on each pass. Digit runs are
// compared as characters and never turned into integers, so their length cannot overflow anything.
// "a12" against "a9": the "a" runs tie, then the extra leading digit 1 is not zero and the answer
// is 1.
int32_t CompareNatural(const char16_t* text1, int32_t length1, const char16_t* text2, int32_t length2,
                       uint32_t flags) {
  const int32_t n1 = MeasureCompared(text1, length1);
  const int32_t n2 = MeasureCompared(text2, length2);
  const bool locale = (flags & kStrPieces) != 0;
  int32_t r = 0;
  int32_t i = 0;
  int32_t j = 0;
  for (;;) {
    if (j >= n2 && i < n1) return 1;
    // Once past this line both indices are inside their texts. The remembered r counts only when
    // both texts end together.
    if (i >= n1) return j < n2 ? -1 : r;
    const bool d1 = IsCompareDigit(text1[i]);
    const bool d2 = IsCompareDigit(text2[j]);
    if (d1 != d2) {
      return locale ? CompareCharsLocale(text1[i], text2[j], flags)
                    : CompareUtf16LeBytes(&text1[i], &text2[j], 1);
    }
    if (d1) {
      int32_t a = 0;
      while (i + a < n1 && IsCompareDigit(text1[i + a])) ++a;
      int32_t b = 0;
      while (j + b < n2 && IsCompareDigit(text2[j + b])) ++b;
      // Leading zeros of the longer run down to the shorter run's length; any
      // other digit there makes the longer number larger.
      for (int32_t k = 0; k < a - b; ++k) {
        if (text1[i + k] != u'0') return 1;
      }
      for (int32_t k = 0; k < b - a; ++k) {
        if (text2[j + k] != u'0') return -1;
      }
      int32_t len = std::min(a, b);
      // Both pieces now have the same number of digits, so the first differing digit gives the
      // order by value.
      int32_t c = CompareUtf16LeBytes(&text1[i + a - len], &text2[j + b - len], len);
      if (c != 0) return c;
      // Equal values of different width only set a tie-breaker, and the first one stays. "a01"
      // sorts before "a1", but "a01c" still sorts after "a1b" because the later run decides.
      if (r == 0 && a != b) r = a > b ? -1 : 1;
      i += a;
      j += b;
    } else {
      int32_t a = 0;
      while (i + a < n1 && !IsCompareDigit(text1[i + a])) ++a;
      int32_t b = 0;
      while (j + b < n2 && !IsCompareDigit(text2[j + b])) ++b;
      int32_t c = locale ? CompareTextsLocale(&text1[i], a, &text2[j], b, flags)
                         : CompareUtf16LeBytes(&text1[i], &text2[j], std::min(a, b));
      // When the comparison finds no difference, the shorter run sorts first, so i and j move on
      // only past runs of equal length.
      if (c == 0) c = Sign(int64_t{a} - b);
      if (c != 0) return c;
      i += a;
      j += b;
    }
  }
}

// Option 0x4 gives mode bit 2, option 0x2 gives mode bit 4, and 0x10 or 0x20 adds 1. With 0x40 as
// well, the 1 + 255 turns that into 0x100, so 0x40 wins: 0x14 gives 3, while 0x54 and 0x44 both
// give 0x102.
uint32_t CompareMappingMode(uint32_t flags) {
  uint32_t m = 2 * ((flags & 2) | ((flags >> 2) & 1));
  if (flags & 0x30) return (flags & 0x40) ? m + 1 + 255 : m + 1;
  if (flags & 0x40) return m | 0x100;
  return m;
}

int32_t CompareWithOptions(const char16_t* text1, int32_t length1, const char16_t* text2, int32_t length2,
                           uint32_t flags) {
  const int32_t n1 = MeasureCompared(text1, length1);
  const int32_t n2 = MeasureCompared(text2, length2);
  const uint32_t mode = CompareMappingMode(flags);
  // One buffer serves both texts, the second starting at n1. This fits because PrepareText never
  // answers more than the length it was given. The sum is formed in size_t so that two large
  // lengths cannot overflow int32_t.
  CWorkBuffer work(static_cast<size_t>(n1) + static_cast<size_t>(n2));
  char16_t* p1 = work.Data();
  char16_t* p2 = p1 + n1;
  const int32_t m1 = PrepareText(text1, n1, flags, mode, p1);
  const int32_t m2 = PrepareText(text2, n2, flags, mode, p2);
  return ComparePrepared(p1, m1, p2, m2, flags);
}

void PrepareForCompare(const char16_t* text, int32_t length, uint32_t flags, std::u16string& out) {
  const int32_t n = MeasureCompared(text, length);
  // Sized for the longest possible result first, then cut to the prepared length.
  out.resize(static_cast<size_t>(n));
  out.resize(static_cast<size_t>(PrepareText(text, n, flags, CompareMappingMode(flags), out.data())));
}

// Expects texts already prepared and does not check it, so both sides need the same trim, mapping
// and blank options beforehand. Those option bits are not passed on, since 0x1 means trim here but
// ignore case to the service. kCmpHandOn reaches only the plain locale comparison, not the natural
// one.
int32_t ComparePrepared(const char16_t* p1, int32_t m1, const char16_t* p2, int32_t m2, uint32_t flags) {
  if (flags & kCmpLocale) {
    if (flags & kCmpNatural) return CompareNatural(p1, m1, p2, m2, kStrLocaleOfText | kStrPieces);
    return CompareTextsLocale(p1, m1, p2, m2, (flags & kCmpHandOn) | kStrLocaleOfText);
  }
  if (flags & kCmpNatural) return CompareNatural(p1, m1, p2, m2, 0);
  return CompareOrdinal(p1, m1, p2, m2);
}

void FoldCaseInPlace(char16_t* text) {
  int32_t n = MeasureCompared(text, -1);
  IHostStringService& service = StringService();
  for (int32_t i = 0; i < n; ++i) {
    char16_t mapped = text[i];
    // The unit is replaced only when exactly one character was answered; otherwise the original
    // stays.
    if (service.MapChars(1, &mapped, 1, &text[i], 1) == 1) text[i] = mapped;
  }
}

const char16_t* FindTextNoCase(const char16_t* text, const char16_t* searched) {
  if (text == nullptr || searched == nullptr) return nullptr;
  const int32_t n = MeasureCompared(text, -1);
  const int32_t m = MeasureCompared(searched, -1);
  if (m == 0) return text;
  if (m > n) return nullptr;
  // Each character is mapped on its own, so both texts can be mapped once.
  std::unique_ptr<char16_t[]> mapped(new char16_t[static_cast<size_t>(n) + static_cast<size_t>(m)]);
  char16_t* t = mapped.get();
  char16_t* s = t + n;
  IHostStringService& service = StringService();
  for (int32_t i = 0; i < n; ++i) {
    // Preset with the original, so a mapping that writes nothing leaves the character comparable
    // as it is.
    t[i] = text[i];
    service.MapText(kLocaleMapping, kStrIgnoreCase, &text[i], 1, &t[i], 1);
  }
  for (int32_t i = 0; i < m; ++i) {
    s[i] = searched[i];
    service.MapText(kLocaleMapping, kStrIgnoreCase, &searched[i], 1, &s[i], 1);
  }
  // Mapping keeps one unit per unit, so an offset in the mapped copy is the same offset in text,
  // and the answer points into the caller's own text.
  for (int32_t i = 0; i + m <= n; ++i) {
    if (std::memcmp(t + i, s, sizeof(char16_t) * static_cast<size_t>(m)) == 0) return text + i;
  }
  return nullptr;
}

int32_t MapTextWithLocale(uint32_t flags, const char16_t* input, int32_t length, char16_t* output) {
  int32_t locale = kLocaleMapping;
  if (flags & kStrLocaleOfText) {
    flags &= ~kStrLocaleOfText;
    locale = StringService().GetLocaleOfText(input);
  }
  return StringService().MapText(locale, flags, input, length, output, length);
}

int32_t MapChar(char16_t c, uint32_t flags, char16_t* out) {
  return StringService().MapText(kLocaleMapping, flags, &c, 1, out, 1);
}

int32_t MapNarrowChar(char c, char* out) {
  return StringService().MapNarrowText(kLocaleMapping, 2, out, 1, &c, 1);
}

int32_t MapNarrowText(char* output, int32_t length, const char* input) {
  return StringService().MapNarrowText(kLocaleMapping, 3, output, length, input, -1);
}

void TrimWhiteRight(char16_t* text) {
  if (text == nullptr) return;
  int32_t n = MeasureCompared(text, -1);
  while (n > 0 && std::iswspace(static_cast<wint_t>(text[n - 1]))) --n;
  // Written even when nothing was trimmed, so the text must be in writable memory.
  text[n] = 0;
}

void TrimWhite(char16_t* text) {
  if (text == nullptr) return;
  // Trimming the right side first reduces a text of white space alone to an empty one, and leaves
  // less to move below.
  TrimWhiteRight(text);
  int32_t lead = 0;
  while (text[lead] != 0 && std::iswspace(static_cast<wint_t>(text[lead]))) ++lead;
  if (lead > 0) {
    int32_t n = MeasureCompared(text + lead, -1);
    // The ranges overlap, hence memmove; the extra unit carries the terminator along.
    std::memmove(text, text + lead, sizeof(char16_t) * (static_cast<size_t>(n) + 1));
  }
}

}  // namespace qz
