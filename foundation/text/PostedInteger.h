#pragma once
// The one reader of the numbers a browser or a client posts as text: an integer is the
// whole text's decimal digits, after a '-' only where the range goes below 0, so that
// "1.9", "1e308", "+1" or "2 " never stand for another number; a real is written as a
// browser's script writes it; a value outside the range is refused, never wrapped or
// cut.
#include <cstdint>
#include <string_view>

namespace qz {

// The integer the whole text writes, within [least, most]. False, with out unchanged,
// for an empty text, any other character (a sign where none is allowed, a point, an
// exponent, a blank) and a value outside the range.
[[nodiscard]] bool ParsePostedIntegerInRange(std::string_view text, int64_t least, int64_t most, int64_t& out);

// The unsigned value of a text of decimal digits only, no greater than limit; false
// for anything else.
[[nodiscard]] bool ParsePostedDigits(std::string_view text, uint64_t limit, uint64_t& out);

// The real number the whole text writes, within [least, most], in the form a browser's
// script writes numbers: an optional '-', decimal digits, optionally a point and more
// digits, optionally an exponent ('e' or 'E', an optional sign, digits). False, with out
// unchanged, for anything else (a blank, a '+' in front, a point without a digit on
// each side, "Infinity", "NaN", a hexadecimal form) and for a value outside the range.
[[nodiscard]] bool ParsePostedRealInRange(std::string_view text, double least, double most, double& out);

}  // namespace qz
