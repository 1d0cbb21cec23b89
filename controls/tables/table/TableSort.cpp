// The table's order and searches: comparing cells through their column, sorting the
// memory rows on one or several keys, the sort the table remembers (and the stored
// keys that place rows added later), sorting a table that browses a data file through
// its browse item, and the searches by value.
#include <algorithm>
#include <array>
#include <iterator>
#include <numeric>
#include <string>
#include <utility>

#include "controls/framework/element/PageSite.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/containers/SortByCallbacks.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/HostStringService.h"
#include "foundation/values/TextComparer.h"

namespace qz {

namespace {

// Comparer words of the sort and the searches.
constexpr int32_t kSortTextWord = 0x10000003;
constexpr int32_t kSearchExactWord = 0x10000002;
constexpr int32_t kFindNoCaseWord = 0x10000001;
constexpr int32_t kFindExactWord = 0x10000000;
// Values the runtime marks: two of them are equal, and one reads as an empty text.
constexpr uint16_t kValueMarked = 0x400;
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

bool IsMarked(const CValue& value) { return (value.GetTypeWord() & kValueMarked) != 0; }

// The comparison text of a value (NULL and marked values: empty), where it lies when
// the value is a wide text, else in `holder`. False when the value has no text.
bool SortTextOf(const CValue& value, CRefString& holder, const char16_t*& text) {
  if (value.IsNull() || IsMarked(value)) {
    text = u"";
    return true;
  }
  uint32_t length = 0;
  if (value.ViewWideText(text, length)) return true;
  if (CValue::CopyAsString(value, 0, nullptr, holder) != 0) return false;
  text = holder.GetText() ? holder.GetText() : u"";
  return true;
}

const char16_t* SkipLeadingSpaces(const char16_t* text) {
  while (*text == u' ') ++text;
  return text;
}

int32_t CompareCodeUnits(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return static_cast<uint16_t>(*a) < static_cast<uint16_t>(*b) ? -1 : 1;
    if (*a == 0) return 0;
  }
}

// A case-insensitive "contains" test: the searched text is mapped once, each text on
// the fly, character by character as the string service maps them (mode 1), with a
// Horspool skip table on the low byte of the mapped character.
class CNoCaseFinder {
 public:
  explicit CNoCaseFinder(std::u16string_view searched) : m_service(StringService()) {
    for (char16_t c = 0; c < 128; ++c) m_ascii[c] = MapOne(c);
    m_searched.reserve(searched.size());
    for (char16_t c : searched) m_searched.push_back(Fold(c));
    const size_t m = m_searched.size();
    m_skip.fill(m == 0 ? 1 : m);
    for (size_t i = 0; i + 1 < m; ++i) m_skip[m_searched[i] & 0xFF] = m - 1 - i;
  }

  bool FoundIn(const char16_t* text, size_t length) const {
    const size_t m = m_searched.size();
    if (m == 0) return true;
    if (length < m) return false;
    const char16_t lastWanted = m_searched[m - 1];
    for (size_t i = 0; i + m <= length;) {
      const char16_t last = Fold(text[i + m - 1]);
      if (last == lastWanted) {
        size_t j = m - 1;
        while (j > 0 && Fold(text[i + j - 1]) == m_searched[j - 1]) --j;
        if (j == 0) return true;
      }
      i += m_skip[last & 0xFF];
    }
    return false;
  }

 private:
  char16_t MapOne(char16_t c) const {
    char16_t mapped = c;
    return m_service.MapChars(1, &mapped, 1, &c, 1) == 1 ? mapped : c;
  }
  char16_t Fold(char16_t c) const { return c < 128 ? m_ascii[c] : MapOne(c); }

  IHostStringService& m_service;
  std::array<char16_t, 128> m_ascii{};
  std::array<size_t, 256> m_skip{};
  std::u16string m_searched;
};

// What the callback sort hands its two callbacks: the keys, and the row numbers in
// their new order, which the swaps exchange (the rows move once, afterwards).
struct CRowSortContext {
  CTableControl* pTable;
  const int32_t* pColumns;
  const int32_t* pDirections;
  int32_t nCount;
  std::vector<int32_t> tabOrder;
};

int CompareRowsForSort(void* context, int32_t i, int32_t j) {
  const auto& keys = *static_cast<const CRowSortContext*>(context);
  const int32_t a = keys.tabOrder[size_t(i)];
  const int32_t b = keys.tabOrder[size_t(j)];
  for (int32_t k = 0; k < keys.nCount; ++k) {
    const int32_t c = keys.pTable->CompareRowsOnColumn(a, b, keys.pColumns[k]);
    if (c != 0) return keys.pDirections[k] == kSortDescending ? -c : c;
  }
  return 0;
}

void SwapRowsForSort(void* context, int32_t i, int32_t j) {
  auto& order = static_cast<CRowSortContext*>(context)->tabOrder;
  std::swap(order[size_t(i)], order[size_t(j)]);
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

int32_t CTableControl::CompareCells(const CValue& a, const CValue& b, int64_t rowA, int64_t rowB, int32_t column) {
  if ((a.IsNull() && b.IsNull()) || (IsMarked(a) && IsMarked(b))) return 0;
  CRefString holderA;
  CRefString holderB;
  const char16_t* textA = nullptr;
  const char16_t* textB = nullptr;
  if (CValue::IsTextType(a.GetTypeCode()) && CValue::IsTextType(b.GetTypeCode()) && SortTextOf(a, holderA, textA) &&
      SortTextOf(b, holderB, textB)) {
    return CompareColumnTexts(column, textA, textB);
  }
  const int32_t equal = CValue::IsEqual(a, b, nullptr);
  if (equal == 1) return 0;
  if (equal == 0) return CValue::IsGreater(a, b, nullptr) == 1 ? 1 : -1;
  // The runtime cannot compare them: their texts decide.
  const bool hasA = SortTextOf(a, holderA, textA);
  const bool hasB = SortTextOf(b, holderB, textB);
  if (!hasA) return hasB ? -1 : (rowA < rowB ? -1 : (rowA > rowB ? 1 : 0));
  if (!hasB) return 1;
  CValue valueA;
  CValue valueB;
  RequireRefOk(valueA.SetText(textA));
  RequireRefOk(valueB.SetText(textB));
  const int32_t textEqual = CValue::IsEqual(valueA, valueB, nullptr);
  if (textEqual == 1) return 0;
  if (textEqual == 0) return CValue::IsGreater(valueA, valueB, nullptr) == 1 ? 1 : -1;
  // Not even the texts: the column's order, so that the order stays consistent.
  return CompareColumnTexts(column, textA, textB);
}

int32_t CTableControl::CompareRowsOnColumn(int64_t a, int64_t b, int32_t column) {
  static const CValue kNoCell;
  const CListRowEntry* entryA = GetRowEntry(a);
  const CListRowEntry* entryB = GetRowEntry(b);
  const auto* cellsA = entryA ? static_cast<const CTableCells*>(entryA->pStyles) : nullptr;
  const auto* cellsB = entryB ? static_cast<const CTableCells*>(entryB->pStyles) : nullptr;
  const auto index = static_cast<size_t>(column);
  const CValue& valueA = cellsA && column >= 0 && index < cellsA->size() ? (*cellsA)[index].oValue : kNoCell;
  const CValue& valueB = cellsB && column >= 0 && index < cellsB->size() ? (*cellsB)[index].oValue : kNoCell;
  return CompareCells(valueA, valueB, a, b, column);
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
    CRowSortContext context{this, keyColumns.data(), keyDirections.data(), count, std::vector<int32_t>(size_t(n))};
    std::iota(context.tabOrder.begin(), context.tabOrder.end(), 0);
    SortByCallbacks(&context, n, CompareRowsForSort, SwapRowsForSort);
    // The selection is taken off while the rows move (it would follow every swap),
    // then given back to the rows in the order it was made.
    const std::vector<int64_t> selected = GetSelection();
    ClearSelection();
    std::vector<int32_t> place(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) place[size_t(context.tabOrder[size_t(k)])] = k;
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
    m_nSortColumn = keyColumns[0];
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

int32_t CTableControl::DirectionOfRows(int32_t column) {
  bool ascending = false;
  bool descending = false;
  for (int64_t row = 1; row < GetEntryCount() && !ascending; ++row) {
    const int32_t c = CompareRowsOnColumn(row - 1, row, column);
    ascending = ascending || c < 0;
    descending = descending || c > 0;
  }
  return descending && !ascending ? kSortDescending : kSortAscending;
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
    ways.push_back(at >= 0 ? directions[at] : DirectionOfRows(column));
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
  if (column >= 0 && column == m_nSortColumn && direction == GetSortDirection()) return true;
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
  const int32_t keys[2] = {column, m_nSortColumn};
  const int32_t ways[2] = {direction, GetSortDirection()};
  const int32_t n = IsValidColumnIndex(m_nSortColumn) && m_nSortColumn != column ? 2 : 1;
  const bool done = HasBreaks() ? GroupSort(keys, ways, n, kSortOnColumnFlags) > 0
                                : SortRows(keys, ways, n, kSortOnColumnFlags, -1, -1);
  if (!done) return false;
  m_nSortColumn = column;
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
  m_nSortColumn = column;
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
    m_sStoredSortItem = std::u16string(item);
    if (flags & kSortItemKeepForReload) m_sReloadSortItem = m_sStoredSortItem;
    SetOption(kListAscending, ascending);
    return;
  }
  const std::u16string wanted(item);
  const bool sameItem = CompareTexts(wanted.c_str(), GetBrowseItem().c_str()) == 0;
  if (ascending == ((GetOptions() & kListAscending) != 0) && sameItem && m_nSortColumn >= 0 &&
      !(flags & kSortItemForce)) {
    return;
  }
  if (!IsLooperKind(GetTypeCode())) {
    SetOption(kListAscending, ascending);
    m_nSortColumn = FindColumnByBoundItem(item, true);
  }
  m_sStoredSortItem.clear();
  // The list reads its file again in the order of the new browse item.
  SetBrowseItem(wanted.c_str());
  if (IsBound()) Refresh(0, error);
}

// ---- The stored sort ------------------------------------------------------------------

std::u16string CTableControl::GetSortText() {
  std::u16string text;
  const auto append = [&](int32_t column, int32_t direction) {
    if (direction == kSortDescending) text += u'-';
    CTableColumn* col = GetTableColumn(column);
    if (col && col->GetName()) text += col->GetName();
  };
  if (m_bSortSpecStored && GetSourceKind() != kSourceBrowsedFile) {
    for (int32_t i = 0; i < m_oSortSpec.GetCount(); ++i) {
      if (i) text += u'\t';
      append(m_oSortSpec.tabColumns[size_t(i)], m_oSortSpec.tabDirections[size_t(i)]);
    }
  } else if (m_nSortColumn >= 0) {
    append(m_nSortColumn, GetSortDirection());
  }
  return text;
}

void CTableControl::DiscardSortSpec(int32_t flags) {
  (void)flags;
  m_oSortSpec.Clear();
  m_bSortSpecStored = 0;
}

void CTableControl::StoreSortSpec(const CTableSortSpec& spec) {
  m_oSortSpec = spec;
  m_oSortSpec.bStored = true;
  m_bSortSpecStored = spec.IsEmpty() ? 0 : 1;
}

std::unique_ptr<CTableSortSpec> CTableControl::SnapshotSort() {
  if (m_nSortColumn < 0 || IsEmpty()) return nullptr;
  auto snapshot = std::make_unique<CTableSortSpec>();
  if (m_bSortSpecStored) *snapshot = m_oSortSpec;
  if (snapshot->IsEmpty()) {
    snapshot->tabColumns.push_back(m_nSortColumn);
    snapshot->tabDirections.push_back(GetSortDirection());
  }
  snapshot->tabColumns[0] = m_nSortColumn;
  snapshot->tabDirections[0] = GetSortDirection();
  snapshot->bStored = m_bSortSpecStored != 0;
  return snapshot;
}

void CTableControl::ApplySortSnapshot(std::unique_ptr<CTableSortSpec> snapshot) {
  if (!snapshot || snapshot->IsEmpty()) return;
  static_cast<void>(SortRows(snapshot->tabColumns.data(), snapshot->tabDirections.data(), snapshot->GetCount(),
                             snapshot->bStored ? kSortKeepSpec : 0, snapshot->nWord1, snapshot->nWord2));
}

void CTableControl::PrepareSortValues(std::vector<CValue>& values) {
  for (size_t i = 0; i < values.size() && i < m_tabColumns.size(); ++i) {
    CValue stored;
    if (m_tabColumns[i]->StoreCellValue(stored, values[i], -1) == 0) values[i] = stored;
  }
}

int32_t CTableControl::CompareRowToValues(const CTableSortSpec& spec, const std::vector<CValue>& values, int64_t row) {
  static const CValue kNoValue;
  for (int32_t k = 0; k < spec.GetCount(); ++k) {
    const int32_t column = spec.tabColumns[size_t(k)];
    const CValue* cell = GetCellValuePtr(column, row);
    const CValue& value = column >= 0 && size_t(column) < values.size() ? values[size_t(column)] : kNoValue;
    const int32_t c = CompareCells(cell ? *cell : kNoValue, value, row, -1, column);
    if (c != 0) return spec.tabDirections[size_t(k)] == kSortDescending ? -c : c;
  }
  return 0;
}

int64_t CTableControl::FindSortedPosition(const CTableSortSpec& spec, std::vector<CValue>& values) {
  const int64_t count = GetRowCount();
  if (count == 0) return 0;
  PrepareSortValues(values);
  const auto compare = [&](int64_t row) { return CompareRowToValues(spec, values, row); };
  // The first row that is not below the new one: an equal row gets the new row in
  // front of it. The range shrinks on every probe.
  int64_t low = 0;
  int64_t high = count;
  while (low < high) {
    const int64_t probe = low + (high - low) / 2;
    if (compare(probe) < 0) {
      low = probe + 1;
    } else {
      high = probe;
    }
  }
  return low;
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

void CTableControl::SortFollowsSwap(int32_t a, int32_t b) {
  const auto follow = [a, b](int32_t& column) {
    if (column == a) {
      column = b;
    } else if (column == b) {
      column = a;
    }
  };
  follow(m_nSortColumn);
  for (int32_t& column : m_oSortSpec.tabColumns) follow(column);
}

void CTableControl::SortFollowsDelete(int32_t index) {
  if (m_nSortColumn == index) {
    m_nSortColumn = -1;
  } else if (m_nSortColumn > index) {
    --m_nSortColumn;
  }
  DiscardSortSpec(0);
}

// ---- Searching ------------------------------------------------------------------------

int64_t CTableControl::FindValue(const CValue& value, int32_t mode, int64_t start) {
  if (GetSourceKind() == kSourceBrowsedFile || start < 0) return -1;
  CRefString holder;
  const char16_t* searched = u"";
  if (!SortTextOf(value, holder, searched)) return -1;
  const std::u16string text(searched);
  std::vector<int32_t> candidates;
  for (int32_t i = 0; i < GetColumnCount(); ++i) {
    CTableColumn* column = m_tabColumns[size_t(i)];
    const bool attribute = column->GetAttributeControl() != nullptr;
    const bool searchedKind = std::find(kSearchedAttributeKinds.begin(), kSearchedAttributeKinds.end(),
                                        column->GetAttributeKind()) != kSearchedAttributeKinds.end();
    if (attribute ? searchedKind : column->IsVisible() != 0) candidates.push_back(i);
  }
  mode &= kSearchModeMask;
  const bool upward = (GetOptions() & kListAscending) != 0;
  const auto length = static_cast<int32_t>(text.size());
  const CTextComparer comparer;
  const CNoCaseFinder finder(text);
  for (int64_t row = start; row < GetRowCount(); ++row) {
    for (int32_t column : candidates) {
      const CValue* cell = GetCellValuePtr(column, row);
      CRefString cellHolder;
      const char16_t* cellText = u"";
      if (!cell || !SortTextOf(*cell, cellHolder, cellText)) continue;
      cellText = SkipLeadingSpaces(cellText);
      bool match;
      switch (mode) {
        case kSearchStartsWith:
          match = comparer.Compare(cellText, text.c_str(), length, 0, kFindNoCaseWord) == 0;
          break;
        case kSearchWhole: match = comparer.Compare(cellText, text.c_str(), -1, 0, kFindNoCaseWord) == 0; break;
        case kSearchOrdered: {
          const int32_t c = comparer.Compare(cellText, text.c_str(), length, 0, kFindNoCaseWord);
          match = upward ? c >= 0 : c <= 0;
          break;
        }
        case kSearchExactCase: match = comparer.Compare(cellText, text.c_str(), length, 0, kFindExactWord) == 0; break;
        case kSearchContains: match = finder.FoundIn(cellText, std::char_traits<char16_t>::length(cellText)); break;
        default: match = true; break;
      }
      if (match) return row;
    }
  }
  return -1;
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
  const int32_t mode = flags & kSearchModeMask;
  CRefString holder;
  const char16_t* searched = u"";
  if (!SortTextOf(value, holder, searched)) return -1;
  searched = SkipLeadingSpaces(searched);
  const std::u16string text(searched);
  const int32_t length = (mode & kSearchWhole) ? -1 : static_cast<int32_t>(text.size());
  const int32_t word = flags == kSearchExactCase ? kSearchExactWord : kSortTextWord;
  const CTextComparer comparer;
  const bool contains = (mode & kSearchContains) != 0;
  const CNoCaseFinder finder(contains ? std::u16string_view(text) : std::u16string_view());
  const auto index = static_cast<size_t>(column);
  const auto matches = [&](const CListRowEntry* entry) {
    const auto* cells = entry ? static_cast<const CTableCells*>(entry->pStyles) : nullptr;
    if (!cells || index >= cells->size()) return false;
    const CValue& cell = (*cells)[index].oValue;
    CRefString cellHolder;
    const char16_t* cellText = u"";
    uint32_t cellLength = 0;
    if (cell.ViewWideText(cellText, cellLength)) {
      while (cellLength > 0 && *cellText == u' ') {
        ++cellText;
        --cellLength;
      }
    } else {
      if (!SortTextOf(cell, cellHolder, cellText)) return false;
      cellText = SkipLeadingSpaces(cellText);
      cellLength = static_cast<uint32_t>(std::char_traits<char16_t>::length(cellText));
    }
    if (contains) return finder.FoundIn(cellText, cellLength);
    if (mode == kSearchOrdered) {
      const int32_t c = comparer.Compare(cellText, text.c_str(), length, 0, word);
      return (flags & kSearchOrderedUpward) ? c >= 0 : c <= 0;
    }
    return comparer.Compare(cellText, text.c_str(), length, 0, word) == 0;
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
