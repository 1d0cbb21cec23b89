// Plain zero-terminated text helpers.
#include "foundation/text/BoundedText.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace qz {

size_t WideTextLength(const char16_t* text) { return text ? std::char_traits<char16_t>::length(text) : 0; }

size_t NarrowTextLength(const char* text) { return text ? std::strlen(text) : 0; }

// Orders by the numeric value of the 16-bit units, without any locale. Null counts as empty, and a
// prefix sorts first because its terminator is the smaller unit.
int WideCompare(const char16_t* a, const char16_t* b) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

// Capacity includes the terminator, and a negative n means up to the source's own end. With
// capacity 4, "Hello" and n of -1 give "Hel" and the answer 3.
size_t CopyTextBounded(char16_t* dst, size_t capacity, const char16_t* src, int64_t n) {
  if (!dst || capacity == 0) return 0;
  size_t limit = capacity - 1;
  if (n >= 0 && static_cast<uint64_t>(n) < limit) limit = static_cast<size_t>(n);
  size_t count = 0;
  if (src)
    while (count < limit && src[count]) ++count;
  // The source may overlap the destination, which memcpy would not allow.
  if (count) std::memmove(dst, src, count * sizeof(char16_t));
  dst[count] = 0;
  return count;
}

size_t AppendTextBounded(char16_t* dst, size_t capacity, const char16_t* src, int64_t n) {
  if (!dst || capacity == 0) return 0;
  // Stops at the last slot even if no terminator is found, so at least one unit is left for the
  // copy. With "ab" in 5 units, "wxyz" adds "wx" and the answer is 2, not the total.
  size_t used = CountCharsBounded(dst, capacity - 1);
  return CopyTextBounded(dst + used, capacity - used, src, n);
}

size_t CountCharsBounded(const char16_t* text, size_t n) {
  if (!text) return 0;
  size_t count = 0;
  while (count < n && text[count]) ++count;
  return count;
}

char16_t* DuplicateText(const char16_t* text) {
  if (!text) return nullptr;
  size_t bytes = (WideTextLength(text) + 1) * sizeof(char16_t);
  auto* copy = static_cast<char16_t*>(std::malloc(bytes));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

char* DuplicateNarrowText(const char* text) {
  if (!text) return nullptr;
  size_t bytes = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(std::malloc(bytes));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

// The destination needs room for five bytes: four characters and the terminator.
size_t CopyNarrowPrefix4(char* dst, const char* text) {
  if (!dst) return 0;
  size_t count = 0;
  if (text)
    while (count < 4 && text[count]) {
      dst[count] = text[count];
      ++count;
    }
  dst[count] = 0;
  return count;
}

}  // namespace qz
