#pragma once
// CompareWithOptions in two steps, for texts compared many times (sorting): each text
// is prepared once by the option flags (trimmed, mapped, blanks removed), and any two
// prepared texts then compare as CompareWithOptions compares the texts themselves.
#include <cstdint>
#include <string>

namespace qz {

// The text (its first `length` characters; -1: up to its terminator) as
// CompareWithOptions prepares it for these flags.
void PrepareForCompare(const char16_t* text, int32_t length, uint32_t flags, std::u16string& out);
// The comparison of two prepared texts (negative, 0 or positive).
int32_t ComparePrepared(const char16_t* prepared1, int32_t length1, const char16_t* prepared2, int32_t length2,
                        uint32_t flags);

}  // namespace qz
