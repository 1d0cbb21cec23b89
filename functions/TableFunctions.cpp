// The language functions that act on tables, loopers and tree-view tables as whole
// controls: counts and figures, searches, positioning, filters, row groups, cell
// editing, marked rows and columns.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/lists/list/ListControl.h"
#include "controls/loopers/BreakControl.h"
#include "controls/loopers/LooperControl.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"
#include "functions/ListCallSupport.h"
#include "functions/PaneElementFunctions.h"
#include "functions/TableFunctions.h"

namespace qz {
namespace {

// Function-table positions whose failed cast is 310108 (the function's own position).
constexpr int32_t kRowCountRow = 107;      // function 108
// A position counts from 0 and the function number from 1, so function 109 sits at position 108.
// GetTableControl receives the position together with the element to cast.
constexpr int32_t kDeleteAllRow = 108;     // function 109
constexpr int32_t kSearchRow = 114;        // function 115
constexpr int32_t kRecordNumberRow = 121;  // function 122
constexpr int32_t kShowFirstRow = 173;     // function 174
constexpr int32_t kMarkedRowsRow = 343;    // function 344
// Passed in place of a position by functions that have none among those above, such as Nth,
// CountItems and ColumnPosition.
constexpr int32_t kAnyRow = -1;

// The option words of the value searches: type 0, type 1 (or -1), type 2.
constexpr int32_t kSearchWordStartsWith = 0;
constexpr int32_t kSearchWordWhole = 8193;
constexpr int32_t kSearchWordContains = 65536;

// Returns false and leaves the word untouched for an unknown type; both searches then set the
// bad-parameter error before any row is looked at. Here -1 means a whole match, but
// SearchAllColumns turns -1 into 2 before it calls, so there it means contains.
bool SearchWordOfType(int32_t type, int32_t& word) {
  switch (type) {
    case 0: word = kSearchWordStartsWith; return true;
    case 1:
    case -1: word = kSearchWordWhole; return true;
    case 2: word = kSearchWordContains; return true;
    default: return false;
  }
}

bool InMemory(CListControl& list) { return list.GetSourceKind() == kSourceInMemory; }

// The selected rows from the last to the first in row order.
std::vector<int64_t> SelectedRowsDescending(CListControl& list) {
  // Works on a local vector, so the table's own selection keeps its order. Sorting must come
  // before unique, which drops only neighbouring duplicates. The descending order serves deletion:
  // with rows 2, 5 and 7, removing 7 first leaves 2 and 5 at their places, while removing 2 first
  // would shift the other two.
  std::vector<int64_t> rows = list.GetSelection();
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// The 1-based row argument as a row of the table (-1: the current row).
int64_t RowOrCurrent(CListControl& list, int32_t row) { return row == -1 ? list.GetCurrentRow() : int64_t(row) - 1; }

// Gives the caller a result even when the call fails, and returns 0 so that a failing path can end
// in a single return statement. The 0 is no success flag: errors travel through the CListCall
// object.
int32_t Neutral(const CLanguageCall& call, uint32_t resultWord) {
  call.HandBackNeutral(resultWord);
  return 0;
}

}  // namespace

// ---- Counts and figures -----------------------------------------------------------

// Function 34: the table's flag word becomes 1. Without a control argument, the table
// is the control whose code runs; when no control's code runs, the reference error
// names the element whose code runs (if any).
int32_t TableFlagOfCurrent(const CLanguageCall& call, void* const*, uint32_t) {
  CListCall list(call);
  CElement* control = GetCurrentControl(call);
  if (!control) {
    list.RaiseReferenceError(GetCurrentElement(call), errors::kErrTableNotAccessible);
    return 0;
  }
  if (CTableControl* table = list.GetTableControl(control, -1)) table->SetLanguageFlagWord(1);
  return 0;
}

// The form with the table as argument 0; it hands back no result.
int32_t TableFlagOf(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), -1)) table->SetLanguageFlagWord(1);
  return 0;
}

int32_t TableDeleteAllRows(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kDeleteAllRow);
  if (!table) return 0;
  // Only rows held in memory are deleted. For another source the call ends with a warning rather
  // than an error, the rows stay and no change is recorded.
  if (!InMemory(*table)) {
    list.Warn(errors::kWarnRowsNotInMemory, NameOf(table));
    return 0;
  }
  table->DeleteAllRows();
  RecordWholeChange(table);
  return 0;
}

int32_t TableRowCount(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kRowCountRow);
  if (!table) return Neutral(call, resultWord);
  // For a table that browses a data file the count is computed first, and the GetRowCount call
  // below then reads it. The result of the computation itself is not needed.
  if (table->IsBrowsingDataFile()) (void)table->ComputeRowCount(-1);
  HandBackInteger(call, static_cast<int32_t>(table->GetRowCount()));
  return 0;
}

// Type 1 answers the rows, 2 the visible columns, 3 the rows of a page and 4 the rows on display.
// An unknown type answers -1 without an error, unlike in Nth and CountItems. The cast uses the
// same position as TableRowCount, because both are forms of one function.
int32_t TableFigure(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kRowCountRow);
  if (!table) return Neutral(call, resultWord);
  const int32_t type = list_args::Int(arguments, 1);
  int64_t figure = -1;
  switch (type) {
    case 1: {
      bool exact = true;
      // A browsing table is asked for its known count with no ComputeRowCount call before it, so
      // this form can answer differently from TableRowCount.
      figure = table->IsBrowsingDataFile() ? table->GetKnownRowCount(-1, exact) : table->GetRowCount();
      break;
    }
    case 2: figure = table->GetVisibleColumnCount(); break;
    case 3:
    case 4: {
      const int64_t perPage = table->GetPageSize();
      if (type == 3) {
        figure = perPage;
      } else {
        // The rows from the first displayed one to the end, limited to one page. With 100 rows, a
        // page of 10 and first row 95 (0-based), 5 are left and the figure is 5; with first row
        // 20, 80 are left and the figure is 10. The lower bound of 0 covers a first row beyond the
        // end.
        const int64_t left = std::max<int64_t>(0, table->GetRowCount() - table->GetFirstDisplayedRow());
        figure = std::min(left, perPage);
      }
      // A second looper shows its rows its own way: the figure is only indicative.
      if (table->GetTypeCode() == kTypeLLooper) {
        CRefString function;
        call.GetCurrentFunctionName(function);
        list.Warn(errors::kWarnConstantIgnored, function, NameOf(table), u"");
      }
      break;
    }
    default: break;
  }
  HandBackInteger(call, static_cast<int32_t>(figure));
  return 0;
}

namespace {

// Type 0 finds the nth selected row, 1 the nth visible column, 10 and 11 the first and last row of
// the nth row group. Answers are 1-based. An n that matches nothing, 0 and negatives included,
// answers -1 without an error, while an unknown type is an error with the neutral result.
int32_t Nth(const CLanguageCall& call, void* const* arguments, int32_t n, int32_t type, uint32_t resultWord) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kAnyRow);
  if (!table) return Neutral(call, resultWord);
  int64_t answer = -1;
  switch (type) {
    case 0: {
      const int64_t row = n >= 1 ? table->GetSelectedRow(n - 1) : -1;
      answer = row >= 0 ? row + 1 : -1;
      break;
    }
    case 1: {
      int32_t seen = 0;
      // Counts visible columns in the order the table gives, but answers the column's own index
      // plus 1, not its place in that order. With order 2, 0, 1, column 0 hidden and n = 2, column
      // 2 counts as first and column 1 as second, so the answer is 2. A hidden column does not
      // raise the counter, because the increment comes last in the condition.
      for (int32_t index : table->GetColumnOrder()) {
        CTableColumn* column = table->GetTableColumn(index);
        if (column && column->IsVisibleSelf() && ++seen == n) {
          answer = index + 1;
          break;
        }
      }
      break;
    }
    case 10:
    case 11: {
      const auto groups = table->GetRowGroupRanges();
      // The test for n >= 1 is needed beside the size test: n = 0 would pass the latter, and n - 1
      // would then become a huge index. A group with the pair 4 and 9 answers 5 for type 10 and 10
      // for type 11.
      if (n >= 1 && size_t(n) <= groups.size()) {
        const auto& group = groups[size_t(n - 1)];
        answer = (type == 10 ? group.first : group.second) + 1;
      }
      break;
    }
    default: list.SetError(errors::kErrBadParameterValue, type); return Neutral(call, resultWord);
  }
  HandBackInteger(call, static_cast<int32_t>(answer));
  return 0;
}

}  // namespace

// The shortest form asks for the first selected row.
int32_t TableNth1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Nth(call, arguments, 1, 0, resultWord);
}
int32_t TableNth2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Nth(call, arguments, list_args::Int(arguments, 1), 0, resultWord);
}
int32_t TableNth3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Nth(call, arguments, list_args::Int(arguments, 1), list_args::Int(arguments, 2), resultWord);
}

int32_t TableClearSelection(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CElement* element = list_args::Element(arguments, 0);
  const int32_t type = element ? element->GetTypeCode() : 0;
  CTableControl* table = element ? element->AsTable() : nullptr;
  // Makes its own check instead of calling GetTableControl, so that a missing element, one that is
  // no table and one whose type is not a table kind all end in the same typed error. The type is
  // read as 0 when there is no element.
  if (!table || !IsTableKind(type)) {
    list.RaiseTypedError(element, errors::kErrTableNotAccessible);
    return 0;
  }
  table->ClearSelection();
  RecordWholeChange(table);
  return 0;
}

// ---- Searches ---------------------------------------------------------------------

namespace {

// Argument 0 decides the search. A column is searched alone, with the match type and start row.
// Anything else must cast to a table, which looks the value up through ValueToRow and ignores both
// type and start, so even a bad type goes unreported there. Either way the answer is the 1-based
// row, or -1 when nothing matches.
int32_t SearchColumn(const CLanguageCall& call, void* const* arguments, int32_t type, int32_t start,
                     uint32_t resultWord) {
  CListCall list(call);
  CElement* element = list_args::FacadeElement(arguments, 0);
  const CValue& value = list_args::Value(arguments, 1);
  if (CTableColumn* column = element ? element->AsColumn() : nullptr) {
    int32_t word = 0;
    if (!SearchWordOfType(type, word)) {
      list.SetError(errors::kErrBadParameterValue, type);
      return Neutral(call, resultWord);
    }
    CTableControl* table = column->GetTable();
    // A column that belongs to no table keeps this -1, which is then handed back like a search
    // without a match.
    int64_t row = -1;
    if (table) {
      // The 1-based start becomes a 0-based row: 5 starts at row 4, and 0 or a negative start at
      // row 0. Widening to 64 bits before the subtraction keeps the smallest 32-bit start from
      // overflowing.
      row = table->SearchColumn(value, table->IndexOfColumn(column), word, std::max<int64_t>(0, int64_t(start) - 1),
                                list.Error());
    }
    HandBackInteger(call, row >= 0 ? static_cast<int32_t>(row + 1) : -1);
    return 0;
  }
  CTableControl* table = list.GetTableControl(element, kSearchRow);
  if (!table) return Neutral(call, resultWord);
  const int64_t row = table->ValueToRow(value);
  HandBackInteger(call, row >= 0 ? static_cast<int32_t>(row + 1) : -1);
  return 0;
}

// Accepts loopers only, and only those that are not bound: each refusal sets its own error and
// gives the neutral result. A search that runs and finds nothing answers -1 instead.
int32_t SearchAllColumns(const CLanguageCall& call, void* const* arguments, int32_t type, int32_t start,
                         uint32_t resultWord) {
  CListCall list(call);
  CElement* element = list_args::Element(arguments, 0);
  CLooperControl* looper = element ? element->AsLooper() : nullptr;
  if (!looper) {
    list.RaiseTypedError(element, errors::kErrTableInUse);
    return Neutral(call, resultWord);
  }
  if (looper->IsBound()) {
    list.SetError(errors::kErrContainsSearchUnavailable, NameOf(looper));
    return Neutral(call, resultWord);
  }
  int32_t word = 0;
  // Type -1 stands for contains here, so it is replaced by 2 before the lookup; passed on
  // unchanged it would select a whole match. The error below still names the type as the caller
  // gave it.
  if (!SearchWordOfType(type == -1 ? 2 : type, word)) {
    list.SetError(errors::kErrBadParameterValue, type);
    return Neutral(call, resultWord);
  }
  const int64_t row = looper->FindValue(list_args::Value(arguments, 1), word, std::max<int64_t>(0, int64_t(start) - 1));
  HandBackInteger(call, row >= 0 ? static_cast<int32_t>(row + 1) : -1);
  return 0;
}

}  // namespace

int32_t TableSearchColumn2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return SearchColumn(call, arguments, 1, 1, resultWord);
}
int32_t TableSearchColumn3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return SearchColumn(call, arguments, list_args::Int(arguments, 2), 1, resultWord);
}
int32_t TableSearchColumn4(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return SearchColumn(call, arguments, list_args::Int(arguments, 2), list_args::Int(arguments, 3), resultWord);
}
int32_t TableSearchAllColumns2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  // Both defaults are -1: the type becomes a contains search, and the start, less 1 and limited to
  // 0, becomes the first row.
  return SearchAllColumns(call, arguments, -1, -1, resultWord);
}
int32_t TableSearchAllColumns3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return SearchAllColumns(call, arguments, list_args::Int(arguments, 2), list_args::Int(arguments, 3), resultWord);
}
int32_t TableSearchAllColumns4(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  // Takes the match type from the call and searches from the first row.
  return SearchAllColumns(call, arguments, list_args::Int(arguments, 2), -1, resultWord);
}

int32_t TableCurrentRecordNumber(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kRecordNumberRow);
  if (!table) return Neutral(call, resultWord);
  // The record number stays 0 for a table in memory, without a current row, without an entry for
  // that row or with a negative position in the entry. It is handed back as 64 bits, unlike the
  // row numbers of the other functions.
  int64_t record = 0;
  const int64_t row = table->GetCurrentRow();
  if (!InMemory(*table) && row >= 0) {
    if (const CListRowEntry* entry = table->GetRowEntry(row); entry && entry->nPosition >= 0) record = entry->nPosition;
  }
  HandBackInteger64(call, record);
  return 0;
}

// ---- Positioning ------------------------------------------------------------------

int32_t TableFirstDisplayedRow(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kShowFirstRow);
  if (!table) return Neutral(call, resultWord);
  HandBackInteger(call, static_cast<int32_t>(table->GetFirstDisplayedRow() + 1));
  return 0;
}

namespace {

// Takes a 1-based row; 0 and negative values show the first one. A table in memory is also limited
// to its last row: row 50 of 20 gives 19 (0-based). The inner lower bound keeps that limit at 0
// for an empty table, where count less 1 would be -1. For other sources the row goes to the table
// without an upper limit.
void ShowRowFirst(CTableControl& table, int32_t row) {
  int64_t first = std::max<int64_t>(0, int64_t(row) - 1);
  if (InMemory(table)) first = std::min(first, std::max<int64_t>(0, table.GetRowCount() - 1));
  table.SetFirstDisplayedRow(first);
  RecordWholeChange(&table);
}

}  // namespace

int32_t TableShowRowFirst(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kShowFirstRow)) {
    ShowRowFirst(*table, list_args::Int(arguments, 1));
  }
  return 0;
}

int32_t TablePosition(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kShowFirstRow);
  if (!table) return 0;
  // The keyword must match exactly, upper and lower case included. Any other text is reported as
  // parameter 3, and the table neither moves nor records a change.
  const std::u16string_view keyword = list_args::Text(arguments, 2);
  if (keyword == u"Visible") {
    table->MakeRowVisible(std::max<int64_t>(0, int64_t(list_args::Int(arguments, 1)) - 1), 6);
    RecordWholeChange(table);
  } else if (keyword == u"Premier") {
    ShowRowFirst(*table, list_args::Int(arguments, 1));
  } else {
    list.SetError(errors::kErrParameterNotInteger, 3, list_args::Text(arguments, 2));
  }
  return 0;
}

// ---- Columns ----------------------------------------------------------------------

namespace {

// Answers the column's own index when byIndex is set, otherwise its display position, both
// 1-based. A name the table does not know answers 0, which no found column's index can give. The
// two-argument form uses the index.
int32_t ColumnPosition(const CLanguageCall& call, void* const* arguments, bool byIndex, uint32_t resultWord) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kAnyRow);
  if (!table) return Neutral(call, resultWord);
  const int32_t index = list.GetColumnIndex(*table, list_args::Text(arguments, 1));
  int32_t answer = 0;
  if (index >= 0) answer = (byIndex ? index : table->GetDisplayPosition(index)) + 1;
  HandBackInteger(call, answer);
  return 0;
}

}  // namespace

int32_t TableColumnPosition2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return ColumnPosition(call, arguments, true, resultWord);
}
int32_t TableColumnPosition3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return ColumnPosition(call, arguments, list_args::Int(arguments, 2) != 0, resultWord);
}

int32_t TableSortText(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  CListCall list(call);
  CRefString text;
  if (CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kAnyRow)) {
    text.AssignText(table->GetSortText().c_str());
  }
  // An empty text, which is also what a refused table leaves, is handed back as a null pointer.
  // The pointer refers to the text held by the local string, so the string has to live until
  // HandBack has run.
  const char16_t* data = text.IsEmpty() ? nullptr : text.GetText();
  call.HandBack(&data, resultWord);
  return 0;
}

int32_t TableMoveColumn(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kAnyRow);
  if (!table) return 0;
  const int32_t index = list.GetColumnIndex(*table, NameOf(list_args::FacadeElement(arguments, 1)));
  if (index < 0) return 0;
  // At least 1, because std::clamp needs a lower bound that does not exceed the upper one, and a
  // table may have no visible column. The requested position is thus pulled into range: 0 becomes
  // 1, and 9 with four visible columns becomes 4.
  const int32_t shown = std::max(1, table->GetVisibleColumnCount());
  const int32_t position = std::clamp(list_args::Int(arguments, 2), 1, shown);
  const std::vector<int32_t>& order = table->GetColumnOrder();
  // Covers a table without columns, where the position is still 1 but the order is empty.
  if (size_t(position) > order.size()) return 0;
  // The index of the column that now stands at the requested position, not the position itself;
  // MoveColumn receives two column indexes. With order 2, 0, 1 and position 1 this is 2. If it is
  // the column to be moved, nothing changes and nothing is recorded.
  const int32_t place = order[size_t(position - 1)];
  if (place == index) return 0;
  if (table->MoveColumn(place, index)) RecordWholeChange(table);
  return 0;
}

// ---- Counting, marked rows, groups ------------------------------------------------

namespace {

// Type 0 counts the selected rows, which is also what the one-argument form asks for, 1 the
// visible columns and 2 the row groups. Any other type is an error with the neutral result.
int32_t CountItems(const CLanguageCall& call, void* const* arguments, int32_t type, uint32_t resultWord) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kAnyRow);
  if (!table) return Neutral(call, resultWord);
  int64_t count = 0;
  switch (type) {
    case 0: count = table->GetSelectionCount(); break;
    case 1: count = table->GetVisibleColumnCount(); break;
    case 2: count = static_cast<int64_t>(table->GetRowGroupRanges().size()); break;
    default: list.SetError(errors::kErrBadParameterValue, type); return Neutral(call, resultWord);
  }
  HandBackInteger(call, static_cast<int32_t>(count));
  return 0;
}

}  // namespace

int32_t TableCountItems1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return CountItems(call, arguments, 0, resultWord);
}
int32_t TableCountItems2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return CountItems(call, arguments, list_args::Int(arguments, 1), resultWord);
}

int32_t TableDeleteMarkedRows(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 0), kMarkedRowsRow);
  // Without a selection the call ends here, so no change is recorded for a table that keeps its
  // rows.
  if (!table || table->GetSelectionCount() == 0) return 0;
  for (int64_t row : SelectedRowsDescending(*table)) {
    // A fresh error object for each row, and the result is dropped: a row that reports a failed
    // deletion does not stop the others, and what is written to this object does not reach the
    // language call.
    CXError local;
    (void)table->DeleteRow(row, 0, &local);
  }
  RecordWholeChange(table);
  return 0;
}

int32_t TableGoToSelectedRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CElement* element = list_args::Element(arguments, 0);
  CTableControl* table = list.GetTableControl(element, kAnyRow);
  if (!table) return 0;
  // The reverse of the row deletion in TableDeleteAllRows: this call moves the position in the
  // table's source, so a table in memory is refused.
  if (InMemory(*table)) {
    list.RaiseTypedError(element, errors::kErrFileBoundListOperation);
    return 0;
  }
  const int32_t n = list_args::Int(arguments, 1);
  // An n below 1 is not passed to the table but becomes -1, and so ends in the same error as an n
  // beyond the selection. That error carries n and the number of selected rows.
  const int64_t row = n >= 1 ? table->GetSelectedRowInOrder(n - 1) : -1;
  if (row < 0) {
    list.SetError(errors::kErrNoNthSelectedRow, n, table->GetSelectionCount());
    return 0;
  }
  (void)table->PositionSourceOnRow(row, 0);
  table->SetCurrentRow(row, 0);
  RecordRowChange(table, row);
  return 0;
}

namespace {

// Starts from a band of a break, not from the table, which is found as the band's owner. The
// answer is a 1-based row. A wrong element sets an error and answers 0; a missing table, an
// unknown band or a row outside the table answers 0 without setting one here.
int32_t BreakRow(const CLanguageCall& call, CElement* header, int32_t row) {
  CListCall list(call);
  if (!header || header->GetTypeCode() != kTypeBreak) {
    list.RaiseReferenceError(header, errors::kErrNotABreak);
    HandBackInteger(call, 0);
    return 0;
  }
  int32_t answer = 0;
  CTableControl* table = header->GetOwner() ? header->GetOwner()->AsTable() : nullptr;
  if (table) {
    int32_t isHeader = 0;
    const int32_t level = table->FindBreakOfBand(header, isHeader);
    // Row -1 means the current row, which may itself be negative when there is none; other rows
    // lose 1, so 3 becomes 2. The range check below therefore has to cover both ends before the
    // group is looked up.
    const int64_t at = RowOrCurrent(*table, row);
    if (level >= 0 && at >= 0 && at < table->GetRowCount()) {
      // The value filled in by FindBreakOfBand goes on to this call, so the answer can depend on
      // which band of the break was passed.
      const int64_t first = table->GetGroupBounds(level, at, isHeader != 0);
      if (first >= 0) answer = static_cast<int32_t>(first + 1);
    }
  }
  HandBackInteger(call, answer);
  return 0;
}

}  // namespace

int32_t TableBreakRow1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return BreakRow(call, list_args::FacadeElement(arguments, 0), -1);
}
int32_t TableBreakRow2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return BreakRow(call, list_args::FacadeElement(arguments, 0), list_args::Int(arguments, 1));
}

// ---- Filters ----------------------------------------------------------------------

int32_t TableSetColumnFilter(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CElement* element = list_args::FacadeElement(arguments, 0);
  CTableColumn* column = element ? element->AsColumn() : nullptr;
  CTableControl* table = column ? column->GetTable() : nullptr;
  // One test covers three cases: no element, an element that is no column and a column without a
  // table.
  if (!table) {
    list.SetError(errors::kErrSortColumnUnknown, NameOf(element), u"?");
    return 0;
  }
  const int32_t op = list_args::Int(arguments, 1);
  // Both ends of the operator range are allowed. The check comes before AddColumnFilter, so a bad
  // operator leaves the existing filters as they were.
  if (op < kFirstFilterOperator || op > kLastFilterOperator) {
    list.SetError(errors::kErrBadParameterValue, op);
    return 0;
  }
  table->AddColumnFilter(table->IndexOfColumn(column), op, list_args::Value(arguments, 2));
  RecordWholeChange(table);
  return 0;
}

// A column loses its own filter, while a table loses all of them. Changing the list is only the
// first step: ApplyFilters must follow for the rows to be chosen again by the filters that remain.
int32_t TableRemoveFilters(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  CElement* element = list_args::FacadeElement(arguments, 0);
  CTableControl* table = nullptr;
  if (CTableColumn* column = element ? element->AsColumn() : nullptr) {
    table = column->GetTable();
    if (table) (void)table->GetFilterList().Remove(table->IndexOfColumn(column));
  } else if (element && element->AsTable()) {
    table = element->AsTable();
    table->GetFilterList().Clear();
  }
  if (!table) {
    list.SetError(errors::kErrSortColumnUnknown, NameOf(element), u"?");
    return 0;
  }
  table->ApplyFilters();
  RecordWholeChange(table);
  return 0;
}

// ---- Row groups -------------------------------------------------------------------

namespace {

// Without a column, the groups at the row are collapsed or expanded together; with one, only the
// group of the break on that column. The table must pass GetMemoryTable, and row -1 means the
// current row.
void CollapseExpandRow(const CLanguageCall& call, void* const* arguments, int32_t row, CElement* column,
                       bool collapse) {
  CListCall list(call);
  CTableControl* table = list.GetMemoryTable(list_args::Element(arguments, 0));
  if (!table) return;
  const int64_t at = RowOrCurrent(*table, row);
  if (column) {
    const int32_t index = table->FindColumnIndexByName(NameOf(column));
    if (index < 0) {
      list.SetError(errors::kErrColumnNotInControl, NameOf(column), NameOf(table));
    } else if (at >= 0) {
      // The group operation of the break that groups on the column.
      for (int32_t level = 0; level < table->GetBreakCount(); ++level) {
        // The first level that groups on the column is the one used. If no break groups on it, the
        // loop ends without a change of state and without an error.
        if (table->GetBreakColumn(level) == index) {
          table->SetGroupState(at, level, collapse ? 1 : 0, 0);
          break;
        }
      }
    }
  } else if (at >= 0) {
    if (collapse) {
      table->CollapseGroupsAt(at);
    } else {
      table->ExpandGroupsAt(at);
    }
  }
  RecordRowChange(table, at);
}

}  // namespace

int32_t TableCollapseRow1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CollapseExpandRow(call, arguments, -1, nullptr, true);
  return 0;
}
int32_t TableCollapseRow2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CollapseExpandRow(call, arguments, list_args::Int(arguments, 1), nullptr, true);
  return 0;
}
// If argument 2 yields no element, this form acts like the two-argument one, on the groups at the
// row.
int32_t TableCollapseRow3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CollapseExpandRow(call, arguments, list_args::Int(arguments, 1), list_args::FacadeElement(arguments, 2), true);
  return 0;
}
int32_t TableExpandRow1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CollapseExpandRow(call, arguments, -1, nullptr, false);
  return 0;
}
int32_t TableExpandRow2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CollapseExpandRow(call, arguments, list_args::Int(arguments, 1), nullptr, false);
  return 0;
}
int32_t TableExpandRow3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CollapseExpandRow(call, arguments, list_args::Int(arguments, 1), list_args::FacadeElement(arguments, 2), false);
  return 0;
}

// Unlike the row forms, this needs no current row and records the whole table as changed.
int32_t TableCollapseAll(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CTableControl* table = list.GetMemoryTable(list_args::Element(arguments, 0))) {
    table->CollapseAllGroups();
    RecordWholeChange(table);
  }
  return 0;
}

int32_t TableExpandAll(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CTableControl* table = list.GetMemoryTable(list_args::Element(arguments, 0))) {
    table->ExpandAllGroups();
    RecordWholeChange(table);
  }
  return 0;
}

// ---- Cell editing -----------------------------------------------------------------

namespace {

// Without a column the edit starts in column 0, so the table must have at least one; if it has
// none, the error carries an empty name. A column is looked up by its name in this table. Both
// checks come before BeginCellEdit, and a failure records no change.
void EditCell(const CLanguageCall& call, void* const* arguments, int32_t row, CElement* column) {
  CListCall list(call);
  CTableControl* table = list.GetMemoryTable(list_args::Element(arguments, 0));
  if (!table) return;
  int32_t index = 0;
  if (column) {
    index = table->FindColumnIndexByName(NameOf(column));
    if (index < 0) {
      list.SetError(errors::kErrColumnNotFound, NameOf(column));
      return;
    }
  } else if (table->GetColumnCount() == 0) {
    list.SetError(errors::kErrColumnNotFound, u"");
    return;
  }
  // Row -1 starts the edit in the current row; another row is taken as 1-based, so 1 becomes 0.
  table->BeginCellEdit(RowOrCurrent(*table, row), index);
  RecordWholeChange(table);
}

}  // namespace

int32_t TableEditCell1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  EditCell(call, arguments, -1, nullptr);
  return 0;
}
int32_t TableEditCell2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  EditCell(call, arguments, list_args::Int(arguments, 1), nullptr);
  return 0;
}
int32_t TableEditCell3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  EditCell(call, arguments, list_args::Int(arguments, 1), list_args::FacadeElement(arguments, 2));
  return 0;
}

}  // namespace qz
