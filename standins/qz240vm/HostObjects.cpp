/*
 * Compares two texts under folding flags. Both entry points widen their input to UTF-16 units, and
 * CompareFolded then folds and compares unit by unit up to the first difference. The order is that
 * of the folded code values; the locale argument plays no part.
 */
#include "standins/qz240vm/HostObjects.h"

#include <string>

namespace qz::standin {
namespace {

// Folds one UTF-16 unit of the code-page 1252 repertoire by the flags.
char16_t Fold(char16_t c, uint32_t flags) {
  // Case is folded before accents so that the flags combine: with 3, 0xE9 becomes 0xC9 and then E.
  // 0xF7 is left out because it is the division sign, not a letter.
  if (flags & 1) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c = static_cast<char16_t>(c - 0x20);
    else if (c == 0xFF) c = 0x178;
    else if (c == 0x161 || c == 0x153 || c == 0x17E) c = static_cast<char16_t>(c - 1);
  }
  if (flags & 2) {
    static constexpr struct {
      char16_t first, last, base;
    } kRanges[] = {{0xC0, 0xC5, u'A'}, {0xE0, 0xE5, u'a'}, {0xC7, 0xC7, u'C'}, {0xE7, 0xE7, u'c'},
                   {0xC8, 0xCB, u'E'}, {0xE8, 0xEB, u'e'}, {0xCC, 0xCF, u'I'}, {0xEC, 0xEF, u'i'},
                   {0xD1, 0xD1, u'N'}, {0xF1, 0xF1, u'n'}, {0xD2, 0xD6, u'O'}, {0xF2, 0xF6, u'o'},
                   {0xD9, 0xDC, u'U'}, {0xF9, 0xFC, u'u'}, {0xDD, 0xDD, u'Y'}, {0xFD, 0xFD, u'y'},
                   {0x178, 0x178, u'Y'}, {0xFF, 0xFF, u'y'}};
    for (const auto& r : kRanges) {
      if (c >= r.first && c <= r.last) return r.base;
    }
  }
  return c;
}

template <typename Char>
std::u16string Widen(const Char* text, int32_t length) {
  std::u16string out;
  if (!text) return out;
  // A negative length means NUL-terminated; otherwise exactly that many units are taken, embedded
  // NULs included.
  for (int32_t i = 0; length < 0 ? text[i] != 0 : i < length; ++i) {
    // Without the unsigned step a signed char 0xE9 would widen to 0xFFE9 and match no folding
    // range.
    out.push_back(static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(text[i])));
  }
  return out;
}

int32_t CompareFolded(const std::u16string& a, const std::u16string& b, uint32_t flags) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = Fold(a[i], flags), y = Fold(b[i], flags);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int32_t StandinStringService::Compare(uint32_t, uint32_t flags, const char16_t* text1, int32_t length1,
                                      const char16_t* text2, int32_t length2) {
  return CompareFolded(Widen(text1, length1), Widen(text2, length2), flags);
}

int32_t StandinStringService::CompareNarrow(uint32_t, uint32_t flags, const char* text1, int32_t length1,
                                            const char* text2, int32_t length2) {
  // Narrow texts are code page 1252, whose bytes A0..FF are the same code points.
  return CompareFolded(Widen(text1, length1), Widen(text2, length2), flags);
}

}  // namespace qz::standin
