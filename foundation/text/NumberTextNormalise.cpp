/*
 * Rewrites a number text in plain decimal notation by editing a local copy in numbered steps: the
 * exponent is cut off and applied by moving the separator, then decimals are rounded or padded,
 * and superfluous signs and zeros go. The order matters, because rounding needs the final place of
 * the separator and the zero checks need the rounded digits. The caller's text is overwritten in
 * the last step alone, so each earlier refusal leaves it as it was.
 */
#include "foundation/text/NumberTextNormalise.h"

#include <cstring>

namespace qz {

namespace {

size_t Length(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Index of the first c in text, or npos.
constexpr size_t kNone = size_t(-1);
size_t Find(const char16_t* text, char16_t c) {
  for (size_t i = 0; text[i] != 0; ++i)
    if (text[i] == c) return i;
  return kNone;
}

// "." first, else ",".
size_t FindSeparator(const char16_t* text) {
  // A "." wins even when a "," comes earlier: in "1,234.5" the answer is index 5.
  const size_t dot = Find(text, u'.');
  return dot != kNone ? dot : Find(text, u',');
}

// Runtime-library integer reading: white space, an optional sign, digits, stopping
// at the first other character. At most 9 characters reach it, so no overflow.
int32_t ReadExponent(const char16_t* text) {
  size_t i = 0;
  while (text[i] == u' ' || text[i] == u'\t') ++i;
  bool negative = false;
  // Compares the sign first and then steps past it. Without digits the result is 0, so "2E" keeps
  // its value.
  if (text[i] == u'+' || text[i] == u'-') negative = text[i++] == u'-';
  int32_t value = 0;
  while (IsDigit(text[i])) value = value * 10 + (text[i++] - u'0');
  return negative ? -value : value;
}

void RemoveTrailingZeros(char16_t* text) {
  // Callers first make sure that a separator is present; without one, "100" would shrink to "1".
  size_t n = Length(text);
  while (n > 0 && text[n - 1] == u'0') text[--n] = 0;
}

constexpr size_t kWorkCapacity = kNumberWorkLength + 1;

}  // namespace

void TrimSpaces(char16_t* text) {
  if (text == nullptr) return;
  size_t n = Length(text);
  while (n > 0 && text[n - 1] == u' ') text[--n] = 0;
  size_t start = 0;
  while (text[start] == u' ') ++start;
  if (start > 0) std::memmove(text, text + start, (n - start + 1) * sizeof(char16_t));
}

int32_t IncrementDigits(char16_t* start, char16_t* end) {
  int32_t carryAt = -1;
  for (char16_t* p = end; p > start;) {
    --p;
    if (!IsDigit(*p)) continue;
    if (*p != u'9') {
      ++*p;
      return -1;
    }
    *p = u'0';
    // Remembers the leftmost digit turned to 0 so far; it is the answer if no digit below 9
    // follows to its left.
    carryAt = int32_t(p - start);
  }
  return carryAt;
}

bool InsertChar(char16_t* text, size_t capacity, size_t index, char16_t c) {
  const size_t n = Length(text);
  // Room is needed for the present text, the new character and the terminator.
  if (n + 2 > capacity) return false;
  if (index > n) index = n;
  std::memmove(text + index + 1, text + index, (n - index + 1) * sizeof(char16_t));
  text[index] = c;
  return true;
}

void DeleteChar(char16_t* text, size_t index) {
  const size_t n = Length(text);
  if (index >= n) return;
  // The count covers the characters behind index and the terminator.
  std::memmove(text + index, text + index + 1, (n - index) * sizeof(char16_t));
}

bool NormalizeNumberText(char16_t* text, size_t capacity, int32_t decimals) {
  if (text == nullptr || capacity == 0) return false;
  const size_t inputLength = Length(text);
  if (inputLength > kNumberWorkLength) return false;
  char16_t work[kWorkCapacity];
  std::memcpy(work, text, (inputLength + 1) * sizeof(char16_t));
  TrimSpaces(work);

  // 2. The exponent part.
  bool hasExponent = false;
  int32_t exponent = 0;
  for (size_t i = 0; work[i] != 0; ++i) {
    if (work[i] == u'E' || work[i] == u'e') {
      // The limit keeps the exponent at 999999999 or less, which fits int32_t.
      if (Length(work + i + 1) > kNumberExponentLength) return false;
      hasExponent = true;
      exponent = ReadExponent(work + i + 1);
      work[i] = 0;
      break;
    }
  }
  // 3. A leading "+".
  if (work[0] == u'+') DeleteChar(work, 0);

  // 4. Move the point by the exponent.
  if (hasExponent) {
    // From here point holds the separator's index while work holds bare digits. The separator
    // comes back as ".", so a "," does not survive an exponent.
    size_t point = FindSeparator(work);
    if (point == kNone)
      point = Length(work);
    else
      DeleteChar(work, point);
    const size_t digitsStart = work[0] == u'-' ? 1 : 0;
    const int32_t steps = exponent < 0 ? -exponent : exponent;
    // "1.5E+3" starts as "15" with point 1 and grows to "1500" with point 4, the end, so no "." is
    // put back. "-2,5e-2" starts as "-25" with point 2; two zeros go in behind the sign, giving
    // "-0025" and then "-0.025".
    for (int32_t k = 0; k < steps && Length(work) < 50; ++k) {
      if (exponent < 0) {
        if (point > digitsStart + 1)
          --point;
        else if (!InsertChar(work, kWorkCapacity, digitsStart, u'0'))
          return false;
      } else {
        if (point >= Length(work) && !InsertChar(work, kWorkCapacity, point, u'0')) return false;
        ++point;
      }
    }
    if (point < Length(work) && !InsertChar(work, kWorkCapacity, point, u'.')) return false;
  }

  // 5. Round or pad to the decimals.
  if (decimals != -1) {
    size_t separator = kNone;
    for (size_t i = 0; work[i] != 0; ++i)
      if (work[i] == u'.' || work[i] == u',') {
        separator = i;
        break;
      }
    if (separator != kNone) {
      size_t count = 0;
      while (IsDigit(work[separator + 1 + count])) ++count;
      if (count == 0) {
        DeleteChar(work, separator);
      } else if (decimals >= 0 && count > size_t(decimals)) {
        const size_t cut = separator + 1 + size_t(decimals);
        // The first dropped digit decides, and the sign plays no part, so halves move away from
        // zero: "-2.5" with 0 decimals becomes "-3".
        const bool roundUp = work[cut] >= u'5';
        work[cut] = 0;
        if (roundUp) {
          // For "9.996" with 2 decimals, cut is 4 and "9.99" turns into "0.00" with the carry at
          // index 0; the inserted "1" makes "10.00", which step 8 shortens to "10".
          const int32_t carryAt = IncrementDigits(work, work + cut);
          if (carryAt >= 0 && !InsertChar(work, kWorkCapacity, size_t(carryAt), u'1')) return false;
        }
        const size_t n = Length(work);
        if (n > 0 && (work[n - 1] == u'.' || work[n - 1] == u',')) work[n - 1] = 0;
      } else {
        // Zeros added behind a "," stay, so "1,5" with 3 decimals gives "1,500"; behind a "." step
        // 8 takes them off again.
        for (size_t k = count; k < size_t(decimals); ++k)
          if (!InsertChar(work, kWorkCapacity, Length(work), u'0')) return false;
      }
    } else if (decimals > 0) {
      if (!InsertChar(work, kWorkCapacity, Length(work), u'.')) return false;
      for (int32_t k = 0; k < decimals; ++k)
        if (!InsertChar(work, kWorkCapacity, Length(work), u'0')) return false;
    }
  } else if (FindSeparator(work) != kNone) {
    // 6. Trailing zeros of the decimals, then a separator left last.
    RemoveTrailingZeros(work);
    const size_t n = Length(work);
    if (n > 0 && (work[n - 1] == u'.' || work[n - 1] == u',')) work[n - 1] = 0;
  }

  // 7. No negative zero.
  if (work[0] == u'-') {
    // Runs after rounding, which can itself produce a zero: "-0.004" with 2 decimals is "-0.00" by
    // now and ends as "0".
    bool nonZero = false;
    for (size_t i = 0; work[i] != 0; ++i)
      if (work[i] >= u'1' && work[i] <= u'9') nonZero = true;
    if (!nonZero) DeleteChar(work, 0);
  }

  // 8. With ".", no trailing zeros and no final ".".
  if (Find(work, u'.') != kNone) {
    RemoveTrailingZeros(work);
    const size_t n = Length(work);
    if (n > 0 && work[n - 1] == u'.') work[n - 1] = 0;
  }

  // 9. Back over the caller's text.
  const size_t n = Length(work);
  // "1E+20" has become 21 digits and needs a capacity of 22.
  if (n + 1 > capacity) return false;
  std::memcpy(text, work, (n + 1) * sizeof(char16_t));
  return true;
}

}  // namespace qz
