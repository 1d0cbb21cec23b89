// CListRowSource: the window of buffered records of a browsed file, the row count,
// the adaptive read-ahead and the positioning operations.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>

#include "controls/framework/control/HostCalls.h"
#include "controls/lists/ListRowSource.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/time/Clock.h"
#include "foundation/values/InlineValueArray.h"

namespace qz {
namespace {

// Overflow needs both operands to have the same sign, so the sign of b alone tells which end was
// passed: INT64_MAX plus 1 stays INT64_MAX, INT64_MIN plus -1 stays INT64_MIN.
int64_t AddSaturated(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

// a * b / d for a, b >= 0 and d > 0, at most the largest number.
int64_t MulDivSaturated(int64_t a, int64_t b, int64_t d) {
  int64_t product = 0;
  // Whole-number arithmetic as long as the product fits. The floating-point path after it can lose
  // low digits, but is reached just for products beyond 64 bits.
  if (!__builtin_mul_overflow(a, b, &product)) return product / d;
  const long double exact = static_cast<long double>(a) * static_cast<long double>(b) / static_cast<long double>(d);
  // The limit is tested before the cast, because converting a floating value outside the range of
  // int64_t is undefined.
  return exact >= static_cast<long double>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(exact);
}

// The rows of a first page plus one (the largest int stays the largest int; at
// least 1).
int32_t PageBatch(int32_t rows) {
  // Adding one to the largest int would overflow, hence the early return. 20 rows give 21, 0 gives
  // 1, and a negative count gives 1 as well.
  if (rows == INT_MAX) return INT_MAX;
  return rows < 0 ? 1 : rows + 1;
}

}  // namespace

// Scales the next batch by how long the last one took. A fast batch grows by the number of times
// it would fit into kBatchSlowMs, at least double; a slow one is divided by how many times it
// exceeded that limit, at least by 2. At one and a half times the limit the quotient is 1, so the
// batch is halved; at three and a half times it is divided by 3. Anything between the two limits
// leaves the size alone, and kMinBatch is the floor.
int32_t AdaptBatchSize(int32_t batch, uint32_t elapsed) {
  int64_t size = batch;
  if (elapsed < kBatchFastMs && batch < kBatchGrowthLimit) {
    // An elapsed time of 0 gets a fixed factor, since it cannot be divided by.
    const int64_t factor = elapsed == 0 ? 10 : std::max<int64_t>(2, kBatchSlowMs / elapsed);
    size = std::min<int64_t>(size * factor, INT_MAX);
  } else if (elapsed > kBatchSlowMs) {
    size /= std::max<int64_t>(2, elapsed / kBatchSlowMs);
    if (size <= 0) size = 1;
  }
  return static_cast<int32_t>(std::max<int64_t>(size, kMinBatch));
}

// Row 250 of 1000 gives 250 when ascending and 749 when descending, because a descending browse
// runs through the same scale from the other end. Targets at or past n are held at 999, and an
// unknown or empty count is treated as the end.
int32_t PerMilleOfRow(int64_t target, int64_t n, bool ascending) {
  int64_t p = 999;
  if (n > 0) {
    if (target < 0) target = 0;
    p = std::min<int64_t>(999, MulDivSaturated(target, 1000, n));
  }
  return static_cast<int32_t>(ascending ? p : 999 - p);
}

// ---------------------------------------------------------------------------
// Row count and end

int64_t CListRowSource::GetRowCount(bool exactOnly) {
  if (!m_bOpen || !m_pDataContext) return 0;
  // Browsing in place has no total until the end has been met, so the open-ended count stands in
  // for it. With exactOnly the caller gets the counted or recorded number instead.
  if (BrowsesInPlace() && !exactOnly) return IsCountExact() ? m_nLastRow : kOpenEndedCount;
  if (m_bCounting) return m_nRowsCounted;
  // A negative m_nRecordCount means the number has not been asked for yet. It is kept afterwards,
  // so whatever changes the file has to call ForgetRecordCount.
  if (m_nRecordCount < 0) m_nRecordCount = std::max<int64_t>(0, RecordCount(m_sBoundName.c_str()));
  return m_nRecordCount;
}

int32_t CListRowSource::IsCountExact() {
  if (m_bEndKnown) return 1;
  // A count that reached the end of the file is exact too.
  if (m_bCounting && !m_bCountPending && !BrowsesInPlace()) return 1;
  // A file without records is exact as well. The call back into GetRowCount cannot loop:
  // GetRowCount asks IsCountExact just when browsing in place, and this expression has already
  // ruled that out.
  return !BrowsesInPlace() && !m_bCounting && GetRowCount(false) == 0 ? 1 : 0;
}

void CListRowSource::SetEndKnown(bool known, int64_t row) {
  // The end can be known while its row is not: callers then pass true with -1. Without a known end
  // the row is reset to -1, so no old value is left behind.
  m_bEndKnown = known ? 1 : 0;
  m_nEndRow = known ? row : -1;
}

int32_t CListRowSource::WindowReachesEnd() {
  if (BrowsesInPlace() || m_aWindow.empty()) return 0;
  // While counting runs, GetRowCount is the number counted so far, so the end meant here is the
  // end of the counted rows.
  return RowOfSlot(GetWindowCount() - 1) >= GetRowCount(false) - 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Slots

int32_t CListRowSource::SlotOfRow(int64_t row) const {
  // In copy mode slots and rows have the same numbers. Otherwise the added row has a row number
  // but no slot, so rows behind it lie one slot earlier. With the window starting at row 10 and
  // the added row at 12, row 11 is slot 1, row 12 gives -1 and row 13 is slot 2.
  if (row < 0) return -1;
  if (m_bCopyMode) return row <= INT32_MAX ? static_cast<int32_t>(row) : -1;
  if (row == m_nAddedRow) return -1;
  int64_t slot = row - m_nWindowFirst;
  if (m_nAddedRow != -1 && m_nAddedRow >= m_nWindowFirst && m_nAddedRow < row) --slot;
  return slot >= 0 && slot < GetWindowCount() ? static_cast<int32_t>(slot) : -1;
}

// The inverse of SlotOfRow. The test is <= here because the row computed from the slot does not
// yet allow for the added row: with the window at 10 and the added row at 12, slot 2 first gives
// 12 and then becomes 13.
int64_t CListRowSource::RowOfSlot(int32_t slot) const {
  if (m_bCopyMode) return slot;
  if (slot < 0 || slot >= GetWindowCount()) return -1;
  int64_t row = m_nWindowFirst + slot;
  if (m_nAddedRow != -1 && m_nAddedRow >= m_nWindowFirst && m_nAddedRow <= row) ++row;
  return row;
}

void CListRowSource::ClearWindow() {
  std::vector<CRowRecord*> slots;
  // The slots are moved out first, so the window is already empty while the records are released
  // and stays empty if one of them throws.
  slots.swap(m_aWindow);
  // Every record is released, even after one of them failed to free its parts.
  std::exception_ptr failure;
  for (CRowRecord* record : slots) {
    if (!record) continue;
    try {
      record->Release();
    } catch (...) {
      // The first failure is the one reported, once the loop has gone through the remaining
      // records.
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void CListRowSource::AppendEmpty(int32_t count) {
  for (int32_t i = 0; i < count; ++i) m_aWindow.push_back(nullptr);
}

void CListRowSource::DropLast() {
  if (m_aWindow.empty()) return;
  CRowRecord* record = m_aWindow.back();
  // The slot goes before the record is released, so the window does not hold a pointer to a
  // released record.
  m_aWindow.pop_back();
  if (record) record->Release();
}

// Leaves m_nWindowFirst alone: the slots behind move up by one, and a caller that removes the top
// slot has to adjust the first row itself where the numbering should stay.
void CListRowSource::RemoveSlot(int32_t slot) {
  if (slot < 0 || slot >= GetWindowCount()) return;
  CRowRecord* record = m_aWindow[static_cast<size_t>(slot)];
  m_aWindow.erase(m_aWindow.begin() + slot);
  if (record) record->Release();
}

// The new slot takes over the row number of the old first one, so callers lower m_nWindowFirst
// along with it unless it is already 0 or the window is browsed in place.
void CListRowSource::InsertEmptyAtTop() { m_aWindow.insert(m_aWindow.begin(), nullptr); }

void CListRowSource::TruncateWindow(int32_t count) {
  if (count < 1 || count >= GetWindowCount()) return;
  const CRowRecord* cut = m_aWindow[static_cast<size_t>(count)];
  // Cutting off a filled slot means the window may no longer hold the end it had reached, so the
  // end has to be found again. An empty padding slot says nothing about the end.
  if (cut && cut->m_pRowObject) SetEndKnown(false, -1);
  while (GetWindowCount() > count) DropLast();
}

// ---------------------------------------------------------------------------
// Reading into slots

int32_t CListRowSource::StoreRecord(int32_t slot, IRowObject* object, int32_t flags) {
  // A slot equal to the window's size appends; anything beyond would leave a gap and is refused.
  // The row object is released here because callers pass it straight from ReadRowObject and keep
  // no pointer to it.
  if (slot < 0 || slot > GetWindowCount()) {
    if (object && m_pWindowOwner) m_pWindowOwner->ReleaseRowEntry(object, nullptr);
    return 0;
  }
  // The window's room is made before the record, so that appending it cannot fail
  // once it exists (it would be lost with the row it holds).
  if (slot == GetWindowCount() && m_aWindow.size() == m_aWindow.capacity()) {
    try {
      m_aWindow.reserve(std::max<size_t>(8, m_aWindow.capacity() * 2));
    } catch (...) {
      if (object && m_pWindowOwner) m_pWindowOwner->ReleaseRowEntry(object, nullptr);
      throw;
    }
  }
  CRowRecord* record = NewRecordHere(object);
  if (!record) return 0;
  // Flag 1 marks a record that was read after another one vanished.
  if (flags & 1) record->m_nFlags |= CRowRecord::kReadAfterVanished;
  if (slot < GetWindowCount()) {
    CRowRecord* old = m_aWindow[static_cast<size_t>(slot)];
    // Without flag 4 the element built for the old record is handed on to the new one. The old
    // pointer is cleared so that the two records do not both hold it when the old one is released.
    if (old && !(flags & 4)) {
      record->m_pElement = old->m_pElement;
      old->m_pElement = nullptr;
    }
    // The new record is in its slot before the old one is released, so the slot holds a valid
    // record throughout.
    m_aWindow[static_cast<size_t>(slot)] = record;
    if (old) old->Release();
  } else {
    m_aWindow.push_back(record);
  }
  // The row is worked out after the record is stored: for an appended slot RowOfSlot would have
  // returned -1 before, as the slot did not exist yet.
  NoteKeptRow(record, RowOfSlot(slot));
  if (!(flags & 0x10)) {
    const int64_t row = RowOfSlot(slot);
    // If the current row lies in this slot, it is pointed at the new record, as the old one has
    // just been released. Flag 0x10 or a pending current row of the owner leaves it untouched.
    if (m_oCurrent.IsAt(row) && !(m_pWindowOwner && m_pWindowOwner->HasPendingCurrentRow())) {
      m_oCurrent.Set(row, record);
    }
  }
  return 1;
}

int32_t CListRowSource::StoreRecordAndNotify(int32_t slot, IRowObject* object, int32_t flags) {
  if (!StoreRecord(slot, object, flags)) return 0;
  if (m_pWindowOwner) {
    // An owner with an extra first row counts that one too, so its row numbers are one higher than
    // those of the window.
    const int64_t row = RowOfSlot(slot) + (m_pWindowOwner->ShowsExtraFirstRow() ? 1 : 0);
    // Translates the store flags into those of the notification: flag 4 becomes 128, flag 8
    // becomes 256 and flag 2 becomes 16. A read with flag 4 alone therefore reports 128.
    m_pWindowOwner->RowChanged(row, ((flags >> 2) & 3) * 128 + ((flags & 2) ? 16 : 0));
  }
  return 1;
}

int32_t CListRowSource::ReadAcross(int32_t slot, bool forward) {
  // Reads the neighbour of the record the file stands on, not of the slot: callers must have
  // positioned the file on the adjoining record first. After a successful read the file stands on
  // the new record, so a run of calls needs no further positioning.
  if (!m_pWindowOwner || !m_pClient) return 0;
  const bool variant = FileKind() == 51 && !HasRowFilter();
  int32_t vanished = 0;
  // A negative answer ends the read, 0 means the file itself has to be read, and a positive one
  // goes on without moving the file.
  const int32_t pending = PendingNeighbour(slot, forward);
  if (pending < 0) return 0;
  if (pending == 0) {
    // A read counts as successful when FilterLoop also finds an acceptable record, going on in the
    // same direction.
    const int32_t read = forward ? ReadNextRecord(nullptr, &vanished, variant ? 1 : 0) && FilterLoop(false, nullptr)
                                 : ReadPreviousRecord(variant ? 1 : 0) && FilterLoop(true, nullptr);
    if (!read) return 0;
  }
  // Copy mode adds the record to the client as a new row; the slot number plays no part. The saved
  // position goes along with the row, and is freed here when AddRow refuses it with -1.
  if (m_bCopyMode) {
    CInlineValueArray values(m_nValueCount);
    m_pClient->ReadRecordValues(m_pDataContext, values.Values(), values.Count(), 0);
    const int32_t position = SaveCurrentPosition(true);
    if (m_pClient->AddRow(values.Values(), values.Count(), position, nullptr) == -1) {
      FreePosition(position);
      return 0;
    }
    return 1;
  }
  // A record read after a vanished one keeps empty values: the row is read again
  // when it is shown.
  return StoreRecordAndNotify(slot, ReadRowObject(vanished != 0, 0), vanished ? 1 : 4);
}

int32_t CListRowSource::ReadRowAt(int32_t slot) { return ReadAcross(slot, true); }

int32_t CListRowSource::ReadPreviousRowAt(int32_t slot) { return ReadAcross(slot, false); }

// ---------------------------------------------------------------------------
// The window

void CListRowSource::FillWindow(int32_t count) {
  // Everything about the previous window is reset before the first read, including the end. If
  // there is no first record, the end is then known to be at row 0.
  SetEndKnown(false, -1);
  m_nLastRow = 0;
  ClearWindow();
  m_nWindowFirst = 0;
  m_bRenumbered = 0;
  if (!ReadFirstRecord(0, nullptr) || !FilterLoop(false, nullptr) ||
      !StoreRecordAndNotify(0, ReadRowObject(false, 0), 4)) {
    SetEndKnown(true, 0);
    return;
  }
  m_nLastRow = 1;
  // One record is already stored. In place, count - 1 more complete the page; otherwise count more
  // are read, so the window gets one record beyond it.
  int32_t rest = BrowsesInPlace() ? count - 1 : count;
  while (rest > 0) {
    // Reads in blocks of at most 64: a rest of 100 takes one block of 64 and one of 36. A block
    // that comes back short has met the end, so the loop stops there.
    const int32_t chunk = std::min(rest, 64);
    int32_t moved = 0;
    (void)ExtendWindow(chunk, &moved);
    if (moved < chunk) break;
    rest -= chunk;
  }
}

// A positive count appends records below, a negative one inserts them above, and moved carries the
// same sign. Returns 0 when the full number was read, 1 when there were fewer or the window was
// empty, and 999 when the source is not open.
int32_t CListRowSource::ExtendWindow(int32_t count, int32_t* moved) {
  int32_t read = 0;
  if (moved) *moved = 0;
  if (!m_bOpen) return 999;
  if (m_aWindow.empty() || count == 0) return m_aWindow.empty() ? 1 : 0;
  if (count > 0) {
    const int32_t start = GetWindowCount();
    // Reading goes on from the last record of the window, so the file has to be put on it first.
    if (!RestoreRowOfSlot(start - 1, 2)) return 1;
    for (int32_t i = 0; i < count; ++i) {
      if (!ReadRowAt(start + i)) {
        // The end of the file: the slots read stay.
        const int32_t last = start + i - 1;
        // With 20 slots and a failure at i = 3, last is 22 and the end row becomes m_nExactCount +
        // 23. Without an exact count the end is known but its row is not.
        SetEndKnown(true, m_nExactCount != -1 ? AddSaturated(m_nExactCount, last + 1) : -1);
        break;
      }
      ++read;
    }
    m_nLastRow = std::max(m_nLastRow, AddSaturated(m_nWindowFirst, GetWindowCount()));
  } else {
    // The count is widened before it is negated, because the smallest int has no positive
    // counterpart.
    for (int32_t i = 0; i < -static_cast<int64_t>(count); ++i) {
      // The file is put on the first record while that is still slot 0; after the insertion slot 0
      // is the empty one.
      if (!RestoreRowOfSlot(0, 2)) break;
      InsertEmptyAtTop();
      const bool moveFirst = m_nWindowFirst > 0;
      // The first row is lowered before the read, so that storing and notifying work with the
      // final row number. At row 0 it stays, and the records already held get numbers one higher.
      if (moveFirst) --m_nWindowFirst;
      if (!ReadPreviousRowAt(0)) {
        // Nothing lies before the window: the empty slot and the lowered first row are both taken
        // back.
        RemoveSlot(0);
        if (moveFirst) ++m_nWindowFirst;
        break;
      }
      --read;
    }
  }
  if (moved) *moved = read;
  return read == count ? 0 : 1;
}

int32_t CListRowSource::LoadWindowAt(int64_t row, int64_t* first, int32_t exact) {
  // The file must already stand on the record that row names, since reading starts from there. The
  // window keeps its size and is placed so that row is inside it.
  if (!m_pDataContext || row < 0) return 0;
  // The second round is for browsing in place, when the first one runs into an end that was not
  // known before.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int64_t n = GetRowCount(false);
    const int32_t count = std::max(GetWindowCount(), 1);
    if (BrowsesInPlace() && !IsCountExact()) exact = 1;
    // With exact set, no position is saved and the file stays where the reading leaves it.
    const int32_t saved = exact ? -1 : SaveFilePosition();
    int64_t firstRow = row;
    if (AddSaturated(row, count) > n) {
      // Near the end: read back so that the window ends on the last row.
      const int64_t wanted = std::min(AddSaturated(row, count) - n, row);
      int64_t back = 0;
      while (back < wanted && ReadPreviousRecord(0) && FilterLoop(true, nullptr)) ++back;
      if (back < wanted) {
        // Fewer records before it than the count said: the window starts at the first.
        if (!ReadFirstRecord(4, nullptr) || !FilterLoop(false, nullptr)) {
          (void)RestorePosition(saved, kRestoreFree, 0);
          return 0;
        }
        // The file now stands on the first record, so firstRow has to come out as 0.
        back = row;
      }
      firstRow = row - back;
    }
    ClearWindow();
    m_nWindowFirst = firstRow;
    if (!StoreRecordAndNotify(0, ReadRowObject(false, 0), 4)) {
      (void)RestorePosition(saved, kRestoreFree, 0);
      return 0;
    }
    bool again = false;
    bool failed = false;
    for (int32_t i = 1; i < count; ++i) {
      if (ReadRowAt(i)) continue;
      if (BrowsesInPlace() && !IsCountExact() && attempt == 0) {
        // The end just met is recorded before the retry, so the next round gets a real row count
        // from GetRowCount and can read back from the end.
        SetEndKnown(true, m_nExactCount != -1 ? AddSaturated(m_nExactCount, i + 1) : -1);
        m_nLastRow = AddSaturated(m_nWindowFirst, i);
        again = true;
      } else {
        failed = true;
      }
      break;
    }
    if (again) {
      (void)RestorePosition(saved, kRestoreFree, 0);
      // Reading on has moved the file to the end, so it is put back on the window's first record
      // for the second round to start from.
      if (!RestorePosition(m_aWindow.empty() ? -1 : m_aWindow[0]->m_nPositionId, kRestoreCurrent, 0)) return 0;
      continue;
    }
    (void)RestorePosition(saved, kRestoreFree, 0);
    // The first row is handed out even if the window could not be filled, since the records read
    // so far stay in it.
    if (first) *first = m_nWindowFirst;
    if (failed) return 0;
    return SlotOfRow(row) >= 0 ? 1 : 0;
  }
  return 0;
}

// Moves the window so that it starts at row, keeping its size. If old and new window overlap, just
// the missing records are read; otherwise the window is emptied and the file is positioned anew.
void CListRowSource::ScrollWindow(int64_t row) {
  if (!m_pDataContext || row < 0 || (row == m_nWindowFirst && !m_aWindow.empty())) return;
  const int32_t count = std::max(GetWindowCount(), 1);
  const int64_t distance = row - m_nWindowFirst;
  // The short ways need a record at both ends, because they restore the file from the first or
  // last slot.
  const bool full = !m_aWindow.empty() && m_aWindow.back() && m_aWindow.front();

  if (full && distance > 0 && distance < count) {
    // Overlap downwards: drop the top, read below.
    if (!RestoreRowOfSlot(count - 1, 2)) return;
    for (int64_t step = 0; step < distance; ++step) {
      // One record leaves at the top for each one read below. With the window at 10 and 20 slots,
      // row 15 drops five, reads five and leaves rows 15 to 34. If the file ends earlier, the
      // window stays shorter.
      RemoveSlot(0);
      ++m_nWindowFirst;
      if (!ReadRowAt(GetWindowCount())) break;
    }
    return;
  }
  if (full && distance < 0 && -distance < count) {
    if (!RestoreRowOfSlot(0, 2)) return;
    for (int64_t step = 0; step < -distance; ++step) {
      DropLast();
      InsertEmptyAtTop();
      // Lowered before the read, so the record is stored under its final row number.
      --m_nWindowFirst;
      if (!ReadPreviousRowAt(0)) {
        RemoveSlot(0);
        ++m_nWindowFirst;
        break;
      }
    }
    return;
  }

  // The first record's position is copied before ClearWindow releases that record; the copy is
  // where the relative seek starts.
  const int32_t firstPosition = Slot(0) ? Slot(0)->m_nPositionId : -1;
  int32_t keepFirst = -1;
  (void)CopyPosition(&keepFirst, firstPosition);
  const int64_t oldFirst = m_nWindowFirst;
  ClearWindow();
  bool reached = false;
  int64_t firstRow = row;
  if (row == 0) {
    reached = ReadFirstRecord(4, nullptr) && FilterLoop(false, nullptr);
  } else if (m_bCounting && !m_bCountPending && row == m_nRowsCounted - 1) {
    // When counting is finished, the last row is reached from the end of the file instead of by
    // passing over the records before it.
    reached = ReadLastRecord() && FilterLoop(true, nullptr);
    firstRow = m_nRowsCounted - 1;
  } else {
    // With pending records or no usable position the seek starts at the first record, where row
    // itself is the distance.
    if (!m_lPending.empty() || keepFirst == -1) {
      ClearPending(false);
      reached = ReadFirstRecord(4, nullptr) && FilterLoop(false, nullptr) && SeekRowRelative(row, 0);
    } else {
      // From the window's first record to the row itself.
      reached = RestorePosition(keepFirst, kRestoreCurrent, 0) && SeekRowRelative(row - oldFirst, oldFirst);
      // A failed seek from the old window is tried once more from the start of the file, unless
      // there is an added row.
      if (!reached && m_nAddedRow == -1) {
        reached = ReadFirstRecord(4, nullptr) && FilterLoop(false, nullptr) && SeekRowRelative(row, 0);
      }
    }
    reached = reached && !IsOutNow(m_sBoundName.c_str());
  }
  FreePosition(keepFirst);
  m_nWindowFirst = firstRow;
  if (!reached || !StoreRecordAndNotify(0, ReadRowObject(false, 0), 4)) return;
  for (int32_t slot = 1; slot < count; ++slot) {
    if (!ReadRowAt(slot)) break;
  }
}

// Drops records from the top without reading any, so the window shrinks. From row 10 with 5 slots,
// row 12 drops two; row 30 drops all five and leaves an empty window at 15. The return value is
// the number dropped.
int32_t CListRowSource::ScrollWindowDown(int64_t row) {
  if (m_aWindow.empty()) {
    if (row == 0) m_nWindowFirst = 0;
    return 0;
  }
  int32_t steps = 0;
  while (row > m_nWindowFirst && !m_aWindow.empty()) {
    RemoveSlot(0);
    ++m_nWindowFirst;
    ++steps;
  }
  return steps;
}

int32_t CListRowSource::ResizeWindow(int32_t count, bool pad) {
  if (!m_pDataContext || !m_bOpen) return 1;
  // A count of 0 empties the window, while a negative one is treated as 1 below.
  if (count == 0) {
    ClearWindow();
    return 1;
  }
  count = std::max(count, 1);
  if (count < GetWindowCount()) {
    TruncateWindow(count);
    return 1;
  }
  if (count == GetWindowCount()) return 1;
  const int32_t saved = SaveFilePosition();
  const int64_t n = GetRowCount(false);
  // Growing needs a record in the last slot to read on from. An empty slot there leaves further
  // records unread.
  bool more = !m_aWindow.empty() && Slot(GetWindowCount() - 1) && RestoreRowOfSlot(GetWindowCount() - 1, 2);
  while (more && GetWindowCount() < count) {
    // Outside in-place browsing the known row count is the limit, so no read is attempted beyond
    // the last row.
    const int64_t next = RowOfSlot(GetWindowCount() - 1) + 1;
    more = (BrowsesInPlace() || next < n) && ReadRowAt(GetWindowCount());
  }
  // Padding brings the window to the wanted size with empty slots, so the result is then 1 even if
  // the file had too few records.
  if (pad && GetWindowCount() < count) AppendEmpty(count - GetWindowCount());
  (void)RestorePosition(saved, kRestoreFree, 0);
  return GetWindowCount() < count ? 0 : 1;
}

int32_t CListRowSource::Refill() {
  if (!m_pDataContext) return 0;
  // The size has to be taken before ClearWindow, as it decides how many records are read again
  // from the top.
  const int32_t count = GetWindowCount();
  ClearWindow();
  m_nWindowFirst = 0;
  if (!ReadFirstRecord(4, nullptr) || !FilterLoop(false, nullptr)) return 0;
  if (!StoreRecordAndNotify(0, ReadRowObject(false, 0), 4)) return 0;
  for (int32_t slot = 1; slot < count; ++slot) {
    if (!ReadRowAt(slot)) break;
  }
  return 1;
}

void CListRowSource::ShowLastPage(int32_t count) {
  if (count < 1 || !m_pDataContext) return;
  if (m_bCountPending) {
    // While counting is still going on, the last page is the end of the rows counted so far, not
    // of the file.
    ScrollWindow(std::max<int64_t>(0, m_nRowsCounted - count));
    return;
  }
  ClearWindow();
  // The slots are created empty first because they are filled from the bottom upwards, by number.
  AppendEmpty(count);
  int64_t n = 0;
  if (BrowsesInPlace()) {
    n = IsCountExact() ? m_nLastRow : 0;
  } else {
    n = GetRowCount(false);
  }
  // 100 rows and a page of 20 put the first row at 80. In place with an unknown end n is 0, and
  // the window is numbered from 0.
  m_nWindowFirst = std::max<int64_t>(0, n - count);
  if (!ReadLastRecord() || !FilterLoop(true, nullptr) || !StoreRecordAndNotify(count - 1, ReadRowObject(false, 0), 4)) {
    ClearWindow();
    return;
  }
  int32_t slot = count - 2;
  for (; slot >= 0; --slot) {
    if (!ReadPreviousRowAt(slot)) break;
  }
  // Fewer records than slots: the window starts at the first record.
  if (slot >= 0) {
    // Each removal moves the rest up, so slot 0 is removed repeatedly. With 20 slots and 7
    // records, reading stops at slot 12; the 13 empty slots go and 7 remain.
    for (int32_t i = 0; i <= slot; ++i) RemoveSlot(0);
    m_nWindowFirst = 0;
  }
}

// ---------------------------------------------------------------------------
// Counting

bool CListRowSource::CanCountFast() {
  // Skipping moves through the file without running FilterLoop on the records, so a row filter
  // rules it out. The calling code then reads record by record.
  if (!m_bOpen || m_bCopyMode || m_bProcedureMode || HasRowFilter() || !m_pDataContext) return false;
  if (m_pWindowOwner && m_pWindowOwner->KeepsLastPosition()) return false;
  if (m_pOwner && m_pOwner->GetTypeCode() == kTreeViewTableType) return false;
  if (!m_pDataContext->CanSkip(m_sBoundName.c_str())) return false;
  return !HasSearchValue() || (m_pOwner && (m_pOwner->GetOptionsWord() & kListOptionPrefixSearch));
}

void CListRowSource::SetBatchSize(int32_t rows) {
  // Makes the given rows both the count so far and the size of the next batch. The file must stand
  // on the last record counted, because its position is saved as the place where ContinueCounting
  // goes on.
  m_bCounting = 1;
  m_nRowsCounted = rows;
  m_nBatchSize = rows;
  if (m_bCountingAllowed) {
    FreePosition(m_nCountPos);
    const bool treeView = m_pOwner && m_pOwner->GetTypeCode() == kTreeViewTableType;
    m_nCountPos = SaveCurrentPosition(treeView);
    m_bCountPending = 1;
  }
}

int32_t CListRowSource::StartCounting(int32_t flag, CXError* error) {
  // Both are set before the first record is stored, since GetRowCount answers from them as soon as
  // its owner is notified.
  m_bCounting = 1;
  m_nRowsCounted = 1;
  ClearWindow();
  m_nWindowFirst = 0;
  if (!ReadFirstRecord(flag, error) || !FilterLoop(false, error) ||
      !StoreRecordAndNotify(0, ReadRowObject(false, 0), 4)) {
    m_nRowsCounted = 0;
    // An empty file is a valid result and returns 1; just an error of full severity returns 0.
    return error && error->GetSeverity() == kSeverityError ? 0 : 1;
  }
  if (BrowsesInPlace()) return 1;
  const int32_t page = PageBatch(m_pOwner ? m_pOwner->GetFirstPageRows() : 1);
  m_nBatchSize = page;
  // The loop variable is 64 bits wide because page can be the largest int, which a 32-bit one
  // could not pass. For a first page of 20 rows, page is 21, slots 1 to 21 are read, and 22 rows
  // are counted.
  for (int64_t row = 1; row <= page; ++row) {
    if (!ReadRowAt(static_cast<int32_t>(std::min<int64_t>(row, INT32_MAX)))) {
      // The whole file is in the window: the count is final.
      FreePosition(m_nCountPos);
      m_nCountPos = SaveCurrentPosition(false);
      StopCountingKeep();
      return 1;
    }
    m_nRowsCounted = row + 1;
  }
  if (CanCountFast()) {
    const char16_t* file = m_sBoundName.c_str();
    // Skips a single record to see whether more follow. If it does not move, the rows read so far
    // are the whole file and the count is final.
    const int64_t moved = m_pDataContext->SkipCounted(file, GetItemName(), IsAscending() ? 1 : -1, kReadPlain);
    (void)TakeLastError();
    if (moved != 1) {
      FreePosition(m_nCountPos);
      m_nCountPos = SaveCurrentPosition(false);
      StopCountingKeep();
      return 1;
    }
    ++m_nRowsCounted;
  }
  SetBatchSize(static_cast<int32_t>(std::min<int64_t>(m_nRowsCounted, INT32_MAX)));
  return 1;
}

int32_t CListRowSource::ContinueCounting() {
  // Counts one further batch and returns nonzero while more remain, so it can be called again
  // until it returns 0.
  if (!m_bCountPending) return 0;
  const bool fast = !m_bCopyMode && !HasLinkWalk() && CanCountFast();
  // Reading record by record moves the file: where it stood comes back afterwards. When
  // it stood on the record of the owner's current row, that row's position is put back
  // instead, and nothing needs saving.
  const bool keepsFile = !fast && m_sContentName.empty();
  const int64_t currentRow =
      keepsFile && m_oCurrent.IsSet() && IsRowCurrentRecord(m_oCurrent.m_nRow) ? m_oCurrent.m_nRow : -1;
  // A position is saved just when the current row cannot serve for the way back; otherwise saved
  // stays -1.
  const int32_t saved = keepsFile && currentRow == -1 ? SaveFilePosition() : -1;
  int32_t more = 0;
  if (m_bCopyMode || HasLinkWalk()) {
    more = LoadCopyBatch();
  } else if (fast) {
    more = CountBySkip();
  } else {
    more = CountByReading(m_nBatchSize);
  }
  if (currentRow != -1) {
    (void)RestoreRow(currentRow);
  } else {
    (void)RestorePosition(saved, kRestoreFree, 0);
  }
  return more;
}

int32_t CListRowSource::CountBySkip() {
  const uint32_t start = GetClock().GetTickCount();
  const int32_t from = m_nCountPos;
  // The member is cleared before the position is used, so a failure below does not leave it naming
  // a position that was given back.
  m_nCountPos = -1;
  if (!RestorePosition(from, kRestoreFree, 0)) {
    FreePosition(from);
    m_bCountPending = 0;
    return 0;
  }
  // At least one record is asked for, and a descending browse skips the same number backwards.
  const int32_t batch = std::max(m_nBatchSize, 1);
  const int64_t moved =
      m_pDataContext->SkipCounted(m_sBoundName.c_str(), GetItemName(), IsAscending() ? batch : -batch, kReadPlain);
  (void)TakeLastError();
  if (moved > 0) m_nRowsCounted = AddSaturated(m_nRowsCounted, moved);
  // A move shorter than the batch has met the end. With 100 counted, a batch of 50 and 30 moved,
  // the count ends at 130 and counting is no longer pending.
  if (moved == batch) {
    m_nCountPos = SaveCurrentPosition(false);
    m_nBatchSize = AdaptBatchSize(batch, GetClock().GetTickCount() - start);
    return 1;
  }
  m_bCountPending = 0;
  if (m_pWindowOwner && m_pWindowOwner->KeepsLastPosition()) {
    FreePosition(m_nLastPos);
    m_nLastPos = SaveCurrentPosition(false);
  }
  return 0;
}

int32_t CListRowSource::CountByReading(int32_t count) {
  if (!HasRowFilter()) {
    // The data context may count the records by itself.
    int64_t counted = 0;
    int32_t more = 0;
    const bool itself = m_pDataContext->CountRecords(m_sBoundName.c_str(), GetItemName(), count, &counted, &more);
    (void)TakeLastError();
    if (itself) {
      // This is a total from the data context and replaces the count, where the loop below adds to
      // it.
      m_nRowsCounted = std::max<int64_t>(counted, 0);
      if (more) return 1;
      StopCountingKeep();
      return 0;
    }
  }
  const uint32_t start = GetClock().GetTickCount();
  const int32_t from = m_nCountPos;
  m_nCountPos = -1;
  // Counting by reading goes on from the last record counted. Without that position it cannot
  // continue, so it ends with the rows it has.
  if (from == -1 || !RestorePosition(from, kRestoreFree, 0)) {
    FreePosition(from);
    m_bCountPending = 0;
    return 0;
  }
  const int32_t variant = FileKind() == 51 && !HasRowFilter() ? 1 : 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadNextRecord(nullptr, nullptr, variant) || !FilterLoop(false, nullptr)) {
      m_bCountPending = 0;
      // The read ran off the end: the last position is the last record counted.
      if (m_pWindowOwner && m_pWindowOwner->KeepsLastPosition() && ReadPreviousRecord(variant) &&
          FilterLoop(true, nullptr)) {
        FreePosition(m_nLastPos);
        m_nLastPos = SaveCurrentPosition(false);
      }
      return 0;
    }
    m_nRowsCounted = AddSaturated(m_nRowsCounted, 1);
  }
  m_nCountPos = SaveCurrentPosition(false);
  // The measured time includes positioning, and the new size applies to the next batch.
  m_nBatchSize = AdaptBatchSize(count, GetClock().GetTickCount() - start);
  return 1;
}

int32_t CListRowSource::LoadCopyBatch() {
  if (HasLinkWalk()) {
    // A tree-view table's levels go on where the last batch paused.
    FreePosition(m_nCountPos);
    m_nCountPos = -1;
    CXError error;
    // The linked tree keeps its own place between batches, which is why the count position is
    // freed before this call.
    const int32_t more = ContinueLinkedTree(std::max(m_nBatchSize, 1), &error);
    if (!more) m_bCountPending = 0;
    return more;
  }
  const uint32_t start = GetClock().GetTickCount();
  const int32_t from = m_nCountPos;
  m_nCountPos = -1;
  if (from == -1 || !RestorePosition(from, kRestoreFree, 0) || !m_pClient) {
    FreePosition(from);
    m_bCountPending = 0;
    return 0;
  }
  const int64_t most = m_pClient->GetMaxRows();
  const int32_t batch = std::max(m_nBatchSize, 1);
  for (int32_t i = 0; i < batch; ++i) {
    if (!ReadNextRecord(nullptr, nullptr, 0) || !FilterLoop(false, nullptr)) {
      m_bCountPending = 0;  // the end of the file
      return 0;
    }
    CInlineValueArray values(m_nValueCount);
    m_pClient->ReadRecordValues(m_pDataContext, values.Values(), values.Count(), 0);
    const int32_t position = SaveCurrentPosition(true);
    const int64_t row = m_pClient->AddRow(values.Values(), values.Count(), position, nullptr);
    if (row == -1) {
      FreePosition(position);
      m_bCountPending = 0;
      return 0;
    }
    m_nRowsCounted = AddSaturated(m_nRowsCounted, 1);
    // Tested after adding, so a file with exactly the maximum number of rows gives no message.
    // With a maximum of 1000, the 1001st row is added, deleted again and the count set back to
    // 1000.
    if (m_nRowsCounted > most) {
      // Beyond the maximum: the row just added goes again and the load ends there.
      if (m_pOwner) m_pOwner->DeleteMemoryRow(row);
      m_nRowsCounted = most;
      m_bCountPending = 0;
      CXError local;
      ReportRowLimit(&local, most);
      // The message goes to one receiver: the window owner if there is one, else the owner.
      if (!(m_pOwner && m_pOwner->IsPageFlag3())) {
        if (m_pWindowOwner) {
          m_pWindowOwner->SendTextToRequest(local.GetMessage());
        } else if (m_pOwner) {
          m_pOwner->SendTextToRequest(local.GetMessage());
        }
      }
      return 0;
    }
  }
  m_nCountPos = SaveCurrentPosition(false);
  m_nBatchSize = AdaptBatchSize(batch, GetClock().GetTickCount() - start);
  return 1;
}

// Ends the counting but leaves m_bCounting and m_nRowsCounted set, so that IsCountExact and
// GetRowCount then report the count as final.
void CListRowSource::StopCountingKeep() {
  if (m_pWindowOwner && m_pWindowOwner->KeepsLastPosition() && m_nCountPos != -1) {
    FreePosition(m_nLastPos);
    // The position changes hands here and is not freed. Clearing m_nCountPos below keeps it from
    // being given back twice.
    m_nLastPos = m_nCountPos;
  } else {
    FreePosition(m_nCountPos);
  }
  m_nCountPos = -1;
  m_bCountPending = 0;
}

void CListRowSource::StopCounting() {
  StopCountingKeep();
  m_bCounting = 0;
  m_nRowsCounted = 0;
  // Freed after StopCountingKeep, because that call may just have moved the count position into
  // m_nLastPos.
  FreePosition(m_nLastPos);
  m_nLastPos = -1;
}

// ---------------------------------------------------------------------------
// Positioning

int32_t CListRowSource::CountBefore() {
  const char16_t* file = m_sBoundName.c_str();
  // The number of records before the current one is also its zero-based row. -1 means the file
  // stands on no record.
  if (IsOutNow(file)) return -1;
  const int32_t saved = SaveFilePosition();
  const int32_t variant = FileKind() == 51 ? 1 : 0;
  int32_t count = 0;
  while (count < INT32_MAX && ReadPreviousRecord(variant) && FilterLoop(true, nullptr)) ++count;
  // The row comes from counting, not from a per-mille estimate, so the mark is taken off.
  m_bPerMilleSeek = 0;
  (void)RestorePosition(saved, kRestoreFree, 0);
  return count;
}

int64_t CListRowSource::RowOfCurrentRecord(const char16_t* item, int32_t flags, int32_t* exact) {
  // Set to 1 when the row was found by counting and left at 0 when it is an estimate.
  if (exact) *exact = 0;
  if (!m_pDataContext) return -1;
  const char16_t* file = m_sBoundName.c_str();
  int64_t n = GetRowCount(false);
  if (m_bCounting && !IsCountExact() && m_bCountPending) {
    // Rows counted so far are just a part of the file, so the estimate needs the record count of
    // the whole file.
    n = m_nRecordCount >= 0 ? m_nRecordCount : (m_nRecordCount = RecordCount(file));
  }
  if (n <= 0) return -1;
  if (item && *item) m_pDataContext->SetBrowseItem(file, item);
  if (!(flags & 2)) m_pDataContext->SetBrowseItem(file, GetItemName());

  // The per-mille place refers to the whole file and says nothing about a restricted set of
  // records, so these cases count backwards.
  if (HasSearchValue() || IsFileFiltered() || HasRowFilter() || m_bProcedureMode || n == kOpenEndedCount) {
    if (exact) *exact = 1;
    return CountBefore();
  }
  const int32_t answer = m_pDataContext->PerMilleOfCurrent(file, GetItemName(), kPerMilleOptions);
  // Without a usable answer, a file of fewer than 100 rows is still counted; for a larger one the
  // row stays unknown.
  if (answer < 1 || answer > 1000) {
    if (n >= 100) return -1;
    if (exact) *exact = 1;
    return CountBefore();
  }
  int64_t p = answer - 1;
  if (!IsAscending()) p = 999 - p;
  // The scale 0 to 999 is spread over rows 0 to n - 1. An answer of 501 gives p = 500, and with
  // 10000 rows the estimate is 500 * 9999 / 999 = 5004.
  const int64_t estimate = std::min<int64_t>(MulDivSaturated(p, n - 1, 999), n - 1);
  m_bPerMilleSeek = 1;
  // Close to the start, counting the few records before is cheap and gives the true row.
  if (estimate < 100) {
    if (exact) *exact = 1;
    return CountBefore();
  }
  const int64_t left = MulDivSaturated(999 - p, n - 1, 999);
  if (p >= 999 || (left < 2 * static_cast<int64_t>(GetWindowCount()) && IsCountExact()) || (flags & 0x1000)) {
    // Near the end: counted from there.
    const int32_t saved = SaveFilePosition();
    int64_t after = 0;
    while (ReadNextRecord(nullptr, nullptr, 0) && FilterLoop(false, nullptr)) ++after;
    (void)RestorePosition(saved, kRestoreFree, 0);
    m_bPerMilleSeek = 0;
    if (exact) *exact = 1;
    // With 1000 rows and 4 records after this one, the row is 995. The result depends on n being
    // the real total.
    return std::max<int64_t>(0, n - after - 1);
  }
  return estimate;
}

// Moves the file by delta rows from where it stands. base is the row number of that starting
// record and matters just for the per-mille jump, which needs an absolute target.
int32_t CListRowSource::SeekRowRelative(int64_t delta, int64_t base) {
  if (delta == 0) return 1;
  if (!m_pDataContext) return 0;
  ClearPending(false);
  const int64_t n = GetRowCount(false);
  const int64_t size = delta < 0 ? (delta == INT64_MIN ? INT64_MAX : -delta) : delta;
  // |delta / n| < 0.001, without the product passing the largest number.
  const bool small = size <= INT64_MAX / 1000 && size * 1000 < n;
  // Moves under a thousandth of the file are finer than the per-mille scale, so they are made
  // record by record. With 50000 rows, 49 is below that and 50 is not. Small files and unfinished
  // counts are skipped through too.
  if (small || m_bCountPending || n <= kPerMilleMinRows) {
    return delta > 0 ? SkipForward(delta) : SkipBackward(size);
  }
  int64_t target = AddSaturated(base, delta);
  if (target < 0) target = 0;
  const int32_t p = PerMilleOfRow(target, n, IsAscending());
  const char16_t* file = m_sBoundName.c_str();
  (void)m_pDataContext->SeekPerMille(file, GetItemName(), p + 1, kPerMilleOptions);
  (void)TakeLastError();
  // Marks that the place was reached by per mille and is therefore approximate.
  m_bPerMilleSeek = 1;
  return IsOutNow(file) ? 0 : 1;
}

int64_t CListRowSource::SeekValue(const CValue& value, const char16_t* item, int32_t flags, int64_t* first) {
  if (m_bProcedureMode || !m_pDataContext) return -1;
  ClearPending(false);
  const bool exactPlace = (flags & 0x100) != 0;
  // The exact-place flag is taken out first, so that the mode can be compared as a plain number.
  const int32_t mode = flags & ~0x100;
  const char16_t* file = m_sBoundName.c_str();
  if (!item || !*item) item = GetItemName();
  bool found = false;
  if (mode == 1 || mode == 129) {
    found = m_pDataContext->SeekFirst(file, item, value, mode == 1 ? kReadFlag8192 : 0) &&
            m_pDataContext->IsFound(file) && !IsOutNow(file);
  } else {
    const int32_t sought = m_pDataContext->SeekFirst(file, item, value, kTokenSeekOptions);
    found = sought && (IsRangeItemType(m_pDataContext, file, item) ? !IsOutNow(file) : m_pDataContext->IsFound(file));
  }
  (void)TakeLastError();
  // Mode 2 accepts whatever record the seek stopped at, even without a match.
  if (mode == 2) found = !IsOutNow(file);
  // The filter may move on to a later record, so the record found need not be the first match of
  // the seek.
  if (found && HasRowFilter()) found = FilterLoop(false, nullptr) != 0;
  if (!found) return -1;
  // Mode 129 just asks whether the value exists: the 1 returned is no row number, and neither
  // window nor count is touched.
  if (mode == 129) return 1;
  ForgetRecordCount();

  if (m_bCopyMode) {
    const int32_t here = SaveCurrentPosition(true);
    int64_t match = -1;
    const int64_t rows = m_pWindowOwner ? m_pWindowOwner->GetOwnerRowCount() : 0;
    // In copy mode the row is found by comparing the saved position of each row with the present
    // one. A record that has no loaded row gives -1.
    for (int64_t r = 0; r < rows && match < 0; ++r) {
      int32_t position = -1;
      if (m_pClient->GetRowPosition(r, &position) == kRowWithPosition && SamePosition(position, here)) match = r;
    }
    FreePosition(here);
    return match;
  }

  int32_t exact = 0;
  const char16_t* browse = GetItemName();
  const bool byBrowse = browse && std::u16string_view(item) == std::u16string_view(browse);
  const int64_t row = RowOfCurrentRecord(item, byBrowse ? 2 : 0, &exact);
  if (row < 0) return -1;
  if ((exactPlace || (m_bCounting && !IsCountExact())) && row >= m_nRowsCounted && m_bCounting) {
    // The counted rows reach the row found; counting goes on from it.
    const int32_t saved = SaveFilePosition();
    // With 40 rows counted and the value at row 250, the count becomes 251 and about one page more
    // is counted from there. The file stands on the found record, so its position is the right one
    // to go on from.
    m_nRowsCounted = row + 1;
    FreePosition(m_nCountPos);
    m_nCountPos = SaveCurrentPosition(false);
    m_bCountPending = 1;
    const int32_t page = m_pOwner ? m_pOwner->GetFirstPageRows() : 1;
    (void)CountByReading(page > 0 ? page : 1);
    if (m_pOwner) m_pOwner->UpdateRowCountDisplay();
    (void)RestorePosition(saved, kRestoreFree, 0);
  }
  // Needs the file on the found record, which is why the position was restored after counting.
  if (!LoadWindowAt(row, first, exact)) {
    if (m_pOwner) m_pOwner->UpdateRowCountDisplay();
    return -1;
  }
  return row;
}

int32_t CListRowSource::DeleteRecordAtRow(int64_t row, bool alreadyDeleted, int32_t* refilled, CXError* error) {
  if (refilled) *refilled = 0;
  if (!m_pDataContext) {
    if (error) error->SetError(errors::kErrNoDataContext);
    return 0;
  }
  if (!m_bCopyMode && !RecordOfRow(row, false)) {
    if (error) error->SetError(errors::kErrRowWithoutRecord, row + 1, m_pClient ? m_pClient->GetControlName() : u"");
    return 0;
  }
  // With alreadyDeleted the record itself is left alone and just the counts and the window are
  // brought up to date.
  if (!alreadyDeleted) {
    const char16_t* file = m_sBoundName.c_str();
    if (!RestoreRow(row) || !m_pClient || !m_pClient->DeleteRecord(m_pDataContext, file)) {
      CopyContextError(error);
      return 0;
    }
  }
  ForgetRecordCount();
  if (m_bCopyMode) return 1;
  // Rows that referred to the deleted record are reset, so they do not keep pointing at it.
  if (m_oCurrent.IsAt(row)) m_oCurrent.Reset();
  if (m_oSecond.IsAt(row)) m_oSecond.Reset();
  if (m_nEndRow > 0) --m_nEndRow;
  if (m_bCounting && m_nRowsCounted > 0) --m_nRowsCounted;
  const int32_t slot = SlotOfRow(row);
  if (slot < 0) return 1;

  RemoveSlot(slot);
  // The window keeps its size for now: an empty slot at the end takes the place of the removed
  // one.
  AppendEmpty(1);
  const int32_t count = GetWindowCount();
  // Nothing can follow when the window ends with the last row, and with fewer than two slots there
  // is no record left to read on from.
  bool moveUp = WindowReachesEnd() || count < 2;
  if (!moveUp) {
    // The record after the window moves into its last slot.
    moveUp = !RestoreRowOfSlot(count - 2, 2) || !ReadRowAt(count - 1);
  }
  if (moveUp) {
    // The window moves up by one record instead.
    DropLast();
    if (BrowsesInPlace()) {
      InsertEmptyAtTop();
      if (RestoreRowOfSlot(1, 2) && ReadPreviousRowAt(0)) {
        if (refilled) *refilled = 1;
      } else {
        RemoveSlot(0);
        DropLast();
      }
    } else if (m_nWindowFirst > 0) {
      InsertEmptyAtTop();
      // Of rows 80 to 99 out of 100, deleting row 85 leaves 99 rows; the window then takes in row
      // 79 at the top and ends with row 98.
      --m_nWindowFirst;
      if (RestoreRowOfSlot(1, 2) && ReadPreviousRowAt(0)) {
        if (refilled) *refilled = 1;
      } else {
        // No record could be read above, so slot and first row are put back and the window stays
        // one shorter.
        RemoveSlot(0);
        ++m_nWindowFirst;
      }
    }
  }
  return 1;
}

}  // namespace qz
