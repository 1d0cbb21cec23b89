#pragma once
// Column filters of a table: the list the table holds (at most one filter per column),
// the operator codes with their tests, the per-row evaluation and the two text forms of
// the list (a readable one, and the exchange form that travels to the browser and back).
//
// Which rows a failing filter hides, and how the visible rows are rebuilt, is the
// table's business (CTableControl::ApplyFilters).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/values/Value.h"

namespace qz {

class CTableControl;

// Operator codes.
inline constexpr int32_t kFilterEquals = 31978;
inline constexpr int32_t kFilterStartsWith = 31979;
inline constexpr int32_t kFilterContains = 31980;
inline constexpr int32_t kFilterEndsWith = 31981;
inline constexpr int32_t kFilterNotEquals = 31982;
inline constexpr int32_t kFilterNotStartsWith = 31983;
inline constexpr int32_t kFilterNotContains = 31984;
inline constexpr int32_t kFilterNotEndsWith = 31985;
inline constexpr int32_t kFilterGreater = 31986;
inline constexpr int32_t kFilterGreaterOrEqual = 31987;
inline constexpr int32_t kFilterLess = 31988;
inline constexpr int32_t kFilterLessOrEqual = 31989;
// The value holds two bounds separated by a TAB; both are included.
inline constexpr int32_t kFilterBetween = 32082;

// The twelve operators a column accepts as its filter operator (31978 to 31989).
bool IsFilterOperator(int32_t code);

struct CColumnFilter {
  int32_t nColumn = -1;
  int32_t nLastColumn = -1;  // always the column
  int32_t nOperator = 0;
  CValue oValue;  // untyped: the filter passes every row
};

// What one pass over the rows needs of each filter, in list order.
struct CCompiledFilterItem {
  int32_t nTextLength = 0;  // time columns: the length of the storage format, else 0
  int32_t bNoValue = 0;     // the filter's value is untyped
};

class CColumnFilterList;

class CCompiledFilters {
 public:
  CCompiledFilters(CTableControl& table, const CColumnFilterList& filters);
  const CCompiledFilterItem& Item(size_t i) const { return m_tabItems[i]; }
  size_t Size() const { return m_tabItems.size(); }

 private:
  std::vector<CCompiledFilterItem> m_tabItems;
};

// 1 when the cell value passes the filter, 0 when it fails.
int32_t EvaluateFilter(const CValue& cell, const CColumnFilter& filter, const CCompiledFilterItem& item);

class CColumnFilterList {
 public:
  CColumnFilterList() = default;
  CColumnFilterList(const CColumnFilterList&) = delete;
  CColumnFilterList& operator=(const CColumnFilterList&) = delete;

  // Replaces the column's filter by a new one holding a copy of the value. Any
  // operator is taken; one that is not a known code makes every row fail.
  void Add(int32_t column, int32_t op, const CValue& value);
  // 1 when the column had a filter (now removed), else 0.
  int32_t Remove(int32_t column);
  CColumnFilter* Find(int32_t column) const;
  void Clear() { m_tabFilters.clear(); }
  bool IsEmpty() const { return m_tabFilters.empty(); }
  size_t Size() const { return m_tabFilters.size(); }
  const CColumnFilter& At(size_t i) const { return *m_tabFilters[i]; }

  // Keeping the column indexes in step with the table's columns.
  void OnColumnDeleted(int32_t column);
  void OnColumnsSwapped(int32_t a, int32_t b);
  void OnColumnInserted(int32_t column);
  // Drops the filters of the columns at or beyond the count.
  void DropColumnsFrom(int32_t count);

  // 1 when every filter passes the row's cells (one value per column, in column-index
  // order); a filter whose column is at or beyond the count passes.
  int32_t RowPasses(const CValue* cells, int32_t count, const CCompiledFilters& compiled) const;
  // The same, each filtered column's cell read from the table's row (a missing cell
  // reads as untyped).
  int32_t RowPassesByRow(int64_t row, int32_t columnCount, CTableControl& table,
                         const CCompiledFilters& compiled) const;

  // "name;operator;value" lines joined by CR LF.
  void ToDisplayText(CTableControl& table, std::u16string& out) const;
  // "index TAB name TAB operator TAB value TAB type" lines joined by CR LF.
  void ToExchangeText(std::u16string& out, CTableControl& table) const;
  // Adds the filters of an exchange text: 1 when every line was read, 0 at the first
  // line that does not name a column of the table by index and name, an accepted
  // operator and a value of a plain type that its text converts to (the filters of the
  // lines before it stay). Only scalar types are built from the text: never a file
  // reference, binary content or object.
  int32_t FromExchangeText(std::u16string_view text, CTableControl& table);

 private:
  std::vector<std::unique_ptr<CColumnFilter>> m_tabFilters;
};

}  // namespace qz
