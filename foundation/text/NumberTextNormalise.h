#pragma once
// Number text normalisation for the numeric input masks: a number text that may be
// in exponent notation ("1.5E+3", "-2,5e-2") becomes plain decimal notation,
// optionally rounded to a number of decimals, with "." or "," as the separator.
//
// The working text holds at most 80 characters and the exponent part at most 9
// characters after its letter; a longer text is refused (false, text unchanged).
// The result replaces the caller's text only when it fits the caller's capacity
// (in characters, terminator included): the plain form of "1E+20" is longer than
// the text itself.
#include <cstddef>
#include <cstdint>

namespace qz {

inline constexpr size_t kNumberWorkLength = 80;
inline constexpr size_t kNumberExponentLength = 9;

// decimals -1 keeps the decimals as they come. False (text unchanged) for a null
// text, a text or exponent part above the limits, or a result that does not fit.
[[nodiscard]] bool NormalizeNumberText(char16_t* text, size_t capacity, int32_t decimals);

// Companion operations on zero-terminated texts.
// Removes leading and trailing spaces in place.
void TrimSpaces(char16_t* text);
// Adds 1 to the decimal digits that end just before `end`, from right to left: a
// "9" becomes "0" and the carry moves on, passing over non-digit characters.
// Answers the index (from start) of the first digit that still carries, i.e. where
// a "1" must be inserted, or -1 when the carry was absorbed.
int32_t IncrementDigits(char16_t* start, char16_t* end);
// Inserts c at index (appends when index is at or past the end); false when the
// text and its terminator would not fit in capacity characters.
[[nodiscard]] bool InsertChar(char16_t* text, size_t capacity, size_t index, char16_t c);
// Removes the character at index when it exists.
void DeleteChar(char16_t* text, size_t index);

}  // namespace qz
