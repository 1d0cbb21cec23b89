#pragma once
// A straightforward LZW block coder written from the block format's rules, with a
// freshly cleared table and unbounded lookup probing for every compression: the
// codec's own coder must give the same bytes for every input. Beside it a decoder
// of code streams that follows prefix links one code at a time, with the codec's
// checks: the codec's decoder must give the same answer and bytes for every stream.
// For tests and fuzz targets only.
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

// Decodes the m code bytes at `codes` into *plain for a block that announces n plain
// bytes; answers n, or -1 for a damaged stream (*plain then holds what the codes
// produced before the damage, cut at n). Codes are read least significant bit first;
// where fewer bits than the width remain, the code is those left. The first code of
// a dictionary must be a single byte; a code above the next one is damaged; the
// stream must produce n bytes (the last string cut there), after which only resets,
// then the end code and the zero bits of its last byte, or zero bits alone may follow.
inline int64_t LzwReferenceDecodeCodes(const uint8_t* codes, size_t m, uint32_t n, std::vector<uint8_t>* plain) {
  plain->clear();
  const size_t total = m * 8;
  size_t bit = 0;
  auto read = [&](uint32_t width) {
    uint32_t code = 0;
    for (uint32_t i = 0; i < width && bit < total; ++i, ++bit) code |= uint32_t((codes[bit / 8] >> (bit % 8)) & 1) << i;
    return code;
  };
  auto zerosLeft = [&] {
    for (size_t b = bit; b < total; ++b)
      if ((codes[b / 8] >> (b % 8)) & 1) return false;
    return true;
  };
  std::vector<uint32_t> prefixOf(258), byteOf(258);  // by code, grown as entries are added
  std::vector<uint8_t> string;
  auto stringOf = [&](uint32_t code) {
    string.clear();
    for (; code > 256; code = prefixOf[code]) string.push_back(uint8_t(byteOf[code]));
    string.push_back(uint8_t(code - 1));
    std::reverse(string.begin(), string.end());
  };
  uint32_t next = 258, width = 9, previous = 0;  // previous 0: a dictionary's first code comes
  while (plain->size() < n) {
    if (bit >= total) return -1;
    const uint32_t code = read(width);
    if (code == 257) return -1;
    if (previous == 0) {
      if (code == 0 || code > 256) return -1;
      plain->push_back(uint8_t(code - 1));
      previous = code;
      continue;
    }
    if (code == 0) {
      next = 258, width = 9, previous = 0;
      prefixOf.resize(258), byteOf.resize(258);
      continue;
    }
    if (code > next) return -1;
    if (code < next) {
      stringOf(code);
    } else {
      stringOf(previous);
      string.push_back(string[0]);
    }
    plain->insert(plain->end(), string.begin(), string.begin() + std::min<size_t>(string.size(), n - plain->size()));
    if (next < 65536) {
      prefixOf.push_back(previous), byteOf.push_back(string[0]), ++next;
      if (width < 16 && next >= (1u << width)) ++width;
    }
    previous = code;
  }
  for (;;) {
    if (total - bit < width) return zerosLeft() ? int64_t(n) : -1;
    const uint32_t code = read(width);
    if (code == 257) return zerosLeft() && total - bit < 8 ? int64_t(n) : -1;
    if (code != 0) return -1;
    width = 9;
  }
}

}  // namespace qz::test
