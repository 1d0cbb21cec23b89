// A memory table filled from a data source that the language hands over: one value
// per column from the source's items, and what the table does once filled.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/lists/RowSourceHost.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"

namespace qz {

// Answers one item index per column, -1 where none is left. Without kFillItemsByName, column j
// takes item j. By name, columns A, B, C over items C, X, A first give A item 2 and C item 0; B
// then takes the leftover 1, so the result is 2, 1, 0.
std::vector<int32_t> CTableControl::MapDataSourceItems(IHostDataSource& source, int32_t mode) {
  const int32_t columns = std::max(0, GetColumnCount());
  const int32_t itemCount = std::max(0, source.GetItemCount());
  std::vector<int32_t> items(static_cast<size_t>(columns), -1);
  if (!(mode & kFillItemsByName)) {
    for (int32_t j = 0; j < columns && j < itemCount; ++j) items[static_cast<size_t>(j)] = j;
    return items;
  }
  std::vector<bool> taken(static_cast<size_t>(itemCount), false);
  for (int32_t j = 0; j < columns; ++j) {
    CTableColumn* column = GetTableColumn(j);
    if (!column) continue;
    // A bound column looks for its bound item first and falls back to its own name when there is
    // no such item.
    int32_t item = column->IsBound() ? FindDataSourceItem(source, column->GetBoundItemName()) : -1;
    if (item < 0) item = FindDataSourceItem(source, NameOf(column) ? NameOf(column) : u"");
    // An item serves one column: a later column that finds the same item waits for the second
    // pass.
    if (item >= 0 && !taken[static_cast<size_t>(item)]) {
      items[static_cast<size_t>(j)] = item;
      taken[static_cast<size_t>(item)] = true;
    }
  }
  // The columns no item is named after take the items left, in order.
  int32_t next = 0;
  // Columns skipped above for lack of a column object get leftovers too, so the positions stay
  // aligned.
  for (int32_t j = 0; j < columns; ++j) {
    if (items[static_cast<size_t>(j)] >= 0) continue;
    while (next < itemCount && taken[static_cast<size_t>(next)]) ++next;
    if (next >= itemCount) break;
    items[static_cast<size_t>(j)] = next;
    taken[static_cast<size_t>(next)] = true;
  }
  return items;
}

int64_t CTableControl::AddDataSourceRow(IHostDataSource& source, const std::vector<int32_t>& items) {
  std::vector<CValue> values(items.size());
  for (size_t j = 0; j < items.size(); ++j) {
    CValue& value = values[j];
    if (items[j] >= 0 && source.ReadItem(items[j], value) && !value.IsEmpty()) continue;
    // A missing item, a failed read and an empty value end alike: whatever the read left is
    // dropped and the column supplies its empty value.
    value = CValue();
    if (CTableColumn* column = GetTableColumn(static_cast<int32_t>(j))) column->ResetToEmptyValue(value);
  }
  return AddRowFromValues(values, 0);
}

void CTableControl::AfterFill(int64_t /*count*/, int32_t /*source*/, CXError* /*error*/) {
  ScrollToRow(0);
  // An empty table has no row 0 to select or make current.
  if (GetRowCount() == 0) return;
  SelectExclusive(0);
  SetCurrentRow(0, 0);
}

// Takes the first non-empty item of the first record; when it answers false, value is unchanged.
bool CTableControl::FillValueFromItem(CTableControl& table, int32_t source, CValue& value) {
  IHostRecordContext* context = table.RecordContext();
  if (!context) ThrowModuleError(errors::kErrNoDataContext);
  IHostDataSource* data = context->OpenDataSource(source, nullptr);
  if (!data) {
    CXError failure(context->ErrorObject());
    throw _CXErrorModule31(failure);
  }
  // Releases the source on each way out, including an exception during a read.
  const std::unique_ptr<IHostDataSource, void (*)(IHostDataSource*)> holder(data, [](IHostDataSource* s) {
    s->Release();
  });
  if (data->Next() != 1) return false;
  const int32_t count = data->GetItemCount();
  for (int32_t item = 0; item < count; ++item) {
    CValue read;
    if (data->ReadItem(item, read) && !read.IsEmpty()) {
      value = read;
      return true;
    }
  }
  return false;
}

}  // namespace qz
