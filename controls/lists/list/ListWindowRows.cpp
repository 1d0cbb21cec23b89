// A list bound to a browsed file (kind 1) keeps its rows in its row source's record
// window: the records of the displayed page and one row more (a table's cells too, in
// the rows' data word). The row count is the row source's (counted ahead in batches
// between requests), capped at the browse batch for a list box; a row outside the
// window is read when it is asked for, from the nearest record the row source knows,
// and the last two rows so read stay held.
#include <algorithm>
#include <new>
#include <vector>

#include "controls/framework/control/HostCalls.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/lists/list/ListControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"

namespace qz {

namespace {

char16_t* CopyWindowText(const CValue& value) {
  CRefString text;
  const bool hasText = !value.IsEmpty() && CValue::CopyAsString(value, 0, nullptr, text) == kValueDone;
  const size_t length = hasText ? static_cast<size_t>(text.GetLength()) : 0;
  auto* copy = new (std::nothrow) char16_t[length + 1];
  if (!copy) return nullptr;
  if (length) std::copy(text.GetText(), text.GetText() + length, copy);
  copy[length] = 0;
  return copy;
}

}  // namespace

IRowObject* CListControl::CWindowOwner::MakeRowObject(CValue* values, int32_t count) {
  auto* object = new (std::nothrow) CListRowObject();
  if (!object) return nullptr;
  object->entry.pText = CopyWindowText(count > 0 && values ? values[0] : CValue());
  if (!object->entry.pText) {
    delete object;
    return nullptr;
  }
  object->entry.pStyles = m_list.MakeWindowRowData(values, count);
  ++m_list.m_nRecordsRead;
  return object;
}

void CListControl::CWindowOwner::ReleaseRowEntry(IRowObject* object, IHostContentElement* element) {
  if (auto* row = dynamic_cast<CListRowObject*>(object)) m_list.ReleaseRowEntry(row->entry);
  delete object;
  if (element) element->Release();
}

void CListControl::CWindowOwner::SendTextToRequest(const char16_t* text) {
  if (!m_list.IsPageFlag3()) qz::SendTextToRequest(m_list, text);
}

void CListControl::CSourceOwner::SendTextToRequest(const char16_t* text) { qz::SendTextToRequest(m_list, text); }

const CListRowEntry* CListControl::WindowRowEntry(int64_t row, bool load) const {
  if (const CListRowEntry* browsed = BrowseRecordEntry(row)) return browsed;
  if (row < 0 || row >= m_nWindowRowCount) return nullptr;
  if (HasExtraFirstRow() && row == 0) return &m_oExtraEntry;
  row = SourceRowOf(row);
  // The window is a cache of the file: reading a row into it leaves the list's rows
  // as they were.
  auto& self = const_cast<CListControl&>(*this);
  CListRowSource& source = self.m_oRowSource;
  CRowRecord* record = source.RecordOfRow(row, false);
  if ((!record || !record->m_pRowObject) && load && m_bSourceBound) {
    if (!source.LoadRecordOfRowKeeping(row)) return nullptr;
    record = source.RecordOfRow(row, false);
    if (record && record->m_pRowObject) {
      // Held, so that the entry stays while the caller reads another row.
      self.m_aHeldRows[self.m_nNextHeld].Set(row, record);
      self.m_nNextHeld = 1 - self.m_nNextHeld;
    }
  }
  if (!record || !record->m_pRowObject) return nullptr;
  return &static_cast<CListRowObject*>(record->m_pRowObject)->entry;
}

void CListControl::ReleaseHeldRows() {
  for (CRowPosition& held : m_aHeldRows) held.Reset();
  m_oAboveWindow.Reset();
  m_oAboveWindowOf.Reset();
}

void CListControl::SetExtraEntryText() {
  delete[] m_oExtraEntry.pText;
  m_oExtraEntry.pText = CopyWindowText(m_oExtraCaption);
}

void CListControl::RecountWindowRows() {
  int64_t count = m_bSourceBound ? m_oRowSource.GetRowCount(false) : 0;
  // In place the rows count from the window's first record: up to the end once it
  // was met, else the rows held and one more (whether more follow is learnt by
  // moving there), so that a walk over the rows ends.
  if (BrowsesInPlace() && m_bSourceBound) {
    count = m_oRowSource.IsCountExact() ? std::max<int64_t>(0, count - m_oRowSource.GetWindowFirst())
                                        : m_oRowSource.GetWindowCount() + 1;
  }
  m_bCountCapped = 0;
  if (GetTypeCode() == kTypeList && m_nBrowseBatch > 0 && count > m_nBrowseBatch) {
    count = m_nBrowseBatch;
    m_bCountCapped = 1;
  }
  if (HasExtraFirstRow() && m_bSourceBound) ++count;
  m_nWindowRowCount = count;
  m_bRecordsLeft = m_bSourceBound && m_oRowSource.IsCountPending() && !m_bCountCapped ? 1 : 0;
  if (m_nCurrentRow >= count) m_nCurrentRow = -1;
}

void CListControl::PlaceWindow() {
  if (!m_bSourceBound) return;
  if (BrowsesInPlace()) {
    // The window is the page: it grows with the page, and never moves here.
    const int32_t slots = InPlaceSlots();
    int32_t moved = 0;
    if (m_oRowSource.GetWindowCount() > 0 && m_oRowSource.GetWindowCount() < slots) {
      static_cast<void>(m_oRowSource.ExtendWindow(slots - m_oRowSource.GetWindowCount(), &moved));
      RecountWindowRows();
    }
    return;
  }
  const int64_t extra = HasExtraFirstRow() ? 1 : 0;
  const int64_t first = std::max<int64_t>(0, m_nFirstDisplayed - extra);
  const int64_t records = m_nWindowRowCount - extra;
  if (records <= 0) return;
  // The displayed page and one row more (so that the list knows whether a page
  // follows), never past the rows counted.
  int64_t wanted = static_cast<int64_t>(m_nDisplayedCount) + 1;
  if (m_nFirstDisplayed == 0) wanted -= extra;
  wanted = std::clamp<int64_t>(wanted, 1, std::max<int64_t>(1, records - first));
  const int32_t slots = static_cast<int32_t>(std::min<int64_t>(wanted, INT32_MAX));
  if (m_oRowSource.GetWindowCount() == 0 || m_oRowSource.GetWindowFirst() != first) {
    // A window grown for an answer about more rows goes back to the page before it
    // moves, so that a move reads no more than the page.
    if (m_oRowSource.GetWindowCount() > slots) m_oRowSource.TruncateWindow(slots);
    m_oRowSource.ScrollWindow(first);
  }
  if (m_oRowSource.GetWindowCount() < slots) static_cast<void>(m_oRowSource.ResizeWindow(slots, false));
}

void CListControl::LoadWindowRows(int64_t first, int32_t count) {
  if (!KeepsRowsInWindow() || !m_bSourceBound || count <= 0) return;
  const int64_t extra = HasExtraFirstRow() ? 1 : 0;
  if (BrowsesInPlace()) {
    // The rows count from the window's first record: the window grows to hold them
    // (moving it is a scroll's business).
    const int64_t wanted = std::min<int64_t>(first - extra + count, INT32_MAX) - m_oRowSource.GetWindowCount();
    int32_t moved = 0;
    if (wanted > 0 && m_oRowSource.GetWindowCount() > 0) {
      static_cast<void>(m_oRowSource.ExtendWindow(static_cast<int32_t>(wanted), &moved));
      RecountWindowRows();
    }
    return;
  }
  const int64_t start = std::max<int64_t>(0, first - extra);
  const int64_t records = m_nWindowRowCount - extra - start;
  if (records <= 0) return;
  const auto slots = static_cast<int32_t>(std::min<int64_t>(count, records));
  if (m_oRowSource.GetWindowCount() == 0 || m_oRowSource.GetWindowFirst() != start) {
    if (m_oRowSource.GetWindowCount() > slots) m_oRowSource.TruncateWindow(slots);
    m_oRowSource.ScrollWindow(start);
  }
  if (m_oRowSource.GetWindowCount() < slots) static_cast<void>(m_oRowSource.ResizeWindow(slots, false));
}

void CListControl::ForEachLoadedWindowEntry(const std::function<void(CListRowEntry&)>& visit) {
  if (!KeepsRowsInWindow()) return;
  std::vector<IRowObject*> seen;
  const auto take = [&](const CRowRecord* record) {
    IRowObject* object = record ? record->m_pRowObject : nullptr;
    auto* row = dynamic_cast<CListRowObject*>(object);
    if (!row || std::find(seen.begin(), seen.end(), object) != seen.end()) return;
    seen.push_back(object);
    visit(row->entry);
  };
  for (int32_t slot = 0; slot < m_oRowSource.GetWindowCount(); ++slot) take(m_oRowSource.Slot(slot));
  for (const CRowPosition& held : m_aHeldRows) take(held.m_pRecord);
  take(m_oAboveWindow.m_pRecord);
  take(m_oRowSource.CurrentPosition().m_pRecord);
  take(m_oRowSource.SecondPosition().m_pRecord);
  for (CRowPositionArray* array : {&m_oRowSource.Marks(), &m_oRowSource.Kept()}) {
    for (int32_t i = 0; i < array->Count(); ++i) take(array->At(i).m_pRecord);
  }
}

bool CListControl::KeepWindowRecord(int64_t row, bool keep) {
  if (!KeepsRowsInWindow() || !m_bSourceBound) return false;
  if (HasExtraFirstRow() && row == 0) return false;
  if (keep && !WindowRowEntry(row, true)) return false;
  return m_oRowSource.KeepRow(SourceRowOf(row), keep) != 0;
}

void CListControl::FilterKeptWindowRecords(const std::function<bool(CListRowEntry&)>& keep) {
  CRowPositionArray& kept = m_oRowSource.Kept();
  for (int32_t i = kept.Count() - 1; i >= 0; --i) {
    CRowRecord* record = kept.At(i).m_pRecord;
    auto* row = record ? dynamic_cast<CListRowObject*>(record->m_pRowObject) : nullptr;
    if (row && !keep(row->entry)) kept.RemoveAt(i);
  }
}

void CListControl::RefreshWindowRows(int32_t mode, CXError* error) {
  IHostRecordContext* context = RecordContext();
  m_bWindowRows = 1;
  if (!context || m_sSourceName.empty()) {
    if (error) error->SetError(errors::kErrNoDataContext);
    RecountWindowRows();
    UpdateDisplayedRange();
    return;
  }
  m_bWindowRows = 1;
  SetExtraEntryText();
  m_oRowSource.AttachWindowOwner(&m_oWindowOwner);
  m_oRowSource.SetProcedureMode((m_nOptions & kListBrowseProcedures) != 0);
  m_oRowSource.SetSearchValue(m_oFilterValue);
  // In place nothing is counted ahead: the window is the page.
  const bool inPlace = BrowsesInPlace();
  m_oRowSource.SetCountingAllowed(!inPlace);
  CXError local;
  CXError& failure = error ? *error : local;
  // The row source reads the first page (and one row more) into its window and
  // counts the rest in batches.
  m_bSourceBound = m_oRowSource.Open(&m_oSourceOwner, (mode >> 3) & 1, 0, context, &failure) != 0 ? 1 : 0;
  if (!m_bSourceBound) UnbindRowSource();
  if (m_bSourceBound && inPlace) m_oRowSource.FillWindow(InPlaceSlots());
  m_bRead = 1;
  RecountWindowRows();
  const int32_t way = (m_nOptions & kListAscending) ? 1 : 0;
  const bool reordered = m_nWindowOrderWay != -1 && (way != m_nWindowOrderWay || m_sWindowOrderItem != m_sBrowseItem);
  if (m_bSourceBound) {
    m_sWindowOrderItem = m_sBrowseItem;
    m_nWindowOrderWay = way;
    if (reordered) AfterWindowReordered();
  }
  AfterRefresh(mode);
}

int64_t CListControl::PlaceWindowOnCurrentRecord() {
  IHostRecordContext* context = RecordContext();
  if (!context) return -1;
  if (BrowsesInPlace()) {
    // The window restarts at the record, which becomes the first record row; the
    // rows numbered before mean nothing now.
    if (!m_oRowSource.RestartInPlaceHere(InPlaceSlots())) return -1;
    ClearSelection();
    m_nCurrentRow = -1;
    FollowWindowMove(0);
    return HasExtraFirstRow() ? 1 : 0;
  }
  int32_t exact = 0;
  const int64_t row = m_oRowSource.RowOfCurrentRecord(m_sBrowseItem.c_str(), 2, &exact);
  if (row < 0) return -1;
  const int64_t extra = HasExtraFirstRow() ? 1 : 0;
  // Counted up to the row's page; counting may move the file, so the record is put
  // back before the window is read from it.
  int32_t here = -1;
  if (!context->SavePosition(&here, m_sSourceName.c_str(), m_sBrowseItem.c_str(), 0)) return -1;
  const int32_t page = GetPageSize();
  static_cast<void>(ComputeRowCount(page == kUnlimitedPage ? row + extra : row + extra + page));
  if (!context->RestorePosition(here, 2 | 4) || row + extra >= GetRowCount()) return -1;
  int64_t first = row;
  if (!m_oRowSource.LoadWindowAt(row, &first, exact)) return -1;
  m_nFirstDisplayed = first + extra;
  UpdateDisplayedRange();
  return row + extra;
}

int32_t CListControl::RowPositionId(int64_t row) {
  if (!KeepsRowsInWindow()) {
    const CListRowEntry* entry = GetRowEntry(row);
    return entry ? entry->nPosition : -1;
  }
  if (HasExtraFirstRow() && row == 0) return -1;
  if (!WindowRowEntry(row, true)) return -1;
  return m_oRowSource.PositionIdOfRow(SourceRowOf(row), false);
}

}  // namespace qz
