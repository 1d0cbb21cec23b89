#pragma once
// Character tests shared by the masks' parsers and formatters.
#include <string_view>

#include "foundation/text/TextCompare.h"

namespace qz::masks {

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Equal texts, letters compared without case (the module's case tables).
inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && CompareCharsNoCase(a[i], b[i]) != 0) return false;
  }
  return true;
}

}  // namespace qz::masks
