#pragma once
// The sort engine of the table family: comparing cells, ordering rows on one or
// several keys, the sort it remembers (the stored keys that place rows added later),
// and matching cells against a searched value. It reads the rows through a small
// row-access interface (ITableSortRows) that its owner (a table, a looper, a
// tree-view table) implements; the owner moves the rows, keeps the selection and
// tells the browser.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/values/Value.h"

namespace qz {

class CRefString;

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

// What the sort engine reads of its owner's rows.
class ITableSortRows {
 public:
  // The rows a sort orders and a search reads.
  virtual int64_t GetSortRowCount() = 0;
  // The value of a cell as the row holds it: null when the row has no cells or none
  // for the column.
  virtual const CValue* GetHeldCell(int64_t row, int32_t column) = 0;
  // The value of a cell as the owner answers it (its special rows included).
  virtual const CValue* GetAnsweredCell(int64_t row, int32_t column) = 0;
  // Two texts as the column orders them.
  virtual int32_t CompareKeyTexts(int32_t column, const char16_t* a, const char16_t* b) = 0;
  // The column's name in the sort text (null: none).
  virtual const char16_t* GetKeyColumnName(int32_t column) = 0;
  // A new row's value converted as the column keeps it in its cells (left as it is
  // when the column cannot convert it or there is no such column).
  virtual void PrepareKeyValue(int32_t column, CValue& value) = 0;

 protected:
  ~ITableSortRows() = default;
};

// The comparison text of a value (NULL and marked values: empty), where it lies when
// the value is a wide text, else in `holder`. False when the value has no text.
bool TableSortTextOf(const CValue& value, CRefString& holder, const char16_t*& text);

class CTableSort {
 public:
  explicit CTableSort(ITableSortRows& rows) : m_rows(rows) {}
  CTableSort(const CTableSort&) = delete;
  CTableSort& operator=(const CTableSort&) = delete;

  // --- Comparing ---
  // -1, 0 or 1: NULLs (or two marked values) are equal, texts compare as the column
  // compares texts, other values through the runtime's operators, and values the
  // runtime cannot compare by their texts (a value without a text first; two such
  // values by their row numbers).
  int32_t CompareCells(const CValue& a, const CValue& b, int64_t rowA, int64_t rowB, int32_t column);
  int32_t CompareRows(int64_t a, int64_t b, int32_t column);
  // The new order of the first `count` rows under the keys (first non-zero key
  // decides; the order of rows equal on every key is the callback sort's): entry k
  // names the row that goes to place k.
  std::vector<int32_t> OrderRows(const int32_t* columns, const int32_t* directions, int32_t keys, int32_t count);
  // The direction the rows already follow on the column (ascending unless they only
  // descend).
  int32_t DirectionOfRows(int32_t column);

  // --- The sort kept ---
  int32_t GetSortColumn() const { return m_nSortColumn; }
  void SetSortColumn(int32_t column) { m_nSortColumn = column; }
  bool HasStoredSpec() const { return m_bSpecStored != 0; }
  const CTableSortSpec& GetSpec() const { return m_oSpec; }
  void DiscardSpec() {
    m_oSpec.Clear();
    m_bSpecStored = 0;
  }
  void StoreSpec(const CTableSortSpec& spec);
  // The sort as text: keys separated by TAB, a '-' before a descending key; the
  // stored keys when `useSpec`, else the sort column in `direction`.
  std::u16string GetSortText(bool useSpec, int32_t direction);
  // The current sort (the stored keys with the sort column first, in `direction`).
  std::unique_ptr<CTableSortSpec> Snapshot(int32_t direction);
  // The sort column and the stored keys follow their columns when columns are swapped
  // or deleted; a deletion drops the stored keys.
  void FollowSwap(int32_t a, int32_t b);
  void FollowDelete(int32_t index);
  // The browse item a sort of a table browsing through procedures keeps, and the one
  // kept for a reload.
  std::u16string& StoredSortItem() { return m_sStoredSortItem; }
  const std::u16string& GetStoredSortItem() const { return m_sStoredSortItem; }
  std::u16string& ReloadSortItem() { return m_sReloadSortItem; }

  // --- Placing a new row ---
  // New values as the columns keep them in their cells.
  void PrepareValues(std::vector<CValue>& values);
  // The order of the row against new values, key by key: negative when the row sorts
  // before them, 0 when equal on every key.
  int32_t CompareRowToValues(const CTableSortSpec& spec, const std::vector<CValue>& values, int64_t row);
  // The first of `count` rows that is not below the values (0 without rows).
  int64_t FindSortedPosition(const CTableSortSpec& spec, std::vector<CValue>& values, int64_t count);

  // --- Searching ---
  // The first row from `start` (before `count`) whose cell in one of the columns matches the value's
  // text in the mode (kSearch... modes; ordered: cell >= text when `upward`); -1 when
  // none or when the value has no text.
  int64_t FindValue(const CValue& value, int32_t mode, int64_t start, int64_t count,
                    const std::vector<int32_t>& columns, bool upward);
  // The test of a cell against the value as a column search matches texts (flags of
  // SearchColumn); empty when the value has no text.
  std::function<bool(const CValue&)> MakeTextMatch(const CValue& value, int32_t flags);
  CValue& SearchValue() { return m_oSearchValue; }
  const CValue& GetSearchValue() const { return m_oSearchValue; }

 private:
  ITableSortRows& m_rows;
  int32_t m_nSortColumn = -1;
  int32_t m_bSpecStored = 0;
  CTableSortSpec m_oSpec;
  CValue m_oSearchValue;
  std::u16string m_sStoredSortItem;
  std::u16string m_sReloadSortItem;
};

}  // namespace qz
