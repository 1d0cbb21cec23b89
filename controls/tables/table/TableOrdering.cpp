// The table's side of its order and searches: the rows its sort engine (TableSort.h)
// reads, moving the memory rows into the engine's order with their selection, the
// sort a browsed data file takes through its browse item, and the searches that read
// on through a data file or a window of records.
#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>

#include "controls/framework/element/PageSite.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/TextComparer.h"

namespace qz {

namespace {

// Comparer word of the sort.
constexpr int32_t kSortTextWord = 0x10000003;
// Page flag: a sort leaves the remembered sort column alone.
constexpr uint32_t kPageKeepsSortColumn = 0x8;
// SortOnColumn's flags for SortRows (the keys are not kept in force).
constexpr int32_t kSortOnColumnFlags = 20;
// SetSortColumn's words for the list's sort.
constexpr int32_t kSortItemReload = 16;
constexpr int32_t kSortItemKeepPosition = 0x40;
constexpr int32_t kSortItemForce = 0x20;
constexpr int32_t kSortItemKeepForReload = 0x10;
// The current-row mode of a row found again after a sort.
constexpr int32_t kCurrentRowAfterSort = 9;
// File kinds that a browse may order by any key whatever filter is in force.
constexpr int32_t kAnyKeyFileKinds[] = {0, 52, 56, 58};
// FindValue's searched attribute kinds.
constexpr std::array<int32_t, 3> kSearchedAttributeKinds = {1, 3, 63};

int32_t CompareCodeUnits(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return static_cast<uint16_t>(*a) < static_cast<uint16_t>(*b) ? -1 : 1;
    if (*a == 0) return 0;
  }
}

}  // namespace

// ---- Comparing ------------------------------------------------------------------------

int32_t CTableControl::CompareColumnTexts(int32_t column, const char16_t* a, const char16_t* b) {
  CTableColumn* col = GetTableColumn(column);
  if (col && col->GetComparisonOptions() != -1) {
    const CTextComparer comparer(col->GetComparisonOptions());
    return comparer.Compare(a, b, -1, static_cast<uint8_t>(col->GetUnicodeOption() != 0), kSortTextWord);
  }
  // A copied file's key item orders its texts as the file does.
  if (GetSourceKind() == kSourceCopiedFile && UsesFileCollation(column)) {
    if (IHostRecordContext* context = RecordContext()) {
      CValue valueA;
      CValue valueB;
      RequireRefOk(valueA.SetText(a ? a : u""));
      RequireRefOk(valueB.SetText(b ? b : u""));
      int32_t order = 0;
      const std::u16string item = col->GetBoundItemName();
      if (context->CompareValues(&order, GetSourceName().c_str(), item.c_str(), valueA, valueB)) {
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
      }
    }
  }
  if (ComparesByCodeUnit()) return CompareCodeUnits(a ? a : u"", b ? b : u"");
  return CompareTexts(a, b);
}

bool CTableControl::IsKeyItemOfSource(const std::u16string& item) {
  IHostRecordContext* context = RecordContext();
  if (!context || item.empty() || GetSourceName().empty()) return false;
  IHostFileDescription* description = context->FileDescription(GetSourceName().c_str());
  if (!description) return false;
  const bool key = description->IsKeyItem(item.c_str());
  description->Release();
  return key;
}

bool CTableControl::UsesFileCollation(int32_t column) {
  // A sort asks once per column, not once per comparison.
  if (size_t(column) < m_tabSortCollation.size()) return m_tabSortCollation[size_t(column)] != 0;
  CTableColumn* col = GetTableColumn(column);
  return col && col->IsBound() && IsKeyItemOfSource(col->GetBoundItemName());
}

bool CTableControl::GetFirstKeyItemName(const char16_t* source, std::u16string& out) {
  IHostRecordContext* context = RecordContext();
  if (!context || !source || !*source) return false;
  IHostFileDescription* description = context->FileDescription(source);
  if (!description) return false;
  const char16_t* key = description->GetDefaultKey();
  const bool found = key && *key;
  if (found) out = key;
  description->Release();
  return found;
}

bool CTableControl::RunMarkedRowDisplayEvents() {
  for (int64_t row = 0; row < GetEntryCount(); ++row) {
    const CListRowEntry* entry = GetRowEntry(row);
    if (entry && (entry->nFlags & kRowRedisplay) && !RunRowDisplayEvent(row)) return false;
  }
  return true;
}

// ---- The rows the sort engine reads ---------------------------------------------------

int64_t CTableControl::CSortRows::GetSortRowCount() { return m_table.GetEntryCount(); }

const CValue* CTableControl::CSortRows::GetHeldCell(int64_t row, int32_t column) {
  const CListRowEntry* entry = m_table.GetRowEntry(row);
  const auto* cells = entry ? static_cast<const CTableCells*>(entry->pStyles) : nullptr;
  const auto index = static_cast<size_t>(column);
  return cells && column >= 0 && index < cells->size() ? &(*cells)[index].oValue : nullptr;
}

const CValue* CTableControl::CSortRows::GetAnsweredCell(int64_t row, int32_t column) {
  return m_table.GetCellValuePtr(column, row);
}

int32_t CTableControl::CSortRows::CompareKeyTexts(int32_t column, const char16_t* a, const char16_t* b) {
  return m_table.CompareColumnTexts(column, a, b);
}

const char16_t* CTableControl::CSortRows::GetKeyColumnName(int32_t column) {
  CTableColumn* col = m_table.GetTableColumn(column);
  return col ? col->GetName() : nullptr;
}

void CTableControl::CSortRows::PrepareKeyValue(int32_t column, CValue& value) {
  CTableColumn* col = m_table.GetTableColumn(column);
  CValue stored;
  if (col && col->StoreCellValue(stored, value, -1) == 0) value = stored;
}

// ---- Sorting --------------------------------------------------------------------------

bool CTableControl::IsPageStopped() {
  IPageSite* page = GetPage();
  return page && (page->GetFlagsWord() & 0x9) == 0;
}

bool CTableControl::SortRows(const int32_t* columns, const int32_t* directions, int32_t count, int32_t flags,
                             int32_t word1, int32_t word2) {
  if (GetSourceKind() == kSourceBrowsedFile || count < 0 || (count > 0 && (!columns || !directions))) return false;
  // The keys may be the stored ones, which the sort replaces.
  const std::vector<int32_t> keyColumns(columns, columns + count);
  const std::vector<int32_t> keyDirections(directions, directions + count);
  for (int32_t column : keyColumns) {
    if (!IsValidColumnIndex(column)) return false;
  }
  if (GetSourceKind() == kSourceCopiedFile) static_cast<void>(ComputeRowCount(-1));
  if (GetEntryCount() > INT32_MAX) return false;
  // The rows' display events fill what they show before the rows are compared.
  if (!RunMarkedRowDisplayEvents()) return false;
  ClearModifiedMarks();
  const auto n = static_cast<int32_t>(GetEntryCount());
  struct CCollationCache {
    std::vector<int8_t>& tab;
    ~CCollationCache() { tab.clear(); }
  } collation{m_tabSortCollation};
  if (GetSourceKind() == kSourceCopiedFile && count > 0 && n > 1) {
    std::vector<int8_t> uses(m_tabColumns.size(), 0);
    for (int32_t column : keyColumns) uses[size_t(column)] = UsesFileCollation(column) ? 1 : 0;
    m_tabSortCollation = std::move(uses);
  }
  if (count > 0 && n > 1) {
    const std::vector<int32_t> order = m_oSort.OrderRows(keyColumns.data(), keyDirections.data(), count, n);
    // The selection is taken off while the rows move (it would follow every swap),
    // then given back to the rows in the order it was made.
    const std::vector<int64_t> selected = GetSelection();
    ClearSelection();
    std::vector<int32_t> place(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) place[size_t(order[size_t(k)])] = k;
    const std::vector<int32_t> newPlace = place;
    for (int32_t k = 0; k < n; ++k) {
      while (place[size_t(k)] != k) {
        const int32_t to = place[size_t(k)];
        static_cast<void>(SwapRows(k, to));
        std::swap(place[size_t(k)], place[size_t(to)]);
      }
    }
    for (int64_t row : selected) {
      if (row < 0 || row >= n) continue;
      if (IsMultiSelect()) {
        AddToSelection(newPlace[size_t(row)]);
      } else {
        SelectExclusive(newPlace[size_t(row)]);
      }
    }
  }
  IPageSite* page = GetPage();
  if (count > 0 && !(page && (page->GetFlagsWord() & kPageKeepsSortColumn))) {
    m_oSort.SetSortColumn(keyColumns[0]);
    SetOption(kListAscending, keyDirections[0] != kSortDescending);
  }
  if (flags & kSortKeepSpec) {
    CTableSortSpec spec;
    spec.Set(keyColumns.data(), keyDirections.data(), count);
    spec.nWord1 = word1;
    spec.nWord2 = word2;
    StoreSortSpec(spec);
  } else {
    DiscardSortSpec(0);
  }
  if (HasBreaks()) {
    ReapplyCollapsedGroups();
    for (int64_t row = 0; row < GetEntryCount(); ++row) MutableRowEntry(row)->nFlags |= kRowRedisplay;
  }
  NotifyChange(-1, kChangeRowsReordered, -1);
  UpdateDisplayedRange();
  return true;
}

int32_t CTableControl::GroupSort(const int32_t* columns, const int32_t* directions, int32_t count, int32_t flags) {
  std::vector<int32_t> keys;
  std::vector<int32_t> ways;
  const auto given = [&](int32_t column) {
    for (int32_t i = 0; i < count; ++i) {
      if (columns[i] == column) return i;
    }
    return -1;
  };
  const auto present = [&](int32_t column) { return std::find(keys.begin(), keys.end(), column) != keys.end(); };
  for (int32_t level = 0; level < GetBreakCount(); ++level) {
    const int32_t column = GetBreakColumn(level);
    if (!IsValidColumnIndex(column)) return -1;
    if (present(column)) continue;
    const int32_t at = given(column);
    keys.push_back(column);
    ways.push_back(at >= 0 ? directions[at] : m_oSort.DirectionOfRows(column));
  }
  for (int32_t i = 0; i < count; ++i) {
    if (present(columns[i])) continue;
    keys.push_back(columns[i]);
    ways.push_back(directions[i]);
  }
  if (!GetBrowseItem().empty()) {
    const int32_t column = FindColumnByBoundItem(GetBrowseItem(), false);
    if (column >= 0 && !present(column)) {
      keys.push_back(column);
      ways.push_back(GetSortDirection());
    }
  }
  return SortRows(keys.data(), ways.data(), static_cast<int32_t>(keys.size()), flags, -1, -1) ? 1 : -1;
}

bool CTableControl::SortOnColumn(int32_t column, int32_t direction) {
  direction = direction == kSortDescending ? kSortDescending : kSortAscending;
  if (column >= 0 && column == m_oSort.GetSortColumn() && direction == GetSortDirection()) return true;
  if (!IsColumnSortable(column)) return false;
  if (GetSourceKind() == kSourceBrowsedFile) {
    // The selected record is found again in the new order.
    const int64_t first = GetFirstDisplayedRow();
    IHostRecordContext* context = RecordContext();
    int64_t record = 0;
    const int64_t selected = GetSelectionCount() > 0 ? GetSelectedRow(0) : -1;
    if (context && selected >= 0 && !(GetOptions() & kListBrowseProcedures)) {
      const int32_t position = RecordPositionOfRow(selected);
      if (position != -1) record = context->PositionRecordNumber(position);
    }
    SetSortColumn(column, direction, kSortColumnNoReload | kSortColumnKeepPosition);
    if (KeepsRowsInWindow()) {
      const int64_t row = record > 0 && context ? ShowRecordInWindow(*context, record) : -1;
      if (row >= 0) SetCurrentRow(row, kCurrentRowAfterSort);
      return true;
    }
    const int64_t row = record > 0 && context ? FindLoadedRowOfRecord(*context, record) : -1;
    SetFirstDisplayedRow(std::min<int64_t>(first, std::max<int64_t>(GetRowCount() - 1, 0)));
    if (row >= 0) {
      SetCurrentRow(row, kCurrentRowAfterSort);
      SelectExclusive(row);
    }
    return true;
  }
  if (GetSourceKind() == kSourceCopiedFile) static_cast<void>(ComputeRowCount(-1));
  const int32_t keys[2] = {column, m_oSort.GetSortColumn()};
  const int32_t ways[2] = {direction, GetSortDirection()};
  const int32_t n = IsValidColumnIndex(m_oSort.GetSortColumn()) && m_oSort.GetSortColumn() != column ? 2 : 1;
  const bool done = HasBreaks() ? GroupSort(keys, ways, n, kSortOnColumnFlags) > 0
                                : SortRows(keys, ways, n, kSortOnColumnFlags, -1, -1);
  if (!done) return false;
  m_oSort.SetSortColumn(column);
  SetOption(kListAscending, direction != kSortDescending);
  return true;
}

bool CTableControl::SortByColumns(const std::vector<int32_t>& columns, const std::vector<int32_t>& directions,
                                  bool keep) {
  if (columns.empty() || columns.size() != directions.size() || columns.size() > INT32_MAX) return false;
  for (int32_t column : columns) {
    if (!IsColumnSortable(column)) return false;
  }
  if (GetSourceKind() == kSourceBrowsedFile) {
    SetSortColumn(columns[0], directions[0], kSortColumnNoReload | kSortColumnKeepPosition);
    return true;
  }
  const auto n = static_cast<int32_t>(columns.size());
  const int32_t flags = keep ? kSortKeepSpec : 0;
  return HasBreaks() ? GroupSort(columns.data(), directions.data(), n, flags) > 0
                     : SortRows(columns.data(), directions.data(), n, flags, -1, -1);
}

void CTableControl::SetSortColumn(int32_t column, int32_t direction, int32_t flags) {
  if (!IsColumnSortable(column)) return;
  int32_t word = (flags & kSortColumnNoReload) ? 0 : kSortItemReload;
  if (flags & kSortColumnKeepPosition) word += kSortItemKeepPosition;
  CXError error;
  const std::u16string item = GetBrowseItem();
  const uint32_t ascending = GetOptions() & kListAscending;
  SetSortItem(GetTableColumn(column)->GetBoundItemName(), direction, word, &error);
  m_oSort.SetSortColumn(column);
  // The file read again in another order: its rows changed places.
  if (GetBrowseItem() != item || (GetOptions() & kListAscending) != ascending) {
    NotifyChange(-1, kChangeRowsReordered, -1);
  }
}

int32_t CTableControl::SortByItemName(std::u16string_view item, int32_t direction) {
  const int32_t column = FindColumnByBoundItem(item, true);
  if (column < 0) return -1;
  return SortOnColumn(column, direction) ? 1 : 0;
}

void CTableControl::SetSortItem(std::u16string_view item, int32_t direction, int32_t flags, CXError* error) {
  const bool ascending = direction != kSortDescending;
  if (GetOptions() & kListBrowseProcedures) {
    m_oSort.StoredSortItem() = std::u16string(item);
    if (flags & kSortItemKeepForReload) m_oSort.ReloadSortItem() = m_oSort.StoredSortItem();
    SetOption(kListAscending, ascending);
    return;
  }
  const std::u16string wanted(item);
  const bool sameItem = CompareTexts(wanted.c_str(), GetBrowseItem().c_str()) == 0;
  if (ascending == ((GetOptions() & kListAscending) != 0) && sameItem && m_oSort.GetSortColumn() >= 0 &&
      !(flags & kSortItemForce)) {
    return;
  }
  if (!IsLooperKind(GetTypeCode())) {
    SetOption(kListAscending, ascending);
    m_oSort.SetSortColumn(FindColumnByBoundItem(item, true));
  }
  m_oSort.StoredSortItem().clear();
  // The list reads its file again in the order of the new browse item.
  SetBrowseItem(wanted.c_str());
  if (IsBound()) Refresh(0, error);
}

// ---- The stored sort ------------------------------------------------------------------

std::unique_ptr<CTableSortSpec> CTableControl::SnapshotSort() {
  if (GetSortColumn() < 0 || IsEmpty()) return nullptr;
  return m_oSort.Snapshot(GetSortDirection());
}

void CTableControl::ApplySortSnapshot(std::unique_ptr<CTableSortSpec> snapshot) {
  if (!snapshot || snapshot->IsEmpty()) return;
  static_cast<void>(SortRows(snapshot->tabColumns.data(), snapshot->tabDirections.data(), snapshot->GetCount(),
                             snapshot->bStored ? kSortKeepSpec : 0, snapshot->nWord1, snapshot->nWord2));
}

int64_t CTableControl::FindSortedPosition(const CTableSortSpec& spec, std::vector<CValue>& values) {
  return m_oSort.FindSortedPosition(spec, values, GetRowCount());
}

bool CTableControl::IsColumnSortable(int32_t column) {
  CTableColumn* col = GetTableColumn(column);
  if (!col || !(col->GetColumnFlags() & kColumnSortable) || GetOwnerComboBox()) return false;
  if (GetSourceKind() != kSourceBrowsedFile) return true;
  // A browsed file sorts through the browse item of the column: the item must be one
  // of the file's keys, and the column no attribute column of a control.
  if ((GetOptions() & kListBrowseProcedures) || !col->IsBound() || col->GetAttributeControl()) return false;
  const std::u16string item = col->GetBoundItemName();
  if (!IsKeyItemOfSource(item)) return false;
  const CBrowseSortState state = GetBrowseSortState();
  // A search value seeks the records equal to it by the current item (with the prefix
  // option it is a filter instead, which the key in force below accounts for).
  if (state.bRestricting && !(GetOptions() & kListTableBit)) return false;
  if (!state.bOwnerAllows) return false;
  // Outside the kinds that browse by any key whatever the filter, a filter in force on
  // another key holds the browse to that key.
  const bool anyKey =
      std::find(std::begin(kAnyKeyFileKinds), std::end(kAnyKeyFileKinds), state.nFileKind) != std::end(kAnyKeyFileKinds);
  return anyKey || state.sKeyInForce.empty() || CompareTexts(state.sKeyInForce.c_str(), item.c_str()) == 0;
}

int64_t CTableControl::FindLoadedRowOfRecord(IHostRecordContext& context, int64_t record) {
  for (int64_t row = 0;; ++row) {
    if (row >= GetRowCount()) {
      // Rows are read on until the record's row is loaded or the file ends.
      const int64_t count = GetRowCount();
      if (!HasRecordsLeft() || ComputeRowCount(count + std::max(GetBrowseBatch(), 1) - 1) <= count) return -1;
    }
    const CListRowEntry* entry = GetRowEntry(row);
    if (entry && entry->nPosition != -1 && context.PositionRecordNumber(entry->nPosition) == record) return row;
  }
}

CTextComparer CTableControl::GetColumnComparer(std::u16string_view item) {
  CTableColumn* column = GetTableColumn(FindColumnByBoundItem(item, false));
  if (column && column->GetComparisonOptions() != -1) return CTextComparer(column->GetComparisonOptions());
  return CTextComparer();
}

// ---- Searching ------------------------------------------------------------------------

int64_t CTableControl::FindValue(const CValue& value, int32_t mode, int64_t start) {
  if (GetSourceKind() == kSourceBrowsedFile || start < 0) return -1;
  std::vector<int32_t> candidates;
  for (int32_t i = 0; i < GetColumnCount(); ++i) {
    CTableColumn* column = m_tabColumns[size_t(i)];
    const bool attribute = column->GetAttributeControl() != nullptr;
    const bool searchedKind = std::find(kSearchedAttributeKinds.begin(), kSearchedAttributeKinds.end(),
                                        column->GetAttributeKind()) != kSearchedAttributeKinds.end();
    if (attribute ? searchedKind : column->IsVisible() != 0) candidates.push_back(i);
  }
  return m_oSort.FindValue(value, mode, start, GetRowCount(), candidates, (GetOptions() & kListAscending) != 0);
}

int64_t CTableControl::SearchColumn(const CValue& value, int32_t column, int32_t flags, int64_t start, CXError* error) {
  flags &= ~kSearchIgnoredFlag;
  const int32_t mode = flags & kSearchModeMask;
  if (!IsValidColumnIndex(column) || start < 0) return -1;
  if (GetSourceKind() == kSourceBrowsedFile) {
    if (mode & kSearchContains) {
      if (error) error->SetError(errors::kErrContainsSearchUnavailable, GetName() ? GetName() : u"");
      return -1;
    }
    return GetTableColumn(column)->IsBound() ? SearchFileByItem(column, value, flags, start) : -1;
  }
  if (GetSourceKind() == kSourceCopiedFile) static_cast<void>(ComputeRowCount(-1));
  const uint8_t type = value.GetTypeCode();
  if (!value.IsNull() && IsNumberCode(type)) return SeekOrdered(value, column, mode, start);
  return SearchTexts(value, column, flags, start);
}

int64_t CTableControl::SearchFileByItem(int32_t column, const CValue& value, int32_t flags, int64_t start) {
  // The whole file is searched: the rows read so far first, then the records read on
  // batch by batch until one matches or the file ends.
  const uint8_t type = value.GetTypeCode();
  const bool ordered = !value.IsNull() && IsNumberCode(type);
  int64_t from = start;
  for (;;) {
    const int64_t found = ordered ? SeekOrdered(value, column, flags & kSearchModeMask, from)
                                  : SearchTexts(value, column, flags, from);
    if (found >= 0 || !HasRecordsLeft()) return found;
    const int64_t count = GetRowCount();
    if (ComputeRowCount(count + std::max(GetBrowseBatch(), 1) - 1) <= count) return -1;
    from = std::max(start, count);
  }
}

int64_t CTableControl::SearchTexts(const CValue& value, int32_t column, int32_t flags, int64_t start) {
  const std::function<bool(const CValue&)> match = m_oSort.MakeTextMatch(value, flags);
  if (!match) return -1;
  const auto index = static_cast<size_t>(column);
  const auto matches = [&](const CListRowEntry* entry) {
    const auto* cells = entry ? static_cast<const CTableCells*>(entry->pStyles) : nullptr;
    return cells && index < cells->size() && match((*cells)[index].oValue);
  };
  const int64_t count = SearchedRowCount(start);
  for (int64_t row = start; row < count; ++row) {
    if (matches(GetRowEntry(row))) return row;
  }
  return SearchBeyondWindow(start, [&](const CListRowEntry& entry) { return matches(&entry); });
}

int64_t CTableControl::SeekOrdered(const CValue& value, int32_t column, int32_t type, int64_t start) {
  const int64_t count = GetRowCount();
  if (!IsValidColumnIndex(column) || start < 0 || start >= count) return -1;
  const bool upward = type == 0 || type == 2 || type == 4;
  if (!upward && type != kSeekEqual) return start;
  const auto matches = [&](const CValue* cell) {
    if (!cell) return false;
    if (CValue::IsEqual(*cell, value, nullptr) == 1) return true;
    return upward && CValue::IsGreater(*cell, value, nullptr) == 1;
  };
  const int64_t held = SearchedRowCount(start);
  for (int64_t row = start; row < held; ++row) {
    if (matches(GetCellValuePtr(column, row))) return row;
  }
  const auto index = static_cast<size_t>(column);
  return SearchBeyondWindow(start, [&](const CListRowEntry& entry) {
    const auto* cells = static_cast<const CTableCells*>(entry.pStyles);
    return cells && index < cells->size() && matches(&(*cells)[index].oValue);
  });
}

int64_t CTableControl::SearchedRowCount(int64_t start) {
  const int64_t count = GetRowCount();
  // In place the records after the window are read by the search itself, and a search
  // from row 0 reads the whole file from its first record.
  if (!BrowsesInPlace()) return count;
  if (start == 0) return 0;
  return std::min<int64_t>(count, (HasExtraFirstRow() ? 1 : 0) + RowSource().GetWindowCount());
}

int64_t CTableControl::SearchBeyondWindow(int64_t start, const std::function<bool(const CListRowEntry&)>& match) {
  if (!BrowsesInPlace() || start < 0) return -1;
  // The rows count from the window's first record: the file goes on after the window
  // (rows before `start` are passed over); a search from row 0 is a search of the
  // whole file, the records before the window included (a match on the page keeps
  // its row).
  if (start == 0) return SeekRecordInPlace(true, match);
  int64_t row = (HasExtraFirstRow() ? 1 : 0) + RowSource().GetWindowCount();
  return SeekRecordInPlace(false, [&](const CListRowEntry& entry) { return row++ >= start && match(entry); });
}

}  // namespace qz
