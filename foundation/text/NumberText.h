#pragma once
// Number texts. Every writer is bounded: it writes at most capacity - 1
// characters and a zero, and answers the full length of the number text
// (0 when capacity is too small for anything). 21 characters always suffice for
// decimal 64-bit values, 65 for radix 2.
#include <cstddef>
#include <cstdint>

namespace qz {

size_t Int64ToText(char16_t* out, size_t capacity, int64_t value);
size_t UInt64ToText(char16_t* out, size_t capacity, uint64_t value);
size_t Int64ToNarrowText(char* out, size_t capacity, int64_t value);
// Digits 0-9 then lower-case letters; radix 2 to 36 (any other radix writes "").
size_t UInt64ToNarrowText(char* out, size_t capacity, uint32_t radix, uint64_t value);
// Decimal text of a signed 32-bit value.
size_t Int32ToText(char16_t* out, size_t capacity, int32_t value);

// TextToDouble: white space, an optional sign, then a decimal number in which
// "d"/"D" may stand for the exponent "E". A text starting with a letter, a zero
// character or "0x" is refused: 0.0 with *end at the start of the text. *end
// (when given) is set behind the parsed number.
double TextToDouble(const char16_t* text, const char16_t** end);
// Its narrow preparation step: the part of the text a number can span, with the
// first "d"/"D" turned into "E", written bounded into out; answers its length.
size_t NarrowTextToDoubleForm(const char16_t* text, char* out, size_t capacity);

}  // namespace qz
