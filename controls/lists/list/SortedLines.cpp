// Sorting lines by prepared keys (see SortedLines.h).
#include "controls/lists/list/SortedLines.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "foundation/text/PreparedCompare.h"
#include "foundation/text/TextCompare.h"

namespace qz {

namespace {

// Ranges this small are finished by insertion, ranges up to the middle size by a
// comparison sort (a radix level over them would cost more in walking its buckets than
// it saves).
constexpr size_t kSmallRange = 24;
constexpr size_t kMiddleRange = 24;
// Bytes of the heads.
constexpr int kHeadBytes = 16;

struct CLineLess {
  const char16_t* keys;
  uint32_t options;

  bool operator()(const CSortedLine& a, const CSortedLine& b) const {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    const int32_t c = ComparePrepared(keys + a.keyStart, a.keyLength, keys + b.keyStart, b.keyLength, options);
    return c != 0 ? c < 0 : a.index > b.index;
  }
};

// Byte `depth` of a line's heads, the most significant first.
uint8_t HeadByte(const CSortedLine& line, int depth) {
  return static_cast<uint8_t>(line.head[depth >> 3] >> (56 - 8 * (depth & 7)));
}

void InsertionSort(CSortedLine* first, CSortedLine* last, const CLineLess& less) {
  if (last - first < 2) return;
  for (CSortedLine* i = first + 1; i < last; ++i) {
    if (!less(*i, *(i - 1))) continue;
    const CSortedLine moved = *i;
    CSortedLine* j = i;
    do {
      *j = *(j - 1);
      --j;
    } while (j > first && less(moved, *(j - 1)));
    *j = moved;
  }
}

// The radix sort's fixed parts: the comparison for the ranges it leaves to others, and
// the head bytes in which some lines differ (the others are passed over at no cost).
struct CRadixPlan {
  CLineLess less;
  uint64_t varying[2];

  bool Varies(int depth) const { return ((varying[depth >> 3] >> (56 - 8 * (depth & 7))) & 0xFFu) != 0; }
};

// Most significant byte first: the `n` lines at `data` share their head bytes before
// `depth`. `other` is the same range in the other buffer; each level moves the lines
// from one buffer to the other, read in order, and a range ends in its home buffer
// (`data` when `home`, else `other`).
void RadixSort(CSortedLine* data, CSortedLine* other, size_t n, int depth, bool home, const CRadixPlan& plan) {
  for (;;) {
    if (n <= kMiddleRange || depth == kHeadBytes) {
      // Equal heads (all bytes used): only the keys and the line numbers decide.
      if (n <= kSmallRange) {
        InsertionSort(data, data + n, plan.less);
      } else {
        std::sort(data, data + n, plan.less);
      }
      if (!home) std::copy(data, data + n, other);
      return;
    }
    if (!plan.Varies(depth)) {
      ++depth;
      continue;
    }
    // The bytes met lie between `low` and `high`: only those buckets are walked.
    uint32_t counts[256] = {};
    uint32_t low = 255;
    uint32_t high = 0;
    for (const CSortedLine* line = data; line < data + n; ++line) {
      const uint32_t b = HeadByte(*line, depth);
      ++counts[b];
      low = std::min(low, b);
      high = std::max(high, b);
    }
    if (low == high) {
      ++depth;
      continue;
    }
    uint32_t ends[256];
    uint32_t sum = 0;
    for (uint32_t b = low; b <= high; ++b) {
      ends[b] = sum;
      sum += counts[b];
    }
    for (const CSortedLine* line = data; line < data + n; ++line) other[ends[HeadByte(*line, depth)]++] = *line;
    for (uint32_t b = low; b <= high; ++b) {
      const uint32_t count = counts[b];
      if (count == 0) continue;
      const uint32_t start = ends[b] - count;
      if (count == 1) {
        if (home) data[start] = other[start];
      } else {
        RadixSort(other + start, data + start, count, depth + 1, !home, plan);
      }
    }
    return;
  }
}

// The first eight units of a prepared key (zeros past its end) as two numbers that
// compare as the ordinal comparison orders the units: the low byte of a unit before
// its high byte, which is the order of the bytes of the units' little-endian form.
// Equal heads leave the order to the keys.
void FillHead(CSortedLine& line, const char16_t* key) {
  const size_t length = static_cast<size_t>(line.keyLength);
  char16_t units[8] = {};
  std::copy(key, key + std::min<size_t>(length, 8), units);
  for (size_t half = 0; half < 2; ++half) {
    uint64_t word = 0;
    for (size_t k = 0; k < 4; ++k) {
      const uint32_t unit = units[4 * half + k];
      word = (word << 16) | ((unit & 0xFFu) << 8) | (unit >> 8);
    }
    line.head[half] = word;
  }
}

}  // namespace

void SortPreparedLines(std::vector<CSortedLine>& lines, const char16_t* keys, uint32_t options) {
  const CLineLess less{keys, options};
  if ((options & (kCmpLocale | kCmpNatural)) != 0) {
    for (CSortedLine& line : lines) line.head[0] = line.head[1] = 0;
    std::sort(lines.begin(), lines.end(), less);
    return;
  }
  if (lines.size() <= kSmallRange) {
    for (CSortedLine& line : lines) FillHead(line, keys + line.keyStart);
    InsertionSort(lines.data(), lines.data() + lines.size(), less);
    return;
  }
  CRadixPlan plan{less, {0, 0}};
  FillHead(lines.front(), keys + lines.front().keyStart);
  for (CSortedLine& line : lines) {
    FillHead(line, keys + line.keyStart);
    plan.varying[0] |= line.head[0] ^ lines.front().head[0];
    plan.varying[1] |= line.head[1] ^ lines.front().head[1];
  }
  // Every slot of the spare range is written before it is read.
  const std::unique_ptr<CSortedLine[]> spare(new CSortedLine[lines.size()]);
  RadixSort(lines.data(), spare.get(), lines.size(), 0, true, plan);
}

}  // namespace qz
