#pragma once
// Exact fixed-point decimal numbers of currency values: a signed 80-bit
// two's-complement integer that counts millionths, held as five 16-bit words,
// least significant first. The top bit of the fifth word is the sign; all-zero
// words are 0. The 10-byte form is the currency payload of a language value, so
// the class holds those words and nothing else.
//
// Operations answer the object (or true) on success, and null (or false) on
// overflow; after an overflow the operand is left in an unspecified state and the
// caller treats it as invalid.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace qz {

class COwnedString;

class CDecimal {
 public:
  static constexpr int kWordCount = 5;
  // Intermediate products of two word counts of up to five words.
  static constexpr int kProductWords = 10;
  // Millionths per unit.
  static constexpr uint32_t kScale = 1000000;
  // Room for the longest text ToText writes ("-604462909807314587.353088") and
  // its terminating NUL.
  static constexpr size_t kTextCapacity = 28;

  CDecimal() = default;

  // The raw words, least significant first.
  const uint16_t* Words() const { return m_words; }
  uint16_t* Words() { return m_words; }
  bool IsNegative() const { return (m_words[kWordCount - 1] & 0x8000u) != 0; }
  bool IsZero() const;
  friend bool operator==(const CDecimal&, const CDecimal&) = default;

  // n units (n × 1,000,000 millionths), sign-extended over the five words.
  CDecimal* FromInt32(int32_t n);

  // Decimal text: leading spaces, one sign ('+', '-', U+FF0B, U+FF0D), digits,
  // then '.' and at most six fraction digits (further digits are ignored, not
  // rounded); any other character ends the number. Null on overflow: the value
  // must lie in -2^79 .. 2^79 - 1 millionths, so every text ToText writes reads
  // back.
  CDecimal* Parse(std::u16string_view text);
  CDecimal* Parse(std::string_view text);

  // Hexadecimal text of the raw 80-bit integer: leading spaces skipped, then the
  // run of hexadecimal digits (either case, at most the first 20), the last four
  // forming the lowest word. A text that does not start with a hex digit gives 0.
  CDecimal* ParseHex(std::u16string_view text);
  CDecimal* ParseHex(std::string_view text);

  // x with six decimals, through its fixed-point decimal text. Null when x is not
  // finite or does not fit.
  CDecimal* FromDouble(double x);

  // Writes the value as text with its trailing fraction zeros removed ("0",
  // "12.5", "-0.000001") and a terminating NUL; answers the length. `out` needs
  // kTextCapacity characters; with less room it gets an empty text and the
  // answer is 0.
  size_t ToText(char16_t* out, size_t capacity) const;
  // The same text into an owned string.
  void ToText(COwnedString& out) const;

  // this += other. Null when both have one sign and the result has the other, or
  // when two negative values give exactly -2^79. `other` may be this object.
  CDecimal* Add(const CDecimal& other);

  // this = this × factor, both counted in millionths (the product is divided by
  // 1,000,000, halves away from zero). Null on overflow.
  [[nodiscard]] CDecimal* Multiply(const CDecimal& factor);

  // this = this / divisor, both counted in millionths, rounded to the nearest
  // millionth with halves away from zero. Null when the divisor is zero or the
  // quotient does not fit.
  [[nodiscard]] CDecimal* Divide(const CDecimal& divisor);

  // Rounds to n decimals (n = 0..5), halves away from zero; any other n leaves
  // the value unchanged. Null only when the rounded value does not fit.
  CDecimal* Round(int n);

  // value × 10 + (digit - '0') on the raw integer; false when the digit is not
  // '0'..'9', when the top bit becomes set or a carry leaves the fifth word.
  [[nodiscard]] bool MultiplyBy10AndAdd(char16_t digit);

  // Two's complement over `count` words.
  static void Negate(uint16_t* words, int count);

  // Signed product of the `count`-word integer at `words` (count 1..5) and
  // `factor`'s raw integer, computed on ten words; with `rescale` the product is
  // divided by 1,000,000 (rounded as Divide rounds). The result replaces the
  // words; false when its magnitude does not fit in `count` words with the top
  // bit clear.
  [[nodiscard]] static bool Multiply(uint16_t* words, int count, const CDecimal& factor, bool rescale);

  // (value × multiplier's raw integer, when a multiplier is given) / divisor's
  // raw integer, for the signed `count`-word integer at `words` (count 1..5),
  // rounded to the nearest unit with halves away from zero. The quotient
  // replaces the words; false when the divisor is zero or the quotient's
  // magnitude does not fit in `count` words with the top bit clear.
  [[nodiscard]] static bool Divide(uint16_t* words, int count, const CDecimal& divisor, const CDecimal* multiplier);

  // Shifts the `count` words left by one bit, bringing `carryIn` (0 or 1) into
  // the lowest bit; answers the bit shifted out of the top.
  static uint16_t ShiftLeftWords(uint16_t* words, uint16_t carryIn, int count);

  // The number of significant bytes and bits of the unsigned integer held in
  // `byteCount` bytes of words, least significant first.
  static void SignificantBits(int* bytes, int* bits, const uint16_t* words, int byteCount);

  // The raw integer 1,000,000: one unit, the scale of products and quotients.
  static CDecimal One();

 private:
  template <typename Char>
  CDecimal* ParseText(std::basic_string_view<Char> text);
  template <typename Char>
  CDecimal* ParseHexText(std::basic_string_view<Char> text);

  uint16_t m_words[kWordCount] = {};
};

static_assert(sizeof(CDecimal) == 10, "the currency payload is ten bytes");
static_assert(std::is_standard_layout_v<CDecimal> && std::is_trivially_copyable_v<CDecimal>);

namespace decimal_detail {
// The word-by-word forms of CDecimal::Multiply and CDecimal::Divide, used where
// the compiler has no 128-bit integer and for intermediates beyond 128 bits.
// Exposed so that tests can hold them against the fast forms.
[[nodiscard]] bool MultiplyWords(uint16_t* words, int count, const CDecimal& factor, bool rescale);
[[nodiscard]] bool DivideWords(uint16_t* words, int count, const CDecimal& divisor, const CDecimal* multiplier);
}  // namespace decimal_detail

}  // namespace qz
