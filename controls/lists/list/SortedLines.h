#pragma once
// The order of many lines added to a sorted list at once: each line's key is prepared
// for comparing once (PreparedCompare.h), and the lines are sorted by a radix sort on
// the first eight units of their keys, the keys themselves deciding only between lines
// that share those units. The time per line does not grow with the number of lines.
#include <cstdint>
#include <vector>

namespace qz {

// One line: where its prepared key lies in the buffer of all keys, the line as it is
// added, and its number among the lines. The head is the sort's own (filled by
// SortPreparedLines): the key's first eight units in comparing order.
struct CSortedLine {
  uint64_t head[2];
  const char16_t* text;
  uint32_t textLength;
  uint32_t keyStart;
  int32_t keyLength;
  uint32_t index;
};

// Sorts the lines by their prepared keys (ComparePrepared with these options; `keys`
// holds them all); lines with equal keys end with the later line first (the larger
// index first).
void SortPreparedLines(std::vector<CSortedLine>& lines, const char16_t* keys, uint32_t options);

}  // namespace qz
