/*
 * Reads whole texts as numbers within a caller's range, checking the written form by hand before a
 * value is accepted. Signed integers pass their digits through the unsigned reader with a limit
 * taken from the range. The result is stored only after the last check, so a refusal leaves out
 * untouched.
 */
#include "foundation/text/PostedInteger.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qz {

bool ParsePostedDigits(std::string_view text, uint64_t limit, uint64_t& out) {
  if (text.empty()) return false;
  uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so n cannot overflow. With limit 255 and n 25, a 5 passes because
    // (255 - 5) / 10 is 25, while a 6 gives 24 and is refused. The first test keeps limit - digit
    // from wrapping.
    if (digit > limit || n > (limit - digit) / 10) return false;
    n = n * 10 + digit;
  }
  out = n;
  return true;
}

bool ParsePostedIntegerInRange(std::string_view text, int64_t least, int64_t most, int64_t& out) {
  if (least > most) return false;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) {
    if (least >= 0) return false;
    text.remove_prefix(1);
  }
  // The largest magnitude the range allows on that side (that of INT64_MIN included).
  const uint64_t limit =
      negative ? 0 - static_cast<uint64_t>(least) : static_cast<uint64_t>(std::max<int64_t>(most, 0));
  uint64_t magnitude = 0;
  if (!ParsePostedDigits(text, limit, magnitude)) return false;
  const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  // The limit bounds one side only: for the range 10 to 20, "5" gets this far and is refused here.
  if (value < least || value > most) return false;
  out = value;
  return true;
}

bool ParsePostedRealInRange(std::string_view text, double least, double most, double& out) {
  // The form first: from_chars would also take "inf", "nan", ".5" and "5.".
  size_t at = 0;
  const auto digits = [&] {
    const size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > from;
  };
  if (at < text.size() && text[at] == '-') ++at;
  if (!digits()) return false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!digits()) return false;
  }
  if (at != text.size()) return false;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
  // Written as a negation so that a NaN bound refuses the value too.
  if (!(value >= least && value <= most)) return false;
  out = value;
  return true;
}

}  // namespace qz
