#include "foundation/values/Decimal.h"

#include "foundation/strings/OwnedString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace qz {

namespace {

constexpr uint32_t CodeOf(char c) { return static_cast<unsigned char>(c); }
constexpr uint32_t CodeOf(char16_t c) { return c; }

constexpr bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

constexpr int HexValue(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}

bool IsZeroWords(const uint16_t* words, int count) {
  for (int i = 0; i < count; ++i)
    if (words[i] != 0) return false;
  return true;
}

// Copies the signed `count`-word integer into `magnitude` (same count) as its
// absolute value and answers whether it was negative. The most negative value
// keeps its bit pattern, which read unsigned is its magnitude.
bool LoadMagnitude(const uint16_t* words, int count, uint16_t* magnitude) {
  std::copy(words, words + count, magnitude);
  const bool negative = (magnitude[count - 1] & 0x8000u) != 0;
  if (negative) CDecimal::Negate(magnitude, count);
  return negative;
}

// True when the unsigned `total`-word magnitude fits in `count` words with the
// top bit clear.
bool FitsSigned(const uint16_t* magnitude, int total, int count) {
  for (int i = count; i < total; ++i)
    if (magnitude[i] != 0) return false;
  return (magnitude[count - 1] & 0x8000u) == 0;
}

// Divides the unsigned `count`-word integer in place by a divisor below 2^20 and
// answers the remainder.
uint32_t DivideWordsBySmall(uint16_t* words, int count, uint32_t divisor) {
  uint64_t remainder = 0;
  for (int i = count - 1; i >= 0; --i) {
    const uint64_t current = (remainder << 16) | words[i];
    words[i] = static_cast<uint16_t>(current / divisor);
    remainder = current % divisor;
  }
  return static_cast<uint32_t>(remainder);
}

// The remainder of the unsigned `count`-word integer divided by a divisor below
// 2^20, leaving the words as they are.
uint32_t RemainderBySmall(const uint16_t* words, int count, uint32_t divisor) {
  uint64_t remainder = 0;
  for (int i = count - 1; i >= 0; --i) remainder = ((remainder << 16) | words[i]) % divisor;
  return static_cast<uint32_t>(remainder);
}

// value × 10 + digit on the unsigned five-word integer; false on a carry out of
// the fifth word.
bool MultiplyMagnitudeBy10AndAdd(uint16_t* words, uint32_t digit) {
  uint32_t carry = digit;
  for (int i = 0; i < CDecimal::kWordCount; ++i) {
    const uint32_t t = static_cast<uint32_t>(words[i]) * 10u + carry;
    words[i] = static_cast<uint16_t>(t);
    carry = t >> 16;
  }
  return carry == 0;
}

// Adds a small amount to the unsigned `count`-word integer; answers the carry out.
uint32_t AddSmall(uint16_t* words, int count, uint32_t amount) {
  uint32_t carry = amount;
  for (int i = 0; i < count && carry != 0; ++i) {
    const uint32_t sum = words[i] + carry;
    words[i] = static_cast<uint16_t>(sum);
    carry = sum >> 16;
  }
  return carry;
}

void SubtractSmall(uint16_t* words, int count, uint32_t amount) {
  uint32_t borrow = amount;
  for (int i = 0; i < count && borrow != 0; ++i) {
    const uint32_t low = borrow & 0xFFFFu;
    const uint32_t word = words[i];
    words[i] = static_cast<uint16_t>(word - low);
    borrow = (borrow >> 16) + (word < low ? 1u : 0u);
  }
}

// Product of two unsigned integers of `countA` and `countB` words into
// `product` (countA + countB words).
void MultiplyMagnitudes(const uint16_t* a, int countA, const uint16_t* b, int countB, uint16_t* product) {
  std::fill(product, product + countA + countB, uint16_t{0});
  for (int i = 0; i < countA; ++i) {
    uint32_t carry = 0;
    for (int j = 0; j < countB; ++j) {
      const uint32_t t = static_cast<uint32_t>(a[i]) * b[j] + product[i + j] + carry;
      product[i + j] = static_cast<uint16_t>(t);
      carry = t >> 16;
    }
    product[i + countB] = static_cast<uint16_t>(carry);
  }
}

// a >= b for unsigned integers of `count` words.
bool NotBelow(const uint16_t* a, const uint16_t* b, int count) {
  for (int i = count - 1; i >= 0; --i)
    if (a[i] != b[i]) return a[i] > b[i];
  return true;
}

void SubtractWords(uint16_t* a, const uint16_t* b, int count) {
  uint32_t borrow = 0;
  for (int i = 0; i < count; ++i) {
    const uint32_t subtrahend = static_cast<uint32_t>(b[i]) + borrow;
    borrow = a[i] < subtrahend ? 1u : 0u;
    a[i] = static_cast<uint16_t>(a[i] + (borrow << 16) - subtrahend);
  }
}

// Writes the unsigned magnitude back into `count` words, negated when asked.
void StoreResult(uint16_t* words, int count, const uint16_t* magnitude, bool negative) {
  std::copy(magnitude, magnitude + count, words);
  if (negative) CDecimal::Negate(words, count);
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 u128;

// The magnitude of the signed `count`-word integer; answers whether it was
// negative.
inline bool LoadMagnitude128(const uint16_t* words, int count, u128& magnitude) {
  u128 raw;
  if (count == CDecimal::kWordCount) {
    // The common case, written so that the compiler reads the low four words at once.
    const uint64_t low = uint64_t{words[0]} | (uint64_t{words[1]} << 16) | (uint64_t{words[2]} << 32) |
                         (uint64_t{words[3]} << 48);
    raw = (u128{words[4]} << 64) | low;
  } else {
    raw = 0;
    for (int i = count - 1; i >= 0; --i) raw = (raw << 16) | words[i];
  }
  const bool negative = (words[count - 1] & 0x8000u) != 0;
  if (negative) raw = (~raw + 1) & ((u128{1} << (16 * count)) - 1);
  magnitude = raw;
  return negative;
}

// a × b; false when the product needs more than 128 bits.
inline bool MultiplyChecked(u128 a, u128 b, u128& product) {
  if ((a >> 64) == 0 && (b >> 64) == 0) {
    product = u128{static_cast<uint64_t>(a)} * static_cast<uint64_t>(b);
    return true;
  }
  return !__builtin_mul_overflow(a, b, &product);
}

inline void Store128(uint16_t* words, int count, u128 magnitude, bool negative) {
  if (negative) magnitude = ~magnitude + 1;
  if (count == CDecimal::kWordCount) {
    const auto low = static_cast<uint64_t>(magnitude);
    for (int i = 0; i < 4; ++i) words[i] = static_cast<uint16_t>(low >> (16 * i));
    words[4] = static_cast<uint16_t>(magnitude >> 64);
    return;
  }
  for (int i = 0; i < count; ++i) {
    words[i] = static_cast<uint16_t>(magnitude);
    magnitude >>= 16;
  }
}

// n / d rounded to the nearest unit, halves up (the operands are magnitudes).
inline u128 DivideRounded(u128 n, u128 d) {
  u128 q;
  u128 r;
  if ((n >> 64) == 0 && (d >> 64) == 0) {
    const uint64_t n64 = static_cast<uint64_t>(n);
    const uint64_t d64 = static_cast<uint64_t>(d);
    q = n64 / d64;
    r = n64 - static_cast<uint64_t>(q) * d64;
  } else {
    q = n / d;
    r = n - q * d;
  }
  if (r >= d - r) ++q;
  return q;
}

inline u128 DivideByScaleRounded(u128 n) {
  u128 q;
  uint64_t r;
  if ((n >> 64) == 0) {
    const uint64_t n64 = static_cast<uint64_t>(n);
    q = n64 / CDecimal::kScale;
    r = n64 % CDecimal::kScale;
  } else {
    q = n / CDecimal::kScale;
    r = static_cast<uint64_t>(n - q * CDecimal::kScale);
  }
  if (2 * r >= CDecimal::kScale) ++q;
  return q;
}
#endif

}  // namespace

namespace decimal_detail {

bool MultiplyWords(uint16_t* words, int count, const CDecimal& factor, bool rescale) {
  if (words == nullptr || count < 1 || count > CDecimal::kWordCount) return false;
  uint16_t a[CDecimal::kWordCount] = {};
  uint16_t b[CDecimal::kWordCount] = {};
  bool negative = LoadMagnitude(words, count, a);
  negative ^= LoadMagnitude(factor.Words(), CDecimal::kWordCount, b);
  uint16_t product[CDecimal::kProductWords] = {};
  MultiplyMagnitudes(a, count, b, CDecimal::kWordCount, product);
  if (rescale) {
    const uint32_t remainder = DivideWordsBySmall(product, CDecimal::kProductWords, CDecimal::kScale);
    if (2 * remainder >= CDecimal::kScale) AddSmall(product, CDecimal::kProductWords, 1);
  }
  if (!FitsSigned(product, CDecimal::kProductWords, count)) return false;
  StoreResult(words, count, product, negative);
  return true;
}

bool DivideWords(uint16_t* words, int count, const CDecimal& divisor, const CDecimal* multiplier) {
  if (words == nullptr || count < 1 || count > CDecimal::kWordCount) return false;
  constexpr int kW = CDecimal::kWordCount;
  constexpr int kP = CDecimal::kProductWords;
  uint16_t d[kW + 1] = {};  // one spare word: the remainder is compared on kW + 1 words
  bool negative = LoadMagnitude(divisor.Words(), kW, d);
  if (IsZeroWords(d, kW)) return false;

  uint16_t a[kW] = {};
  negative ^= LoadMagnitude(words, count, a);
  uint16_t dividend[kP] = {};
  if (multiplier != nullptr) {
    uint16_t m[kW] = {};
    negative ^= LoadMagnitude(multiplier->Words(), kW, m);
    MultiplyMagnitudes(a, count, m, kW, dividend);
  } else {
    std::copy(a, a + count, dividend);
  }

  // Shift and subtract, one bit at a time from the dividend's top significant
  // bit. The remainder stays below the divisor (< 2^80), so doubled plus one it
  // fits in kW + 1 words.
  int significantBytes = 0;
  int significantBits = 0;
  CDecimal::SignificantBits(&significantBytes, &significantBits, dividend, 2 * kP);
  uint16_t quotient[kP] = {};
  uint16_t remainder[kW + 1] = {};
  for (int bit = significantBits - 1; bit >= 0; --bit) {
    const uint16_t in = static_cast<uint16_t>((dividend[bit / 16] >> (bit % 16)) & 1u);
    CDecimal::ShiftLeftWords(remainder, in, kW + 1);
    uint16_t take = 0;
    if (NotBelow(remainder, d, kW + 1)) {
      SubtractWords(remainder, d, kW + 1);
      take = 1;
    }
    CDecimal::ShiftLeftWords(quotient, take, kP);
  }
  // Round: a doubled remainder at least the divisor adds one.
  CDecimal::ShiftLeftWords(remainder, 0, kW + 1);
  if (NotBelow(remainder, d, kW + 1)) AddSmall(quotient, kP, 1);

  if (!FitsSigned(quotient, kP, count)) return false;
  StoreResult(words, count, quotient, negative);
  return true;
}

}  // namespace decimal_detail

bool CDecimal::IsZero() const { return IsZeroWords(m_words, kWordCount); }

CDecimal CDecimal::One() {
  CDecimal one;
  one.FromInt32(1);
  return one;
}

CDecimal* CDecimal::FromInt32(int32_t n) {
  const uint64_t value = static_cast<uint64_t>(static_cast<int64_t>(n) * static_cast<int64_t>(kScale));
  for (int i = 0; i < 4; ++i) m_words[i] = static_cast<uint16_t>(value >> (16 * i));
  m_words[4] = n < 0 ? 0xFFFFu : 0u;
  return this;
}

template <typename Char>
CDecimal* CDecimal::ParseText(std::basic_string_view<Char> text) {
  *this = CDecimal();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && CodeOf(text[i]) == ' ') ++i;
  bool negative = false;
  if (i < n) {
    const uint32_t c = CodeOf(text[i]);
    if (c == '+' || c == 0xFF0Bu) {
      ++i;
    } else if (c == '-' || c == 0xFF0Du) {
      negative = true;
      ++i;
    }
  }
  // The magnitude is gathered unsigned, so that the text of -2^79 (whose
  // magnitude has the top bit set) reads back; it only grows, so checking it
  // once at the end against the limit of its sign is enough.
  for (; i < n && IsDigit(CodeOf(text[i])); ++i)
    if (!MultiplyMagnitudeBy10AndAdd(m_words, CodeOf(text[i]) - '0')) return nullptr;
  int decimals = 0;
  if (i + 1 < n && CodeOf(text[i]) == '.' && IsDigit(CodeOf(text[i + 1]))) {
    // Digits past the sixth are ignored, not rounded.
    for (++i; i < n && decimals < 6 && IsDigit(CodeOf(text[i])); ++i, ++decimals)
      if (!MultiplyMagnitudeBy10AndAdd(m_words, CodeOf(text[i]) - '0')) return nullptr;
  }
  for (; decimals < 6; ++decimals)
    if (!MultiplyMagnitudeBy10AndAdd(m_words, 0)) return nullptr;
  if (IsNegative()) {
    // Above 2^79 - 1 only -2^79 itself fits.
    if (!negative || m_words[kWordCount - 1] != 0x8000u || !IsZeroWords(m_words, kWordCount - 1)) return nullptr;
    return this;  // -2^79 is its own two's complement
  }
  if (negative) Negate(m_words, kWordCount);
  return this;
}

CDecimal* CDecimal::Parse(std::u16string_view text) { return ParseText(text); }
CDecimal* CDecimal::Parse(std::string_view text) { return ParseText(text); }

template <typename Char>
CDecimal* CDecimal::ParseHexText(std::basic_string_view<Char> text) {
  *this = CDecimal();
  const size_t n = text.size();
  size_t start = 0;
  while (start < n && CodeOf(text[start]) == ' ') ++start;
  size_t end = start;
  while (end < n && end - start < 20 && HexValue(CodeOf(text[end])) >= 0) ++end;
  // The last digit is the lowest nibble.
  for (size_t k = 0; k < end - start; ++k) {
    const int digit = HexValue(CodeOf(text[end - 1 - k]));
    m_words[k / 4] = static_cast<uint16_t>(m_words[k / 4] | (digit << (4 * (k % 4))));
  }
  return this;
}

CDecimal* CDecimal::ParseHex(std::u16string_view text) { return ParseHexText(text); }
CDecimal* CDecimal::ParseHex(std::string_view text) { return ParseHexText(text); }

CDecimal* CDecimal::FromDouble(double x) {
  if (!std::isfinite(x)) return nullptr;
  // The exact fixed-point digits with six decimals, as the C library writes them
  // but independent of the process locale. The longest double needs 317 characters.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return nullptr;
  return Parse(std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

size_t CDecimal::ToText(char16_t* out, size_t capacity) const {
  if (out == nullptr || capacity == 0) return 0;
  uint16_t magnitude[kWordCount];
  const bool negative = LoadMagnitude(m_words, kWordCount, magnitude);

  // Digits from the right, four at a time; at least seven (six decimals and the
  // units), at most 24 for 2^79.
  char16_t digits[28];
  int count = 0;
  do {
    uint32_t chunk = DivideWordsBySmall(magnitude, kWordCount, 10000);
    for (int k = 0; k < 4; ++k) {
      digits[count++] = static_cast<char16_t>(u'0' + chunk % 10);
      chunk /= 10;
    }
  } while (count < 8 || !IsZeroWords(magnitude, kWordCount));
  while (count > 7 && digits[count - 1] == u'0') --count;

  int fraction = 6;  // fraction digits kept: trailing zeros go
  while (fraction > 0 && digits[6 - fraction] == u'0') --fraction;

  const size_t length = (negative ? 1u : 0u) + static_cast<size_t>(count - 6) + (fraction > 0 ? 1u + fraction : 0u);
  if (capacity < length + 1) {
    out[0] = 0;
    return 0;
  }
  size_t pos = 0;
  if (negative) out[pos++] = u'-';
  for (int k = count - 1; k >= 6; --k) out[pos++] = digits[k];
  if (fraction > 0) {
    out[pos++] = u'.';
    for (int k = 5; k > 5 - fraction; --k) out[pos++] = digits[k];
  }
  out[pos] = 0;
  return pos;
}

void CDecimal::ToText(COwnedString& out) const {
  char16_t text[kTextCapacity];
  ToText(text, kTextCapacity);
  out.Set(text);
}

CDecimal* CDecimal::Add(const CDecimal& other) {
  const CDecimal addend = other;  // `other` may be this object
  const bool negativeA = IsNegative();
  const bool negativeB = addend.IsNegative();
  uint32_t carry = 0;
  for (int i = 0; i < kWordCount; ++i) {
    const uint32_t sum = static_cast<uint32_t>(m_words[i]) + addend.m_words[i] + carry;
    m_words[i] = static_cast<uint16_t>(sum);
    carry = sum >> 16;
  }
  if (negativeA == negativeB && IsNegative() != negativeA) return nullptr;
  if (negativeA && negativeB && m_words[4] == 0x8000u && IsZeroWords(m_words, 4)) return nullptr;
  return this;
}

bool CDecimal::MultiplyBy10AndAdd(char16_t digit) {
  if (digit < u'0' || digit > u'9') return false;
  return MultiplyMagnitudeBy10AndAdd(m_words, static_cast<uint32_t>(digit - u'0')) && !IsNegative();
}

void CDecimal::Negate(uint16_t* words, int count) {
  uint32_t carry = 1;
  for (int i = 0; i < count; ++i) {
    const uint32_t t = static_cast<uint32_t>(static_cast<uint16_t>(~words[i])) + carry;
    words[i] = static_cast<uint16_t>(t);
    carry = t >> 16;
  }
}

bool CDecimal::Multiply(uint16_t* words, int count, const CDecimal& factor, bool rescale) {
#if defined(__SIZEOF_INT128__)
  if (words == nullptr || count < 1 || count > kWordCount) return false;
  u128 a;
  u128 b;
  const bool negative = LoadMagnitude128(words, count, a) != LoadMagnitude128(factor.m_words, kWordCount, b);
  u128 product;
  // A product of 2^128 or more fits in no five words, even divided by 1,000,000.
  if (!MultiplyChecked(a, b, product)) return false;
  if (rescale) product = DivideByScaleRounded(product);
  if (product >= (u128{1} << (16 * count - 1))) return false;
  Store128(words, count, product, negative);
  return true;
#else
  return decimal_detail::MultiplyWords(words, count, factor, rescale);
#endif
}

bool CDecimal::Divide(uint16_t* words, int count, const CDecimal& divisor, const CDecimal* multiplier) {
#if defined(__SIZEOF_INT128__)
  if (words == nullptr || count < 1 || count > kWordCount) return false;
  u128 d;
  bool negative = LoadMagnitude128(divisor.m_words, kWordCount, d);
  if (d == 0) return false;
  u128 dividend;
  negative ^= LoadMagnitude128(words, count, dividend);
  if (multiplier != nullptr) {
    u128 m;
    negative ^= LoadMagnitude128(multiplier->m_words, kWordCount, m);
    // Dividends beyond 128 bits take the ten-word path.
    if (!MultiplyChecked(dividend, m, dividend))
      return decimal_detail::DivideWords(words, count, divisor, multiplier);
  }
  const u128 quotient = DivideRounded(dividend, d);
  if (quotient >= (u128{1} << (16 * count - 1))) return false;
  Store128(words, count, quotient, negative);
  return true;
#else
  return decimal_detail::DivideWords(words, count, divisor, multiplier);
#endif
}

CDecimal* CDecimal::Multiply(const CDecimal& factor) {
  return Multiply(m_words, kWordCount, factor, true) ? this : nullptr;
}

CDecimal* CDecimal::Divide(const CDecimal& divisor) {
  const CDecimal scale = One();
  return Divide(m_words, kWordCount, divisor, &scale) ? this : nullptr;
}

CDecimal* CDecimal::Round(int n) {
  if (n < 0 || n >= 6) return this;
  // Everything below the last kept decimal is dropped from the magnitude, and
  // one unit of that decimal added back when the dropped part was at least
  // half of it. Only the rounded result is checked against the range, so a
  // value within half a unit of the largest magnitude rounds down when it may.
  static constexpr uint32_t kUnit[6] = {1000000, 100000, 10000, 1000, 100, 10};
  uint16_t magnitude[kWordCount];
  const bool negative = LoadMagnitude(m_words, kWordCount, magnitude);
  const uint32_t dropped = RemainderBySmall(magnitude, kWordCount, kUnit[n]);
  SubtractSmall(magnitude, kWordCount, dropped);
  if (2 * dropped >= kUnit[n] && AddSmall(magnitude, kWordCount, kUnit[n]) != 0) return nullptr;
  // A rounded magnitude is a multiple of ten, so it is never 2^79 itself: with
  // the top bit set it fits neither sign.
  if ((magnitude[kWordCount - 1] & 0x8000u) != 0) return nullptr;
  StoreResult(m_words, kWordCount, magnitude, negative);
  return this;
}

uint16_t CDecimal::ShiftLeftWords(uint16_t* words, uint16_t carryIn, int count) {
  uint16_t carry = static_cast<uint16_t>(carryIn & 1u);
  for (int i = 0; i < count; ++i) {
    const uint16_t out = static_cast<uint16_t>(words[i] >> 15);
    words[i] = static_cast<uint16_t>((words[i] << 1) | carry);
    carry = out;
  }
  return carry;
}

void CDecimal::SignificantBits(int* bytes, int* bits, const uint16_t* words, int byteCount) {
  int topByte = -1;
  uint32_t top = 0;
  for (int i = byteCount - 1; i >= 0; --i) {
    const uint32_t byte = (words[i / 2] >> (8 * (i % 2))) & 0xFFu;
    if (byte != 0) {
      topByte = i;
      top = byte;
      break;
    }
  }
  int width = 0;
  while (top != 0) {
    ++width;
    top >>= 1;
  }
  if (bytes != nullptr) *bytes = topByte + 1;
  if (bits != nullptr) *bits = topByte < 0 ? 0 : 8 * topByte + width;
}

}  // namespace qz
