#pragma once
// What the table's sorting and searching share with its callers: the stored sort
// keys (the keys of a multi-column sort, kept so that rows added later land at their
// sorted place), the sort flags and the search modes.
#include <cstdint>
#include <vector>

namespace qz {

// Directions of a sort key.
inline constexpr int32_t kSortDescending = 0;
inline constexpr int32_t kSortAscending = 1;

// Flags of CTableControl::SortRows.
inline constexpr int32_t kSortKeepSpec = 0x1;  // the keys stay in force for rows added later

// Flags of CTableControl::SetSortColumn (a table that browses a data file).
inline constexpr int32_t kSortColumnNoReload = 0x1;
inline constexpr int32_t kSortColumnKeepPosition = 0x2;

// Search modes (CTableControl::FindValue, SearchColumn): the low bits and the
// "contains" bit of the flags.
inline constexpr int32_t kSearchModeMask = 0x10007;
inline constexpr int32_t kSearchStartsWith = 0;
inline constexpr int32_t kSearchWhole = 1;
inline constexpr int32_t kSearchOrdered = 2;
inline constexpr int32_t kSearchExactCase = 4;
inline constexpr int32_t kSearchContains = 0x10000;
// SearchColumn: with the ordered mode, cell >= text (else cell <= text).
inline constexpr int32_t kSearchOrderedUpward = 0x20;
// SearchColumn ignores this flag.
inline constexpr int32_t kSearchIgnoredFlag = 0x2000;

// SeekOrdered types: 0, 2 and 4 stop at the first cell >= the value, 1 at the first
// equal cell; any other type answers the start row.
inline constexpr int32_t kSeekEqual = 1;

// The keys of a sort: column indexes and directions, first key first.
class CTableSortSpec {
 public:
  std::vector<int32_t> tabColumns;
  std::vector<int32_t> tabDirections;  // kSortAscending or kSortDescending
  // Two words handed to the comparison (-1 when cleared).
  int32_t nWord1 = -1;
  int32_t nWord2 = -1;
  // The keys were in force when they were taken (snapshots).
  bool bStored = false;

  int32_t GetCount() const { return static_cast<int32_t>(tabColumns.size()); }
  bool IsEmpty() const { return tabColumns.empty(); }
  void Set(const int32_t* columns, const int32_t* directions, int32_t count) {
    tabColumns.assign(columns, columns + (count > 0 ? count : 0));
    tabDirections.assign(directions, directions + (count > 0 ? count : 0));
  }
  void Clear() {
    tabColumns.clear();
    tabDirections.clear();
    nWord1 = -1;
    nWord2 = -1;
  }
};

}  // namespace qz
