#include "foundation/containers/BufferSearch.h"

#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "foundation/strings/RefBuffer.h"

namespace qz {

namespace {

int32_t FindIn(const uint8_t* data, int32_t length, const uint8_t* pattern, int32_t n, int32_t from) {
  if (n <= 0 || from < 0 || from > length || length - from < n) return -1;
  const uint8_t* at = data + from;
  const uint8_t* last = data + (length - n);
  while (at <= last) {
    const void* hit = std::memchr(at, pattern[0], static_cast<size_t>(last - at) + 1);
    if (hit == nullptr) return -1;
    at = static_cast<const uint8_t*>(hit);
    if (std::memcmp(at, pattern, static_cast<size_t>(n)) == 0) return static_cast<int32_t>(at - data);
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
  if (replacement == nullptr) m = 0;
  const uint8_t* data = buffer.GetBytes();
  const int32_t length = buffer.GetLength();
  const auto* needle = static_cast<const uint8_t*>(pattern);
  std::vector<int32_t> hits;
  for (int32_t at = FindIn(data, length, needle, n, 0); at >= 0; at = FindIn(data, length, needle, n, at + n))
    hits.push_back(at);
  if (hits.empty()) return 0;
  const int64_t resultLength =
      static_cast<int64_t>(length) + static_cast<int64_t>(hits.size()) * (static_cast<int64_t>(m) - n);
  if (resultLength > std::numeric_limits<int32_t>::max() / 2) throw std::bad_alloc();
  if (resultLength == 0) {
    buffer.Empty();
    return static_cast<int32_t>(hits.size());
  }
  std::vector<uint8_t> result(static_cast<size_t>(resultLength));
  size_t out = 0;
  int32_t copied = 0;
  for (int32_t hit : hits) {
    std::memcpy(result.data() + out, data + copied, static_cast<size_t>(hit - copied));
    out += static_cast<size_t>(hit - copied);
    if (m > 0) std::memcpy(result.data() + out, replacement, static_cast<size_t>(m));
    out += static_cast<size_t>(m);
    copied = hit + n;
  }
  std::memcpy(result.data() + out, data + copied, static_cast<size_t>(length - copied));
  CRefBuffer fresh;
  const int32_t code = fresh.Assign(reinterpret_cast<const char*>(result.data()), static_cast<int32_t>(resultLength));
  if (code != 0) throw std::bad_alloc();
  fresh.SetFlags(buffer.GetFlags());
  buffer = std::move(fresh);
  return static_cast<int32_t>(hits.size());
}

}  // namespace qz
