#pragma once
// Whether a text is exactly one JSON value: valid UTF-8, one value with nothing but
// white space around it, nested no deeper than kMaxJsonCheckDepth. The image
// information cache stores only such texts, since it writes them unquoted into
// answers.
#include <cstddef>

namespace qz {

inline constexpr int kMaxJsonCheckDepth = 256;

bool IsSingleJsonValue(const char* text, size_t n);

}  // namespace qz
