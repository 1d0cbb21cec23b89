// A list browsing its file in place (option bit 2): only the page of records is held
// in the row source's window and the window moves through the file instead of the
// first displayed row, which stays 0. The list's rows are counted from the window's
// first record (after the extra first row when it is shown).
#include <algorithm>
#include <functional>
#include <vector>

#include "controls/lists/RowSourceHost.h"
#include "controls/lists/list/ListControl.h"

namespace qz {

bool CListControl::IsAtTop() const {
  if (BrowsesInPlace()) return m_oRowSource.GetWindowFirst() == 0 && !m_oRowSource.IsRenumbered();
  return m_nFirstDisplayed == 0;
}

int64_t CListControl::SourceRowOf(int64_t row) const {
  if (HasExtraFirstRow()) --row;
  return BrowsesInPlace() ? row + m_oRowSource.GetWindowFirst() : row;
}

int32_t CListControl::InPlaceSlots() const {
  int64_t rows = GetPageSize();
  if (rows == kUnlimitedPage) rows = m_nBrowseBatch > 0 ? m_nBrowseBatch : kDefaultBrowseBatch;
  if (HasExtraFirstRow()) --rows;
  return static_cast<int32_t>(std::max<int64_t>(rows, 1));
}

const CListRowEntry* CListControl::EntryAboveWindow() {
  if (!BrowsesInPlace() || !m_bSourceBound || HasExtraFirstRow() || IsAtTop()) return nullptr;
  CRowRecord* first = m_oRowSource.Slot(0);
  if (!first) return nullptr;
  // Read again only when the window starts at another record (the one held keeps its
  // address from being reused while it is held).
  if (m_oAboveWindowOf.m_pRecord != first) {
    m_oAboveWindowOf.Set(0, first);
    CRowRecord* above = m_oRowSource.ReadRecordAboveWindow();
    m_oAboveWindow.Take(0, above);
  }
  const CRowRecord* above = m_oAboveWindow.m_pRecord;
  const auto* row = above ? dynamic_cast<const CListRowObject*>(above->m_pRowObject) : nullptr;
  return row ? &row->entry : nullptr;
}

void CListControl::FollowWindowMove(int64_t moved) {
  ReleaseHeldRows();
  const int64_t extra = HasExtraFirstRow() ? 1 : 0;
  // A record row keeps its record: its number changes by the rows the window moved,
  // and a row that left the top is no longer one of the list's.
  const auto follow = [&](int64_t row) {
    if (row < extra) return row;
    const int64_t now = row - moved;
    return now >= extra ? now : -1;
  };
  if (m_nCurrentRow >= 0) m_nCurrentRow = follow(m_nCurrentRow);
  if (!m_oSelection.IsEmpty()) m_oSelection.Remap(follow);
  m_nFirstDisplayed = 0;
  RecountWindowRows();
  UpdateDisplayedRange();
}

int32_t CListControl::MoveWindowRows(int64_t delta) {
  if (!BrowsesInPlace() || !m_bSourceBound || delta == 0) return 0;
  const int64_t moved = m_oRowSource.MoveInPlace(delta, InPlaceSlots());
  if (moved == 0) return 0;
  FollowWindowMove(moved);
  return 1;
}

int32_t CListControl::ScrollInPlaceToTop() {
  if (!m_bSourceBound) return 0;
  const int64_t first = m_oRowSource.GetWindowFirst();
  const bool renumbered = m_oRowSource.IsRenumbered();
  const int32_t slots = InPlaceSlots();
  if (first == 0 && !renumbered && m_oRowSource.GetWindowCount() >= slots) return 0;
  // Read again from the file's first record.
  m_oRowSource.FillWindow(slots);
  if (renumbered) {
    // How far the window moved is not known: the old row numbers lead nowhere.
    ClearSelection();
    m_nCurrentRow = -1;
    FollowWindowMove(0);
    return 1;
  }
  FollowWindowMove(-first);
  return first != 0 ? 1 : 0;
}

int32_t CListControl::ScrollInPlaceToEnd() {
  if (!m_bSourceBound) return 0;
  const int64_t first = m_oRowSource.GetWindowFirst();
  const bool exact = m_oRowSource.IsCountExact() != 0;
  m_oRowSource.ShowLastPageInPlace(InPlaceSlots());
  const int64_t moved = m_oRowSource.GetWindowFirst() - first;
  if (!exact) {
    // The rows are numbered from the last page: the old numbers lead nowhere.
    ClearSelection();
    m_nCurrentRow = -1;
    FollowWindowMove(0);
    return 1;
  }
  FollowWindowMove(moved);
  return moved != 0 ? 1 : 0;
}

bool CListControl::PrepareInPlaceSelection(int64_t& row) {
  const int64_t extra = HasExtraFirstRow() ? 1 : 0;
  if (row < 0) {
    row = -1;
    // The row above the page: the window moves up one.
    if (!MoveWindowRows(-1)) return true;
    row = extra;
    return true;
  }
  const int64_t loaded = extra + m_oRowSource.GetWindowCount();
  if (row == loaded) {
    if (!MoveWindowRows(1)) return false;
    row = extra + m_oRowSource.GetWindowCount() - 1;
  } else if (row >= GetRowCount()) {
    return false;
  }
  return IsRowDisplayed(row, 0);
}

std::vector<int32_t> CListControl::KeepInPlacePage() {
  std::vector<int32_t> kept;
  IHostRecordContext* context = RecordContext();
  if (!BrowsesInPlace() || !m_bSourceBound || !context) return kept;
  for (int32_t slot = 0; slot < m_oRowSource.GetWindowCount(); ++slot) {
    const CRowRecord* record = m_oRowSource.Slot(slot);
    int32_t copy = -1;
    if (!record || !context->CopyPosition(&copy, record->m_nPositionId)) break;
    kept.push_back(copy);
  }
  return kept;
}

int64_t CListControl::ReturnInPlaceTo(const std::vector<int32_t>& positions) {
  IHostRecordContext* context = RecordContext();
  if (!context) return 0;
  // The first row of the page whose record can still be read becomes the window's
  // start; the rows before it went from the file. When none can, the page stays at
  // the top.
  int64_t dropped = -1;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (dropped < 0 && BrowsesInPlace() && m_bSourceBound) {
      int32_t out = 1;
      if (context->RestorePosition(positions[i], 2) && context->IsOut(&out, m_sSourceName.c_str()) && out == 0 &&
          m_oRowSource.RestartInPlaceHere(InPlaceSlots())) {
        dropped = static_cast<int64_t>(i);
      }
    }
    context->FreePosition(positions[i]);
  }
  if (dropped < 0) return 0;
  FollowWindowMove(0);
  return dropped;
}

int64_t CListControl::ShowRecordInPlace(IHostRecordContext& context, int64_t record) {
  if (!BrowsesInPlace() || !m_bSourceBound || !context.ReadRecordNumber(m_sSourceName.c_str(), record, 0)) return -1;
  return PlaceWindowOnCurrentRecord();
}

void CListControl::SetWindowedBrowsing(bool on) {
  const bool before = BrowsesInPlace();
  SetOption(kListWindowed, on);
  // Read again without selecting a first row.
  if (m_bSourceBound && KeepsRowsInWindow() && BrowsesInPlace() != before) Refresh(2, nullptr);
}

int64_t CListControl::SeekRecordInPlace(bool fromFirst, const std::function<bool(const CListRowEntry&)>& match) {
  IHostRecordContext* context = RecordContext();
  if (!BrowsesInPlace() || !m_bSourceBound || !context) return -1;
  // The file's current record is put back afterwards.
  int32_t kept = -1;
  if (!context->SavePosition(&kept, m_sSourceName.c_str(), m_sBrowseItem.c_str(), 0)) kept = -1;
  const auto test = [&](IRowObject* object) {
    const auto* row = dynamic_cast<const CListRowObject*>(object);
    return row != nullptr && match(row->entry);
  };
  const int64_t extra = HasExtraFirstRow() ? 1 : 0;
  int64_t found = -1;
  if (m_oRowSource.FindRecordInPlace(fromFirst, test)) {
    // A record of the page keeps its row.
    for (int32_t slot = 0; slot < m_oRowSource.GetWindowCount() && found < 0; ++slot) {
      const int64_t row = m_oRowSource.RowOfSlot(slot);
      if (m_oRowSource.IsRowCurrentRecord(row)) found = extra + row - m_oRowSource.GetWindowFirst();
    }
    if (found < 0 && m_oRowSource.RestartInPlaceHere(InPlaceSlots())) {
      ClearSelection();
      m_nCurrentRow = -1;
      FollowWindowMove(0);
      found = extra;
    }
  }
  if (kept != -1) static_cast<void>(context->RestorePosition(kept, 2 | 4));
  return found;
}

}  // namespace qz
