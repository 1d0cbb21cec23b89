// A table (or a looper) bound to a browsed file keeps its rows in the row source's
// record window, as the list does: the displayed page and one row more. Each window
// row's data word holds the cells made from its record's values when the record is
// read, and they go with the record when the window moves. A row that carries what
// the file does not hold (group marks, modified-cell marks, cells changed and not
// written yet) keeps its record in the row source: the record, with its row entry
// and cells, stays while the window moves away and is the row's record again when
// the window comes back to it (the window then exceeds its page only by those rows).
// Marks and selection live in the row source; the row count is the row source's.
#include <algorithm>
#include <new>

#include "controls/framework/registry/ControlTypeList.h"
#include "controls/lists/RowSourceHost.h"
#include "controls/tables/table/TableBreaks.h"
#include "controls/tables/table/TableControl.h"

namespace qz {

bool CTableControl::KeepsFileRowsInWindow() const {
  // A tree-view table builds its nodes over every row: it keeps memory rows.
  return GetTypeCode() != kTypeTreeViewTable;
}

void* CTableControl::MakeWindowRowData(CValue* values, int32_t count) {
  try {
    return CellsFromRecord(values, count).release();
  } catch (const std::bad_alloc&) {
    // A row without cells shows empty cells; the read goes on.
    return nullptr;
  }
}

void CTableControl::ForEachHeldRowCells(const std::function<void(CTableCells*)>& visit) {
  if (KeepsRowsInWindow()) {
    ForEachLoadedWindowEntry([&](CListRowEntry& entry) { visit(static_cast<CTableCells*>(entry.pStyles)); });
    return;
  }
  for (int64_t row = 0; row < GetEntryCount(); ++row) visit(static_cast<CTableCells*>(MutableRowEntry(row)->pStyles));
}

int32_t CTableControl::RecordPositionOfRow(int64_t row) {
  if (KeepsRowsInWindow()) return RowPositionId(row);
  const CListRowEntry* entry = GetRowEntry(row);
  return entry ? entry->nPosition : -1;
}

int64_t CTableControl::ShowRecordInWindow(IHostRecordContext& context, int64_t record) {
  const char16_t* file = GetSourceName().c_str();
  int32_t kept = -1;
  if (!context.SavePosition(&kept, file, GetBrowseItem().c_str(), 0)) kept = -1;
  int64_t row = -1;
  if (context.ReadRecordNumber(file, record, 0)) {
    ShowCurrentRecord();
    row = GetSelectionCount() > 0 ? GetSelectedRow(0) : -1;
  }
  if (kept != -1) static_cast<void>(context.RestorePosition(kept, 2 | 4));
  return row;
}

bool CTableControl::CarriesUnwrittenCells(const CListRowEntry& entry) {
  if (entry.nFlags & kRowUnwrittenEdit) return true;
  const auto* cells = static_cast<const CTableCells*>(entry.pStyles);
  return cells && std::any_of(cells->begin(), cells->end(), [](const CTableCell& cell) { return cell.nModified != 0; });
}

void CTableControl::KeepWindowRowState(int64_t row) {
  if (!KeepsRowsInWindow() || row < 0 || IsPendingRow(row)) return;
  const CListRowEntry* entry = GetRowEntry(row);
  if (!entry) return;
  const bool keep = (entry->nFlags & kRowGroupMarks) != 0 || CarriesUnwrittenCells(*entry);
  static_cast<void>(KeepWindowRecord(row, keep));
}

void CTableControl::NoteWindowRowEdited(int64_t row, bool unwritten) {
  if (!KeepsRowsInWindow() || row < 0 || IsPendingRow(row)) return;
  auto* entry = const_cast<CListRowEntry*>(GetRowEntry(row));
  if (!entry) return;
  entry->nFlags = unwritten ? entry->nFlags | kRowUnwrittenEdit : entry->nFlags & ~kRowUnwrittenEdit;
  KeepWindowRowState(row);
}

}  // namespace qz
