// The language functions that fill, search, select, sort, browse and reorder the rows
// of the list-type controls: list box, table, looper, tree-view table, second looper,
// and the combo box through the list it holds.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/lists/combo/ComboBoxControl.h"
#include "controls/lists/list/ListControl.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "controls/tables/treeview/TreeViewTableControl.h"
#include "engine/PageEngine.h"
#include "engine/page/Page.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"
#include "functions/ListCallSupport.h"
#include "functions/ListFunctions.h"
#include "functions/TreeTableFunctions.h"

namespace qz {
namespace {

// Function-table positions that choose the error of a failed cast.
constexpr int32_t kDeleteRowRow = 115;     // function 116
// GetTableControl compares these 0-based rows with the running function's row: a match gives error
// 310108, any other function 310010.
constexpr int32_t kAddTextRow = 106;       // function 107
constexpr int32_t kDisplayRow = 120;       // function 121
constexpr int32_t kAddValuesRow = 111;     // function 112
constexpr int32_t kInsertValuesRow = 110;  // function 111
constexpr int32_t kModifyValuesRow = 113;  // function 114
constexpr int32_t kModifyTextRow = 112;    // function 113
constexpr int32_t kSetTextRow = 109;       // function 110
constexpr int32_t kSortRow = 128;          // function 129
constexpr int32_t kOtherSortRow = 116;     // function 117

// Move flags.
constexpr uint32_t kMoveSelection = 0x10000;
// This is the top bit, so a signed flags argument holding it is negative; the entry stubs cast the
// argument to uint32_t before it is tested.
constexpr uint32_t kMoveSwap = 0x80000000u;

// The search option of a list (bit 6 of its option word) that SeekListValue reads.
constexpr uint32_t kListSearchOption = 0x40;

// Errors of the error severity word: a warning.
constexpr int32_t kSeverityAsWarning = 2;

// A null element gives type 0, so the callers can test the kind of a control that failed to
// resolve without a separate null check.
int32_t TypeOf(CElement* element) { return element ? element->GetTypeCode() : 0; }
// The static_cast is valid only because the type code has been compared first; keep the two
// together.
CComboBoxControl* AsCombo(CElement* element) {
  return TypeOf(element) == kTypeCombo ? static_cast<CComboBoxControl*>(element) : nullptr;
}
// Answers null for any element outside the table kinds, which sends the callers on to their combo
// box or plain list branch.
CTableControl* AsTableKind(CElement* element) {
  return element && IsListLikeKind(element->GetTypeCode()) ? element->AsTable() : nullptr;
}

CValue TextValue(std::u16string_view text) {
  CValue value;
  // The view need not end in a null character, while SetText receives a plain pointer, so the text
  // is copied into a string first.
  RequireRefOk(value.SetText(std::u16string(text).c_str()));
  return value;
}

// The rows of the selection from the highest down.
std::vector<int64_t> SelectionDescending(CListControl& list) {
  // Working on a sorted copy has two purposes: deleting changes the live selection, and going from
  // the highest row down keeps the remaining numbers right. Deleting row 5 before row 2 leaves row
  // 2 where it was. The duplicates can be erased by unique only because equal rows are neighbours
  // after the sort.
  std::vector<int64_t> rows = list.GetSelection();
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// Deletes every selected row of a table, last first; answers the lowest.
int64_t DeleteSelectedTableRows(CTableControl& table) {
  // Rows arrive in descending order, so the last successful deletion is also the lowest one; -1
  // remains when none succeeded.
  int64_t lowest = -1;
  for (int64_t row : SelectionDescending(table)) {
    // Each deletion reports into its own local object, so a row that cannot be deleted neither
    // stops the others nor leaves an error behind.
    CXError local;
    if (table.DeleteRow(row, 0, &local)) lowest = row;
  }
  return lowest;
}

// A failed table row deletion goes to the component's error object as a warning.
void DeleteTableRowReporting(const CListCall& list, CTableControl& table, int64_t row) {
  // The deletion writes to a local object first, so the component's error object stays untouched
  // when it succeeds.
  CXError local;
  if (table.DeleteRow(row, 0, &local)) return;
  if (CXError* error = list.Error()) {
    // The local object may hold no error although the deletion failed; then the component's object
    // keeps its content and just gets the warning severity.
    if (local.GetSeverity() != 1) error->CopyFrom(local);
    // This has to follow the copy, which could otherwise bring the original severity with it.
    error->SetSeverity(kSeverityAsWarning);
  }
}

// ---- Adding and inserting -------------------------------------------------------

// The new row, -1 when none was added (310005 for a kind that holds no rows).
int64_t AddListItem(const CListCall& list, CElement* control, std::u16string_view text, int32_t mode) {
  // The type picks the way a row is added: directly for a list box, from text for a table kind, as
  // a value for a combo box. The mode matters for table kinds alone.
  const int32_t type = TypeOf(control);
  int64_t row = -1;
  if (type == kTypeList) {
    row = static_cast<CListControl*>(GetListControl(control))->AppendItem(text, 0);
  } else if (CTableControl* table = AsTableKind(control)) {
    // Mode 1 (a single text) is passed on as 5 and mode 2 (one line of several) as 6.
    // AddTableRowFromText passes the same 5 for its single text.
    row = table->AddRowFromText(text, mode + 4);
  } else if (CComboBoxControl* combo = AsCombo(control)) {
    row = combo->AddComboItem(TextValue(text));
  } else {
    list.SetError(errors::kErrNotAListControl, NameOf(control));
    return -1;
  }
  // The change is recorded here for each added row, so AddListItems and the other callers must not
  // record it again.
  if (row >= 0) RecordRowChange(control, row);
  return row;
}

// Adds one row per line. Text without a line feed is added whole in mode 1; otherwise CR LF pairs
// are reduced to LF and each piece is added in mode 2. "A", CR LF, "B" gives two rows, and a text
// that ends in a line break gives a last empty row. A null text adds one empty row.
bool AddListItems(const CListCall& list, CElement* control, const char16_t* text) {
  std::u16string all = text ? text : u"";
  if (all.find(u'\n') == std::u16string::npos) return AddListItem(list, control, all, 1) >= 0;
  // The search starts again from the beginning after each erase, so a run such as CR CR LF also
  // shrinks to a single LF.
  for (size_t at; (at = all.find(u"\r\n")) != std::u16string::npos;) all.erase(at, 1);
  size_t start = 0;
  bool added = true;
  while (added) {
    const size_t end = all.find(u'\n', start);
    const std::u16string_view line =
        std::u16string_view(all).substr(start, end == std::u16string::npos ? end : end - start);
    // The first line that fails ends the loop and makes the answer false; the rows added before it
    // stay in the list.
    added = AddListItem(list, control, line, 2) >= 0;
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return added;
}

// Takes a 0-based row, unlike most row arguments in this group. File-bound lists are refused
// first, since their rows come from the file and not from the control.
bool InsertListItem(const CListCall& list, CElement* control, const char16_t* text, int64_t row) {
  CListControl* rows = GetListControl(control);
  if (rows && IsFileBound(*rows)) {
    list.RaiseTypedError(control, errors::kErrFileBoundListOperation);
    return false;
  }
  // Negative rows are moved to the top: an argument of 0, which the stub turns into -1, inserts
  // before the first row.
  const int64_t at = std::max<int64_t>(0, row);
  const std::u16string_view line = text ? text : u"";
  int64_t made = -1;
  if (HasKindFlag(TypeOf(control), kKindItemList)) {
    made = rows ? rows->InsertItemAt(line, at, 0) : -1;
  } else if (CTableControl* table = AsTableKind(control)) {
    made = table->InsertRowFromText(line, at, 0);
  } else {
    list.SetError(errors::kErrNotAListControl, NameOf(control));
    return false;
  }
  // The row the control reports is recorded, not the one asked for, because the insertion may have
  // chosen another place.
  if (made >= 0) RecordRowChange(control, made);
  return made >= 0;
}

// ---- Selection --------------------------------------------------------------------

// Reads a further row argument (1-based) as a number; 310054 with its position when it
// is none. False at the end of the arguments or on that error.
bool ReadRowArgument(const CListCall& list, int32_t position, int64_t& row) {
  // Shared by the loops that read rows from position 3 on. A false answer ends such a loop,
  // whether the arguments ran out or one was no number; the second case leaves its error behind.
  CValue value;
  if (!list.Call().GetArgument(position, value)) return false;
  // A nonzero result means the 64-bit read failed. The 32-bit read is then tried before the
  // argument is declared not to be a row number.
  if (value.GetInt64Widened(row) != 0) {
    int32_t small = 0;
    if (value.GetInt(small) != 0) {
      list.SetError(errors::kErrParameterNotRowNumber, position);
      return false;
    }
    row = small;
  }
  return true;
}

void SelectListRows(const CListCall& list, CElement* control, int64_t first) {
  int64_t row = -1;
  if (!list.ValidateRowArgument(control, first, row)) {
    // An invalid first row changes nothing, and the error that the check recorded is lowered to a
    // warning.
    if (CXError* error = list.Error(); error && error->GetSeverity() != 1) error->SetSeverity(kSeverityAsWarning);
    return;
  }
  if (CComboBoxControl* combo = AsCombo(control)) {
    combo->SelectComboRow(row);
  } else if (CListControl* rows = GetListControl(control)) {
    // Only a multi-select list reads more rows. Position 1 is the control and position 2 the first
    // row, so the loop starts at 3.
    if (rows->IsMultiSelect()) {
      rows->AddToSelection(row);
      for (int32_t position = 3;; ++position) {
        int64_t more = 0;
        if (!ReadRowArgument(list, position, more)) break;
        int64_t valid = -1;
        // A further row that does not exist is skipped and the loop goes on, while an argument
        // that is not a number ends it.
        if (list.ValidateRowArgument(control, more, valid)) rows->AddToSelection(valid);
      }
    } else {
      // In a single-select list the new row replaces the former selection, and further row
      // arguments are not read.
      rows->SelectOnlyRow(row);
    }
  }
  RecordRowChange(control, row);
}

void SelectAllListRows(const CListCall& list, CElement* control) {
  const int32_t type = TypeOf(control);
  if (type == kTypeCombo) {
    // A combo box holds one current row, so selecting all of them gives a warning to the host and
    // changes nothing.
    list.Warn(errors::kWarnComboSelectAll);
  } else if (HasKindFlag(type, kKindRowSelection)) {
    // The kind flag stands in for a null check here: only kinds with a row selection reach the
    // dereference. Other kinds are ignored without an error.
    GetListControl(control)->SelectAll();
    RecordWholeChange(control);
  }
}

void DeselectListRows(const CListCall& list, CElement* control, int64_t first) {
  int64_t row = -1;
  // Unlike in SelectListRows, the error recorded by a failed check keeps its severity.
  if (!list.ValidateRowArgument(control, first, row)) return;
  const int32_t type = TypeOf(control);
  if (CComboBoxControl* combo = AsCombo(control)) {
    combo->SelectComboRow(-1);
  } else if (HasKindFlag(type, kKindRowSelection)) {
    CListControl* rows = GetListControl(control);
    // The first row is removed in both selection modes; the rows from position 3 on are read for a
    // multi-select list only.
    rows->RemoveFromSelection(row);
    if (rows->IsMultiSelect()) {
      for (int32_t position = 3;; ++position) {
        int64_t more = 0;
        if (!ReadRowArgument(list, position, more)) break;
        int64_t valid = -1;
        // As when selecting, a row that does not exist is skipped without ending the loop.
        if (list.ValidateRowArgument(control, more, valid)) rows->RemoveFromSelection(valid);
      }
    }
  }
  // Several rows may have changed by now, so the control is recorded as a whole and not row by
  // row.
  RecordWholeChange(control);
}

// ---- Browse commands --------------------------------------------------------------

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  // Comparing the lengths first lets the loop index both texts with the same counter.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    // Only the letters a to z are folded, by subtracting 32 ("i", 105, becomes "I", 73). Accented
    // letters have to match exactly, which suffices for the command words compared here.
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Re-reads the list from its source keeping its position.
void RereadKeepingPosition(CListControl& rows) {
  // The current row has to be read before the refresh, which may change it.
  const int64_t current = rows.GetCurrentRow();
  rows.RefreshFromFile();
  // Only the first row is selected again explicitly, and only if the refreshed list still has
  // rows.
  if (current == 0 && rows.GetRowCount() > 0) rows.SelectOnlyRow(0);
}

// The list's first displayed row after the command, or -1.
int64_t ListCommand(const CListCall& list, CListControl& rows, std::u16string_view command) {
  // Lists with a source obey the commands below, and those in memory fall through to the end. A
  // successful command answers the first displayed row; "P" answers -1 because it returns before
  // that.
  if (rows.GetSourceKind() != kSourceInMemory) {
    const bool fileBound = IsFileBound(rows);
    if (SameIgnoringCase(command, u"P")) {
      RereadKeepingPosition(rows);
      return -1;
    }
    // Compared through SameIgnoringCase, the word commands accept any case, so "i" and "REEXECUTE"
    // refresh as well.
    if (command == u"*" || SameIgnoringCase(command, u"I") || SameIgnoringCase(command, u"Reexecute")) {
      rows.Refresh(0, list.Error());
    } else if (SameIgnoringCase(command, u"Reset")) {
      rows.Refresh(0, list.Error());
      // A failed refresh under "Reset" answers 0 at once; the plain refresh commands above do not
      // look at the error.
      if (list.HasError()) return 0;
    } else if (SameIgnoringCase(command, u"psztaCourantEnreg")) {
      rows.RefreshOnCurrentRecord();
    } else if (fileBound && SameIgnoringCase(command, u"F")) {
      // The remaining commands apply to file-bound lists alone. For another kind of source they
      // end in the last branch and answer -1.
      rows.Refresh(0, list.Error());
    } else if (fileBound && command == u"+") {
      (void)rows.PageDown();
    } else if (fileBound && command == u"-") {
      (void)rows.PageUp();
    } else if (fileBound) {
      // An unknown command is an error for a file-bound list, reported as parameter 2 with its
      // text; other sources ignore it.
      list.SetError(errors::kErrParameterNotInteger, 2, std::u16string(command));
      return -1;
    } else {
      return -1;
    }
    return rows.GetFirstDisplayedRow();
  }
  // A list in memory has nothing to re-read, so "Reset" just answers the present position. Every
  // other command gets the warning that the list has no source.
  if (SameIgnoringCase(command, u"Reset")) return rows.GetFirstDisplayedRow();
  CRefString function;
  list.Call().GetCurrentFunctionName(function);
  COwnedString label;
  GetElementTypeLabel(&rows, label);
  list.Warn(errors::kWarnListWithoutSource, function, label);
  return -1;
}

void BrowseListCommand(const CListCall& list, CElement* control, const char16_t* command) {
  CListControl* rows = GetListControl(control);
  if (!rows) return;
  std::u16string_view text = command ? command : u"";
  // ListCommand has no branch for "T", so it is translated to "*" here and acts as a refresh.
  if (text.size() == 1 && (text[0] == u'T' || text[0] == u't')) text = u"*";
  (void)ListCommand(list, *rows, text);
  // The change is recorded whatever the command gave, since the answer of ListCommand is
  // discarded.
  RecordWholeChange(control);
}

// ---- Sorting ----------------------------------------------------------------------

int32_t SortCastRow(const CListCall& list) { return list.FunctionRow() == kSortRow ? kSortRow : kOtherSortRow; }

// Takes parallel vectors: directions[i] belongs to columns[i], so both must have the same length.
// An empty key list sorts nothing, yet the change is recorded and the answer is true.
bool ApplySort(const CListCall& list, CTableControl& table, const std::vector<int32_t>& columns,
               const std::vector<int32_t>& directions) {
  if (IsFileBound(table)) {
    // A file-bound table sorts through a single column, so two or more keys are refused before
    // anything is changed.
    if (columns.size() > 1) {
      list.SetError(errors::kErrFileListSingleSortKey, NameOf(&table));
      return false;
    }
    if (!columns.empty()) table.SetSortColumn(columns[0], directions[0], 0);
  } else if (!columns.empty()) {
    (void)table.SortByColumns(columns, directions, true);
  }
  RecordWholeChange(&table);
  return true;
}

// The element of that name on the current page (null when none).
CElement* FindPageElement(const char16_t* name) {
  // Engine, page and page element may each be missing, so every step passes null on to the next.
  CPageEngine* engine = GetPageEngine();
  IEnginePage* page = engine ? engine->GetCurrentPage() : nullptr;
  CElement* element = page ? page->GetPageElement() : nullptr;
  return element ? element->FindElement(name, nullptr, 0) : nullptr;
}

// The tab-separated fields of a key text, at most the key limit.
std::vector<std::u16string> KeyFields(const char16_t* text) {
  // The result holds at least one field, because even an empty or null text yields one empty
  // string; callers rely on this when they read field 0. "+A", tab, "-B" gives "+A" and "-B". Two
  // tabs in a row give an empty field between them.
  std::vector<std::u16string> fields;
  std::u16string_view rest = text ? text : u"";
  // The loop ends after 16 fields, and whatever follows in the text is dropped.
  while (static_cast<int32_t>(fields.size()) < kMaxSortKeys) {
    const size_t tab = rest.find(u'\t');
    // When there is no further tab, the position is npos and substr takes the whole rest.
    fields.emplace_back(rest.substr(0, tab));
    if (tab == std::u16string_view::npos) break;
    rest.remove_prefix(tab + 1);
  }
  return fields;
}

// The table a key text sorts: the table of the column its first key names.
CTableControl* TableOfKeyText(const CListCall& list, const std::u16string& first) {
  std::u16string name = first;
  // The sign belongs to the sort direction, not to the column's name, so it has to go before the
  // page is searched.
  if (!name.empty() && (name[0] == u'+' || name[0] == u'-')) name.erase(0, 1);
  CElement* element = FindPageElement(name.c_str());
  if (!element) {
    // Without an element there is no type label to show, so a question mark takes its place; the
    // case below can name the element it found.
    list.SetError(errors::kErrSortColumnUnknown, name, u"?");
    return nullptr;
  }
  CTableColumn* column = element->AsColumn();
  if (!column || !column->GetTable()) {
    list.RaiseTypedError(element, errors::kErrSortColumnUnknown);
    return nullptr;
  }
  // From here on this table is fixed; SortByKeyText looks up all keys in it, including the first
  // one again.
  return column->GetTable();
}

bool SortByArgumentKeys(const CListCall& list, CElement* element) {
  // The row from SortCastRow decides which error a control that is no table gets.
  CTableControl* table = list.GetTableControl(element, SortCastRow(list));
  if (!table) return false;
  std::vector<int32_t> columns;
  std::vector<int32_t> directions;
  // Argument 1 is the table, so keys start at position 2. After 16 keys the loop ends and later
  // arguments are not read.
  for (int32_t position = 2; static_cast<int32_t>(columns.size()) < kMaxSortKeys; ++position) {
    // A key that names no column, or an argument that cannot be read, ends the call
    // unsorted; the error it recorded makes the answer false.
    CValue value;
    if (!list.Call().GetArgument(position, value)) {
      if (list.HasError()) return false;
      break;
    }
    int32_t index = -1, direction = kSortAscending;
    // All keys are resolved before the sort begins, so one unknown name leaves the table in its
    // former order.
    if (!list.FindColumnWithDirection(*table, value.GetTextPtr(), index, direction)) return false;
    columns.push_back(index);
    directions.push_back(direction);
  }
  return ApplySort(list, *table, columns, directions);
}

bool SortByKeyText(const CListCall& list, const char16_t* text) {
  const std::vector<std::u16string> fields = KeyFields(text);
  // The first key chooses the table. A later key that names a column of another table is not found
  // in this one and ends the call with an error.
  CTableControl* table = TableOfKeyText(list, fields[0]);
  if (!table) return false;
  std::vector<int32_t> columns;
  std::vector<int32_t> directions;
  for (const std::u16string& field : fields) {
    int32_t index = -1, direction = kSortAscending;
    if (!list.FindColumnWithDirection(*table, field.c_str(), index, direction)) return false;
    columns.push_back(index);
    directions.push_back(direction);
  }
  return ApplySort(list, *table, columns, directions);
}

bool SortWithFlag(const CListCall& list, CTableControl& table, bool flag) {
  (void)list.SortTable(table, flag, kSortAscending);
  RecordWholeChange(&table);
  return true;
}

// ---- Moving and swapping ----------------------------------------------------------

bool LastRowIsPending(CListControl& rows) {
  CTableControl* table = rows.AsTable();
  // The count is tested before it is used, so an empty list does not ask about row -1.
  return table && rows.GetRowCount() > 0 && table->IsPendingRow(rows.GetRowCount() - 1);
}

// Turns a 1-based row argument into a 0-based row for MoveRows and keeps it off a pending last
// row. The argument number goes into the range errors, so the user sees whether the second or
// third parameter was wrong. A false answer comes with out in no defined state.
bool CheckMoveRow(const CListCall& list, CListControl& rows, CElement* control, int32_t argument, int64_t row,
                  int64_t& out) {
  const int64_t count = rows.GetRowCount();
  if (row == -1) {
    // In a multi-select list -1 would be ambiguous, so an explicit row is demanded.
    if (rows.IsMultiSelect()) {
      list.SetError(errors::kErrMultiSelectNeedsRow, NameOf(control));
      return false;
    }
    // In a single-select list the first entry of the selection is the row meant; a negative result
    // means nothing is selected.
    out = rows.GetSelectedRow(0);
    if (out < 0) list.SetError(errors::kErrNoSelectedRow, NameOf(control));
    return out >= 0;
  }
  const bool pendingLast = LastRowIsPending(rows);
  if (row >= 1) {
    // The row is at least 1 here, so the helper's own meaning of -1 cannot come into play.
    const bool valid = list.ValidateRowArgument(control, row, out);
    CTableControl* table = rows.AsTable();
    // The pending row does not count as a place to move from or to. With 5 rows of which the last
    // is pending, row 5 is refused with the range 1 to 4, and row 9 gets the same range in place
    // of the error the check recorded.
    if ((valid && table && table->IsPendingRow(out)) || (!valid && pendingLast)) {
      list.SetError(errors::kErrParameterOutOfRange, argument, row, 1, count - 1);
      return false;
    }
    return valid;
  }
  // Left for 0 and for anything below -1. The upper bound leaves out a pending last row, as above.
  list.SetError(errors::kErrParameterOutOfRange, argument, row, 1, pendingLast ? count - 1 : count);
  return false;
}

// The destination row + 1, or 0 on any failure.
int32_t MoveRows(const CListCall& list, CElement* control, int32_t from, int32_t to, bool relative, uint32_t flags) {
  // Checks run from the control to the source row, the destination and the flags, and nothing
  // moves until all have passed. Each failure answers 0, which cannot be mistaken for a row
  // because successful answers start at 1.
  CListControl* rows = GetListControl(control);
  if (!rows) {
    list.SetError(errors::kErrNotAListControl, NameOf(control));
    return 0;
  }
  if (IsFileBound(*rows)) {
    list.RaiseTypedError(control, errors::kErrFileBoundListOperation);
    return 0;
  }
  int64_t source = -1;
  if (!CheckMoveRow(list, *rows, control, 2, from, source)) return 0;
  int64_t destination = -1;
  if (relative) {
    // For a relative move the third argument is an offset: from row 5 (index 4) with -2 the
    // destination is index 2, and the answer is 3.
    destination = source + to;
    const bool onPending = LastRowIsPending(*rows) && destination == rows->GetRowCount() - 1;
    // The computed row bypasses CheckMoveRow, so the bounds and the pending last row have to be
    // tested here. The error names the offset that was given.
    if (destination < 0 || destination >= rows->GetRowCount() || onPending) {
      list.SetError(errors::kErrParameterNotInteger, 3, to);
      return 0;
    }
  } else if (!CheckMoveRow(list, *rows, control, 3, to, destination)) {
    return 0;
  }
  const bool moveSelection = (flags & kMoveSelection) != 0;
  // Once the selection flag is removed, just two operations remain valid: 0 moves the row and the
  // top bit swaps the two rows. Any other bit is refused.
  const uint32_t operation = flags & ~kMoveSelection;
  if (operation != 0 && operation != kMoveSwap) {
    list.SetError(errors::kErrBadParameterValue, static_cast<int32_t>(operation));
    return 0;
  }
  // Moving a row onto itself counts as success without touching the control or recording a change.
  // The flags have been checked by then, so wrong flags fail even in this case.
  if (source == destination) return static_cast<int32_t>(destination + 1);
  const int32_t done =
      operation == kMoveSwap ? rows->SwapRows(source, destination) : rows->MoveRow(source, destination);
  if (!done) return 0;
  // The selection follows the row only on request, and not in a combo box, whose current row is
  // kept by the combo itself.
  if (moveSelection && !AsCombo(control)) rows->SelectOnlyRow(destination);
  const int64_t lower = std::min(source, destination);
  if (moveSelection) {
    RecordRowsChange(control, lower, destination);
  } else {
    RecordRowChange(control, lower);
  }
  return static_cast<int32_t>(destination + 1);
}

CElement* CastListElement(const CListCall& list, CElement* element) {
  // A null element also fails this test, so the error is raised for it too and the caller merely
  // has to check for null.
  if (GetListControl(element)) return element;
  list.RaiseTypedError(element, errors::kErrTableNotAccessible);
  return nullptr;
}

int32_t HandBackMove(const CLanguageCall& call, int32_t answer) {
  // The answer travels to the host here; the 0 returned below is the stub's own return value and
  // says nothing about the move.
  HandBackInteger(call, answer);
  return 0;
}

}  // namespace

// ---- Deleting ---------------------------------------------------------------------

namespace {

void DeleteTableRow(const CListCall& list, CElement* element, int32_t row) {
  CTableControl* table = list.GetTableControl(element, kDeleteRowRow);
  if (!table) return;
  int64_t at = -1;
  // Without a row argument, several selected rows are all deleted. With one or none selected, -1
  // goes on to ValidateRowArgument, which takes the current row.
  if (row == -1 && table->GetSelectionCount() > 1) {
    at = DeleteSelectedTableRows(*table);
  } else {
    if (!list.ValidateRowArgument(table, row, at)) return;
    // A refused deletion ends as a warning in the error object, not as an error.
    DeleteTableRowReporting(list, *table, at);
  }
  RecordRowChange(table, at);
}

void DeleteListRow(const CListCall& list, CElement* facadeElement, int32_t row) {
  CElement* control = list.ResolveListControl(facadeElement, errors::kErrNotAListControl);
  if (!control) return;
  CListControl* rows = GetListControl(control);
  // The dereference relies on ResolveListControl, which answers only controls that have a row
  // list.
  if (IsFileBound(*rows)) {
    list.RaiseTypedError(control, errors::kErrFileBoundListOperation);
    return;
  }
  const int32_t type = TypeOf(control);
  int64_t at = -1;
  if (type == kTypeList && row == -1) {
    // Every selected row, from the last entry of the selection backwards.
    std::vector<int64_t> selected = rows->GetSelection();
    // The copy of the selection is walked from its end, because deleting alters the live one.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
      CTableControl* table = rows->AsTable();
      if (table && table->IsPendingRow(*it)) {
        // A pending row is not yet part of the list's data, so it leaves the selection instead of
        // being deleted.
        rows->RemoveFromSelection(*it);
      } else {
        rows->DeleteMemoryRow(*it, 0);
        // Keeps the row deleted last, which is the one recorded after the loop.
        at = *it;
      }
    }
  } else if (CTableControl* table = AsTableKind(control); table && row == -1 && table->GetSelectionCount() > 1) {
    // Several selected rows of a table kind go the same way as in DeleteTableRow, highest row
    // first.
    at = DeleteSelectedTableRows(*table);
  } else {
    if (!list.ValidateRowArgument(control, row, at)) return;
    // With a single row the deletion depends on the kind: a table can refuse and give a warning,
    // while a combo box and a plain list have their own calls.
    if (CTableControl* t = AsTableKind(control)) {
      DeleteTableRowReporting(list, *t, at);
    } else if (CComboBoxControl* combo = AsCombo(control)) {
      combo->DeleteComboRow(at);
    } else {
      rows->DeleteMemoryRow(at, 0);
    }
  }
  RecordRowChange(control, at);
}

}  // namespace

int32_t ListDeleteTableRow1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // The row -1 stands for no row argument: the selected rows if there are several, else the
  // current one.
  DeleteTableRow(CListCall(call), list_args::Element(arguments, 0), -1);
  return 0;
}
int32_t ListDeleteTableRow2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  DeleteTableRow(CListCall(call), list_args::Element(arguments, 0), list_args::Int(arguments, 1));
  return 0;
}
int32_t ListDeleteRow1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  DeleteListRow(CListCall(call), list_args::FacadeElement(arguments, 0), -1);
  return 0;
}
int32_t ListDeleteRow2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  DeleteListRow(CListCall(call), list_args::FacadeElement(arguments, 0), list_args::Int(arguments, 1));
  return 0;
}

int32_t ListDeleteAll(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CElement* control = list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl);
  if (!control) return 0;
  // The combo box and the table kinds are tested first because they have their own ways to empty
  // themselves; clearing the row list directly is left for the plain list.
  if (CComboBoxControl* combo = AsCombo(control)) {
    combo->ClearComboRows();
  } else if (CTableControl* table = AsTableKind(control)) {
    table->DeleteAllRows();
  } else {
    GetListControl(control)->ClearRows();
  }
  RecordWholeChange(control);
  return 0;
}

// ---- Adding -----------------------------------------------------------------------

int32_t ListAddItems1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // Without a text argument one empty row is added. The element is not resolved beforehand, so
  // AddListItem reports a control that holds no rows.
  HandBackBoolean(call, AddListItems(CListCall(call), list_args::FacadeElement(arguments, 0), nullptr));
  return 0;
}
int32_t ListAddItems2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call,
                  AddListItems(CListCall(call), list_args::FacadeElement(arguments, 0), list_args::Text(arguments, 1)));
  return 0;
}

namespace {

bool AddTableRowFromText(const CListCall& list, CElement* element, const char16_t* text) {
  const int32_t type = TypeOf(element);
  // Item lists are sent to AddListItems, where each line becomes a row; a table kind below takes
  // the whole text as a single row.
  if (HasKindFlag(type, kKindItemList)) return AddListItems(list, element, text);
  CTableControl* table = list.GetTableControl(element, kAddTextRow);
  if (!table) return false;
  const int64_t row = table->AddRowFromText(text ? text : u"", 5);
  if (row < 0) return false;
  RecordRowChange(table, row);
  return true;
}

}  // namespace

int32_t ListAddTableRowFromText1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, AddTableRowFromText(CListCall(call), list_args::Element(arguments, 0), nullptr));
  return 0;
}
int32_t ListAddTableRowFromText2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(
      call, AddTableRowFromText(CListCall(call), list_args::Element(arguments, 0), list_args::Text(arguments, 1)));
  return 0;
}

// Three kinds of answer are handed back: -1 when the table or its arguments could not be read, 0
// when the table added no row, and otherwise the new row counted from 1.
int32_t ListAddRowFromArguments(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kAddValuesRow);
  std::vector<CValue> values;
  // Argument 1 is the table, so the values start at 2. The short circuit keeps the null table from
  // being dereferenced.
  if (!table || !list.ReadColumnValues(*table, 2, values)) {
    HandBackInteger(call, -1);
    return 0;
  }
  // A tree-view table gets a top-level node (its sorted place under a stored sort).
  const int64_t row = table->GetTypeCode() == kTypeTreeViewTable
                          ? static_cast<CTreeViewTableControl*>(table)->AddChildRow(values, -1)
                          : table->AddRowFromValues(values, 5);
  if (row >= 0) {
    RecordRowChange(table, row);
  } else if (IsFileBound(*table) && !list.HasError()) {
    // Set only when the failed addition left no error of its own, so that a more precise one is
    // not overwritten.
    list.SetError(errors::kErrNoRowAdded, NameOf(table));
  }
  HandBackInteger(call, row >= 0 ? static_cast<int32_t>(row + 1) : 0);
  return 0;
}

namespace {

void InsertRowFromArguments(const CListCall& list, CElement* element, int32_t row) {
  CTableControl* table = list.GetTableControl(element, kInsertValuesRow);
  std::vector<CValue> values;
  // Values start at position 3, since position 2 is the row. The values are complete before the
  // table is touched, so a failed read inserts nothing.
  if (!table || !list.ReadColumnValues(*table, 3, values)) return;
  int64_t at = 0;
  if (row == -1) {
    at = table->GetCurrentRow();
    // With no current row the new one goes to the end, the row count being the index after the
    // last row.
    if (at < 0) at = table->GetRowCount();
  } else if (row > 0) {
    // Row 3 inserts at index 2. Row 0 and rows below -1 keep the index 0 set above and insert at
    // the top.
    at = int64_t(row) - 1;
  }
  const int64_t made = table->InsertRowFromValues(values, at, 0);
  if (made >= 0) RecordRowChange(table, made);
}

}  // namespace

int32_t ListInsertRowFromArguments1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  InsertRowFromArguments(CListCall(call), list_args::Element(arguments, 0), -1);
  return 0;
}
int32_t ListInsertRowFromArguments2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  InsertRowFromArguments(CListCall(call), list_args::Element(arguments, 0), list_args::Int(arguments, 1));
  return 0;
}

int32_t ListModifyRowFromArguments(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kModifyValuesRow);
  if (!table) return 0;
  int64_t row = -1;
  // The row is checked before the values are read, so with a wrong row the argument reads, which
  // may convert or report, do not take place.
  if (!list.ValidateRowArgument(table, list_args::Int(arguments, 1), row)) return 0;
  std::vector<CValue> values;
  if (!list.ReadColumnValues(*table, 3, values)) return 0;
  // A negative answer means the table was not changed, so no change is recorded.
  if (table->ModifyRowFromValues(values, row) >= 0) RecordRowChange(table, row);
  return 0;
}

namespace {

bool ModifyRowFromText(const CListCall& list, CElement* element, const char16_t* text, int32_t row) {
  CTableControl* table = list.GetTableControl(element, kModifyTextRow);
  if (!table) return false;
  // Widening to 64 bits before the subtraction keeps the smallest 32-bit number from overflowing.
  int64_t at = int64_t(row) - 1;
  if (row == -1) {
    at = table->GetCurrentRow();
    if (at < 0) at = table->GetRowCount();
  }
  const int64_t done = table->ModifyRowFromText(text ? text : u"", at);
  if (done >= 0) RecordRowChange(table, done);
  return !list.HasError();
}

}  // namespace

int32_t ListModifyRowFromText1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // The null text becomes an empty one, and -1 picks the current row.
  HandBackBoolean(call, ModifyRowFromText(CListCall(call), list_args::Element(arguments, 0), nullptr, -1));
  return 0;
}
int32_t ListModifyRowFromText2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(
      call, ModifyRowFromText(CListCall(call), list_args::Element(arguments, 0), list_args::Text(arguments, 1), -1));
  return 0;
}
int32_t ListModifyRowFromText3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, ModifyRowFromText(CListCall(call), list_args::Element(arguments, 0),
                                          list_args::Text(arguments, 1), list_args::Int(arguments, 2)));
  return 0;
}

namespace {

void SetTableRowText(const CListCall& list, CElement* element, const char16_t* text, int32_t row) {
  // The facade may name a column or a table. A column gets the text stored in its one cell of the
  // given row; a table gets a new row built from the text at that place.
  if (CTableColumn* column = element ? element->AsColumn() : nullptr) {
    CTableControl* table = column->GetTable();
    int64_t at = -1;
    // A column without a table ends here without an error, while a bad row has been reported by
    // the check.
    if (!table || !list.ValidateRowArgument(table, row, at)) return;
    (void)table->SetCellValue(table->IndexOfColumn(column), at, TextValue(text ? text : u""));
    RecordRowChange(table, at);
    return;
  }
  CTableControl* table = list.GetTableControl(element, kSetTextRow);
  int64_t at = -1;
  // The row has to exist already, so this path cannot be used to append to an empty table.
  if (!table || !list.ValidateRowArgument(table, row, at)) return;
  // The answer is the place where the row went, and that is the row to be recorded.
  const int64_t made = table->InsertRowFromText(text ? text : u"", at, 0);
  if (made >= 0) RecordRowChange(table, made);
}

}  // namespace

int32_t ListSetRowText2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  SetTableRowText(CListCall(call), list_args::FacadeElement(arguments, 0), list_args::Text(arguments, 1), -1);
  return 0;
}
int32_t ListSetRowText3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  SetTableRowText(CListCall(call), list_args::FacadeElement(arguments, 0), list_args::Text(arguments, 1),
                  list_args::Int(arguments, 2));
  return 0;
}

namespace {

void ModifyListItem(const CListCall& list, CElement* facadeElement, const char16_t* text, int32_t row) {
  CElement* control = list.ResolveListControl(facadeElement, errors::kErrNotAListControl);
  if (!control) return;
  // Table kinds pass ResolveListControl as well, so they must be turned away here; their text is
  // changed through the row and column functions.
  if (AsTableKind(control)) {
    list.SetError(errors::kErrItemTextReadOnly, NameOf(control));
    return;
  }
  int64_t at = -1;
  if (!list.ValidateRowArgument(control, row, at)) return;
  // The resolved control is known to have a row list, so it is used without a further null check.
  GetListControl(control)->StoreRowValue(at, TextValue(text ? text : u""));
  (void)MarkPropertyModified(control, -1);
}

}  // namespace

int32_t ListModifyItem2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  ModifyListItem(CListCall(call), list_args::FacadeElement(arguments, 0), list_args::Text(arguments, 1), -1);
  return 0;
}
int32_t ListModifyItem3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  ModifyListItem(CListCall(call), list_args::FacadeElement(arguments, 0), list_args::Text(arguments, 1),
                 list_args::Int(arguments, 2));
  return 0;
}

namespace {

bool InsertItemAtCurrent(const CListCall& list, CElement* control, const char16_t* text) {
  CComboBoxControl* combo = AsCombo(control);
  CListControl* rows = GetListControl(control);
  // A combo box is asked for its own current row, not that of the list it holds. The result is
  // 0-based already and can go to InsertListItem unchanged.
  const int64_t current = combo ? combo->GetComboCurrentRow() : rows ? rows->GetCurrentRow() : -1;
  // With no current row there is no place to insert before, so the text is appended as a single
  // item in mode 1.
  if (current < 0) return AddListItem(list, control, text ? text : u"", 1) >= 0;
  return InsertListItem(list, control, text, current);
}

}  // namespace

int32_t ListInsertItem2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CElement* control = list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl);
  // The short circuit hands back false when the control did not resolve; its error has been
  // recorded by then.
  HandBackBoolean(call, control && InsertItemAtCurrent(list, control, list_args::Text(arguments, 1)));
  return 0;
}
int32_t ListInsertItem3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CElement* control = list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl);
  // Turns the 1-based argument into an index in 64 bits. Row 0 gives -1, which InsertListItem
  // raises to the first row.
  HandBackBoolean(call, control && InsertListItem(list, control, list_args::Text(arguments, 1),
                                                  int64_t(list_args::Int(arguments, 2)) - 1));
  return 0;
}

// ---- Selection --------------------------------------------------------------------

namespace {

int32_t SelectedRowNumber(const CLanguageCall& call, CElement* facadeElement, int32_t n) {
  CListCall list(call);
  CElement* control = list.ResolveListControl(facadeElement, errors::kErrNotAListControl);
  int64_t row = -1;
  if (CComboBoxControl* combo = AsCombo(control)) {
    // A combo box has at most one selected row, so it can answer for n = 1 alone.
    row = n == 1 ? combo->GetComboCurrentRow() : -1;
  } else if (control) {
    // Counts from 1 outside and from 0 inside, so n = 2 asks for entry 1. Values of n below 1
    // answer no row.
    row = n >= 1 ? GetListControl(control)->GetSelectedRowInOrder(n - 1) : -1;
  }
  // Tells three cases apart: 0 when the control did not resolve, -1 when there is no such selected
  // row, and otherwise the row counted from 1, so index 4 gives 5.
  HandBackInteger(call, control ? (row >= 0 ? static_cast<int32_t>(row + 1) : -1) : 0);
  return 0;
}

}  // namespace

int32_t ListSelectedRowNumber1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return SelectedRowNumber(call, list_args::FacadeElement(arguments, 0), 1);
}
int32_t ListSelectedRowNumber2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return SelectedRowNumber(call, list_args::FacadeElement(arguments, 0), list_args::Int(arguments, 1));
}

int32_t ListSelectRows(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CElement* control =
          list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl)) {
    SelectListRows(list, control, list_args::Int(arguments, 1));
  }
  return 0;
}
int32_t ListSelectAll(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CElement* control =
          list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl)) {
    SelectAllListRows(list, control);
  }
  return 0;
}
int32_t ListClearSelection(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CElement* control = list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl);
  if (!control) return 0;
  const int32_t type = TypeOf(control);
  if (CComboBoxControl* combo = AsCombo(control)) {
    // Row -1 is the combo box's way of having no current row.
    combo->SelectComboRow(-1);
  } else if (HasKindFlag(type, kKindRowSelection)) {
    GetListControl(control)->ClearSelection();
  }
  RecordWholeChange(control);
  return 0;
}
int32_t ListDeselectRows(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CElement* control =
          list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl)) {
    DeselectListRows(list, control, list_args::Int(arguments, 1));
  }
  return 0;
}
int32_t TableSelectAll(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  // No function has position -1, so a failed cast here gives error 310010 whichever function is
  // running.
  if (CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), -1)) SelectAllListRows(list, table);
  return 0;
}
int32_t TableSelectRows(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), -1)) {
    SelectListRows(list, table, list_args::Int(arguments, 1));
  }
  return 0;
}
int32_t TableDeselectRows(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), -1)) {
    DeselectListRows(list, table, list_args::Int(arguments, 1));
  }
  return 0;
}

int32_t ListCountSelected(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CElement* control = list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl);
  int64_t count = 0;
  if (CComboBoxControl* combo = AsCombo(control)) {
    // A combo box counts as one selected row if it has a current one, and as none otherwise.
    count = combo->GetComboCurrentRow() >= 0 ? 1 : 0;
  } else if (control) {
    count = GetListControl(control)->GetSelectionCount();
  }
  // An unresolved control also hands back a count of 0, with its error recorded by then.
  HandBackInteger(call, static_cast<int32_t>(count));
  return 0;
}

int32_t ListRowCount(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CElement* control = list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl);
  int64_t count = 0;
  if (CListControl* rows = GetListControl(control)) {
    (void)rows->ComputeRowCount(-1);
    // The count is read after ComputeRowCount has run, so keep the two calls in this order. A
    // control that did not resolve has no row list and answers 0.
    count = rows->GetRowCount();
  }
  HandBackInteger(call, static_cast<int32_t>(count));
  return 0;
}

// ---- Displaying and browsing ------------------------------------------------------

int32_t ListDisplayRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kDisplayRow);
  if (!table) return 0;
  const int64_t row = int64_t(list_args::Int(arguments, 1)) - 1;
  // With no error object passed in, a row that does not exist simply ends the call without a
  // message.
  if (!table->ValidateRow(row, kRowMustExistIndex, nullptr)) return 0;
  // A file-bound table is not scrolled from here, though the change is still recorded below.
  if (!IsFileBound(*table)) {
    // Scrolling comes first because the displayed range depends on the position just set.
    table->ScrollToRow(row);
    table->UpdateDisplayedRange();
  }
  RecordWholeChange(table);
  return 0;
}

int32_t ListBrowseDefault(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kDisplayRow)) {
    // "I" is the command used when none is given; it refreshes a list that has a source.
    BrowseListCommand(list, table, u"I");
  }
  return 0;
}
int32_t ListBrowseCommand(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kDisplayRow)) {
    BrowseListCommand(list, table, list_args::Text(arguments, 1));
  }
  return 0;
}

namespace {

void RunListCommand(const CListCall& list, CElement* facadeElement, const char16_t* command) {
  CElement* control = list.ResolveListControl(facadeElement, errors::kErrNotAListControl);
  if (!control) return;
  if (AsTableKind(control)) {
    // BrowseListCommand records the change itself, so the return keeps it from being recorded a
    // second time.
    BrowseListCommand(list, control, command);
    return;
  }
  CListControl* rows = GetListControl(control);
  (void)ListCommand(list, *rows, command ? command : u"");
  RecordWholeChange(control);
  // Has to come after the command, which works on the inner list and may have changed its rows
  // while the combo box still holds its former state.
  if (CComboBoxControl* combo = AsCombo(control)) combo->TakeListCurrentRow();
}

}  // namespace

int32_t ListCommand1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  RunListCommand(CListCall(call), list_args::FacadeElement(arguments, 0), u"I");
  return 0;
}
int32_t ListCommand2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  RunListCommand(CListCall(call), list_args::FacadeElement(arguments, 0), list_args::Text(arguments, 1));
  return 0;
}

int32_t ListFirstDisplayedRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CElement* control = list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl);
  const int32_t type = TypeOf(control);
  int32_t answer = 0;
  // The second looper keeps no first displayed row of its own.
  if (GetListControl(control) && type != kTypeLLooper) {
    // A list without a displayed row reports -1, which becomes 0 in the 1-based answer. The same 0
    // is given for the second looper and for a control that did not resolve.
    answer = static_cast<int32_t>(GetListControl(control)->GetFirstDisplayedRow() + 1);
  }
  HandBackInteger(call, answer);
  return 0;
}

int32_t ListScrollToRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CElement* control = list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl);
  int64_t row = -1;
  // The null test has to stay first: ResolveListControl has reported its error, and the row check
  // would add nothing.
  if (!control || !list.ValidateRowArgument(control, list_args::Int(arguments, 1), row)) return 0;
  GetListControl(control)->ScrollToRow(row);
  RecordRowChange(control, row);
  return 0;
}

// ---- Searching --------------------------------------------------------------------

namespace {

int32_t SeekListValue(const CLanguageCall& call, void* const* arguments, bool match, int32_t start) {
  CListCall list(call);
  CElement* control = list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl);
  if (!control) {
    HandBackInteger(call, 0);
    return 0;
  }
  const int32_t type = TypeOf(control);
  // Searching works on item lists only, so a table kind gets -1, the same answer as for a value
  // not found. The 0 above is kept for a control that is no list at all.
  if (!HasKindFlag(type, kKindItemList)) {
    HandBackInteger(call, -1);
    return 0;
  }
  CListControl* rows = GetListControl(control);
  // Bit 0 carries the match flag; bit 2 selects the displayed item unless the list's
  // search option asks for the stored item.
  const int32_t mode = ((rows->GetOptions() & kListSearchOption) ? 2 : 6) | (match ? 1 : 0);
  // The start argument counts from 1, and the lower limit makes 0 and 1 both begin at the first
  // row.
  const int64_t row = rows->Seek(list_args::Value(arguments, 1), mode, std::max<int64_t>(0, int64_t(start) - 1));
  HandBackInteger(call, row >= 0 ? static_cast<int32_t>(row + 1) : -1);
  return 0;
}

}  // namespace

int32_t ListSeek2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // Without further arguments the match flag is on and the search begins at the first row.
  return SeekListValue(call, arguments, true, 0);
}
int32_t ListSeek3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return SeekListValue(call, arguments, list_args::Int(arguments, 2) != 0, 0);
}
int32_t ListSeek4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return SeekListValue(call, arguments, list_args::Int(arguments, 2) != 0, list_args::Int(arguments, 3));
}

namespace {

int32_t SetSearchOption(const CLanguageCall& call, void* const* arguments, bool on) {
  CListCall list(call);
  CElement* control = list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl);
  CListControl* rows = GetListControl(control);
  bool former = false;
  if (rows) {
    // The former state is the answer, so it must be read before the option is changed.
    former = (rows->GetOptions() & kListSearchOption) != 0;
    rows->SetOption(kListSearchOption, on);
  }
  // False is also handed back when the control did not resolve and no option was set.
  HandBackBoolean(call, former);
  return 0;
}

}  // namespace

int32_t ListSearchOption1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return SetSearchOption(call, arguments, true);
}
int32_t ListSearchOption2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return SetSearchOption(call, arguments, list_args::Int(arguments, 1) != 0);
}

// ---- Sorting ----------------------------------------------------------------------

int32_t ListSortByKeys(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, SortByArgumentKeys(CListCall(call), list_args::Element(arguments, 0)));
  return 0;
}
int32_t ListSortByKeyText(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, SortByKeyText(CListCall(call), list_args::Text(arguments, 0)));
  return 0;
}
int32_t ListSortWithFlag(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), SortCastRow(list));
  // The short circuit gives false for a control that is no table, without trying to sort.
  HandBackBoolean(call, table && SortWithFlag(list, *table, list_args::Int(arguments, 1) != 0));
  return 0;
}
int32_t ListSortKeyTextWithFlag(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  // Only the first key is used here, to find the table. Its direction and the other keys play no
  // part, because SortTable works from the stored spec or from the leading columns.
  CTableControl* table = TableOfKeyText(list, KeyFields(list_args::Text(arguments, 0))[0]);
  HandBackBoolean(call, table && SortWithFlag(list, *table, list_args::Int(arguments, 1) != 0));
  return 0;
}
// Functions 80 and 117 answer true whatever the sort gave, except where the sort
// recorded an error (a key that names no column, a control that is no list): that
// failure answers false, so that the error is not reported as a success.
int32_t ListSortByKeysAlways(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const CListCall list(call);
  (void)SortByArgumentKeys(list, list_args::Element(arguments, 0));
  // The answer depends on the error object alone, so a sort that ended early without recording an
  // error still counts as true.
  HandBackBoolean(call, !list.HasError());
  return 0;
}
int32_t ListSortByKeyTextAlways(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const CListCall list(call);
  (void)SortByKeyText(list, list_args::Text(arguments, 0));
  HandBackBoolean(call, !list.HasError());
  return 0;
}
int32_t ListSortIfAllowed(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  const uint32_t flags = static_cast<uint32_t>(list_args::Int(arguments, 1));
  // Flags holding 0x10 or 0x20 are refused unless bit 0 is set too: 0x10 does nothing, while 0x11
  // and 0x02 sort. A value of 0 is not refused and discards the stored sort.
  const bool refused = (flags & 0x30) != 0 && (flags & 0x1) == 0;
  if (!refused) {
    if (CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), SortCastRow(list))) {
      (void)SortWithFlag(list, *table, flags != 0);
    }
  }
  // The answer is true in every case, even when the flags were refused or the control is no table.
  HandBackBoolean(call, true);
  return 0;
}

namespace {

void SortListItems(const CListCall& list, CElement* facadeElement, bool ascending, int32_t option) {
  CElement* control = list.ResolveListControl(facadeElement, errors::kErrNotAListControl);
  const int32_t type = TypeOf(control);
  // Table kinds leave here without an error, and so does a control that did not resolve, whose
  // type is 0.
  if (!HasKindFlag(type, kKindItemList)) return;
  CListControl* rows = GetListControl(control);
  // Only a list held in memory can have its rows rearranged; for any other source the call does
  // nothing.
  if (rows->GetSourceKind() != kSourceInMemory) return;
  // Has to precede the sort to take effect on it. The option -1 stands for none given and keeps
  // the options the list already has.
  if (option != -1) rows->SetComparerOptions(option);
  rows->SortRows(ascending);
  RecordWholeChange(control);
}

}  // namespace

int32_t ListSortItems1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  SortListItems(CListCall(call), list_args::FacadeElement(arguments, 0), true, -1);
  return 0;
}
int32_t ListSortItems2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  SortListItems(CListCall(call), list_args::FacadeElement(arguments, 0), list_args::Int(arguments, 1) != 0, -1);
  return 0;
}
int32_t ListSortItems3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  SortListItems(CListCall(call), list_args::FacadeElement(arguments, 0), list_args::Int(arguments, 1) != 0,
                list_args::Int(arguments, 2));
  return 0;
}

// ---- Moving and swapping ----------------------------------------------------------

namespace {

int32_t MoveOnFacade(const CLanguageCall& call, void* const* arguments, bool relative, uint32_t flags) {
  CListCall list(call);
  // This form takes a facade, so a column is accepted in place of its table, and a failure is
  // reported as not being a list control.
  CElement* control = list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl);
  if (!control) return HandBackMove(call, 0);
  return HandBackMove(
      call, MoveRows(list, control, list_args::Int(arguments, 1), list_args::Int(arguments, 2), relative, flags));
}

int32_t MoveOnElement(const CLanguageCall& call, void* const* arguments, bool relative, uint32_t flags) {
  CListCall list(call);
  // This form takes the element as it is: a column is not replaced by its table, and the error of
  // a wrong element carries its type label.
  CElement* control = CastListElement(list, list_args::Element(arguments, 0));
  if (!control) return HandBackMove(call, 0);
  return HandBackMove(
      call, MoveRows(list, control, list_args::Int(arguments, 1), list_args::Int(arguments, 2), relative, flags));
}

// The offset argument of the relative forms is a text holding a signed number.
int32_t OffsetOf(const CListCall& list, const char16_t* text, bool& ok) {
  std::u16string_view digits = text ? text : u"";
  int64_t value = 0;
  bool negative = false;
  // One leading sign is allowed, so "+3" gives 3 and "-12" gives -12, while "--1" fails at the
  // second sign.
  if (!digits.empty() && (digits[0] == u'+' || digits[0] == u'-')) {
    negative = digits[0] == u'-';
    digits.remove_prefix(1);
  }
  // A sign without digits is refused. Ten digits at most are accepted, and the largest of those,
  // 9999999999, still fits the 64-bit value.
  ok = !digits.empty() && digits.size() <= 10;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') ok = false;
    value = value * 10 + (c - u'0');
  }
  // The limit is tested before the sign is applied, so the range runs from -2147483647 to
  // 2147483647.
  if (ok && value > 0x7FFFFFFF) ok = false;
  // The text is reported as it was given, with its sign, as parameter 3.
  if (!ok) list.SetError(errors::kErrParameterNotInteger, 3, text ? text : u"");
  return static_cast<int32_t>(negative ? -value : value);
}

int32_t MoveByText(const CLanguageCall& call, CElement* control, int32_t from, const char16_t* offset, uint32_t flags) {
  CListCall list(call);
  // The caller's cast has recorded the error for a null control, so only the 0 has to be handed
  // back.
  if (!control) return HandBackMove(call, 0);
  bool ok = false;
  const int32_t n = OffsetOf(list, offset, ok);
  // A bad offset has to stop here: OffsetOf still returns a number then, and only ok says whether
  // it may be used.
  return HandBackMove(call, ok ? MoveRows(list, control, from, n, true, flags) : 0);
}

}  // namespace

int32_t ListMoveRows3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return MoveOnFacade(call, arguments, false, 0);
}
int32_t ListMoveRows4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // The flags argument is signed; the cast keeps its bits, so -2147483648 arrives as the swap flag
  // 0x80000000.
  return MoveOnFacade(call, arguments, false, static_cast<uint32_t>(list_args::Int(arguments, 3)));
}
int32_t ListMoveRowsBy3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  return MoveByText(call, list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl),
                    list_args::Int(arguments, 1), list_args::Text(arguments, 2), 0);
}
int32_t ListMoveRowsBy4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  return MoveByText(call, list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl),
                    list_args::Int(arguments, 1), list_args::Text(arguments, 2),
                    static_cast<uint32_t>(list_args::Int(arguments, 3)));
}
int32_t TableMoveRows3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return MoveOnElement(call, arguments, false, 0);
}
int32_t TableMoveRows4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return MoveOnElement(call, arguments, false, static_cast<uint32_t>(list_args::Int(arguments, 3)));
}
int32_t TableMoveRowsBy3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  return MoveByText(call, CastListElement(list, list_args::Element(arguments, 0)), list_args::Int(arguments, 1),
                    list_args::Text(arguments, 2), 0);
}
int32_t TableMoveRowsBy4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  return MoveByText(call, CastListElement(list, list_args::Element(arguments, 0)), list_args::Int(arguments, 1),
                    list_args::Text(arguments, 2), static_cast<uint32_t>(list_args::Int(arguments, 3)));
}
int32_t TableSwapRows(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  // A tree-view table exchanges the two nodes, each with its subtree.
  CElement* element = list_args::Element(arguments, 0);
  if (TypeOf(element) == kTypeTreeViewTable) {
    // Both rows are passed on as given, without the checks of MoveRows, which this branch does not
    // reach.
    const bool done =
        MoveTreeNode(CListCall(call), element, list_args::Int(arguments, 1), list_args::Int(arguments, 2));
    // For a tree-view table only a call that expects a boolean gets an answer; with any other
    // result word the exchange is done and nothing is handed back.
    if (resultWord == 0x01) HandBackBoolean(call, done);
    return 0;
  }
  // Function 283 has no result: the rows move and nothing is handed back.
  CListCall list(call);
  // A null control has had its error recorded here, and the move below is then replaced by 0.
  CElement* control = CastListElement(list, element);
  const int32_t moved =
      control ? MoveRows(list, control, list_args::Int(arguments, 1), list_args::Int(arguments, 2), false, kMoveSwap) : 0;
  // When a result is wanted, it is the second row's number after a swap and 0 on failure, so the
  // answer can also be read as true or false.
  if (resultWord != 0) HandBackInteger(call, moved);
  return 0;
}

}  // namespace qz
