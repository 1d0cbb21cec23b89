#pragma once
// The project's printf-style formatter, always bounded: it answers the full
// length of the result and writes at most capacity - 1 characters plus a zero,
// so callers measure (capacity 0) and then write.
//
// Directives: %[flags][width][.precision][size]type
//   flags      - + space 0 #
//   width, precision   a decimal number or * (an int argument)
//   size       h, l (32-bit, as on the host platform), ll, I64 (64-bit), I32,
//              I, z (pointer-sized); F, L, N are read and ignored
//   types      d i u x X o   integers          c C  characters
//              s  text of the format's own width (char16_t* in a wide format,
//                 char* in a narrow one), S  text of the other width,
//                 converted through code page 1252 ('?' where a character
//                 has no byte); C likewise for a character; with "h" a c or
//                 s directive is narrow, with "l" wide, in either format
//              p  pointer (upper-case hex, pointer-width digits)
//              e E f F g G a A   double
//              n  consumes its pointer, writes nothing
//              %% a percent sign
// A null text prints "(null)". An unknown type character is copied as is.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace qz {

// Wide formatting: answers the length of the complete result.
size_t FormatWideV(char16_t* out, size_t capacity, const char16_t* format, va_list args);
size_t FormatWide(char16_t* out, size_t capacity, const char16_t* format, ...);
// Narrow formatting (%s narrow, %S wide).
size_t FormatNarrowV(char* out, size_t capacity, const char* format, va_list args);
size_t FormatNarrow(char* out, size_t capacity, const char* format, ...);

// Upper bounds of a formatted length, as older callers size their buffers:
// a plain character counts 2 (wide) or 1 (narrow), "%s" the text length, an
// integer or pointer max(width + precision, 32), a double max(width +
// precision, 512). The arguments are read from a copy of `args`.
size_t EstimateFormatLength(const char16_t* format, va_list args);
size_t EstimateFormatLengthNarrow(const char* format, va_list args);

}  // namespace qz
