// The CRefString operations of the file layer.
#include "foundation/strings/RefString.h"

namespace qz {

bool CRefString::StartsWith(const char16_t* text) const {
  if (text == nullptr || text[0] == 0) return true;
  const char16_t* own = GetText();
  int32_t length = GetLength();
  for (int32_t i = 0; text[i] != 0; ++i) {
    // The bounds test comes first, so a text longer than the string fails instead of reading on:
    // "abc" against "ab" stops at i = 2.
    if (i >= length || own[i] != text[i]) return false;
  }
  return true;
}

int32_t CRefString::ReplaceChar(char16_t from, char16_t to) {
  if (IsEmpty() || from == to) return 0;
  if (MakeUnique() != 0) return 0;
  // Fetched only after MakeUnique, which may have moved the text to a new block.
  char16_t* data = GetBuffer();
  int32_t length = GetLength();
  int32_t count = 0;
  for (int32_t i = 0; i < length && data[i] != 0; ++i) {
    if (data[i] == from) {
      data[i] = to;
      ++count;
    }
  }
  return count;
}

}  // namespace qz
