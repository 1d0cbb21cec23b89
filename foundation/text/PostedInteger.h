#pragma once
// The one reader of the integers a browser or a client posts as text: the whole text is
// its decimal digits, after a '-' only where the range goes below 0, so that "1.9",
// "1e308", "+1" or "2 " never stand for another number, and a value outside the range
// is refused, never wrapped or cut.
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

}  // namespace qz
