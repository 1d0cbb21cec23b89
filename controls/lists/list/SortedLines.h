#pragma once
// The order of many lines added to a sorted list at once: each line's key is prepared
// for comparing once (PreparedCompare.h), and the lines are sorted by a radix sort on
// the first eight units of their keys, the keys themselves deciding only between lines
// that share those units. The time per line does not grow with the number of lines.
#include <cstdint>
#include <vector>

namespace qz {

// One line: where its prepared key lies in the buffer of all keys, and the line as it
// is added.
struct CSortedLine {
  const char16_t* text;
  uint32_t textLength;
  uint32_t keyStart;
  int32_t keyLength;
};

// The lines' numbers in the order of their prepared keys (ComparePrepared with these
// options; `keys` holds them all); lines with equal keys come later line first.
std::vector<uint32_t> SortPreparedLines(const std::vector<CSortedLine>& lines, const char16_t* keys, uint32_t options);

}  // namespace qz
