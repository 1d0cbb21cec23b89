#pragma once
// A bounded formatter with the conversions of the Windows wvsprintfA: flags '-', '0'
// and '#', a width and a precision written as numbers, the size prefixes h, l and I64,
// the types c, C, d, i, u, x, X, s and S, and "%%". There are no floating-point
// conversions: an unknown type character is written as it stands and takes no
// argument. "C", "S", "lc" and "ls" take UTF-16 characters, converted to code page
// 1252. A null text argument is written as "(null)".
#include <cstdarg>
#include <cstddef>

namespace qz::bridge {

// The longest text the Windows formatter produces.
inline constexpr size_t kWindowsFormatLimit = 1024;

// Formats into `out`, writing at most `capacity` bytes with the NUL (capacity > 0),
// and never more than kWindowsFormatLimit characters. Answers the characters written.
size_t FormatWindowsV(char* out, size_t capacity, const char* format, va_list arguments);

}  // namespace qz::bridge
