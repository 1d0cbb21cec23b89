#pragma once
// Search and replace of byte patterns in a CRefBuffer.
#include <cstdint>

namespace qz {

class CRefBuffer;

// Offset of the first occurrence of the n-byte pattern at or after `from`; -1
// when absent, when n <= 0 or when fewer than n bytes remain.
int32_t FindBytes(const CRefBuffer& buffer, const void* pattern, int32_t n, int32_t from);
// Replaces every non-overlapping occurrence of the n-byte pattern (scanning left
// to right, resuming after each match) by the m-byte replacement. The result is
// built in one new block of its exact length; a result of length 0 releases the
// buffer; a buffer without occurrences is left untouched. Answers the number
// of replacements (std::bad_alloc when the result cannot be allocated).
int32_t ReplaceAllBytes(CRefBuffer& buffer, const void* pattern, int32_t n, const void* replacement, int32_t m);

}  // namespace qz
