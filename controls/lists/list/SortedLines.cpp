// Sorting lines by prepared keys (see SortedLines.h).
#include "controls/lists/list/SortedLines.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "foundation/text/PreparedCompare.h"
#include "foundation/text/TextCompare.h"

namespace qz {

namespace {

// Ranges this small are finished by insertion.
constexpr size_t kSmallRange = 24;
// Bytes of one head word, and of both.
constexpr int kWordBytes = 8;
constexpr int kHeadBytes = 16;

// What the sort moves: a line's number and its key's first eight units in comparing
// order (see FillHead).
struct CSortRecord {
  uint64_t head[2];
  uint32_t line;
  uint32_t unused;
};

// The lines' order: the heads, then the prepared keys, then the later line first.
struct CLineOrder {
  const CSortedLine* lines;
  const char16_t* keys;
  uint32_t options;

  bool operator()(const CSortRecord& x, const CSortRecord& y) const {
    if (x.head[0] != y.head[0]) return x.head[0] < y.head[0];
    if (x.head[1] != y.head[1]) return x.head[1] < y.head[1];
    const CSortedLine& a = lines[x.line];
    const CSortedLine& b = lines[y.line];
    const int32_t c = ComparePrepared(keys + a.keyStart, a.keyLength, keys + b.keyStart, b.keyLength, options);
    return c != 0 ? c < 0 : x.line > y.line;
  }
};

void InsertionSort(CSortRecord* first, CSortRecord* last, const CLineOrder& order) {
  if (last - first < 2) return;
  for (CSortRecord* i = first + 1; i < last; ++i) {
    if (!order(*i, *(i - 1))) continue;
    const CSortRecord moved = *i;
    CSortRecord* j = i;
    do {
      *j = *(j - 1);
      --j;
    } while (j > first && order(moved, *(j - 1)));
    *j = moved;
  }
}

// The radix sort's fixed parts: the order for the ranges it leaves to comparing, and
// the head bytes in which some lines differ (the others are passed over at no cost).
struct CRadixPlan {
  CLineOrder order;
  uint64_t varying[2];

  bool Varies(int depth) const {
    return ((varying[depth / kWordBytes] >> (56 - 8 * (depth % kWordBytes))) & 0xFFu) != 0;
  }
};

uint32_t HeadByte(const CSortRecord& record, int depth) {
  return static_cast<uint32_t>(record.head[depth / kWordBytes] >> (56 - 8 * (depth % kWordBytes))) & 0xFFu;
}

// Most significant byte first: the `n` records at `data` share their head bytes before
// `depth`. `other` is the same range in the other buffer; each level moves the records
// from one buffer to the other, read in order, and a range ends in its home buffer
// (`data` when `home`, else `other`).
void RadixSort(CSortRecord* data, CSortRecord* other, size_t n, int depth, bool home, const CRadixPlan& plan) {
  for (;;) {
    if (n <= kSmallRange || depth == kHeadBytes) {
      // Equal heads (all bytes used): only the keys and the line numbers decide.
      if (n <= kSmallRange) {
        InsertionSort(data, data + n, plan.order);
      } else {
        std::sort(data, data + n, plan.order);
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
    for (const CSortRecord* record = data; record < data + n; ++record) {
      const uint32_t b = HeadByte(*record, depth);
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
    for (const CSortRecord* record = data; record < data + n; ++record)
      other[ends[HeadByte(*record, depth)]++] = *record;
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
void FillHead(CSortRecord& record, const char16_t* key, size_t length) {
  char16_t shortKey[8] = {};
  const char16_t* units = key;
  if (length < 8) {
    std::copy(key, key + length, shortKey);
    units = shortKey;
  }
  for (size_t half = 0; half < 2; ++half) {
    uint64_t word = 0;
    for (size_t k = 0; k < 4; ++k) {
      const uint32_t unit = units[4 * half + k];
      word = (word << 16) | ((unit & 0xFFu) << 8) | (unit >> 8);
    }
    record.head[half] = word;
  }
}

}  // namespace

std::vector<uint32_t> SortPreparedLines(const std::vector<CSortedLine>& lines, const char16_t* keys, uint32_t options) {
  const size_t n = lines.size();
  if (n == 0) return {};
  const bool ordinal = (options & (kCmpLocale | kCmpNatural)) == 0;
  CRadixPlan plan{{lines.data(), keys, options}, {0, 0}};
  std::vector<CSortRecord> records(n);
  for (size_t i = 0; i < n; ++i) {
    CSortRecord& record = records[i];
    record.line = static_cast<uint32_t>(i);
    if (ordinal) FillHead(record, keys + lines[i].keyStart, static_cast<size_t>(lines[i].keyLength));
    plan.varying[0] |= record.head[0] ^ records.front().head[0];
    plan.varying[1] |= record.head[1] ^ records.front().head[1];
  }
  if (!ordinal) {
    std::sort(records.begin(), records.end(), plan.order);
  } else if (n <= kSmallRange) {
    InsertionSort(records.data(), records.data() + n, plan.order);
  } else {
    // Every slot of the spare range is written before it is read.
    const std::unique_ptr<CSortRecord[]> spare(new CSortRecord[n]);
    RadixSort(records.data(), spare.get(), n, 0, true, plan);
  }
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = records[i].line;
  return order;
}

}  // namespace qz
