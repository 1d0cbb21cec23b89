// What the table exchanges with the browser: window requests (scrolling, sorting,
// searching, filtering), the posted selection and column clicks, navigation, the row
// display event, the tracking of changed rows and the writers' queries.
#include <algorithm>
#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/binding/HostDataContext.h"
#include "controls/lists/RowSourceBase.h"
#include "controls/lists/RowSourceHost.h"
#include "controls/tables/table/TableControl.h"
#include "controls/tables/table/TableSort.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"

namespace qz {

namespace {

constexpr int32_t kEventColumnSearch = 52;
constexpr int32_t kEventRowDisplay = 19;
constexpr int32_t kEventColumnClick = 16;
constexpr int32_t kChangedRowsStep = 50;
// The search flag of a tree-view table (its search walks the nodes).
constexpr int32_t kSearchTreeView = 1024;
// The host flag that positions a copied file on each row shown.
constexpr int32_t kHostFlagDisplayPositioning = 19;
// Bit 0 of the page's flags word: the page runs event code (cleared when it stops).
constexpr uint32_t kExchangePageRunning = 0x1;

// An element that is on no page counts as running, so the exchange stops only for a page whose
// running bit is clear. The test comes after event code, which may have stopped the page, and
// before a window is written.
bool ExchangePageStopped(CElement& element) {
  IPageSite* page = element.GetPage();
  return page && !(page->GetFlagsWord() & kExchangePageRunning);
}

// The search mode of a browser search on the column: ordered for numeric input
// kinds (1, 4 and 7), else "starts with".
int32_t BrowserSearchMode(CTableColumn& column) {
  // Cell kind 10 is let through beside the edit kind. A cell control that is no CEditControl
  // leaves the input kind at -1, which falls to "starts with".
  if (column.GetCellKind() != kTypeEdit && column.GetCellKind() != 10) return kSearchStartsWith;
  auto* edit = dynamic_cast<CEditControl*>(column.GetCellControl());
  const int32_t kind = edit ? edit->GetEffectiveInputKind() : -1;
  return kind == 1 || kind == 4 || kind == 7 ? kSearchOrdered : kSearchStartsWith;
}

// Filter operations the browser posts with a value.
bool IsFilterOperation(int32_t operation) {
  // Both ends of the range are included: 31978 and 31989 pass, 31990 does not. Operation 2, which
  // removes a filter, is not in the set, so RequestWindow tests for it separately.
  return (operation >= 31978 && operation <= 31989) || operation == 32022 || operation == 32023 || operation == 32032 ||
         operation == 32048;
}

// Properties whose change leaves every row as it is: size, visibility, position, the
// look groups, the caption, the HTML caption and the tooltip.
bool LeavesRows(int32_t property) {
  static constexpr int32_t kProperties[] = {5, 6, 18, 41, 42, 43, 52, 113, 3, 96, 39};
  return std::find(std::begin(kProperties), std::end(kProperties), property) != std::end(kProperties);
}

}  // namespace

// ---- Window requests --------------------------------------------------------------------

bool CTableControl::RequestWindow(CXError* error, int64_t start, int32_t count, int32_t extra, int32_t column,
                                  int32_t operation, std::u16string_view text) {
  // Asking for no rows at all means the whole table: ComputeWindow turns a count of 0 into the row
  // total, so the start has to be the first row.
  if (count == 0 && extra == 0) start = 0;
  // The pair -1, -1 asks for the counts alone. The answer holds no rows and nothing is sorted,
  // searched or filtered, whatever column or text came along. This test must stay ahead of the
  // clamping below, which would turn both values into 0.
  if (start == -1 && count == -1) {
    static_cast<void>(ComputeRowCount(-1));
    CTableWindow window;
    window.nStart = 0;
    window.nCount = 0;
    window.nTotal = window.nShown = GetRowCount();
    window.bExact = !HasRecordsLeft();
    if (!ExchangePageStopped(*this)) WriteTableWindow(window, error);
    return true;
  }
  if (start < 0) start = 0;
  if (count < 0) count = 0;
  if (extra < 0) extra = 0;
  int64_t found = -1;
  // For looper kinds the column, operation, text and extra are ignored: they get the plain window
  // from start and count.
  if (!IsLooperKind(GetTypeCode())) {
    // Removing a filter changes which row stands where, so the answer restarts at the first row,
    // with the extra rows added: count 20 and extra 10 give 30 rows from row 0. A column outside
    // the table leaves the filters alone but is still answered with a window, whereas the sort and
    // search path refuses it.
    if (operation == 2) {
      if (IsValidColumnIndex(column)) static_cast<void>(FilterForBrowser(column, operation, text));
      count += extra;
      start = 0;
    } else if (IsFilterOperation(operation)) {
      if (IsValidColumnIndex(column)) static_cast<void>(FilterForBrowser(column, operation, text));
      count += extra;
      start = 0;
    } else if (!SortAndSearchFromBrowser(column, operation, text, extra, start, count, found)) {
      return false;
    }
  }
  CTableWindow window;
  window.nStart = start;
  window.nCount = count;
  window.nFound = found;
  // The start and count are passed by reference and come back fitted to the rows that exist, so
  // from here on the window's fields hold, not the local start and count.
  ComputeWindow(window.nStart, window.nCount, window.nTotal, window.nShown, window.bExact);
  // When event code has stopped the page nothing is written, yet the request still counts as
  // handled.
  if (!ExchangePageStopped(*this)) WriteTableWindow(window, error);
  return true;
}

// Text means a search in the column, no text with a column of 0 or more means a sort, and a
// negative column leaves the order, start and count as they are. A false answer makes
// RequestWindow return without writing a window.
bool CTableControl::SortAndSearchFromBrowser(int32_t column, int32_t operation, std::u16string_view text, int32_t extra,
                                             int64_t& start, int32_t& count, int64_t& found) {
  if (!text.empty()) {
    // Columns outside the table are refused before anything reads their cells.
    if (!IsValidColumnIndex(column)) return false;
    // The column's own filter is removed before the search, so the search does not run under it.
    static_cast<void>(RemoveColumnFilter(column));
    // Three answers are told apart: -2 refuses the request, -1 is a miss, and any other value is
    // the row found.
    const int64_t row = SearchFromBrowser(column, operation == 1, text);
    if (row == -2) return false;
    // A miss shows the top of the table and sets found to 0, not to the -1 that RequestWindow
    // starts with.
    if (row == -1) {
      start = 0;
      found = 0;
      count += extra;
    } else if (count != 0) {
      // The window takes the extra rows on both sides of the hit: row 50 with count 20 and extra
      // 10 gives start 40 and count 40. Near the top the start is held at 0, as for row 4 with the
      // same extra.
      start = std::max<int64_t>(row - extra, 0);
      found = row;
      count += 2 * extra;
    } else {
      start = 0;
      found = 0;
    }
    return true;
  }
  if (column >= 0) {
    if (!IsValidColumnIndex(column)) return false;
    static_cast<void>(SortForBrowser(column, operation == 1));
  }
  return true;
}

int64_t CTableControl::SearchFromBrowser(int32_t column, bool descending, std::u16string_view text) {
  CTableColumn* target = GetTableColumn(column);
  if (!target || !target->IsSortable()) return -2;
  // Sorting comes first and is not undone: a column that can be sorted but not searched ends as a
  // miss with the table already in its new order.
  if (!SortForBrowser(column, descending)) return -2;
  if (!target->IsSearchable()) return -1;
  CValue posted;
  RequireRefOk(posted.SetText(std::u16string(text).c_str()));
  // The posted text goes through the column's own StoreCellValue, with row -1, into the search
  // value of the sort. That value is shared state: it must stay filled until both the column's
  // event and the table's search are done, and it is cleared on the failure path as well.
  if (target->StoreCellValue(m_oSort.SearchValue(), posted, -1) != 0) {
    m_oSort.SearchValue().Clear();
    return -2;
  }
  int64_t row = RunColumnSearchEvent(column);
  if (row == -2) {
    // Not handled by the column's event: the table searches from its first row.
    int32_t flags = BrowserSearchMode(*target);
    if (GetTypeCode() == kTypeTreeViewTable) flags |= kSearchTreeView;
    CXError ignored;
    row = SearchColumn(m_oSort.SearchValue(), column, flags, 0, &ignored);
  }
  m_oSort.SearchValue().Clear();
  if (row < 0) return -1;
  CXError local;
  // The row found becomes the current selection and runs the selection event. An answer of 0 turns
  // the hit into a refusal, so no window is written.
  if (SelectWithEvent(row, kSelectMakeCurrent | kSelectRunEvent | kSelectUnlessBrowser, 2, &local) == 0) return -2;
  return row;
}

// Lets the column's event code do the search. The answer is a row the code scrolled to, -1 for a
// search that ends without a row, or -2 when the table should search by itself.
int64_t CTableControl::RunColumnSearchEvent(int32_t column) {
  CTableColumn* target = GetTableColumn(column);
  if (!target) return -2;
  const int64_t first = GetFirstDisplayedRow();
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{m_bSearchEventRunning};
  // The guard above already stands when the flag is set, so the flag falls back on every way out,
  // exceptions included. It falls to false and not to its earlier value.
  m_bSearchEventRunning = true;
  CValue result;
  CXError local;
  const int32_t ran = RunElementEventCode(kEventColumnSearch, target, target->GetHostObject(), &local, &result);
  // A stopped page answers -1 rather than -2, so the table does not start its own search
  // afterwards.
  if (ExchangePageStopped(*this)) return -1;
  // Event code reports a hit by scrolling: if the first displayed row has moved, the new one is
  // the row found, whatever value the code returned.
  if (GetFirstDisplayedRow() != first) return GetFirstDisplayedRow();
  // Without code the table searches itself.
  if (ran == 0) return -2;
  int32_t answer = 0;
  // Only a readable 0 closes the search as a miss. An empty, unreadable or non-zero result hands
  // it back to the table.
  if (result.IsEmpty() || result.GetInt(answer) != 0 || answer != 0) return -2;
  return -1;
}

// Fits a requested window to the rows the table has: it counts rows, takes the totals, moves the
// window back from the end if needed, then loads it. The order matters, because the total is only
// good once a browsed file has been counted far enough.
void CTableControl::ComputeWindow(int64_t& start, int32_t& count, int64_t& total, int64_t& shown, bool& exact) {
  exact = true;
  if (GetSourceKind() == kSourceBrowsedFile) {
    // A browsed file is counted just up to the end of the window, to spare reading on. A count of
    // 0 wants the whole table, so the limit is then -1.
    if (count > 0) {
      static_cast<void>(ComputeRowCount(start + count));
      // The total is exact for this window when the rows counted reach its end or no records are
      // left. For start 100 and count 20 the first case needs at least 120 rows.
      exact = GetRowCount() >= start + count || !HasRecordsLeft();
    } else {
      static_cast<void>(ComputeRowCount(-1));
    }
  }
  total = GetRowCount();
  bool known = true;
  shown = GetSourceKind() == kSourceBrowsedFile ? GetKnownRowCount(total, known) : total;
  if (count == 0) count = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
  // A window running past the end keeps its size and moves back: with 45 rows, start 40 and count
  // 20 become start 25. With 15 rows the start would be -5, so it becomes 0 and the count becomes
  // 15.
  if (start + count > total) {
    start = total - count;
    if (start < 0) {
      start = 0;
      count = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    }
  }
  // The page size grows to the largest window asked for and does not shrink here. A table without
  // a page size, at 0 or below, stays without one.
  if (count > m_nRowsPerPage && m_nRowsPerPage > 0) m_nRowsPerPage = count;
  // A browsed file's rows of the answer are read together into the window.
  LoadWindowRows(start, count);
}

void CTableControl::WriteTableWindow(const CTableWindow& window, CXError* error) {
  (void)window;
  (void)error;
}

// The column and direction are noted after the sort has succeeded, so a failed sort leaves the
// previous pair in place.
bool CTableControl::SortForBrowser(int32_t column, bool descending) {
  if (!IsValidColumnIndex(column)) return false;
  if (!SortOnColumn(column, descending ? kSortDescending : kSortAscending)) return false;
  m_nBrowserSortColumn = column;
  m_bBrowserSortDescending = descending;
  return true;
}

bool CTableControl::FilterForBrowser(int32_t column, int32_t operation, std::u16string_view text) {
  // Removal is settled before the text is turned into a value, since it needs none. For other
  // operations the posted code itself becomes the operator of the new filter.
  if (operation == 2) return RemoveColumnFilter(column);
  if (!IsValidColumnIndex(column)) return false;
  CValue value;
  // A string view need not end in a zero, and SetText is given a plain pointer, so the text is
  // copied into a string first.
  RequireRefOk(value.SetText(std::u16string(text).c_str()));
  AddColumnFilter(column, operation, value);
  return true;
}

// ---- Posted selection and column clicks -------------------------------------------------

bool CTableControl::ApplyPostedSelection(std::u16string_view text, int32_t column, int64_t row, int32_t count,
                                         CXError* error) {
  // The posted list is compared with the current selection and just the differences are applied.
  // The steps then follow in a fixed order: selection event, column click, window. The click and
  // the window therefore see whatever the selection event has done.
  bool changed = false;
  if (CanSelect()) {
    std::vector<int64_t> wanted = ParseRowListText(text, false);
    // A posted list of 7, -1, 3, 7 becomes 3, 7. The sorting is required by the binary search
    // below and brings duplicates together for unique.
    wanted.erase(std::remove(wanted.begin(), wanted.end(), int64_t{-1}), wanted.end());
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // With single selection the first row in table order wins, not the first one posted: 7, 3
    // leaves row 3.
    if (!IsTableMultiSelect() && wanted.size() > 1) wanted.resize(1);
    // This is a copy, because the loop removes rows from the live selection while it walks.
    const std::vector<int64_t> before = GetSelection();
    for (int64_t selected : before) {
      if (!std::binary_search(wanted.begin(), wanted.end(), selected)) {
        RemoveFromSelection(selected);
        changed = true;
      }
    }
    for (int64_t r : wanted) {
      if (IsSelected(r)) continue;
      // A browsed file may not have been counted as far as the posted row, so the count is carried
      // up to it before the row is selected.
      if (GetSourceKind() == kSourceBrowsedFile && r >= GetRowCount()) static_cast<void>(ComputeRowCount(r));
      AddRowToSelection(r);
      changed = true;
    }
  }
  int32_t noted = -1;
  if (column >= 0 && column < GetSavedColumnCount()) {
    CTableColumn* clicked = GetTableColumn(column);
    // The click is noted just for a column with the kept option and an effective state of 0. Other
    // columns leave noted at -1 and run no click.
    if ((clicked->GetColumnFlags() & kColumnKeptOption) && clicked->GetEffectiveState() == 0) noted = column;
  }
  // An Ajax request or a noted click runs the selection event even if no row changed. An event
  // answering 0 ends here, with neither click nor window.
  if (changed || BrowserServicesOf(*this).IsAjaxRequest() || noted >= 0) {
    if (RunSelectionEvent(false, error) == 0) return false;
    if (noted >= 0) {
      // The clicked row is the first row selected, read after the event because its code may have
      // changed the selection or the rows. The range test covers that too.
      const int64_t clickedRow = GetSelectionCount() > 0 ? GetSelectedRow(0) : -1;
      if (clickedRow >= 0 && clickedRow < GetRowCount()) {
        const int64_t savedEventRow = GetDisplayEventRow();
        // The click code runs with the clicked row as the display event row, and the earlier row
        // is put back afterwards. The result of the click does not hold back the window.
        SetDisplayEventRow(clickedRow);
        static_cast<void>(RunColumnClick(noted, 1, error));
        SetDisplayEventRow(savedEventRow);
      }
    }
  }
  // A page answering a request asks for the window the browser shows.
  IPageSite* page = GetPage();
  const int32_t answerKind = page ? page->GetRunMode() : 0;
  if (answerKind == 1 || answerKind == 2) {
    // The count is held at -1 from below and not at 0, because row -1 with count -1 asks for the
    // counts alone. Column -1 and an empty text keep this request from sorting or searching.
    return RequestWindow(error, row, static_cast<int32_t>(std::clamp<int64_t>(count, -1, INT32_MAX)), 0, -1, 0, u"");
  }
  return true;
}

bool CTableControl::RunColumnClick(int32_t column, int32_t focus, CXError* error) {
  CTableColumn* target = GetTableColumn(column);
  if (!target) return false;
  (void)focus;
  // Link kind 1 runs the click event of another element, looked up by name from this table, and
  // not the column's own code. A missing element answers false.
  const int32_t kind = target->GetLinkKind();
  if (kind == 1) {
    CElement* linked = FindElement(target->GetLinkTarget().c_str(), nullptr, kFindUpward);
    if (!linked) return false;
    // The local error takes over when the caller passes none, so a failure in the code can still
    // be told from success.
    CXError local;
    RunElementEventCode(kEventColumnClick, linked, linked->GetHostObject(), error ? error : &local);
    return error ? error->IsCleared() : local.IsCleared();
  }
  // From page version 20 on, just link kind 6 runs the column's click code. Older pages run it for
  // every kind that gets this far, which leaves out kind 1.
  if (kind != 6 && GetPageVersion() >= 20) return true;
  RunColumnEventCode(column, kEventColumnClick, error);
  return true;
}

// The column is made current while its code runs, and QueryTableInfo prefers the current column to
// the one asked for. The earlier value is put back, so one column's event may run within
// another's.
int32_t CTableControl::RunColumnEventCode(int32_t column, int32_t event, CXError* error) {
  CTableColumn* target = GetTableColumn(column);
  if (!target) return 0;
  const int32_t saved = m_nCurrentColumn;
  m_nCurrentColumn = column;
  const int32_t answer = RunTableEvent(target, event, error);
  m_nCurrentColumn = saved;
  return answer;
}

// Accepts nothing but a full permutation of the columns: for three columns 2, 0, 1 is taken, while
// 0, 0, 1 and 0, 1 are refused. A refused order leaves the old one in place.
bool CTableControl::SetColumnOrder(const std::vector<int32_t>& order) {
  const size_t n = m_tabColumns.size();
  if (order.size() != n) return false;
  std::vector<bool> seen(n, false);
  for (int32_t index : order) {
    if (index < 0 || size_t(index) >= n || seen[size_t(index)]) return false;
    seen[size_t(index)] = true;
  }
  m_tabColumnOrder = order;
  return true;
}

// ---- Navigation --------------------------------------------------------------------------

int64_t CTableControl::GetTableNavigationTarget(int64_t row, std::u16string_view name) {
  const int64_t rows = GetRowCount();
  if (rows == 0) return -1;
  // The row comes from the browser: a row outside the table counts as its nearest end.
  row = std::clamp<int64_t>(row, 0, rows - 1);
  // A page is at least one row.
  const int64_t height = std::max<int64_t>(m_nRowsPerPage > 0 ? m_nRowsPerPage : GetDisplayedCount(), 1);
  // The target is the last row of a page that begins at the given row: row 25 with a height of 10
  // gives 34. With 100 rows, row 95 has no full page after it and goes to row 99.
  if (name == u"tdPageSuivante") {
    if (rows > height && row + height < rows) return row + height - 1;
    return rows - 1;
  }
  // The mirror image: row 25 with a height of 10 gives 16, and row 8 gives 0.
  if (name == u"tdPagePrecedente") return row > height ? row - height + 1 : 0;
  bool pageMove = false;
  return GetNavigationTarget(row, name, pageMove);
}

void CTableControl::ScrollToPageOf(int64_t row) {
  // In browser mode 0 the row is taken back to the first row of its page: row 37 with 10 rows a
  // page scrolls to 30. Other modes scroll to the row itself.
  if (m_nBrowserMode == 0 && m_nRowsPerPage > 0 && row >= 0) row -= row % m_nRowsPerPage;
  ScrollToRow(row);
}

void CTableControl::MakeRowVisiblePaged(int64_t row, int32_t flags) {
  if (m_nBrowserMode == 0) {
    // Without a page size mode 0 has no page to turn to, so the call does nothing. The test also
    // guards the remainder below against a division by zero.
    if (m_nRowsPerPage <= 0) return;
    if (row >= 0) row -= row % m_nRowsPerPage;
    flags |= 1;
  }
  MakeRowVisible(row, flags);
}

void CTableControl::ShowLastPage() {
  const int64_t n = m_nRowsPerPage;
  if (n <= 0) {
    ShowRow(0);
    return;
  }
  // The count is asked for up to 11 pages from the start of the current one, so the last page is
  // the last one known within that limit. On page 2 with 10 rows a page the limit is 130.
  const int64_t page = GetFirstDisplayedRow() / n;
  bool exact = true;
  const int64_t rows = GetKnownRowCount((page + 11) * n, exact);
  // Rounds up to whole pages: 47 rows at 10 a page make 5 pages, so row 40 is shown. No rows at
  // all leads to row 0.
  const int64_t pages = (rows + n - 1) / n;
  ShowRow(pages > 0 ? (pages - 1) * n : 0);
}

bool CTableControl::IsLastRowDisplayed() {
  const int64_t lastShown = GetFirstDisplayedRow() + GetDisplayedCount() - 1;
  if (GetSourceKind() != kSourceBrowsedFile) return lastShown >= GetRowCount() - 1;
  // In a browsed file, records still unread mean that the end is not in view. An inexact count
  // also answers false.
  if (HasRecordsLeft()) return false;
  bool exact = true;
  const int64_t rows = GetKnownRowCount(lastShown, exact);
  return exact && lastShown >= rows - 1;
}

// ---- Row display event -------------------------------------------------------------------

bool CTableControl::RunRowDisplayEvent(int64_t row) {
  // With host flag 4 set the event is skipped, and true lets a walk over the rows go on.
  if (QueryHostFlag(4, 0) != 0) return true;
  // The guard puts back the previous running flag and event row rather than fixed values, so a
  // display event started within another leaves the outer one's state intact, exceptions included.
  struct Guard {
    CTableControl& table;
    bool running;
    int64_t eventRow;
    ~Guard() {
      table.m_bDisplayRunning = running;
      table.SetDisplayEventRow(eventRow);
    }
  } guard{*this, m_bDisplayRunning, GetDisplayEventRow()};
  m_bDisplayRunning = true;
  SetDisplayEventRow(row);
  if (GetSourceKind() != kSourceBrowsedFile) {
    // The redisplay mark is cleared before the event runs, so a mark set by the event's own code
    // survives.
    if (CListRowEntry* entry = MutableRowEntry(row)) entry->nFlags &= ~kRowRedisplay;
  }
  // A copied file's row is shown with its record current when the host asks for it;
  // the file's own current record comes back afterwards.
  IHostRecordContext* context = nullptr;
  int32_t remembered = -1;
  if (GetSourceKind() == kSourceCopiedFile && QueryHostFlag(kHostFlagDisplayPositioning, 0) != 0) {
    const CListRowEntry* entry = GetRowEntry(row);
    context = entry && entry->nPosition != -1 && !GetSourceName().empty() ? RecordContext() : nullptr;
    // The file's place is saved before it is moved. From here on, a context that is not null means
    // a saved position waits to be restored after the event.
    if (context && context->SavePosition(&remembered, GetSourceName().c_str(), GetBrowseItem().c_str(), 0)) {
      int32_t copy = -1;
      // If the file already stands on the row's record, or the move fails, the saved position is
      // freed and the context dropped, so that the restore below is skipped. The move uses a copy
      // because restoring with the free flag uses up what it is given, and the row's own position
      // has to last.
      if (context->SamePosition(remembered, entry->nPosition) || !context->CopyPosition(&copy, entry->nPosition) ||
          !context->RestorePosition(copy, kRestoreCurrent | kRestoreFree)) {
        context->FreePosition(remembered);
        context = nullptr;
      }
    } else {
      context = nullptr;
    }
  }
  CXError local;
  RunTableEvent(this, kEventRowDisplay, &local);
  // The stop is noted first but acted on after the restore, so the file gets its record back even
  // if the page has stopped. The break events then run on a live page only.
  const bool stopped = ExchangePageStopped(*this);
  if (context) static_cast<void>(context->RestorePosition(remembered, kRestoreCurrent | kRestoreFree));
  if (stopped) return false;
  return RunBreakEvents(row, &local);
}

int64_t CTableControl::NextRowWithDisplay(int64_t row) {
  const int64_t next = row < 0 ? 0 : row + 1;
  // At the end of the counted rows the count is carried on if records are left. The walk ends with
  // -1 when the next row still lies beyond it.
  if (next >= GetRowCount() && !(HasRecordsLeft() && next < ComputeRowCount(next))) return -1;
  // Rows of a browsed file, and a walk made while a display event is running, go on without the
  // event, which keeps a walk inside display code from starting it again.
  if (GetSourceKind() == kSourceBrowsedFile || m_bDisplayRunning) return next;
  return RunRowDisplayEvent(next) ? next : -1;
}

void CTableControl::OnRowChanged(int64_t row, int32_t column, int32_t flags) {
  (void)column;
  // Changes made by the display code itself must not run it again, or it would recurse. The input
  // placeholder row and changes carrying bit 0x8 are left out too.
  if (IsInputPlaceholderRow(row) || m_bDisplayRunning || (flags & 0x8)) return;
  static_cast<void>(RunRowDisplayEvent(row));
}

bool CTableControl::RefreshRow(int64_t row) {
  // A pending row added at the end stands after the rows counted.
  if (!IsPendingRow(row) && (row < 0 || row >= GetRowCount())) return false;
  // Memory tables, and rows of a bound source other than the pending new row, are up
  // to date.
  if (GetSourceName().empty() || !IsPendingRow(row)) return true;
  IHostRecordContext* context = RecordContext();
  if (!context) return true;
  // The pending row takes the file's current values of its bound columns again.
  const int64_t savedRow = GetDisplayEventRow();
  SetDisplayEventRow(row);
  for (int32_t column = 0; column < GetColumnCount(); ++column) {
    CTableColumn* target = m_tabColumns[size_t(column)];
    // A column that is not bound, names no item or gets no accessor keeps its value, and the walk
    // goes on with the next one.
    if (!target->IsBound()) continue;
    const std::u16string item = target->GetBoundItemName();
    if (item.empty()) continue;
    IHostDataItem* accessor = context->ItemAccessor(GetSourceName().c_str(), item.c_str());
    if (!accessor) continue;
    CValue value;
    // A failed read leaves the cell as it was. The accessor is released either way, so each one
    // obtained is given back.
    if (accessor->Read(value, 1, 0)) static_cast<void>(StoreCellValue(column, row, value));
    accessor->Release();
  }
  SetDisplayEventRow(savedRow);
  return true;
}

// ---- Change tracking ---------------------------------------------------------------------

void CTableControl::NotifyChange(int32_t property, int32_t kind, int64_t row, int64_t secondRow) {
  // Changes are kept at three widths: single rows in a list, every row from m_nChangedFrom on, and
  // the whole table. A wider record swallows the narrower ones it covers. Suspended tracking and
  // pure look changes return before the last changed row is noted.
  if (m_bTrackingSuspended || LeavesRows(property)) return;
  switch (kind) {
    case kChangeOneRow:
      // What the display event changes in the row it is showing is not recorded as a change.
      if (row < 0 || (m_bDisplayRunning && row == GetDisplayEventRow())) break;
      if (m_bAllChanged || (m_nChangedFrom != -1 && row >= m_nChangedFrom)) break;
      if (std::find(m_tabChangedRows.begin(), m_tabChangedRows.end(), row) != m_tabChangedRows.end()) break;
      if (m_tabChangedRows.size() == m_tabChangedRows.capacity()) {
        m_tabChangedRows.reserve(m_tabChangedRows.size() + kChangedRowsStep);
      }
      // Appending a row below the last one just drops the sorted flag. The sorting is put off
      // until GetChangedRows needs it.
      if (!m_tabChangedRows.empty() && m_tabChangedRows.back() > row) m_bChangedSorted = false;
      m_tabChangedRows.push_back(row);
      break;
    case kChangeRowsFrom:
      if (m_bAllChanged || row < 0) break;
      // The start only moves down, and listed rows at or after it go: the list 3, 8, 12 with a
      // change from row 8 becomes 3, with 8 as the start.
      if (m_nChangedFrom == -1 || m_nChangedFrom > row) {
        m_nChangedFrom = row;
        m_tabChangedRows.erase(std::remove_if(m_tabChangedRows.begin(), m_tabChangedRows.end(),
                                              [row](int64_t listed) { return listed >= row; }),
                               m_tabChangedRows.end());
      }
      break;
    case kChangeAllRows:
    case kChangeRowsReordered:   // every row may now show another row's cells
    case kChangeFiltersApplied:  // other rows in other places, and another count
      m_bAllChanged = 1;
      m_nChangedFrom = -1;
      m_tabChangedRows.clear();
      m_bChangedSorted = true;
      break;
    default: break;
  }
  // This runs even if the switch found the row already covered. A second row of -1 leaves the
  // previous value.
  if (secondRow != -1) m_nLastChangedRow = secondRow;
}

void CTableControl::OnAccessEnd(int32_t property) {
  if (property == -1) ResetTracking(-1);
}

void CTableControl::ResetTracking(int32_t mode) {
  if (mode != -1) return;
  m_tabChangedRows.clear();
  m_bChangedSorted = true;
  m_bAllChanged = 0;
  m_nChangedFrom = -1;
  m_nLastChangedRow = -1;
}

// Sorts on demand and hands out the live list, so a later change notice can alter what the
// caller's reference shows.
const std::vector<int64_t>& CTableControl::GetChangedRows() {
  if (!m_bChangedSorted) {
    std::sort(m_tabChangedRows.begin(), m_tabChangedRows.end());
    m_bChangedSorted = true;
  }
  return m_tabChangedRows;
}

bool CTableControl::IsRowChanged(int64_t row) {
  // The two wide records are tested first, since the rows they cover may be absent from the list.
  if (m_bAllChanged) return true;
  if (m_nChangedFrom != -1 && row >= m_nChangedFrom) return true;
  const std::vector<int64_t>& rows = GetChangedRows();
  return std::binary_search(rows.begin(), rows.end(), row);
}

bool CTableControl::IsRowOrNeighbourChanged(int64_t row) {
  if (IsRowChanged(row)) return true;
  // With breaks, a row's bands show something of the rows beside it.
  return HasBreaks() && (IsRowChanged(row - 1) || IsRowChanged(row + 1));
}

// Takes the rows from start up to, but not including, start + count out of the tracking. When the
// whole table is marked as changed a part cannot be taken out, and nothing happens.
void CTableControl::PruneTracking(int64_t start, int64_t count) {
  if (m_bAllChanged || count <= 0) return;
  // Called for its sorting: the loop at the end relies on the last entry being the highest row.
  static_cast<void>(GetChangedRows());
  const int64_t end = start + count;
  m_tabChangedRows.erase(std::remove_if(m_tabChangedRows.begin(), m_tabChangedRows.end(),
                                        [start, end](int64_t row) { return row >= start && row < end; }),
                         m_tabChangedRows.end());
  // An open start inside the range moves to its end: with start 10 and count 20, a mark at row 15
  // becomes 30. A mark before the range stays, so the range remains covered by it.
  if (m_nChangedFrom != -1 && m_nChangedFrom >= start && m_nChangedFrom < end) m_nChangedFrom = end;
  // Listed rows that touch the open start are merged into it: the list 3, 8, 9 with a start of 10
  // becomes 3 with a start of 8.
  while (m_nChangedFrom != -1 && !m_tabChangedRows.empty() && m_tabChangedRows.back() == m_nChangedFrom - 1) {
    m_tabChangedRows.pop_back();
    --m_nChangedFrom;
  }
}

// ---- Queries -----------------------------------------------------------------------------

bool CTableControl::QueryTableInfo(int32_t query, int32_t column, int64_t& out) {
  // While a column's event code runs, that column takes the place of the one asked for.
  if (m_nCurrentColumn >= 0) column = m_nCurrentColumn;
  const bool flag4 = QueryHostFlag(4, 0) != 0;
  CTableColumn* target = GetTableColumn(column);
  switch (query) {
    case 26:
      // Queries 26 to 28 are answered under host flag 4 only. False here makes QueryInfo pass the
      // query on to the base class.
      if (!flag4) return false;
      out = target && target->IsInputColumn() ? 1 : 0;
      return true;
    case 27:
      if (!flag4) return false;
      out = target ? target->GetMoveMode() : 0;
      return true;
    case 28:
      if (!flag4) return false;
      out = target ? target->GetValueType() : 16;
      return true;
    case 30: out = GetSpanWidth(column); return true;
    case 31: out = IsValidColumnIndex(column) ? column : -1; return true;
    case 32: out = GetDisplayColumnCount(); return true;
    case 33: out = GetResizableLastColumn() >= 0 ? 1 : 0; return true;
    case 34: out = GetResizableLastColumn(); return true;
    default: return false;
  }
}

int32_t CTableControl::RunColumnsEventQuery(int32_t subKind) {
  static constexpr int32_t kEvents[] = {13, 15, 16, 17, 18};
  // The sub-kind counts from 1 and picks from the table above: 2 runs event 15. Event 14 is not
  // among them.
  if (subKind < 1 || subKind > 5) return 0;
  const int32_t event = kEvents[subKind - 1];
  // The events may change the columns: each is held while its code runs.
  std::vector<CRefPtr<CElement>> columns;
  columns.reserve(m_tabColumns.size());
  for (CTableColumn* column : m_tabColumns) columns.emplace_back().Assign(column);
  for (const CRefPtr<CElement>& column : columns) {
    // The index is looked up afresh for each column, because an earlier event may have moved it. A
    // column no longer in the table gives a negative index and is passed over.
    const int32_t index = IndexOfColumn(column.Get());
    if (index < 0) continue;
    // Each column gets its own error, which is dropped, so a failure in one does not keep the
    // others from running.
    CXError ignored;
    static_cast<void>(RunColumnEventCode(index, event, &ignored));
  }
  return 1;
}

int32_t CTableControl::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  if (kind == kQueryCloneEvents) {
    const int32_t sub = query.GetSubKind();
    if (sub >= 1 && sub <= 5) return RunColumnsEventQuery(sub);
    return CListControl::QueryInfo(query, answer);
  }
  int64_t out = 0;
  // A kind in this range can still be declined, such as 29, which has no case, or 26 without host
  // flag 4. It then goes to the list control like the kinds outside the range.
  if (kind >= 26 && kind <= 34 && QueryTableInfo(kind, query.GetSubKind(), out)) {
    static_cast<void>(answer.oResult.SetInt64(out));
    return 1;
  }
  return CListControl::QueryInfo(query, answer);
}

int32_t CTableControl::GetColumnEditState(int32_t column, int32_t mode, int32_t& flag) {
  flag = 0;
  CTableColumn* target = GetTableColumn(column);
  if (!target) return 0;
  const bool filtered = m_tabFilters.Find(column) != nullptr;
  // A filtered column answers 17 with the flag at 0, unless the mode is 2 and the column has no
  // filter operator. In that case it is judged below like an unfiltered one.
  if (filtered && (mode != 2 || target->GetFilterOperator() != 0)) return 17;
  if (!target->IsInputColumn()) return 0;
  // Operator 31980 on an input column that got past the test above also answers 17, and the flag
  // set to 1 tells it from the filtered case. Other input columns answer 1.
  if (target->GetFilterOperator() == 31980) {
    flag = 1;
    return 17;
  }
  return 1;
}

}  // namespace qz
