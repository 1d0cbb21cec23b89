/*
 * Keeps a table's columns and the cells of its rows in step: each list entry's pStyles points at
 * the row's CTableCells, ordered by column index, while m_tabColumnOrder alone holds the display
 * order. Rows come in as values or tab-separated text, are converted by their columns in
 * BuildCells and go into the list through InsertCellsRow, or wait as the pending row. While a
 * filter is applied, m_tabAllRows owns the cells and the entries only borrow them, so code that
 * frees or replaces cells asks m_bFiltered first. Posted edits run from ApplyPostedRow through
 * LeaveRow to WriteRow.
 */
#include "controls/tables/table/TableControl.h"

#include <algorithm>
#include <string>
#include <utility>

#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/framework/refs/SubElementRefs.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/tables/column/AttributeColumn.h"
#include "controls/tables/column/CellTableColumn.h"
#include "controls/tables/header/HeaderGroupStore.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

constexpr int32_t kEventRowExit = 18;
constexpr int32_t kEventCellModified = 47;
// GetKnownRowCount asks for this many further rows per round, until the wanted row is read or the
// end of the records is known.
constexpr int32_t kReadAheadStep = 32;

// A value that cannot be copied as a string, or gives no characters, comes back as an empty text,
// so a caller cannot tell such a value from an empty one.
std::u16string TextOfValue(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != 0 || !text.GetText()) return {};
  return text.GetText();
}

// Whether a posted value leaves the cell as it is: texts by their characters, numbers
// and booleans by their value, other kinds as the runtime compares them.
bool SameCellValue(const CValue& a, const CValue& b) {
  // Empty and null are settled before the types are looked at. An empty value and a text without
  // characters therefore count as different: one side is empty, the other is not, and the cell is
  // stored.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty();
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
  const bool textA = CValue::IsTextType(a.GetTypeCode());
  const bool textB = CValue::IsTextType(b.GetTypeCode());
  // A text never equals a non-text here: a text "5" against a number 5 is a change, even though
  // both show the same characters.
  if (textA || textB) return textA && textB && TextOfValue(a) == TextOfValue(b);
  if (a.GetTypeCode() != b.GetTypeCode()) return false;
  int64_t x = 0;
  int64_t y = 0;
  // The type codes are equal from here on. Values that both widen to 64 bits are compared as
  // integers, and only the other kinds are left to IsEqual.
  if (a.GetInt64Widened(x) == 0 && b.GetInt64Widened(y) == 0) return x == y;
  return CValue::IsEqual(a, b, nullptr) == 1;
}

// The view may be a field in the middle of a longer row text, followed by a tab and not by a zero.
// SetText takes a bare pointer, so the characters are first copied into a terminated string.
void TextValue(CValue& out, std::u16string_view text) {
  const std::u16string copy(text);
  RequireRefOk(out.SetText(copy.c_str()));
}

}  // namespace

CTableControl::CTableControl(CElement* owner) : CListControl(owner) {
  SetOption(kListWindowed, true);
  SetOption(kListTableBit, true);
}

CTableControl::~CTableControl() {
  // The list's destructor no longer reaches this class: the rows' cells go here (a
  // browsed file's with the window's records).
  ReleaseWindowRows();
  for (int64_t row = 0; row < GetEntryCount(); ++row) {
    CListRowEntry* entry = MutableRowEntry(row);
    // While filtered, the entries only borrow their cells and the records of m_tabAllRows free
    // them; deleting here as well would free them twice.
    if (!m_bFiltered) delete static_cast<CTableCells*>(entry->pStyles);
    entry->pStyles = nullptr;
  }
  DeleteAllColumns();
}

// The members are emptied before any column is touched, so whatever SetOwner or Release sets off
// finds a table without columns and not an array of half-released ones. The owner is cleared first
// because a column that others still hold outlives this Release and must not point back at the
// table.
void CTableControl::DeleteAllColumns() {
  std::vector<CTableColumn*> columns;
  columns.swap(m_tabColumns);
  m_tabColumnOrder.clear();
  m_nAutoColumns = 0;
  for (CTableColumn* column : columns) {
    if (column->GetOwner() == this) column->SetOwner(nullptr);
    column->Release();
  }
}

CElement* CTableControl::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  // The upward search is held back in the first call and made only after the columns were tried.
  // Otherwise an element of the same name further up would be found before one of the table's own
  // columns.
  if (CElement* found = CListControl::FindElement(name, alias, flags & ~kFindUpward)) return found;
  if (flags & (kFindChildren | kFindDescendants)) {
    for (CTableColumn* column : m_tabColumns) {
      if (column->MatchesName(name, alias)) return column;
    }
  }
  return (flags & kFindUpward) ? CListControl::FindElement(name, alias, flags) : nullptr;
}

// What happens to the cells depends on the state. Unfiltered, they are deleted here; filtered,
// erasing the row's hidden record deletes them through its unique_ptr; during a rebuild they are
// left alone, because the rebuilding method attaches the same cells to newly inserted entries. The
// entry's pointer is cleared in each case.
void CTableControl::ReleaseRowData(CListRowEntry& entry) {
  auto* cells = static_cast<CTableCells*>(entry.pStyles);
  entry.pStyles = nullptr;
  if (!cells) return;
  if (!m_bFiltered) {
    delete cells;
    return;
  }
  // While filtered the hidden-rows copy owns every row's cells.
  if (m_bRebuilding) return;
  auto it = std::find_if(m_tabAllRows.begin(), m_tabAllRows.end(),
                         [cells](const CHiddenRow& row) { return row.pCells.get() == cells; });
  if (it != m_tabAllRows.end()) m_tabAllRows.erase(it);
}

// ---- Columns ------------------------------------------------------------------------

int32_t CTableControl::GetDisplayPosition(int32_t index) const {
  // m_tabColumnOrder maps a display position to a column index, and this is the search the other
  // way round. With the order {2, 0, 1}, index 0 is found at position 1. An index that is not in
  // the order also gives 0, so callers check the index beforehand.
  for (size_t i = 0; i < m_tabColumnOrder.size(); ++i) {
    if (m_tabColumnOrder[i] == index) return static_cast<int32_t>(i);
  }
  return 0;
}

int32_t CTableControl::IndexOfColumn(const CElement* column) const {
  for (size_t i = 0; i < m_tabColumns.size(); ++i) {
    if (m_tabColumns[i] == column) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CTableControl::FindColumnIndexByName(const char16_t* name) const {
  if (!name || !*name) return -1;
  for (size_t i = 0; i < m_tabColumns.size(); ++i) {
    if (m_tabColumns[i]->MatchesName(name, nullptr)) return static_cast<int32_t>(i);
  }
  return -1;
}

CTableColumn* CTableControl::FindColumnByName(const char16_t* name) const {
  const int32_t index = FindColumnIndexByName(name);
  return index < 0 ? nullptr : m_tabColumns[size_t(index)];
}

// Returns the first match in column-index order, not in display order. Columns without a bound
// item never match, and with sortableVisibleOnly hidden or unsortable columns are passed over as
// well.
int32_t CTableControl::FindColumnByBoundItem(std::u16string_view item, bool sortableVisibleOnly) {
  if (item.empty()) return -1;
  const std::u16string wanted(item);
  for (size_t i = 0; i < m_tabColumns.size(); ++i) {
    CTableColumn* column = m_tabColumns[i];
    if (sortableVisibleOnly && (!column->IsSortable() || !column->IsVisibleSelf())) continue;
    const std::u16string name = column->GetBoundItemName();
    if (!name.empty() && CompareTexts(name.c_str(), wanted.c_str()) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CTableControl::FindColumnByItemName(std::u16string_view text) {
  const size_t dot = text.find(u'.');
  // Only a prefix equal to the table's own source name is cut off, and only at the first dot. With
  // a source named "Orders", "Orders.Id" is looked up as "Id", while "Other.Id" keeps its prefix
  // and is compared whole.
  if (dot != std::u16string_view::npos && text.substr(0, dot) == GetSourceName()) text = text.substr(dot + 1);
  if (text.empty()) return -1;
  const std::u16string wanted(text);
  for (size_t i = 0; i < m_tabColumns.size(); ++i) {
    if (!m_tabColumns[i]->IsBound()) continue;
    const std::u16string name = m_tabColumns[i]->GetBoundItemName();
    if (CompareTexts(name.c_str(), wanted.c_str()) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CTableControl::GetVisibleColumnCount() const {
  int32_t count = 0;
  for (CTableColumn* column : m_tabColumns) count += column->IsVisibleSelf() ? 1 : 0;
  return count;
}

// Last means last in display order: the walk starts one position after the column and any visible
// column found there makes the answer false. Hidden columns behind it do not count, and a column
// that is not in this table gives false.
bool CTableControl::IsLastVisibleColumn(const CTableColumn* column) const {
  const int32_t index = IndexOfColumn(column);
  if (index < 0) return false;
  for (size_t p = size_t(GetDisplayPosition(index)) + 1; p < m_tabColumnOrder.size(); ++p) {
    if (m_tabColumns[size_t(m_tabColumnOrder[p])]->IsVisibleSelf()) return false;
  }
  return true;
}

CTableColumn* CTableControl::CreateColumn(const char16_t* name, int32_t kind) {
  if (kind == kTypeCell) return new CCellTableColumn(this, name);
  return new CTableColumn(this, name, kind);
}

// InsertColumn takes a reference of its own for the table, so the one held since CreateColumn is
// dropped on both ways out. On the throwing way the column goes with it when the table had not yet
// taken its reference.
int32_t CTableControl::AddColumn(const char16_t* name, int32_t kind, int32_t position, bool keepCaption) {
  CTableColumn* column = CreateColumn(name, kind);
  if (!column) return -1;
  if (!keepCaption) column->SetCaptionText(name ? name : u"");
  int32_t index = -1;
  try {
    index = InsertColumn(column, position);
  } catch (...) {
    column->Release();
    throw;
  }
  column->Release();
  return index;
}

// Cells are laid out by column index, so rows built for the old set of columns are dropped and not
// converted. The current row is set to -1 before the rows go, so that it never names a deleted
// row. AddAttributeColumn avoids this loss by resizing the rows instead.
void CTableControl::ResetRowsForColumnChange() {
  CancelPendingRow();
  if (GetRowCount() == 0 && GetEntryCount() == 0) return;
  SetCurrentRow(-1, 2);
  DeleteAllRows();
}

// Call this once m_tabColumns has its new size: filters on indexes from that size upwards are
// dropped. A removedIndex below 0 tells the header groups that no column was removed.
void CTableControl::OnColumnsChanged(int32_t removedIndex) {
  m_tabFilters.DropColumnsFrom(static_cast<int32_t>(m_tabColumns.size()));
  if (m_pHeaderGroups.pStore) m_pHeaderGroups.pStore->OnColumnsChanged(removedIndex >= 0 ? 1 : 0, -1, removedIndex);
}

int32_t CTableControl::InsertColumn(CTableColumn* column, int32_t position) {
  if (!column) return -1;
  // Both arrays get their room before anything changes. If memory runs out here, the table still
  // has its rows and columns and no reference was taken; after this, adding one entry to each
  // array cannot fail halfway.
  m_tabColumns.reserve(m_tabColumns.size() + 1);
  m_tabColumnOrder.reserve(m_tabColumnOrder.size() + 1);
  column->AddRef();
  ResetRowsForColumnChange();
  int32_t index;
  if (position < 0 || position >= static_cast<int32_t>(m_tabColumns.size())) {
    index = static_cast<int32_t>(m_tabColumns.size());
    m_tabColumns.push_back(column);
    m_tabColumnOrder.push_back(index);
  } else {
    index = position;
    m_tabColumns.insert(m_tabColumns.begin() + position, column);
    // Existing indexes from the insertion point on move up before the new one is put in. With the
    // order {1, 0, 2} and position 1, the entries become {2, 0, 3} and then {2, 1, 0, 3}: the new
    // column's index is also its display position. A column added at the end shifts nothing, which
    // is why only this branch renumbers the filters.
    for (int32_t& entry : m_tabColumnOrder) {
      if (entry >= position) ++entry;
    }
    m_tabColumnOrder.insert(m_tabColumnOrder.begin() + position, position);
    m_tabFilters.OnColumnInserted(position);
  }
  if (column->GetOwner() != this) column->SetOwner(this);
  OnColumnsChanged();
  return index;
}

// While filtered, the walk goes over m_tabAllRows, which reaches the hidden rows too; the shown
// entries point at the same cells and need no visit of their own. The pending row is in neither
// place and is resized separately.
void CTableControl::ResizeAllRows(size_t count) {
  const auto resize = [count](CTableCells* cells) {
    if (cells) cells->resize(count);
  };
  resize(m_pPendingRow.get());
  if (m_bFiltered) {
    for (CHiddenRow& row : m_tabAllRows) resize(row.pCells.get());
  } else {
    ForEachHeldRowCells(resize);
  }
}

// Adds a column at the end and keeps the rows, unlike InsertColumn. The rows get their extra cell
// before the creator runs, and lose it again when the creator returns null, so that the cell count
// and the column count agree on both ways out. No AddRef is made: the reference the column was
// created with becomes the table's.
CTableColumn* CTableControl::AddAttributeColumn(const char16_t* name, IAttributeColumnCreator& creator, bool automatic,
                                                const char16_t* automaticName, int32_t& index) {
  index = -1;
  const size_t n = m_tabColumns.size();
  m_tabColumns.reserve(n + 1);
  m_tabColumnOrder.reserve(n + 1);
  ResizeAllRows(n + 1);
  CTableColumn* column = creator.Create(*this, name);
  if (!column) {
    // The rows do not keep a cell for a column that was never made.
    ResizeAllRows(n);
    return nullptr;
  }
  m_tabColumns.push_back(column);
  m_tabColumnOrder.push_back(static_cast<int32_t>(n));
  if (column->GetOwner() != this) column->SetOwner(this);
  if (automatic) {
    column->MarkAutomatic(automaticName);
    ++m_nAutoColumns;
  }
  OnColumnsChanged();
  index = static_cast<int32_t>(n);
  return column;
}

namespace {

class CPlainAttributeCreator final : public IAttributeColumnCreator {
 public:
  CTableColumn* Create(CTableControl& table, const char16_t* name) override {
    return new CTableAttributeColumn(&table, name);
  }
};

}  // namespace

CTableColumn* CTableControl::AddPlainAttributeColumn(const char16_t* name, const char16_t* automaticName,
                                                     int32_t& index) {
  CPlainAttributeCreator creator;
  return AddAttributeColumn(name, creator, true, automaticName, index);
}

std::u16string CTableControl::MakeAttributeColumnName(CElement* control, int32_t property) const {
  std::string base = "ATT_";
  base += control && control->GetAlias() ? control->GetAlias() : "";
  base += "_" + std::to_string(property);
  const std::u16string wide = platform::Utf8ToUtf16(base);
  std::u16string candidate = wide;
  // The plain name is tried first and numbered only when taken. For a control with alias "A5" and
  // property 8 the candidates are "ATT_A5_8", "ATT_A5_8_0", "ATT_A5_8_1" and so on. Without a
  // control or alias that part is left empty, giving "ATT__8".
  for (int32_t i = 0; FindColumnIndexByName(candidate.c_str()) >= 0; ++i) {
    candidate = wide + u"_" + platform::Utf8ToUtf16(std::to_string(i));
  }
  return candidate;
}

CTableColumn* CTableControl::CreateAttributeColumnFor(CElement* control, int32_t property, int32_t& index) {
  const std::u16string name = MakeAttributeColumnName(control, property);
  CTableColumn* column = AddPlainAttributeColumn(name.c_str(), name.c_str(), index);
  AttachAttributeColumn(column, control, property);
  return column;
}

void CTableControl::AttachAttributeColumn(CTableColumn* column, CElement* control, int32_t property) {
  if (!column) return;
  // An attribute column keeps the target's name, property and pointer itself and receives the
  // property as given. Another kind of column gets the control together with the effective
  // property number, the value FindAttributeColumn later compares.
  if (CAttributeColumn* attribute = column->AsAttributeColumn()) {
    attribute->SetOptionBits(kAttributeAutomatic, column->IsAutomatic());
    attribute->SetTargetName(control ? control->GetName() : nullptr);
    attribute->SetProperty(property);
    attribute->SetTarget(control);
  } else {
    column->SetAttributeTarget(control, IsControlOfKind(control, property));
  }
  static_cast<void>(CopyBindingToColumn(control, column, property));
  // While the page goes on, the column is made ready for output at once (it comes
  // after the page prepared its controls), and the rows in memory take its empty value
  // in place of the empty cells the column was added with.
  if (!IsPageFlag3Or0()) return;
  column->PrepareOutput(0);
  CValue empty;
  column->ResetToEmptyValue(empty);
  const int32_t index = IndexOfColumn(column);
  // There is nothing to fill when the column's empty value is the plain empty value, since resized
  // cells hold that already. Rows kept in a window are not filled here either.
  if (empty.IsEmpty() || index < 0 || KeepsRowsInWindow()) return;
  const auto fill = [&empty, index](CTableCells* cells) {
    if (cells && cells->size() > size_t(index)) (*cells)[size_t(index)].oValue = empty;
  };
  if (m_bFiltered) {
    // Every row, the ones a filter hides included.
    for (CHiddenRow& row : m_tabAllRows) fill(row.pCells.get());
  } else {
    for (int64_t row = 0; row < GetEntryCount(); ++row) {
      if (CListRowEntry* entry = MutableRowEntry(row)) fill(static_cast<CTableCells*>(entry->pStyles));
    }
  }
}

CTableColumn* CTableControl::AddAttributeColumnByName(const char16_t* item, int32_t& index) {
  const std::u16string base = std::u16string(u"ATT_") + (item ? item : u"");
  std::u16string name = base;
  // Numbering starts at 2 and has no separator: "ATT_Name", then "ATT_Name2", "ATT_Name3". The
  // column is bound to its item before PrepareOutput, so that the preparation already sees the
  // binding.
  for (int32_t count = 2; FindColumnIndexByName(name.c_str()) >= 0; ++count) {
    name = base + platform::Utf8ToUtf16(std::to_string(count));
  }
  CTableColumn* column = AddPlainAttributeColumn(name.c_str(), name.c_str(), index);
  if (!column) return nullptr;
  column->BindToItem(item);
  if (IsPageFlag3Or0()) column->PrepareOutput(0);
  return column;
}

void CTableControl::DeleteColumn(int32_t index) {
  if (!IsValidColumnIndex(index)) return;
  // The display position has to be looked up while the order still contains the index. With the
  // order {2, 0, 1}, deleting index 0 finds position 1; erasing it leaves {2, 1}, and lowering the
  // entries above 0 gives {1, 0}.
  const int32_t position = GetDisplayPosition(index);
  ResetRowsForColumnChange();
  CTableColumn* column = m_tabColumns[size_t(index)];
  m_tabColumns.erase(m_tabColumns.begin() + index);
  if (column->IsAutomatic() && m_nAutoColumns > 0) --m_nAutoColumns;
  m_tabColumnOrder.erase(m_tabColumnOrder.begin() + position);
  for (int32_t& entry : m_tabColumnOrder) {
    if (entry > index) --entry;
  }
  if (column->GetOwner() == this) column->SetOwner(nullptr);
  column->Release();
  // Filters and sort keys refer to columns by index and are told the index that went, so that they
  // can follow. OnColumnsChanged comes last because it works with the new column count.
  m_tabFilters.OnColumnDeleted(index);
  SortFollowsDelete(index);
  OnColumnsChanged(index);
}

void CTableControl::SwapColumns(int32_t a, int32_t b) {
  if (!IsValidColumnIndex(a) || !IsValidColumnIndex(b) || a == b) return;
  // m_tabColumnOrder stays as it is. Its entries are indexes, so the two columns trade their
  // display positions along with their indexes.
  std::swap(m_tabColumns[size_t(a)], m_tabColumns[size_t(b)]);
  SortFollowsSwap(a, b);
  m_tabFilters.OnColumnsSwapped(a, b);
  const auto swapCells = [a, b](CTableCells* cells) {
    if (cells && cells->size() > size_t(std::max(a, b))) std::swap((*cells)[size_t(a)], (*cells)[size_t(b)]);
  };
  ForEachHeldRowCells(swapCells);
  swapCells(m_pPendingRow.get());
  // A modified mark is found by row and column index, so it has to change its column together with
  // the cell it belongs to.
  for (CModifiedCell& cell : m_tabModifiedCells) {
    if (cell.nColumn == a) {
      cell.nColumn = b;
    } else if (cell.nColumn == b) {
      cell.nColumn = a;
    }
  }
}

// Changes the display order only; column indexes, cells, filters and sort keys stay as they are.
// The place is given as the index of the column whose position is wanted, or as the column count
// for the end. The column at that place may refuse by its move mode, depending on which of the two
// indexes is lower, and the moved column itself must have mode 4.
bool CTableControl::MoveColumn(int32_t place, int32_t moved) {
  const int32_t count = GetColumnCount();
  if (!IsValidColumnIndex(moved) || place < 0 || place > count) return false;
  if (place < count) {
    const int32_t mode = m_tabColumns[size_t(place)]->GetMoveMode();
    if (mode == 0 || (mode == 1 && moved < place) || (mode == 2 && place < moved)) return false;
  }
  if (m_tabColumns[size_t(moved)]->GetMoveMode() != 4) return false;
  const int32_t from = GetDisplayPosition(moved);
  const int32_t to = place == count ? count - 1 : GetDisplayPosition(place);
  // Erasing before inserting puts the moved column exactly where the target stood, in either
  // direction. With the order {0, 1, 2}, moving 0 to place 2 gives {1, 2} and then {1, 2, 0};
  // moving 2 to place 0 gives {2, 0, 1}. For the end, count - 1 is the last position once the
  // column is taken out.
  m_tabColumnOrder.erase(m_tabColumnOrder.begin() + from);
  m_tabColumnOrder.insert(m_tabColumnOrder.begin() + to, moved);
  if (m_pHeaderGroups.pStore) {
    // The header groups get the affected range of display positions, lower end first, and the
    // direction: 1 when the column went towards the end, -1 otherwise.
    m_pHeaderGroups.pStore->MoveColumn(std::min(from, to), std::max(from, to), from < to ? 1 : -1);
  }
  return true;
}

int32_t CTableControl::IsControlOfKind(CElement* control, int32_t property) {
  // The result is a property number and not a yes or no. FindAttributeColumn compares it with a
  // column's GetAttributeKind, so both sides must come from this same mapping.
  return EffectivePropertyNumber(control, property);
}

// ---- Spans --------------------------------------------------------------------------

int32_t CTableControl::GetSpanWidth(int32_t column) const {
  if (!IsValidColumnIndex(column)) return 0;
  CTableColumn* c = m_tabColumns[size_t(column)];
  if (!c->IsVisibleSelf()) return 0;
  // A resizable column spans two in browser mode 2, except when no visible column follows it in
  // display order. Hidden columns and invalid indexes span nothing.
  if (m_nBrowserMode == 2 && (c->GetColumnFlags() & kColumnResizable) && !IsLastVisibleColumn(c)) return 2;
  return 1;
}

// Counts two for each visible resizable column and one for each other visible one, then takes back
// the extra of the last one counted. Three resizable columns give 2 + 2 + 2 - 1 = 5. The walk
// follows the column indexes and stops at the first automatic column.
int32_t CTableControl::GetDisplayColumnCount() const {
  int32_t total = 0;
  bool lastCountedTwo = false;
  for (int32_t i = 0; i < GetSavedColumnCount(); ++i) {
    CTableColumn* column = m_tabColumns[size_t(i)];
    if (column->IsAutomatic()) break;
    if (!column->IsVisibleSelf()) continue;
    lastCountedTwo = m_nBrowserMode != 0 && (column->GetColumnFlags() & kColumnResizable) != 0;
    total += lastCountedTwo ? 2 : 1;
  }
  return lastCountedTwo ? total - 1 : total;
}

int32_t CTableControl::GetResizableLastColumn() const {
  if (m_nBrowserMode == 0) return -1;
  for (int32_t p = static_cast<int32_t>(m_tabColumnOrder.size()) - 1; p >= 0; --p) {
    const int32_t index = m_tabColumnOrder[size_t(p)];
    CTableColumn* column = m_tabColumns[size_t(index)];
    if (index >= GetSavedColumnCount() || column->IsAutomatic() || !column->IsVisibleSelf()) continue;
    // The last column in display order that is saved, visible and not automatic decides alone.
    // When it is not resizable the answer is -1, even if a column before it is.
    return (column->GetColumnFlags() & kColumnResizable) ? index : -1;
  }
  return -1;
}

// ---- ITableColumnHost ---------------------------------------------------------------

bool CTableControl::HasAttributeColumn(CElement* control, int32_t property) {
  int32_t index = -1;
  return FindAttributeColumn(control, property, index) != nullptr;
}

// A column matches only when both its control and its effective property number agree. The index
// is set on both ways out, to -1 when nothing matches.
CTableColumn* CTableControl::FindAttributeColumn(CElement* control, int32_t property, int32_t& index) {
  const int32_t kind = IsControlOfKind(control, property);
  for (size_t i = 0; i < m_tabColumns.size(); ++i) {
    if (m_tabColumns[i]->GetAttributeControl() == control && m_tabColumns[i]->GetAttributeKind() == kind) {
      index = static_cast<int32_t>(i);
      return m_tabColumns[i];
    }
  }
  index = -1;
  return nullptr;
}

bool CTableControl::IsBoundToTableSource(CElement* control) {
  if (GetSourceName().empty() || !control || !control->AsControl()) return false;
  if (GetSourceKind() == kSourceInMemory) return false;
  const char16_t* binding = control->AsControl()->GetBindingText();
  if (!binding) return false;
  const std::u16string text(binding);
  const std::u16string& source = GetSourceName();
  // The character after the source name must be a dot, so that with the source "Orders" the
  // binding "Orders.Id" matches and "OrdersOld.Id" does not. The length is compared first, which
  // keeps the look at that character inside the text.
  return text.size() > source.size() && text.compare(0, source.size(), source) == 0 && text[source.size()] == u'.';
}

bool CTableControl::CopyBindingToColumn(CElement* control, CTableColumn* column, int32_t flag) {
  // Copies a binding only for property 1, so AttachAttributeColumn can call it for any property. A
  // binding without a leading colon gets one: "Orders.Id" is bound as ":Orders.Id".
  if (flag != 1 || GetSourceKind() == kSourceInMemory || !control || !column || !control->AsControl()) return false;
  const char16_t* binding = control->AsControl()->GetBindingText();
  if (!binding || !*binding) return false;
  std::u16string text(binding);
  if (text[0] != u':') text.insert(text.begin(), u':');
  column->BindToItem(text.c_str());
  return true;
}

bool CTableControl::IsInputPlaceholderRow(int64_t row) {
  // The placeholder is the row number just after the last row and has no cells behind it. It does
  // not exist while a row is pending, so at most one of the two special rows is there at a time.
  return row >= 0 && m_nPendingRow < 0 && row == GetRowCount() && ShowsInputRow();
}

bool CTableControl::ShowsInputRow() {
  if (m_nBrowserMode == 0 || !IsInputRowShown() || !AllowsEditKind()) return false;
  // For a browsed file the input row appears only once no records are left. Before that, the
  // number after the last loaded row belongs to a record still to be read.
  return !IsBrowsingDataFile() || !HasRecordsLeft();
}

bool CTableControl::AllowsEditKind() {
  const int32_t mode = m_nEffectiveSelectionMode;
  return (mode == 3 || mode == 4 || mode == 5) && m_nState == 0;
}

void CTableControl::SetBrowserMode(int32_t mode) {
  m_nBrowserMode = mode;
  SetWindowedBrowsing(mode == 0);
}

// ---- Cells --------------------------------------------------------------------------

CTableCells* CTableControl::GetRowCells(int64_t row) {
  // Once per displayed cell: a row below the count is neither special row while no
  // row is pending.
  if (m_nPendingRow < 0 && row >= 0 && row < GetEntryCount()) {
    const CListRowEntry* entry = GetRowEntry(row);
    return entry ? static_cast<CTableCells*>(entry->pStyles) : nullptr;
  }
  // The pending row is checked before the list because its cells are in m_pPendingRow and not in
  // an entry. The placeholder gives null, so callers must expect a valid row number without cells.
  if (IsPendingRow(row)) return m_pPendingRow.get();
  if (IsInputPlaceholderRow(row)) return nullptr;
  const CListRowEntry* entry = GetRowEntry(row);
  return entry ? static_cast<CTableCells*>(entry->pStyles) : nullptr;
}

// Returns null for a row without cells and for a column the row has no cell for. The pointer is
// borrowed from the row's cells: resizing the row or replacing its cells makes it invalid.
CTableCell* CTableControl::GetCellPtr(int32_t column, int64_t row) {
  CTableCells* cells = GetRowCells(row);
  if (!cells || column < 0 || size_t(column) >= cells->size()) return nullptr;
  return &(*cells)[size_t(column)];
}

const CValue* CTableControl::GetCellValuePtr(int32_t column, int64_t row) {
  // Once per displayed cell: a loaded row is neither special row while no row is
  // pending (the placeholder follows the last row).
  if (m_nPendingRow < 0 && row >= 0 && row < GetEntryCount()) {
    const auto* cells = static_cast<CTableCells*>(GetRowEntry(row)->pStyles);
    return cells && column >= 0 && size_t(column) < cells->size() ? &(*cells)[size_t(column)].oValue : nullptr;
  }
  // One shared value stands for every column of the placeholder row, so the display gets a value
  // although the row has no cells. GetCellPtr gives null for the same row.
  if (IsInputPlaceholderRow(row)) return &m_oPlaceholderValue;
  CTableCell* cell = GetCellPtr(column, row);
  return cell ? &cell->oValue : nullptr;
}

bool CTableControl::StoreCellValue(int32_t column, int64_t row, const CValue& value) {
  CTableCell* cell = GetCellPtr(column, row);
  if (!cell || !IsValidColumnIndex(column)) return false;
  // The column converts into a separate value first, so a value it refuses leaves the cell
  // untouched. This method does not report the change; SetCellValue adds the OnRowChanged call.
  CValue stored;
  if (m_tabColumns[size_t(column)]->StoreCellValue(stored, value, row) != 0) return false;
  cell->oValue = stored;
  NoteWindowRowEdited(row, true);
  return true;
}

bool CTableControl::SetCellValue(int32_t column, int64_t row, const CValue& value) {
  if (!StoreCellValue(column, row, value)) return false;
  OnRowChanged(row, column, 5);
  return true;
}

void CTableControl::GetCellValue(CValue& out, int64_t row, int32_t column) {
  CTableColumn* col = GetTableColumn(column);
  if (!col) {
    out.Clear();
    return;
  }
  GetShownCellValue(out, row, column, *col);
}

CCellData* CTableControl::GetCellData(int64_t row, int32_t column) {
  CTableCell* cell = GetCellPtr(column, row);
  return cell ? cell->pData.get() : nullptr;
}

static_assert(CCellData::kNoColour == kColumnColourNone);

// Only a caller about to write should use this: cell data is made on first use, and from then on
// the cell counts as having data of its own, which changes the base style GetEffectiveCellData
// picks. GetCellData reads without creating.
CCellData* CTableControl::GetOrCreateCellData(int64_t row, int32_t column) {
  if (row < 0) return nullptr;
  CTableCell* cell = GetCellPtr(column, row);
  if (!cell) return nullptr;
  // Without colours of its own: the column's and the row's show through.
  if (!cell->pData) {
    cell->pData = std::make_unique<CCellData>();
    m_bCellDataMade = 1;
  }
  return cell->pData.get();
}

const CTextStyle* CTableControl::GetEffectiveCellData(int64_t row, int32_t column, bool nullForRow,
                                                      CTextStyle& scratch) {
  CTextStyle& rowStyle = GetRowStyle(row);
  uint32_t text = 0;
  uint32_t back = 0;
  if (!GetEffectiveCellColours(row, column, nullForRow, text, back)) return nullptr;
  const CCellData* data = GetCellData(row, column);
  CTableColumn* col = GetTableColumn(column);
  CTextStyle* columnStyle = col ? col->GetStyle() : nullptr;
  // The style whose colours are merged: the column's, else the row's (a cell's own
  // data holds only its colours, the rest of its style is its row's).
  const CTextStyle* base = !data && columnStyle ? columnStyle : &rowStyle;
  // No copy is made when the base already has the merged colours, so the result is either a style
  // of the column or row, or the caller's scratch. Scratch must therefore live as long as the
  // returned pointer is used.
  if (base->GetTextColour() == text && base->GetBackColour() == back) return base;
  scratch.CopyFrom(*base);
  scratch.SetTextColour(text);
  scratch.SetBackColour(back);
  return &scratch;
}

// ---- Rows ---------------------------------------------------------------------------

void CTableControl::ValuesFromText(std::u16string_view text, std::vector<CValue>& values) const {
  // Splits at tabs and always gives one value per column. With three columns, "a\tb" gives "a",
  // "b" and an empty text, and "a\tb\tc\td" loses its fourth field. An empty text skips the loop,
  // so that every column gets an empty text. With trimming on, only spaces at the end of a field
  // are removed.
  values.assign(m_tabColumns.size(), CValue());
  size_t column = 0;
  std::u16string_view rest = text;
  while (column < values.size() && !text.empty()) {
    const size_t tab = rest.find(u'\t');
    std::u16string_view field = rest.substr(0, tab);
    if (m_bTrimming) {
      while (!field.empty() && field.back() == u' ') field.remove_suffix(1);
    }
    TextValue(values[column++], field);
    if (tab == std::u16string_view::npos) break;
    rest.remove_prefix(tab + 1);
  }
  for (; column < values.size(); ++column) TextValue(values[column], u"");
}

// Joins with a tab between neighbours, so empty values keep their place: "a", an empty value and
// "c" give "a\t\tc", which ValuesFromText splits back into three fields.
std::u16string CTableControl::ValuesToText(const std::vector<CValue>& values) const {
  std::u16string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) text += u'\t';
    text += TextOfValue(values[i]);
  }
  return text;
}

// Always makes as many cells as there are columns, whatever the number of values. Missing values
// become empty texts, and a value its column refuses is replaced by that column's empty value, so
// one bad value does not stop the row.
std::unique_ptr<CTableCells> CTableControl::BuildCells(std::vector<CValue>& values, int64_t row) {
  auto cells = CTableCells::Create(m_tabColumns.size());
  for (size_t i = 0; i < cells->size(); ++i) {
    CTableCell& cell = (*cells)[i];
    if (i >= values.size()) {
      TextValue(cell.oValue, u"");
      continue;
    }
    if (m_tabColumns[i]->StoreCellValue(cell.oValue, values[i], row) != 0)
      m_tabColumns[i]->ResetToEmptyValue(cell.oValue);
  }
  return cells;
}

// Rebuilt from the cells on each call and not taken from the list entry's text, so it shows values
// stored after the row was inserted. A row without cells gives an empty text.
std::u16string CTableControl::GetRowTabText(int64_t row) {
  CTableCells* cells = GetRowCells(row);
  if (!cells) return {};
  std::vector<CValue> values;
  values.reserve(cells->size());
  for (const CTableCell& cell : *cells) values.push_back(cell.oValue);
  return ValuesToText(values);
}

bool CTableControl::RowPassesFilters(int64_t row, const CCompiledFilters& compiled) {
  CTableCells* cells = GetRowCells(row);
  if (!cells) return true;
  return m_tabFilters.RowPassesByRow(row, static_cast<int32_t>(cells->size()), *this, compiled) != 0;
}

int64_t CTableControl::AppendCellsRow(std::unique_ptr<CTableCells> cells, int32_t flags) {
  return InsertCellsRow(std::move(cells), GetEntryCount(), flags);
}

// Takes over the cells and returns the row's number, or -1 when the list refuses the item; in that
// case the cells go with the unique_ptr. Of the flags, only the caller mark reaches the list.
int64_t CTableControl::InsertCellsRow(std::unique_ptr<CTableCells> cells, int64_t position, int32_t flags) {
  std::vector<CValue> values;
  for (const CTableCell& cell : *cells) values.push_back(cell.oValue);
  const std::u16string text = ValuesToText(values);
  // Room for the hidden record is made before the list changes. Growing the array after the entry
  // already points at the cells could fail and leave the entry with cells that nobody owns.
  if (m_bFiltered) m_tabAllRows.reserve(m_tabAllRows.size() + 1);
  BeforeRowInserted(position);
  const int64_t row = InsertItemAt(text, position, flags & kAddCallerMark);
  if (row < 0) return -1;
  CTableCells* raw = cells.get();
  MutableRowEntry(row)->pStyles = raw;
  if (m_bFiltered) {
    m_tabAllRows.push_back({text, std::move(cells), NewHiddenRowSerial()});
  } else {
    static_cast<void>(cells.release());
  }
  // Marks from the new row's number on move down one: after an insertion at row 3, a mark on row 3
  // belongs to row 4 and one on row 2 stays.
  for (CModifiedCell& cell : m_tabModifiedCells) {
    if (cell.nRow >= row) ++cell.nRow;
  }
  m_bModified = 1;
  AfterRowInserted(row);
  return row;
}

// May change the caller's values, which are trimmed in place. For a browsed file no list row is
// made: the values become the pending row after the last one, and its number is returned.
// Otherwise the row goes to its sorted place under stored sort keys, or to the end.
int64_t CTableControl::AddRowFromValues(std::vector<CValue>& values, int32_t flags) {
  if (m_bTrimming) {
    for (CValue& value : values) {
      if (CValue::IsTextType(value.GetTypeCode())) static_cast<void>(CValue::TrimText(1, 0, 1, value));
    }
  }
  if (GetSourceKind() == kSourceBrowsedFile) {
    BeginPendingRow(values, GetRowCount());
    return m_nPendingRow;
  }
  // Under stored sort keys a new row goes to its sorted place.
  const bool sorted = HasStoredSortSpec() && !(flags & kRowAddAppendUnsorted);
  const int64_t position = sorted ? FindSortedPosition(GetSortSpec(), values) : GetEntryCount();
  const int64_t row = InsertCellsRow(BuildCells(values, position), position, flags);
  if (row < 0) return -1;
  // A copied file's new row is selected unless bit 0x8 is set. In the other cases a new row is
  // selected only when it is the table's first, the caller asked for kRowAddNotify, and selecting
  // is possible and not silenced by m_bQuietAdd.
  if (GetSourceKind() == kSourceCopiedFile && !(flags & 0x8)) {
    SelectExclusive(row);
  } else if ((flags & kRowAddNotify) && GetRowCount() == 1 && CanSelect() && !m_bQuietAdd && m_nSelectionMode != 0) {
    SelectExclusive(row);
  }
  return row;
}

int64_t CTableControl::AddRowFromText(std::u16string_view text, int32_t flags) {
  std::vector<CValue> values;
  ValuesFromText(text, values);
  return AddRowFromValues(values, flags);
}

int64_t CTableControl::InsertRowFromValues(std::vector<CValue>& values, int64_t row, int32_t flags) {
  if (GetSourceKind() == kSourceBrowsedFile) {
    // A browsed file holds one pending row at a time, so a second insertion is refused and the row
    // being entered is not overwritten. The position is then brought into the range from 0 to the
    // row count.
    if (m_nPendingRow >= 0) return -1;
    if (row < 0) row = 0;
    if (row > GetRowCount()) row = GetRowCount();
    BeginPendingRow(values, row);
    return m_nPendingRow;
  }
  if (row < 0) row = 0;
  return InsertCellsRow(BuildCells(values, row), row, flags);
}

int64_t CTableControl::InsertRowFromText(std::u16string_view text, int64_t row, int32_t flags) {
  std::vector<CValue> values;
  ValuesFromText(text, values);
  return InsertRowFromValues(values, row, flags);
}

// The placeholder turns into a real added row, and the pending row simply gets new cells. Any
// other row has its cells replaced as a whole, which also drops the cell data of the old ones.
// Returns the row's number, or -1 when there is no such entry.
int64_t CTableControl::ModifyRowFromValues(std::vector<CValue>& values, int64_t row) {
  if (IsInputPlaceholderRow(row)) return AddRowFromValues(values, 1);
  if (IsPendingRow(row)) {
    m_pPendingRow = BuildCells(values, row);
    return row;
  }
  CListRowEntry* entry = MutableRowEntry(row);
  if (!entry) return -1;
  std::unique_ptr<CTableCells> cells = BuildCells(values, row);
  auto* old = static_cast<CTableCells*>(entry->pStyles);
  if (m_bFiltered) {
    for (CHiddenRow& hidden : m_tabAllRows) {
      if (hidden.pCells.get() == old) {
        // The entry takes the raw pointer before the move leaves the local one null. The
        // assignment that follows deletes the old cells, and by then the entry no longer points at
        // them.
        entry->pStyles = cells.get();
        hidden.pCells = std::move(cells);
        break;
      }
    }
  } else {
    entry->pStyles = cells.release();
    delete old;
  }
  // The new cells start with mark 0, so the row's entries in the list of marks have to go as well,
  // or the two records of a mark would disagree.
  m_tabModifiedCells.erase(std::remove_if(m_tabModifiedCells.begin(), m_tabModifiedCells.end(),
                                          [row](const CModifiedCell& cell) { return cell.nRow == row; }),
                           m_tabModifiedCells.end());
  m_bModified = 1;
  NoteWindowRowEdited(row, true);
  return row;
}

int64_t CTableControl::ModifyRowFromText(std::u16string_view text, int64_t row) {
  std::vector<CValue> values;
  ValuesFromText(text, values);
  return ModifyRowFromValues(values, row);
}

// A row without cells counts as not empty, and so does the placeholder. DeleteRowIfEmpty therefore
// leaves such rows alone.
bool CTableControl::IsRowEmpty(int64_t row) {
  CTableCells* cells = GetRowCells(row);
  if (!cells) return false;
  return std::all_of(cells->begin(), cells->end(),
                     [](const CTableCell& cell) { return CValue::IsEmptyText(cell.oValue) || cell.oValue.IsEmpty(); });
}

int64_t CTableControl::InsertEmptyRowAt(int64_t row) {
  if (!IsRowEmpty(row)) return -1;
  const int64_t inserted = InsertRowFromText(u"", row, 0x1080);
  if (inserted >= 0) CopyKeyItemToRow(inserted);
  return inserted;
}

// True means the row stays, because it has content or no cells; false means it was empty and its
// deletion was asked for. The outcome of that deletion and its error are dropped, so this is no
// sign that a delete succeeded.
bool CTableControl::DeleteRowIfEmpty(int64_t row) {
  if (!IsRowEmpty(row)) return true;
  CXError scratch;
  static_cast<void>(DeleteRow(row, 0, &scratch));
  return false;
}

bool CTableControl::DeleteRow(int64_t row, int32_t flags, CXError* error) {
  (void)flags;
  if (IsInputPlaceholderRow(row)) return false;
  if (IsPendingRow(row)) {
    CancelPendingRow();
    return true;
  }
  if (row < 0) return false;
  // A data file's row goes with its record; a copied file's row without one (not
  // written yet) only from memory.
  const CListRowEntry* entry = GetRowEntry(row);
  const bool withRecord = GetSourceKind() == kSourceBrowsedFile ||
                          (GetSourceKind() == kSourceCopiedFile && (!entry || entry->nPosition != -1));
  if (withRecord) {
    // The record goes first. When that fails, the method stops with the row still in memory and
    // its marks unchanged, so table and file stay in step.
    if (!DeleteRecordRow(row, error)) return false;
    if (GetSourceKind() == kSourceBrowsedFile) {
      // The marks of the rows below move up with their records.
      m_tabModifiedCells.erase(std::remove_if(m_tabModifiedCells.begin(), m_tabModifiedCells.end(),
                                              [row](const CModifiedCell& cell) { return cell.nRow == row; }),
                               m_tabModifiedCells.end());
      for (CModifiedCell& cell : m_tabModifiedCells) {
        if (cell.nRow > row) --cell.nRow;
      }
      return true;
    }
  }
  if (row >= GetEntryCount()) return false;
  // This has to be asked before the deletion, while the row can still be looked up in the
  // selection.
  const bool reselect = IsSelected(row) && CanSelect() && !IsMultiSelect();
  DeleteMemoryRow(row, 0);
  AfterRowDeleted(row);
  m_tabModifiedCells.erase(std::remove_if(m_tabModifiedCells.begin(), m_tabModifiedCells.end(),
                                          [row](const CModifiedCell& cell) { return cell.nRow == row; }),
                           m_tabModifiedCells.end());
  // Marks below the deleted row move up one: after deleting row 3, a mark on row 5 belongs to row
  // 4.
  for (CModifiedCell& cell : m_tabModifiedCells) {
    if (cell.nRow > row) --cell.nRow;
  }
  m_bModified = 1;
  // The row that moved into the gap is selected, or the new last row when the end was deleted:
  // without row 3 of four rows, three are left and min(3, 2) selects row 2.
  if (reselect && GetRowCount() > 0) SelectExclusive(std::min(row, GetRowCount() - 1));
  return true;
}

void CTableControl::DeleteAllRows() {
  // While filtered, the entries do not own their cells. Restoring the hidden rows first hands the
  // ownership back to the entries, so that ClearRows then frees every row's cells, those of the
  // filtered-out rows included.
  if (m_bFiltered) {
    RestoreHiddenRows();
    m_tabFilters.Clear();
  }
  ClearRows();
  m_tabModifiedCells.clear();
  // A browsed file's rows kept for what they carried go with the rest.
  DropKeptWindowRecords();
  AfterAllRowsDeleted();
}

// ---- Special rows -------------------------------------------------------------------

void CTableControl::BeginPendingRow(std::vector<CValue>& values, int64_t position) {
  // The cells and the row number are set before SetCurrentRow, so that anything it calls already
  // finds the pending row complete.
  m_pPendingRow = BuildCells(values, position);
  m_nPendingRow = position;
  SetCurrentRow(position, 2);
}

void CTableControl::CancelPendingRow() {
  // Drops the cells and the number together, since IsPendingRow and GetRowCells rely on both. The
  // current row is not changed here; callers that need it elsewhere set it themselves.
  m_pPendingRow.reset();
  m_nPendingRow = -1;
}

// ---- Modified cells -----------------------------------------------------------------

bool CTableControl::IsCellModified(int64_t row, int32_t column) {
  CTableCell* cell = GetCellPtr(column, row);
  // The answer is also true for each cell of a selected row, whether or not the cell carries a
  // mark.
  return (cell && cell->nModified) || IsSelected(row);
}

// A mark is kept twice: in the cell for a quick test, and in m_tabModifiedCells so that
// ClearModifiedMarks need not search all rows. The early return keeps a cell from being listed
// twice, which is why UnmarkCellModified can stop at its first match.
void CTableControl::MarkCellModified(int64_t row, int32_t column) {
  CTableCell* cell = GetCellPtr(column, row);
  if (!cell || cell->nModified) return;
  m_tabModifiedCells.push_back({row, column});
  cell->nModified = 1;
  KeepWindowRowState(row);
}

void CTableControl::UnmarkCellModified(int64_t row, int32_t column) {
  if (CTableCell* cell = GetCellPtr(column, row)) cell->nModified = 0;
  for (auto it = m_tabModifiedCells.begin(); it != m_tabModifiedCells.end(); ++it) {
    if (it->nRow == row && it->nColumn == column) {
      m_tabModifiedCells.erase(it);
      break;
    }
  }
  KeepWindowRowState(row);
}

void CTableControl::ClearModifiedMarks() {
  std::vector<CModifiedCell> cleared;
  cleared.swap(m_tabModifiedCells);
  for (const CModifiedCell& entry : cleared) {
    if (CTableCell* cell = GetCellPtr(entry.nColumn, entry.nRow)) cell->nModified = 0;
  }
  // A browsed file's rows kept for their marks alone go back to the file.
  for (const CModifiedCell& entry : cleared) KeepWindowRowState(entry.nRow);
}

// ---- Filters ------------------------------------------------------------------------

bool CTableControl::SetColumnFilter(int32_t column, std::u16string_view text) {
  // Returns false when nothing would change: an invalid column, an empty text where no filter is
  // set, or the same starts-with text as before. The costly rebuilding in ApplyFilters is skipped
  // in these cases.
  if (!IsValidColumnIndex(column)) return false;
  if (text.empty()) {
    if (m_tabFilters.Remove(column) == 0) return false;
  } else {
    const CColumnFilter* current = m_tabFilters.Find(column);
    if (current && current->nOperator == kFilterStartsWith && TextOfValue(current->oValue) == text) return false;
    CValue value;
    RequireRefOk(value.SetText(std::u16string(text).c_str()));
    m_tabFilters.Add(column, kFilterStartsWith, value);
  }
  ApplyFilters();
  return true;
}

void CTableControl::RestoreHiddenRows() {
  if (!m_bFiltered) return;
  BeforeRowsRebuilt();
  std::vector<CHiddenRow> all;
  all.swap(m_tabAllRows);
  // Order matters here. The cells already belong to the local copy, and m_bFiltered is still set
  // while the entries are cleared, so ReleaseRowData does not delete them. Only afterwards is the
  // flag reset, and the entries inserted below own their cells again.
  m_bRebuilding = true;
  ClearRows();
  m_bRebuilding = false;
  m_bFiltered = 0;
  std::vector<uint64_t> serials;
  serials.reserve(all.size());
  for (CHiddenRow& row : all) {
    const int64_t at = InsertItemAt(row.sText, GetEntryCount(), 0);
    if (at < 0) continue;
    MutableRowEntry(at)->pStyles = row.pCells.release();
    serials.push_back(row.nSerial);
  }
  AfterRowsRebuilt(serials);
}

void CTableControl::ApplyFilters() {
  if (GetSourceKind() == kSourceBrowsedFile) return;
  if (m_tabFilters.IsEmpty()) {
    RestoreHiddenRows();
  } else {
    if (!m_bFiltered) {
      // Every row's cells move to the hidden-rows copy, which owns them from now on
      // (the shown rows keep pointing at them).
      std::vector<CHiddenRow> all;
      all.reserve(size_t(GetEntryCount()));
      // The item's text is copied along with the cells because the rows are cleared and inserted
      // again from these records. The serial made here stays with the row through later rebuilds.
      for (int64_t row = 0; row < GetEntryCount(); ++row) {
        CListRowEntry* entry = MutableRowEntry(row);
        all.push_back({entry->pText ? entry->pText : u"",
                       std::unique_ptr<CTableCells>(static_cast<CTableCells*>(entry->pStyles)), NewHiddenRowSerial()});
      }
      m_tabAllRows.swap(all);
      m_bFiltered = 1;
    }
    // The shown rows are always rebuilt from the complete copy and not thinned out further, so a
    // changed or loosened filter can bring back rows that an earlier one had hidden.
    BeforeRowsRebuilt();
    m_bRebuilding = true;
    ClearRows();
    m_bRebuilding = false;
    const CCompiledFilters compiled(*this, m_tabFilters);
    std::vector<uint8_t> kept(m_tabAllRows.size(), 0);
    for (size_t i = 0; i < m_tabAllRows.size(); ++i) {
      CHiddenRow& hidden = m_tabAllRows[i];
      // The row is inserted before it is tested, because the filters read the cells through a row
      // number. A row that fails is taken out again under m_bRebuilding; without that flag
      // ReleaseRowData would erase its hidden record and free its cells.
      const int64_t at = InsertItemAt(hidden.sText, GetEntryCount(), 0);
      if (at < 0) continue;
      MutableRowEntry(at)->pStyles = hidden.pCells.get();
      if (RowPassesFilters(at, compiled)) {
        kept[i] = 1;
        continue;
      }
      m_bRebuilding = true;
      DeleteMemoryRow(at, 0);
      m_bRebuilding = false;
    }
    // Kept runs parallel to m_tabAllRows and may gain further rows here. They can lie between rows
    // already shown, so the list is filled once more in the order of m_tabAllRows and nothing is
    // inserted into the middle.
    if (KeepMoreFilteredRows(kept)) {
      // Rows kept besides those that pass (a tree's ancestors) go in their places.
      m_bRebuilding = true;
      ClearRows();
      m_bRebuilding = false;
      for (size_t i = 0; i < m_tabAllRows.size(); ++i) {
        if (!kept[i]) continue;
        const int64_t at = InsertItemAt(m_tabAllRows[i].sText, GetEntryCount(), 0);
        if (at >= 0) MutableRowEntry(at)->pStyles = m_tabAllRows[i].pCells.get();
        else kept[i] = 0;
      }
    }
    // The serials follow the order of the shown rows, one for each, so that AfterRowsRebuilt can
    // tell which earlier row now stands at which number.
    std::vector<uint64_t> serials;
    serials.reserve(size_t(GetEntryCount()));
    for (size_t i = 0; i < m_tabAllRows.size(); ++i) {
      if (kept[i]) serials.push_back(m_tabAllRows[i].nSerial);
    }
    AfterRowsRebuilt(serials);
  }
  // Selection, marks and current row are kept by row number, and the numbers now mean other rows.
  // All are dropped before the first row is selected afresh.
  ClearSelection();
  m_tabModifiedCells.clear();
  NotifyChange(-1, kChangeFiltersApplied, -1);
  SetCurrentRow(-1, 2);
  UpdateDisplayedRange();
  if (GetRowCount() > 0 && CanSelect() && m_nSelectionMode != 0) SelectExclusive(0);
}

// ---- Browsing -----------------------------------------------------------------------

void CTableControl::SetBrowseState(int64_t lastRow, bool endKnown, int64_t endRow) {
  m_bBrowsing = true;
  m_nLastRowRead = lastRow;
  m_bEndKnown = endKnown ? 1 : 0;
  m_nEndRow = endRow;
}

bool CTableControl::ReadMoreRows(int32_t count) {
  const int64_t before = GetRowCount();
  // Called for its effect of loading rows up to the given number, counted from 0: with 40 rows and
  // a count of 32 it asks for row 71. The progress is then judged by the row count.
  static_cast<void>(ComputeRowCount(before + count - 1));
  const int64_t after = GetRowCount();
  m_nLastRowRead = after - 1;
  // The end counts as known when no records are left or when the reading brought no new row; the
  // second condition keeps callers from asking again and again. False means that no more can be
  // read.
  if (!HasRecordsLeft() || after == before) {
    m_bEndKnown = 1;
    m_nEndRow = after;
    return false;
  }
  return true;
}

int64_t CTableControl::GetKnownRowCount(int64_t row, bool& exact) {
  exact = true;
  if (!m_bBrowsing) return GetRowCount();
  // Reads on only as far as the question needs. With row 31 read last and row 50 asked for, one
  // round of 32 can bring row 63; that number is returned with exact set to false, since more rows
  // may follow. Once the end is known, m_nEndRow is the exact answer.
  while (!m_bEndKnown) {
    if (m_nLastRowRead >= row) {
      exact = false;
      return m_nLastRowRead;
    }
    const int64_t before = m_nLastRowRead;
    if (!ReadMoreRows(kReadAheadStep) && m_nLastRowRead == before) break;
  }
  return m_nEndRow;
}

// ---- Editing ------------------------------------------------------------------------

int32_t CTableControl::RunTableEvent(CElement* element, int32_t event, CXError* error) {
  return RunElementEventCode(event, element, element->GetHostObject(), error);
}

// Takes a row sent back by the page: checks the request, stores the changed values, runs the
// events of the changed cells and then leaves the row. False is returned for a refused request and
// also when LeaveRow fails; only a request that reaches LeaveRow sets m_sPostedAnswer.
bool CTableControl::ApplyPostedRow(int64_t displayRow, int32_t count, int32_t flag,
                                   const std::vector<std::string>* texts, CXError* error) {
  // A looper's request may carry neither texts, count nor flag. A table's request without texts
  // must have count 0 and needs at least one column with kColumnKeptOption. With texts, the count
  // must lie between 1 and the saved columns, and there must be a text for each.
  const bool looper = IsLooperKind(GetTypeCode());
  const bool withTexts = texts != nullptr;
  if (looper) {
    if (count != 0 || flag != 0 || withTexts) return false;
  } else if (!withTexts) {
    if (count != 0) return false;
    const bool rowClicks = std::any_of(m_tabColumns.begin(), m_tabColumns.end(), [](CTableColumn* column) {
      return (column->GetColumnFlags() & kColumnKeptOption) != 0;
    });
    if (!rowClicks) return false;
  } else if (count < 1 || count > GetSavedColumnCount() || texts->size() < size_t(count)) {
    return false;
  }
  const int64_t row = displayRow;
  const bool placeholder = IsInputPlaceholderRow(row);
  if (row < 0 || (row >= GetRowCount() && !placeholder)) return false;
  if (m_nState != 0 || (!looper && !CanSelect())) return false;

  SetCurrentRow(row, 2);
  // From here on each way out has to call RestoreEditSnapshots, as the failed insertion below does
  // before it returns.
  TakeEditSnapshots(row);
  int64_t current = row;
  bool inserted = false;
  std::vector<int32_t> changed;
  if (withTexts) {
    if (placeholder) {
      // The placeholder has no cells to store into, so a row is made first: a pending one for a
      // browsed file, a list row otherwise. Its number replaces the posted one from here on.
      current = AddRowFromText(u"", 0x1080);
      if (current < 0) {
        RestoreEditSnapshots();
        return false;
      }
      CopyKeyItemToRow(current);
      SetCurrentRow(current, 2);
      inserted = true;
    }
    for (int32_t i = 0; i < count; ++i) {
      CTableColumn* column = m_tabColumns[size_t(i)];
      // The texts are indexed by column, so hidden and non-input columns still take up a place in
      // them; what was posted for such a column is ignored.
      if (!column->IsVisibleSelf() || !column->IsInputColumn()) continue;
      CTableCell* cell = GetCellPtr(i, current);
      if (!cell) continue;
      CValue posted;
      TextValue(posted, platform::Utf8ToUtf16((*texts)[size_t(i)]));
      CValue scratch;
      // The posted text is first converted by the column and then compared with the cell, so both
      // sides have the form the column stores. Comparing the raw text would mark every non-text
      // cell as changed.
      if (column->StoreCellValue(scratch, posted, current) != 0) continue;
      if (SameCellValue(scratch, cell->oValue)) continue;
      cell->oValue = scratch;
      MarkCellModified(current, i);
      changed.push_back(i);
    }
    if (!changed.empty()) NoteWindowRowEdited(current, true);
  }
  // The events run only after all posted values are stored, so a handler sees the complete new row
  // and not a half-filled one. m_nCurrentColumn names the changed column just for the length of
  // its event.
  for (int32_t i : changed) {
    m_nCurrentColumn = i;
    RunTableEvent(m_tabColumns[size_t(i)], kEventCellModified, error);
    m_nCurrentColumn = -1;
  }
  // A new row in which nothing was entered is removed again. With -1, LeaveRow still runs the
  // row's exit event but returns before anything is written.
  if (inserted && !DeleteRowIfEmpty(current)) current = -1;
  RestoreEditSnapshots();
  const bool left = LeaveRow(current, error);
  // The answer is the row number and 2 for an inserted row or 1 for an existing one: "4;1" for an
  // edit of row 4, "7;2" for a new row 7, "-1;2" for a new row dropped as empty.
  m_sPostedAnswer = std::to_string(current) + ";" + (inserted ? "2" : "1");
  return left;
}

bool CTableControl::LeaveRow(int64_t row, CXError* error) {
  CXError local;
  CXError& target = error ? *error : local;
  // An error left by an earlier cell event must not pass for one of the exit event. Only an error
  // that first appears during this event stops the row from being written.
  const bool hadError = !target.IsCleared();
  RunTableEvent(this, kEventRowExit, &target);
  if (!hadError && !target.IsCleared()) return false;
  if (row < 0) return true;
  if (ShowsInputRow() && IsRowEmpty(row) && IsPendingRow(row)) return true;
  if (GetSourceName().empty() || !WritesRowOnLeave()) return true;
  const int64_t saved = GetCurrentRow();
  SetCurrentRow(row, 2);
  try {
    // The row left, which is not the current row's answer when another row is
    // selected.
    WriteRow(row);
  } catch (const CXError& failure) {
    // The user's values stay: the pending or edited row is kept for another try.
    if (target.IsCleared()) target.CopyFrom(failure);
    SetCurrentRow(saved, 2);
    return false;
  }
  return true;
}

void CTableControl::WriteCurrentRow() { WriteRow(GetCurrentRow()); }

void CTableControl::WriteRow(int64_t row) {
  if (row < 0) return;
  const CListRowEntry* entry = GetRowEntry(row);
  // A pending row, or a copied file's row with position -1, has no record yet. This must be found
  // out before WriteRowRecord runs. If that call throws, nothing below is reached, and the pending
  // row and the edited note stay for another try.
  const bool isNew = IsPendingRow(row) || (GetSourceKind() == kSourceCopiedFile && entry && entry->nPosition == -1);
  WriteRowRecord(row, isNew);
  // The record now holds the row's cells.
  if (!isNew) NoteWindowRowEdited(row, false);
  if (IsPendingRow(row)) {
    // The cells are moved out before CancelPendingRow, which would delete them. Cancelling must
    // come before the insertion, because while a row is pending its number leads to the pending
    // cells and not to the list's entry.
    std::unique_ptr<CTableCells> cells = std::move(m_pPendingRow);
    CancelPendingRow();
    if (GetSourceKind() != kSourceBrowsedFile && cells) static_cast<void>(InsertCellsRow(std::move(cells), row, 0));
    // A browsed file shows its new record where the file puts it: the rows are read
    // again and the record's row selected.
    if (GetSourceKind() == kSourceBrowsedFile && RecordContext()) RefreshOnCurrentRecord();
  }
}

// Gives the current row when the table has a row source and no new row is pending, otherwise -1.
// The reason for the refusal is raised as a control error only when report is set.
int64_t CTableControl::GetEditRow(bool report) {
  int32_t refusal = 0;
  if (GetSourceKind() == kSourceInMemory || GetSourceName().empty()) {
    refusal = errors::kWarnTableWithoutRowSource;
  } else if (HasPendingRow()) {
    refusal = errors::kWarnNewRowPending;
  }
  if (refusal == 0) return GetCurrentRow();
  if (report) RaiseControlError(this, true, refusal);
  return -1;
}

// ---- ICellTable ---------------------------------------------------------------------

int32_t CTableControl::GetColumnKind(int32_t column) {
  CTableColumn* col = GetTableColumn(column);
  return col ? col->GetCellKind() : -1;
}

int64_t CTableControl::RunRowQuery(int32_t argument) {
  // Argument 128 adds an empty row when the table currently shows its placeholder and returns the
  // new row's number. In every other case the call only tells the current row.
  if (argument == 128 && IsInputPlaceholderRow(GetRowCount())) return AddRowFromText(u"", 1);
  return GetCurrentRow();
}

bool CTableControl::IsValidRow(int64_t row, int32_t mode) {
  (void)mode;
  return (row >= 0 && row < GetRowCount()) || IsPendingRow(row);
}

// This overload and the one it calls differ only in the order of row and column: the 64-bit
// argument is the row. A call with two 32-bit integers would be ambiguous, so keep the types
// exact.
void CTableControl::SetCellValue(int64_t row, int32_t column, const CValue& value) {
  static_cast<void>(SetCellValue(column, row, value));
}

const CValue* CTableControl::GetCellValue(int64_t row, int32_t column) { return GetCellValuePtr(column, row); }

void CTableControl::SetDisplayedValue(int64_t row, int32_t column, const CValue& value) {
  static_cast<void>(SetCellValue(column, row, value));
}

void CTableControl::GetDisplayedValue(int64_t row, int32_t column, CValue& value) { GetCellValue(value, row, column); }

void CTableControl::SetCellColours(int64_t row, int32_t column, int32_t property, uint32_t colour) {
  CCellData* data = GetOrCreateCellData(row, column);
  if (!data) return;
  // Any property other than kPropColour sets the background. Setting a colour creates the cell's
  // data when it has none.
  if (property == kPropColour) {
    data->SetTextColour(colour);
  } else {
    data->SetBackColour(colour);
  }
}

bool CTableControl::GetCellColour(int64_t row, int32_t column, int32_t property, uint32_t& colour) {
  CTextStyle scratch;
  const CTextStyle* style = GetEffectiveCellData(row, column, false, scratch);
  if (!style) return false;
  colour = property == kPropColour ? style->GetTextColour() : style->GetBackColour();
  return true;
}

int32_t CTableControl::GetCellAlignment(int64_t row, int32_t column, bool vertical) {
  CTextStyle scratch;
  const CTextStyle* style = GetEffectiveCellData(row, column, false, scratch);
  if (!style) return 0;
  return vertical ? style->GetVAlign() : style->GetHAlign();
}

void CTableControl::SelectCell(int64_t row, int32_t column, bool select) {
  (void)column;
  // Selection works on whole rows: selecting any cell selects its row, and IsCellSelected gives
  // the same answer for all columns.
  if (select) {
    AddToSelection(row);
  } else {
    RemoveFromSelection(row);
  }
}

bool CTableControl::IsCellSelected(int64_t row, int32_t column) {
  (void)column;
  return IsSelected(row);
}

void CTableControl::SetCellProperty63(int64_t row, int32_t column, const CValue& value) {
  if (CCellData* data = GetOrCreateCellData(row, column)) data->Properties().Set(63, value);
}

// Null when the cell has no data, no property map or no entry 63; nothing is created by asking.
// The pointer is borrowed from the map.
const CValue* CTableControl::GetCellProperty63(int64_t row, int32_t column) {
  CCellData* data = GetCellData(row, column);
  return data && data->GetProperties() ? data->GetProperties()->Find(63) : nullptr;
}

// ---- Properties ---------------------------------------------------------------------

void CTableControl::GetProperty7(CValue& result) { result.SetInt(GetColumnCount()); }
void CTableControl::GetProperty13(CValue& result) { result.SetBoolean(m_bModified); }
void CTableControl::GetProperty100(CValue& result) { result.SetInt(GetSavedColumnCount()); }

void CTableControl::SetProperty98(const CValue& value) {
  int32_t op = 0;
  if (value.GetInt(op) != 0) return;
  // Accepts -1, 0 and the filter operators; any other number, like a value that is not an integer,
  // is ignored without an error and the former setting stays.
  if (op == -1 || op == 0 || (op >= kFirstFilterOperator && op <= kLastFilterOperator)) m_nDefaultFilterOp = op;
}

void CTableControl::GetProperty98(CValue& result) { result.SetInt(m_nDefaultFilterOp); }

QZ_KIND_PROPERTY_TABLE(Table, QZ_TABLE_PROPERTIES)

}  // namespace qz
