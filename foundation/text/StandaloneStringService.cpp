/*
 * Compares and maps texts character by character with the code page 1252 tables, ignoring the
 * locale arguments. A comparison measures both texts, folds each pair of characters by the flags
 * and lets the first difference decide, or else the length. Mapping writes one character for each
 * one read, so a text keeps its length unless the output is too small.
 */
#include "foundation/text/StandaloneStringService.h"

#include <algorithm>
#include <cstring>

#include "foundation/text/CaseTables1252.h"

namespace qz {

namespace {

int32_t Measure(const char16_t* text, int32_t length) {
  // A null text counts as empty even with a positive length, so the comparison loops do not read
  // through it.
  if (text == nullptr) return 0;
  if (length >= 0) return length;
  int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

int32_t MeasureNarrow(const char* text, int32_t length) {
  if (text == nullptr) return 0;
  if (length >= 0) return length;
  return static_cast<int32_t>(std::strlen(text));
}

// The bytes of a narrow text as folded code page 1252 bytes.
uint8_t FoldByte(uint8_t c, uint32_t flags) {
  if (flags & kStrIgnoreAccents) c = BaseLetter1252(c);
  if (flags & kStrIgnoreCase) c = UpperCase1252(c);
  return c;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

CStandaloneStringService& CStandaloneStringService::Instance() {
  // Constructed on the first call; the language makes that initialisation thread-safe.
  static CStandaloneStringService service;
  return service;
}

char16_t CStandaloneStringService::FoldForCompare(char16_t c, uint32_t flags) {
  if (flags & kStrIgnoreAccents) c = BaseLetterWide(c);
  if (flags & kStrIgnoreCase) c = UpperCaseWide(c);
  return c;
}

char16_t CStandaloneStringService::MapCharacter(char16_t c, uint32_t flags) {
  if (flags & 0x2) c = BaseLetterWide(c);
  if (flags & 0x1) c = UpperCaseWide(c);
  // Applied last, so lower case wins when both case bits are set.
  if (flags & 0x100) c = LowerCaseWide(c);
  return c;
}

int32_t CStandaloneStringService::GetLocaleOfText(const char16_t* text) {
  (void)text;
  return kLocaleUserDefault;
}

int32_t CStandaloneStringService::CompareInTextLocale(uint32_t flags, const char16_t* text1, int32_t length1,
                                                      const char16_t* text2, int32_t length2) {
  return Compare(kLocaleUserDefault, flags, text1, length1, text2, length2);
}

int32_t CStandaloneStringService::Compare(int32_t locale, uint32_t flags, const char16_t* text1,
                                          int32_t length1, const char16_t* text2, int32_t length2) {
  (void)locale;
  int32_t n1 = Measure(text1, length1);
  int32_t n2 = Measure(text2, length2);
  int32_t n = std::min(n1, n2);
  for (int32_t i = 0; i < n; ++i) {
    // Ignoring case folds to upper case, which affects the order of signs between the two
    // alphabets: "_" (0x5F) sorts after "a", folded to 0x41, whereas CompareNoCase1252 puts it
    // before.
    char16_t a = FoldForCompare(text1[i], flags);
    char16_t b = FoldForCompare(text2[i], flags);
    if (a != b) return a < b ? -1 : 1;
  }
  // Reached when the shorter text is a prefix of the other after folding: "Ab" against "aBc"
  // without case gives 2 - 3, so -1.
  return Sign(n1 - n2);
}

int32_t CStandaloneStringService::CompareNarrow(int32_t locale, uint32_t flags, const char* text1,
                                                int32_t length1, const char* text2, int32_t length2) {
  (void)locale;
  int32_t n1 = MeasureNarrow(text1, length1);
  int32_t n2 = MeasureNarrow(text2, length2);
  int32_t n = std::min(n1, n2);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t a = FoldByte(static_cast<uint8_t>(text1[i]), flags);
    uint8_t b = FoldByte(static_cast<uint8_t>(text2[i]), flags);
    // Orders by byte value, which can differ from the wide comparison: Š (0x8A) sorts before É
    // (0xC9) here, but U+0160 sorts after U+00C9 there.
    if (a != b) return a < b ? -1 : 1;
  }
  return Sign(n1 - n2);
}

int32_t CStandaloneStringService::MapChars(uint32_t mode, char16_t* output, int32_t outputCapacity,
                                           const char16_t* input, int32_t inputLength) {
  // A negative capacity counts as 0. With length -1 the terminator is not included, so the caller
  // must go by the answered count.
  int32_t n = std::min(Measure(input, inputLength), std::max(outputCapacity, 0));
  for (int32_t i = 0; i < n; ++i) output[i] = MapCharacter(input[i], mode);
  return n;
}

int32_t CStandaloneStringService::MapText(int32_t locale, uint32_t flags, const char16_t* input,
                                          int32_t inputLength, char16_t* output, int32_t outputLength) {
  (void)locale;
  // -1 maps the terminating zero too.
  int32_t n = inputLength < 0 ? Measure(input, -1) + 1 : inputLength;
  // Returns before output is touched. "abc" with length -1 answers 4, the room needed with its
  // zero.
  if (outputLength == 0) return n;  // size query
  // A shorter output cuts the text without adding a terminator: "abc" into 3 characters leaves no
  // zero.
  n = std::min(n, outputLength);
  for (int32_t i = 0; i < n; ++i) output[i] = MapCharacter(input[i], flags);
  return n;
}

int32_t CStandaloneStringService::MapNarrowText(int32_t locale, uint32_t flags, char* output,
                                                int32_t outputLength, const char* input, int32_t inputLength) {
  (void)locale;
  // Counts as MapText does, with the terminating zero included for a length of -1.
  int32_t n = inputLength < 0 ? MeasureNarrow(input, -1) + 1 : inputLength;
  if (outputLength == 0) return n;
  n = std::min(n, outputLength);
  for (int32_t i = 0; i < n; ++i) {
    auto c = static_cast<uint8_t>(input[i]);
    // Keeps the order of MapCharacter, so a narrow and a wide text map alike under the same flags.
    if (flags & 0x2) c = BaseLetter1252(c);
    if (flags & 0x1) c = UpperCase1252(c);
    if (flags & 0x100) c = LowerCase1252(c);
    output[i] = static_cast<char>(c);
  }
  return n;
}

}  // namespace qz
