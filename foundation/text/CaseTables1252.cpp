/*
 * Answers case and accent queries for single bytes and UTF-16 characters from three 256-entry
 * tables that are built at compile time, so no start-up order or lock is involved. The byte
 * functions index a table directly. The wide ones turn the character into its code-page byte, look
 * that up and widen the result; a character without such a byte comes back unchanged.
 */
#include "foundation/text/CaseTables1252.h"

#include <array>
#include <cstddef>

namespace qz {

namespace {

// Upper/lower pairs of code page 1252 outside ASCII and the Latin-1 block rule.
struct CasePair {
  uint8_t upper;
  uint8_t lower;
  char16_t upperWide;
  char16_t lowerWide;
};
// Serves twice: MakeTables links the bytes from it, and WideOfByte and ByteOfWide convert through
// it, so a new pair needs both its byte and its UTF-16 columns right.
constexpr CasePair kExtraPairs[] = {
    {0x8A, 0x9A, u'\u0160', u'\u0161'},  // Š š
    {0x8C, 0x9C, u'\u0152', u'\u0153'},  // Œ œ
    {0x8E, 0x9E, u'\u017D', u'\u017E'},  // Ž ž
    {0x9F, 0xFF, u'\u0178', u'\u00FF'},  // Ÿ ÿ
};

// Accented letters by base letter, in code page 1252.
struct BaseRun {
  char base;
  const char* letters;
};
constexpr BaseRun kBaseRuns[] = {
    {'A', "\xC0\xC1\xC2\xC3\xC4\xC5"}, {'C', "\xC7"}, {'E', "\xC8\xC9\xCA\xCB"},
    {'I', "\xCC\xCD\xCE\xCF"},         {'N', "\xD1"}, {'O', "\xD2\xD3\xD4\xD5\xD6\xD8"},
    {'U', "\xD9\xDA\xDB\xDC"},         {'Y', "\xDD\x9F"}, {'S', "\x8A"}, {'Z', "\x8E"},
    {'a', "\xE0\xE1\xE2\xE3\xE4\xE5"}, {'c', "\xE7"}, {'e', "\xE8\xE9\xEA\xEB"},
    {'i', "\xEC\xED\xEE\xEF"},         {'n', "\xF1"}, {'o', "\xF2\xF3\xF4\xF5\xF6\xF8"},
    {'u', "\xF9\xFA\xFB\xFC"},         {'y', "\xFD\xFF"}, {'s', "\x9A"}, {'z', "\x9E"},
};

struct Tables {
  std::array<uint8_t, 256> upper{};
  std::array<uint8_t, 256> lower{};
  std::array<uint8_t, 256> base{};
};

constexpr Tables MakeTables() {
  Tables t;
  for (int c = 0; c < 256; ++c) {
    // Identity first, so a byte that no later step touches, such as a digit, maps to itself.
    t.upper[c] = t.lower[c] = t.base[c] = static_cast<uint8_t>(c);
  }
  auto pair = [&t](int upper, int lower) {
    t.upper[lower] = static_cast<uint8_t>(upper);
    t.lower[upper] = static_cast<uint8_t>(lower);
  };
  for (int c = 'a'; c <= 'z'; ++c) pair(c - 0x20, c);
  // Upper case lies 0x20 below, as 0xE9 (é) to 0xC9 (É). 0xFF stays out because 0xDF is ß; its
  // partner 0x9F comes from kExtraPairs.
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) pair(c - 0x20, c);  // not ÷ / ×
  }
  for (const CasePair& p : kExtraPairs) pair(p.upper, p.lower);
  for (const BaseRun& run : kBaseRuns) {
    for (const char* l = run.letters; *l != 0; ++l) {
      // The cast to uint8_t matters where char is signed: 0xE9 would otherwise index at -23.
      t.base[static_cast<uint8_t>(*l)] = static_cast<uint8_t>(run.base);
    }
  }
  return t;
}

constexpr Tables kTables = MakeTables();

// UTF-16 code point of the code-page byte (only the bytes the tables produce
// outside Latin-1 differ).
char16_t WideOfByte(uint8_t b) {
  for (const CasePair& p : kExtraPairs) {
    if (b == p.upper) return p.upperWide;
    if (b == p.lower) return p.lowerWide;
  }
  return b;
}

// The code-page byte of a UTF-16 character, or -1 when the tables do not cover it.
int ByteOfWide(char16_t c) {
  for (const CasePair& p : kExtraPairs) {
    if (c == p.upperWide) return p.upper;
    if (c == p.lowerWide) return p.lower;
  }
  // U+0080 to U+009F are refused, since taking their value as a byte would hit letters: U+008A
  // would be treated as Š.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  return -1;
}

char16_t MapWide(char16_t c, const std::array<uint8_t, 256>& table) {
  int b = ByteOfWide(c);
  return b < 0 ? c : WideOfByte(table[static_cast<std::size_t>(b)]);
}

}  // namespace

uint8_t UpperCase1252(uint8_t c) { return kTables.upper[c]; }
uint8_t LowerCase1252(uint8_t c) { return kTables.lower[c]; }
uint8_t BaseLetter1252(uint8_t c) { return kTables.base[c]; }

char16_t UpperCaseWide(char16_t c) {
  if (c < 0x80) return kTables.upper[c];
  return MapWide(c, kTables.upper);
}
char16_t LowerCaseWide(char16_t c) {
  if (c < 0x80) return kTables.lower[c];
  return MapWide(c, kTables.lower);
}
char16_t BaseLetterWide(char16_t c) {
  // The base table changes no ASCII byte, so the lookup can be skipped.
  if (c < 0x80) return c;
  return MapWide(c, kTables.base);
}

int CompareNoCase1252(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    int cx = kTables.lower[*x];
    int cy = kTables.lower[*y];
    // Only the zero byte lower-cases to 0, so equal zeros mean that both texts end here; a shorter
    // text meets its zero against a non-zero byte and sorts first.
    if (cx != cy || cx == 0) return cx - cy;
  }
}

}  // namespace qz
