#pragma once
// Plain zero-terminated text helpers: lengths, comparison, bounded copies and
// malloc'd duplicates.
#include <cstddef>
#include <cstdint>

namespace qz {

// Characters before the terminating zero (0 for null).
size_t WideTextLength(const char16_t* text);
size_t NarrowTextLength(const char* text);
// Ordinal comparison by 16-bit code unit: -1, 0, 1 (null compares as "").
int WideCompare(const char16_t* a, const char16_t* b);

// Copies at most capacity - 1 characters of src (n = -1: the whole text, else at
// most n and never past a zero) and always zero-terminates; answers the number
// copied; nothing for capacity 0 or a null dst.
size_t CopyTextBounded(char16_t* dst, size_t capacity, const char16_t* src, int64_t n);
// The same behind the text already in dst, within the same capacity.
size_t AppendTextBounded(char16_t* dst, size_t capacity, const char16_t* src, int64_t n);
// Characters before the first zero, at most n (0 for null).
size_t CountCharsBounded(const char16_t* text, size_t n);
// malloc'd copies; null for a null text or when malloc fails.
char16_t* DuplicateText(const char16_t* text);
char* DuplicateNarrowText(const char* text);
// At most 4 bytes of a narrow text into dst (room for 5), zero-terminated;
// answers the count.
size_t CopyNarrowPrefix4(char* dst, const char* text);

}  // namespace qz
