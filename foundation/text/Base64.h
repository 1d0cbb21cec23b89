#pragma once
// Base64 with the standard alphabet and '=' padding, written without line
// breaks. Decoding refuses nothing: line breaks (CR, LF, CR LF) and spaces are
// skipped wherever they stand, also inside a group of four characters;
// characters outside the alphabet count as zero.
#include <cstddef>
#include <cstdint>

namespace qz {

// Encodes n bytes into a block of 4·⌈n/3⌉ + 1 bytes allocated with malloc, NUL
// terminated, which the caller frees. Answers the text's length (without the
// NUL), also stored in *outLength when given. When the block cannot be had,
// *outText is null and the answer is 0.
size_t Base64EncodeAlloc(const void* bytes, size_t n, char** outText, size_t* outLength);

// The encoded length of n bytes.
constexpr size_t Base64EncodedLength(size_t n) { return 4 * ((n + 2) / 3); }
// Encodes n bytes into `text`, which has room for Base64EncodedLength(n) characters
// (no NUL is written); answers that length.
size_t Base64EncodeTo(const void* bytes, size_t n, char* text);

// Decodes n characters into a block of (⌊n/4⌋ + (n mod 4 ≠ 0 ? 1 : 0)) · 3 + 1
// bytes allocated with malloc, NUL terminated after the decoded bytes, which the
// caller frees. Answers the decoded length, also stored in *outLength when given.
// When the block cannot be had, *outBytes is null and the answer is 0.
size_t Base64DecodeAlloc(const char* text, size_t n, uint8_t** outBytes, size_t* outLength);

}  // namespace qz
