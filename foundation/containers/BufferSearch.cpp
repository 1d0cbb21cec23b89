/*
 * Finds a byte pattern in a CRefBuffer and replaces its occurrences. FindBytes searches the raw
 * bytes through FindIn, while ReplaceAllBytes leaves the rewriting to the buffer and hands its
 * status to RequireRefOk.
 */
#include "foundation/containers/BufferSearch.h"

#include <cstring>
#include <new>

#include "foundation/strings/RefBuffer.h"

namespace qz {

namespace {

int32_t FindIn(const uint8_t* data, int32_t length, const uint8_t* pattern, int32_t n, int32_t from) {
  if (n <= 0 || from < 0 || from > length || length - from < n) return -1;
  const uint8_t* at = data + from;
  // Last place where the pattern still fits: 10 bytes and n = 3 give offset 7, so memcmp stays
  // inside the data.
  const uint8_t* last = data + (length - n);
  while (at <= last) {
    const void* hit = std::memchr(at, pattern[0], static_cast<size_t>(last - at) + 1);
    if (hit == nullptr) return -1;
    at = static_cast<const uint8_t*>(hit);
    if (std::memcmp(at, pattern, static_cast<size_t>(n)) == 0) return static_cast<int32_t>(at - data);
    // Steps one byte, not n, so "aab" is found at offset 1 of "aaab".
    ++at;
  }
  return -1;
}

}  // namespace

int32_t FindBytes(const CRefBuffer& buffer, const void* pattern, int32_t n, int32_t from) {
  if (pattern == nullptr) return -1;
  return FindIn(buffer.GetBytes(), buffer.GetLength(), static_cast<const uint8_t*>(pattern), n, from);
}

int32_t ReplaceAllBytes(CRefBuffer& buffer, const void* pattern, int32_t n, const void* replacement, int32_t m) {
  if (pattern == nullptr || n <= 0) return 0;
  int32_t replaced = 0;
  RequireRefOk(
      buffer.ReplaceAll(static_cast<const char*>(pattern), n, static_cast<const char*>(replacement), m, &replaced));
  return replaced;
}

}  // namespace qz
