// The table's entries to its column filters: setting one filter, and the filter list
// from the browser's exchange text.
#include "controls/tables/filter/ColumnFilter.h"
#include "controls/tables/table/TableControl.h"

namespace qz {

void CTableControl::AddColumnFilter(int32_t column, int32_t op, const CValue& value) {
  if (!IsValidColumnIndex(column)) return;
  m_tabFilters.Add(column, op, value);
  ApplyFilters();
}

bool CTableControl::SetFiltersFromText(std::u16string_view text) {
  m_tabFilters.Clear();
  if (text.size() < 2 || m_tabFilters.FromExchangeText(text, *this) != 0) {
    ApplyFilters();
    return true;
  }
  // A text read only in part filters nothing.
  m_tabFilters.Clear();
  ApplyFilters();
  return false;
}

bool CTableControl::TestFilterText(std::u16string_view text) {
  CColumnFilterList scratch;
  return scratch.FromExchangeText(text, *this) != 0;
}

}  // namespace qz
