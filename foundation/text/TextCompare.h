#pragma once
// Locale-aware comparison and mapping of texts through the string service
// (HostStringService.h), with the module's own option handling around it.
#include <cstdint>

#include "foundation/text/HostStringService.h"

namespace qz {

class CRefString;

// Option flags of CompareWithOptions.
inline constexpr uint32_t kCmpTrim = 0x1;            // trim blanks on both sides first
inline constexpr uint32_t kCmpLocale = 0x8;          // through the locale (else ordinal)
inline constexpr uint32_t kCmpNatural = 0x80;        // numbers inside the texts by value
inline constexpr uint32_t kCmpRemoveBlanks = 0x100;  // remove every blank first
inline constexpr uint32_t kCmpHandOn = 0x80000000;   // handed on to the locale comparison
// 0x2, 0x4, 0x10, 0x20 and 0x40 select the mapping mode (CompareMappingMode).

// Locale 1024 (or, with kStrLocaleOfText, the service's locale of the text).
int32_t CompareTexts(const char16_t* text1, const char16_t* text2, uint32_t flags);
// At most n characters of each text (stopping at a zero), locale 1024 or the
// locale of text 2; answers -1, 0, 1.
int32_t CompareTextsN(const char16_t* text1, const char16_t* text2, int32_t n, uint32_t flags);
// Pieces of texts: locale 1024 (or that of text 1), flags plus kStrPieces.
int32_t CompareTextsLocale(const char16_t* text1, int32_t length1, const char16_t* text2, int32_t length2,
                           uint32_t flags);
int32_t CompareCharsLocale(char16_t c1, char16_t c2, uint32_t flags);
// Locale 1024, case and accents ignored.
int32_t CompareCharsNoCase(char16_t c1, char16_t c2);
// Narrow texts, locale 1024, flags 0x40000003.
int32_t CompareNarrowLoose(const char* text1, const char* text2);
// Narrow names: 0 ordinal by unsigned byte (-1, 0, 1); 1 case-insensitive
// (code page 1252); 2 text 1 starts with text 2; 3 CompareNarrowLoose; other
// modes answer 0. Null texts count as "".
int32_t CompareNamesByMode(int32_t mode, const char* text1, const char* text2);
// Leading and trailing U+0020 ignored, then character by character without case
// and accents; the first difference decides, then the shorter sorts first.
int32_t CompareLoose(const CRefString& string1, const CRefString& string2);
// Texts in runs: digit runs by value (an equal value with extra leading zeros
// sorts first), other runs as texts. Flag kStrPieces compares through the
// locale (kStrLocaleOfText passes on), else bytewise over the UTF-16LE form.
int32_t CompareNatural(const char16_t* text1, int32_t length1, const char16_t* text2, int32_t length2,
                       uint32_t flags);
// The mapping mode selected by the option flags (0: no mapping).
uint32_t CompareMappingMode(uint32_t flags);
// Prepares both texts (trim, map, remove blanks) and compares them ordinally,
// naturally or through the locale, as the option flags say. Length -1 measures.
int32_t CompareWithOptions(const char16_t* text1, int32_t length1, const char16_t* text2, int32_t length2,
                           uint32_t flags);

// Every character replaced by its character mapping with mode 1.
void FoldCaseInPlace(char16_t* text);
// First occurrence of `searched` in `text`, characters compared after mapping
// with locale 1036 and flags 1; null when absent. An empty searched text is
// found at the start.
const char16_t* FindTextNoCase(const char16_t* text, const char16_t* searched);
// Maps `length` characters into output (room for `length`), locale 1036 or the
// locale of the text (kStrLocaleOfText); answers the service's count.
int32_t MapTextWithLocale(uint32_t flags, const char16_t* input, int32_t length, char16_t* output);
// Maps the string in place (copy on write first) and cuts it to the answered
// length; a failed mapping (answer 0) leaves the text. Answers 0 or the string
// operation's error code.
[[nodiscard]] int32_t MapTextInPlace(CRefString& string, uint32_t flags);
// One character / narrow byte / narrow text mapped with locale 1036 (the narrow
// byte with flags 2, the narrow text with flags 3); answer the count written.
int32_t MapChar(char16_t c, uint32_t flags, char16_t* out);
int32_t MapNarrowChar(char c, char* out);
int32_t MapNarrowText(char* output, int32_t length, const char* input);

// Removes trailing (and leading) white space (iswspace) in place.
void TrimWhiteRight(char16_t* text);
void TrimWhite(char16_t* text);

}  // namespace qz
