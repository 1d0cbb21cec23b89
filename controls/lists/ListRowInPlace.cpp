// The window of a list browsing its file in place: the list keeps only its page of
// records and moves that page through the file; its rows are counted from the
// window's first record. Moving down reuses the records already read and skips to a
// far page; moving up reads the records before the window (past the row where the
// window was last restarted, every row's number grows with the records read).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

#include "controls/lists/ListRowSource.h"

namespace qz {
namespace list_row_in_place {

int64_t SaturatedSum(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

}  // namespace list_row_in_place

using list_row_in_place::SaturatedSum;

int64_t CListRowSource::MoveInPlace(int64_t delta, int32_t count) {
  if (!m_pDataContext || !m_bOpen || m_aWindow.empty() || !m_aWindow.front() || delta == 0) return 0;
  count = std::max(count, 1);
  const int64_t before = m_nWindowFirst;
  if (delta > 0) {
    // Past the last row once the end is known: refused.
    if (m_bEndKnown && SaturatedSum(m_nWindowFirst, delta) >= m_nLastRow) return 0;
    const int32_t held = GetWindowCount();
    if (delta < held && Slot(static_cast<int32_t>(delta))) {
      for (int64_t step = 0; step < delta; ++step) RemoveSlot(0);
      m_nWindowFirst += delta;
    } else {
      // From the window's first record, `delta` records on; the window stays as it
      // was when there are not that many.
      if (!RestoreRowOfSlot(0, 2) || !SkipForward(delta)) return 0;
      IRowObject* object = ReadRowObject(false, 0);
      if (!object) return 0;
      ClearWindow();
      m_nWindowFirst = SaturatedSum(m_nWindowFirst, delta);
      if (!StoreRecordAndNotify(0, object, 4)) return 0;
    }
    while (GetWindowCount() > count) DropLast();
    if (GetWindowCount() < count) {
      int32_t moved = 0;
      static_cast<void>(ExtendWindow(count - GetWindowCount(), &moved));
    }
    return m_nWindowFirst - before;
  }
  const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(delta == INT64_MIN ? INT64_MAX : -delta, INT32_MAX));
  int32_t moved = 0;
  static_cast<void>(ExtendWindow(-wanted, &moved));
  const int64_t read = -static_cast<int64_t>(moved);
  // Fewer records above than asked for: the window holds the file's first record.
  if (read < wanted) m_bRenumbered = 0;
  if (read == 0) return 0;
  // Records read above row 0 push every row down.
  const int64_t renumbered = read - (before - m_nWindowFirst);
  if (renumbered > 0) {
    if (m_bEndKnown) m_nLastRow = SaturatedSum(m_nLastRow, renumbered);
    ShiftMarks(renumbered, -1);
    m_oSecond.Reset();
  }
  // The end stays known: the rows cut from the bottom were counted.
  while (GetWindowCount() > count) DropLast();
  return -read;
}

int32_t CListRowSource::RestartInPlaceHere(int32_t count) {
  if (!m_pDataContext || !m_bOpen) return 0;
  IRowObject* object = ReadRowObject(false, 0);
  if (!object) return 0;
  ClearWindow();
  m_aMarks.Clear();
  m_oCurrent.Reset();
  m_oSecond.Reset();
  SetEndKnown(false, -1);
  m_nWindowFirst = 0;
  m_bRenumbered = 1;
  m_nLastRow = 0;
  if (!StoreRecordAndNotify(0, object, 4)) return 0;
  m_nLastRow = 1;
  int32_t moved = 0;
  if (count > 1) static_cast<void>(ExtendWindow(count - 1, &moved));
  return 1;
}

void CListRowSource::ShowLastPageInPlace(int32_t count) {
  const bool exact = IsCountExact() != 0;
  ShowLastPage(count);
  if (m_aWindow.empty()) return;
  if (!exact) {
    // The rows are numbered from the last page now: earlier numbers mean nothing.
    m_aMarks.Clear();
    m_oCurrent.Reset();
    m_oSecond.Reset();
    // A full last page may have records above it.
    m_bRenumbered = GetWindowCount() >= count ? 1 : 0;
  }
  SetEndKnown(true, -1);
  m_nLastRow = SaturatedSum(m_nWindowFirst, GetWindowCount());
}

CRowRecord* CListRowSource::ReadRecordAboveWindow() {
  if (!m_pDataContext || !m_bOpen || !m_pWindowOwner || !m_pClient || !Slot(0)) return nullptr;
  const int32_t saved = SaveFilePosition();
  CRowRecord* record = nullptr;
  if (RestoreRowOfSlot(0, 2) && ReadPreviousRecord(0) && FilterLoop(true, nullptr)) {
    // A record kept for the owner comes back as it was left (its marks with it).
    record = NewRecordHere(ReadRowObject(false, 0));
  }
  (void)RestorePosition(saved, kRestoreFree, 0);
  return record;
}

int32_t CListRowSource::FindRecordInPlace(bool fromFirst, const std::function<bool(IRowObject*)>& match) {
  if (!m_pDataContext || !m_bOpen || !m_pWindowOwner || !m_pClient) return 0;
  const int32_t last = GetWindowCount() - 1;
  if (!fromFirst && !Slot(last)) return 0;
  const int32_t saved = SaveFilePosition();
  bool at = fromFirst ? ReadFirstRecord(4, nullptr) && FilterLoop(false, nullptr)
                      : RestoreRowOfSlot(last, 2) && ReadNextRecord(nullptr, nullptr, 0) && FilterLoop(false, nullptr);
  while (at) {
    IRowObject* object = ReadRowObject(false, 0);
    if (!object) break;
    const bool found = match(object);
    m_pWindowOwner->ReleaseRowEntry(object, nullptr);
    if (found) {
      FreePosition(saved);
      return 1;
    }
    at = ReadNextRecord(nullptr, nullptr, 0) && FilterLoop(false, nullptr);
  }
  (void)RestorePosition(saved, kRestoreFree, 0);
  return 0;
}

}  // namespace qz
