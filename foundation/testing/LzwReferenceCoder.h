#pragma once
// A straightforward LZW block coder written from the block format's rules, with a
// freshly cleared table and unbounded lookup probing for every compression: the
// codec's own coder must give the same bytes for every input. For tests and fuzz
// targets only.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qz::test {

// The rules the reference coder applied on its way, to show that inputs reach them all.
struct LzwReferenceStats {
  int addFailureResets = 0;
  int fullDictionaryChecks = 0;
  int ratioResets = 0;
  int maxWidth = 0;
};

inline std::vector<uint8_t> LzwReferenceCompress(const std::vector<uint8_t>& in, LzwReferenceStats* stats = nullptr) {
  LzwReferenceStats ignored;
  LzwReferenceStats& st = stats ? *stats : ignored;
  const size_t n = in.size();
  auto stored = [&] {
    std::vector<uint8_t> out{0, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    out.insert(out.end(), in.begin(), in.end());
    return out;
  };
  if (n < 20) return stored();
  std::vector<uint16_t> table(131072);
  std::vector<uint32_t> prefixOf(65536), byteOf(65536);
  uint32_t next = 258, width = 9, threshold = 512, bits = 0, count = 0;
  double best = 0, read = 0, written = 0;
  std::vector<uint8_t> out(11);
  auto reset = [&] {
    std::fill(table.begin(), table.end(), 0);
    next = 258, width = 9, threshold = 512, best = 0;
  };
  auto put = [&](uint32_t code) {
    bits |= code << count;
    count += width;
    while (count >= 8) out.push_back(uint8_t(bits)), bits >>= 8, count -= 8, written += 1;
  };
  auto slotAfter = [](uint32_t s, uint32_t k) { return ((s + 1019 + k) % 65536) * 2; };
  reset();
  size_t i = 0;
  while (i < n) {
    if (out.size() >= n + 3) break;
    uint32_t p = in[i++] + 1u;
    read += 1;
    while (i < n) {
      const uint32_t c = in[i];
      uint32_t s = ((c * 256 + p) * 2 + 1) & 0x1FFFF, found = 0;
      for (uint32_t k = 0; table[s] != 0; s = slotAfter(s, k++))
        if (prefixOf[table[s]] == p && byteOf[table[s]] == c) {
          found = table[s];
          break;
        }
      if (!found) break;
      p = found, ++i, read += 1;
    }
    put(p);
    const uint32_t c = i < n ? in[i] : 0x0F;
    if (next >= 65536) {
      ++st.fullDictionaryChecks;
      const double r = 1 - written / read;
      if (r > best) best = r;
      else if (best > r + std::max(0.2, 1 - best)) put(0), reset(), ++st.ratioResets;
      continue;
    }
    uint32_t s = ((c * 256 + p) * 2 + 1) & 0x1FFFF;
    bool added = false;
    for (uint32_t k = 0; k <= 10; s = slotAfter(s, k++)) {
      if (table[s] == 0) {
        table[s] = uint16_t(next), prefixOf[next] = p, byteOf[next] = c, ++next, added = true;
        if (width < 16 && next > threshold) threshold *= 2, ++width;
        break;
      }
    }
    if (!added) {
      if (width < 16 && next == threshold) ++width;
      put(0), reset(), ++st.addFailureResets;
    }
    st.maxWidth = std::max(st.maxWidth, int(width));
  }
  if (out.size() >= n + 3) return stored();
  put(257);
  if (count > 0) out.push_back(uint8_t(bits));
  const uint32_t m = uint32_t(out.size() - 11);
  const uint8_t header[11] = {4, uint8_t(m), uint8_t(m >> 8), uint8_t(m >> 16), uint8_t(m >> 24),
                              uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24), 0, 0};
  std::memcpy(out.data(), header, 11);
  return out;
}

}  // namespace qz::test
