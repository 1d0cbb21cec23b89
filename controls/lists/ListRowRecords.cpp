// CListRowSource: row records, the current and second positions, marks, pending
// entries and position tokens.
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "controls/lists/ListRowSource.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/values/InlineValueArray.h"
#include "foundation/values/RowPositionToken.h"
#include "foundation/values/ValueListEnumerator.h"

namespace qz {
namespace {

// An item of the bound file as a token keeps it: released through the token, read
// as the single sub-value of a value list for the key digest.
class CTokenItem final : public IRowTokenObject, public IValueListItem {
 public:
  CTokenItem(IHostDataItem* item, const char16_t* name) : m_pItem(item), m_sName(name ? name : u"") {}
  void Release() override {
    m_pItem->Release();
    delete this;
  }
  // Reads the item afresh from whatever record the file stands on, so a digest depends on the
  // file's position at that moment. A failed read gives an empty value in place of an old one left
  // in `out`.
  void GetSubValue(int32_t /*index*/, CValue& out) override {
    if (!m_pItem->Read(out, 1, 0)) out.Clear();
  }
  int32_t GetSubValueCount() override { return 1; }
  bool Read(CValue& out) { return m_pItem->Read(out, 1, 0); }
  const char16_t* Name() const { return m_sName.c_str(); }

 private:
  ~CTokenItem() = default;
  IHostDataItem* m_pItem;
  std::u16string m_sName;
};

CTokenItem* TokenItem(IRowTokenObject* object) { return dynamic_cast<CTokenItem*>(object); }

}  // namespace

// ---------------------------------------------------------------------------
// Records

void CListRowSource::ReleaseRecordParts(CRowRecord& record) {
  // The fields are emptied before anything is called, so a second call on the same record finds
  // nothing left to free.
  const int32_t position = record.m_nPositionId;
  record.m_nPositionId = -1;
  IRowObject* object = record.m_pRowObject;
  IHostContentElement* element = record.m_pElement;
  record.m_pRowObject = nullptr;
  record.m_pElement = nullptr;
  // The row's entry goes even when freeing its position fails.
  const auto releaseEntry = [&] {
    if (m_pWindowOwner) {
      m_pWindowOwner->ReleaseRowEntry(object, element);
    } else {
      delete object;
      if (element) element->Release();
    }
  };
  try {
    FreePosition(position);
  } catch (...) {
    releaseEntry();
    throw;
  }
  releaseEntry();
}

void CListRowSource::ReleaseRecords() {
  ClearWindow();
  m_oCurrent.Reset();
  m_oSecond.Reset();
  m_aMarks.Clear();
  m_aKept.Clear();
  ClearPending(true);
}

// Makes the record for the row the file stands on and takes over `object`. The caller gets one
// reference to release, whether the record is new or one already held.
CRowRecord* CListRowSource::NewRecordHere(IRowObject* object) {
  const int32_t position = SaveCurrentPosition(true);
  if (position == -1) {
    if (object && m_pWindowOwner) m_pWindowOwner->ReleaseRowEntry(object, nullptr);
    return nullptr;
  }
  // A record still held by a mark or kept for the owner is the same row again: it
  // comes back with what the owner put on it (its flags, its edited cells), and the
  // values just read go.
  if (CRowRecord* held = HeldRecordAt(position)) {
    FreePosition(position);
    if (object && m_pWindowOwner) m_pWindowOwner->ReleaseRowEntry(object, nullptr);
    held->AddRef();
    return held;
  }
  return new CRowRecord(this, position, object);
}

// Compares positions, not row numbers, because a kept row may have lost its number. Entries
// without values or without a position are passed over. The pointer comes without a reference,
// hence the AddRef in NewRecordHere.
CRowRecord* CListRowSource::HeldRecordAt(int32_t position) {
  for (CRowPositionArray* array : {&m_aKept, &m_aMarks}) {
    for (int32_t i = 0; i < array->Count(); ++i) {
      CRowRecord* record = array->At(i).m_pRecord;
      if (record && record->m_pRowObject && record->m_nPositionId != -1 &&
          SamePosition(record->m_nPositionId, position)) {
        return record;
      }
    }
  }
  return nullptr;
}

// Answers 1 when the row is kept or let go as asked, and 0 when there is no record with values to
// keep. A row already kept under an older number just gets the new one: a record kept at row 4 and
// now found at row 7 stays one entry, at 7.
int32_t CListRowSource::KeepRow(int64_t row, bool keep) {
  // The row's record decides (a kept row's number may not be known yet).
  CRowRecord* record = RecordOfRow(row, false);
  int32_t index = -1;
  for (int32_t i = 0; i < m_aKept.Count() && index < 0; ++i) {
    if (record && m_aKept.At(i).m_pRecord == record) index = i;
  }
  if (index < 0) index = m_aKept.IndexOf(row);
  if (!keep) {
    m_aKept.RemoveAt(index);
    return 1;
  }
  if (index >= 0) {
    m_aKept.At(index).m_nRow = row;
    return 1;
  }
  if (!record || !record->m_pRowObject) return 0;
  m_aKept.Add(row, record);
  return 1;
}

// Called when a record is known to stand at `row`. If record A is kept with number -1 and turns up
// at row 12, its entry becomes 12; an entry of another record that claimed 12 goes back to -1.
void CListRowSource::NoteKeptRow(const CRowRecord* record, int64_t row) {
  if (!record || row < 0) return;
  for (int32_t i = 0; i < m_aKept.Count(); ++i) {
    CRowPosition& kept = m_aKept.At(i);
    if (kept.m_pRecord == record) {
      kept.m_nRow = row;
    } else if (kept.IsAt(row)) {
      // Another record stands at that row now: its own row is not known.
      kept.m_nRow = -1;
    }
  }
}

// Sets the kept records aside so that they survive the release of the window. Each entry takes a
// copy of the position, since the record frees its own when it goes, and the row object itself,
// which is why the record's pointer is cleared.
void CListRowSource::CarryKeptRecords() {
  DropCarriedRecords();
  if (!m_pDataContext) return;
  for (int32_t i = 0; i < m_aKept.Count(); ++i) {
    CRowRecord* record = m_aKept.At(i).m_pRecord;
    if (!record || !record->m_pRowObject || record->m_nPositionId == -1) continue;
    int32_t copy = -1;
    if (!CopyPosition(&copy, record->m_nPositionId) || copy == -1) continue;
    try {
      m_aCarried.push_back({copy, record->m_pRowObject});
    } catch (const std::bad_alloc&) {
      FreePosition(copy);
      break;
    }
    // The row object goes with the carried record; the record itself goes with the
    // window.
    record->m_pRowObject = nullptr;
  }
  m_pCarriedContext = m_pDataContext;
  m_sCarriedName = m_sBoundName;
  m_aKept.Clear();
}

// Turns the carried entries back into kept records, with row -1 until NoteKeptRow learns where
// they stand. This happens only when context and file are the same as when the entries were set
// aside.
void CListRowSource::AdoptCarriedRecords() {
  if (m_aCarried.empty()) return;
  // Records of another file (or context) mean nothing to this one.
  if (m_pDataContext != m_pCarriedContext || m_sBoundName != m_sCarriedName) {
    DropCarriedRecords();
    return;
  }
  std::vector<CCarriedRecord> carried;
  carried.swap(m_aCarried);
  for (size_t i = 0; i < carried.size(); ++i) {
    auto* record = new (std::nothrow) CRowRecord(this, carried[i].nPosition, carried[i].pObject);
    if (!record) {
      // The entries from i on have no record yet, so they go back to the list to be released with
      // it; those before i are already kept.
      m_aCarried.assign(carried.begin() + static_cast<std::ptrdiff_t>(i), carried.end());
      DropCarriedRecords();
      return;
    }
    m_aKept.Add(-1, record);
    record->Release();
  }
  m_pCarriedContext = nullptr;
}

void CListRowSource::DropCarriedRecords() {
  std::vector<CCarriedRecord> carried;
  carried.swap(m_aCarried);
  for (const CCarriedRecord& entry : carried) {
    if (m_pWindowOwner) {
      m_pWindowOwner->ReleaseRowEntry(entry.pObject, nullptr);
    } else {
      delete entry.pObject;
    }
    // A position belongs to the context that saved it, which may no longer be m_pDataContext.
    if (m_pCarriedContext) m_pCarriedContext->FreePosition(entry.nPosition);
  }
  m_pCarriedContext = nullptr;
  m_sCarriedName.clear();
}

// Reads the values of the file's present record into a new row object for the caller, so the file
// has to be positioned first. With `empty` nothing is read, and the object is made from untouched
// values.
IRowObject* CListRowSource::ReadRowObject(bool empty, int32_t flags) {
  if (!m_pWindowOwner || !m_pClient) return nullptr;
  CInlineValueArray values(m_nValueCount);
  if (!empty) m_pClient->ReadRecordValues(m_pDataContext, values.Values(), values.Count(), flags);
  return m_pWindowOwner->MakeRowObject(values.Values(), values.Count());
}

// Looks for the record of a row in the window, then among the current and second positions, the
// marks and the kept rows. The current position comes before the window unless the owner has a
// pending current row or `windowOnly` is set. The record is lent, without a reference, and in copy
// mode there is none.
CRowRecord* CListRowSource::RecordOfRow(int64_t row, bool windowOnly) {
  if (m_bCopyMode || !m_bOpen) return nullptr;
  const bool pendingCurrent = m_pWindowOwner && m_pWindowOwner->HasPendingCurrentRow();
  if (!windowOnly && m_oCurrent.IsAt(row) && !pendingCurrent && m_oCurrent.m_pRecord) return m_oCurrent.m_pRecord;
  const int32_t slot = SlotOfRow(row);
  if (slot >= 0 && m_aWindow[static_cast<size_t>(slot)]) return m_aWindow[static_cast<size_t>(slot)];
  if (windowOnly) return nullptr;
  if (m_oCurrent.IsAt(row) && m_oCurrent.m_pRecord) return m_oCurrent.m_pRecord;
  if (m_oSecond.IsAt(row) && m_oSecond.m_pRecord) return m_oSecond.m_pRecord;
  CRowRecord* record = nullptr;
  if (m_aMarks.FindRecord(row, &record) && record) return record;
  if (m_aKept.FindRecord(row, &record) && record) return record;
  return nullptr;
}

// -1 means no position: the row is not held, or the memory row of copy mode has none. The id still
// belongs to the record or the client, so CopyPosition is needed to keep it.
int32_t CListRowSource::PositionIdOfRow(int64_t row, bool windowOnly) {
  if (m_bCopyMode) {
    int32_t position = -1;
    return m_pClient && m_pClient->GetRowPosition(row, &position) == kRowWithPosition ? position : -1;
  }
  const CRowRecord* record = RecordOfRow(row, windowOnly);
  return record ? record->m_nPositionId : -1;
}

int64_t CListRowSource::RecordNumberOfRow(int64_t row) {
  const int32_t position = PositionIdOfRow(row, false);
  if (position == -1 || !m_pDataContext) return 0;
  return m_pDataContext->PositionRecordNumber(position);
}

int64_t CListRowSource::RecordNumberOfCounting() {
  const int32_t position = m_nCountPos != -1 ? m_nCountPos : m_nLastPos;
  if (position == -1 || !m_pDataContext) return -1;
  return m_pDataContext->PositionRecordNumber(position);
}

// Compares record numbers when the context knows the current one. If it answers 0, a position is
// saved for the file's present place and compared instead, then freed again.
int32_t CListRowSource::IsRowCurrentRecord(int64_t row) {
  const int64_t number = RecordNumberOfRow(row);
  if (number == 0 || number == -1 || !m_pDataContext) return 0;
  const int64_t current = m_pDataContext->CurrentRecordNumber(m_sBoundName.c_str());
  if (current != 0) return current == number ? 1 : 0;
  const int32_t fresh = SaveCurrentPosition(true);
  const int32_t same = SamePosition(PositionIdOfRow(row, false), fresh);
  FreePosition(fresh);
  return same ? 1 : 0;
}

// Moves the file to the record of the row and leaves it there. Unlike in RecordOfRow, the current
// position wins even while the owner has a pending current row.
int32_t CListRowSource::RestoreRow(int64_t row) {
  if (m_bCopyMode) {
    const int32_t position = PositionIdOfRow(row, false);
    return position != -1 && RestorePosition(position, kRestoreCurrent, 0) ? 1 : 0;
  }
  CRowRecord* record = nullptr;
  if (m_oCurrent.IsAt(row) && m_oCurrent.m_pRecord) {
    record = m_oCurrent.m_pRecord;
  } else if (const int32_t slot = SlotOfRow(row); slot >= 0 && m_aWindow[static_cast<size_t>(slot)]) {
    record = m_aWindow[static_cast<size_t>(slot)];
  } else if (m_oSecond.IsAt(row) && m_oSecond.m_pRecord) {
    record = m_oSecond.m_pRecord;
  } else if (!m_aMarks.FindRecord(row, &record)) {
    (void)m_aKept.FindRecord(row, &record);
  }
  if (!record || record->m_nPositionId == -1) return 0;
  return RestorePosition(record->m_nPositionId, kRestoreCurrent, 0);
}

// Flag 2 insists on the window's own record; without it a current record of the same row is taken
// instead. In copy mode the slot is the memory row's number, and flag 0x10 tells the owner that
// the row changed.
int32_t CListRowSource::RestoreRowOfSlot(int32_t slot, int32_t flags) {
  const int32_t mode = kRestoreCurrent | ((flags & 0x8000) ? 1 : 0);
  const int32_t restoreFlags = ((flags & 4) ? kRestoreIfValid : 0) | ((flags & 0x4000) ? kRestoreWithoutBrowse : 0);
  if (m_bCopyMode) {
    int32_t position = -1;
    if (!m_pClient || m_pClient->GetRowPosition(slot, &position) != kRowWithPosition) return 0;
    const int32_t restored = RestorePosition(position, mode, restoreFlags);
    if (restored && (flags & 0x10) && m_pWindowOwner) m_pWindowOwner->RowChanged(slot, 0);
    return restored;
  }
  const CRowRecord* record = Slot(slot);
  const int64_t row = RowOfSlot(slot);
  if (!(flags & 2) && m_oCurrent.IsAt(row) && m_oCurrent.m_pRecord) record = m_oCurrent.m_pRecord;
  if (!record || record->m_nPositionId == -1) return 0;
  return RestorePosition(record->m_nPositionId, mode, restoreFlags);
}

// Walks the owner's rows from the top and compares positions, so the cost grows with their number.
// Rows without a held record are passed over, so a record that no window slot, mark or other
// holder has is not found.
int64_t CListRowSource::FindRowOfPosition(int32_t position) {
  if (position == -1 || !m_pWindowOwner) return -1;
  const int64_t rows = m_pWindowOwner->GetOwnerRowCount();
  for (int64_t row = 0; row < rows; ++row) {
    const int32_t id = PositionIdOfRow(row, false);
    if (id != -1 && SamePosition(id, position)) return row;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Current and second positions

int32_t CListRowSource::SelectRowRecord(int64_t row, int32_t flags) {
  if (m_oCurrent.IsAt(row) && !(flags & 2)) return 1;
  m_oCurrent.Reset();
  if (row < 0 || row == m_nAddedRow) return 1;
  // Without flag 1 the row is read again, with the flags recoded for ReloadRowRecord: 0x10 becomes
  // 2, and 0x100 adds 20, that is 4 and 0x10. So 0x110 gives 22. With flag 1 the file is only
  // moved to the row, and with 1 and 8 together it is taken to stand there already.
  if (!(flags & 1)) {
    if (!ReloadRowRecord(row, ((flags >> 3) & 2) + ((flags & 0x100) ? 20 : 0))) return 0;
  } else if (!(flags & 8)) {
    if (!RestoreRow(row)) return 0;
  }
  if (m_bCopyMode || BrowsesInPlace()) return 1;
  if (CRowRecord* record = Slot(SlotOfRow(row))) {
    m_oCurrent.Set(row, record);
  } else {
    CRowRecord* made = NewRecordHere(ReadRowObject(false, 0));
    if (!made) return 0;
    m_oCurrent.Take(row, made);
  }
  return 1;
}

// Reads a row again from its record and stores it in its slot. A row outside the window is only
// positioned on, and only if it is kept. Without flag 8 a row whose values match what the owner
// has is not stored again, which spares a notification.
int32_t CListRowSource::ReloadRowRecord(int64_t row, int32_t flags) {
  const int32_t slot = m_bCopyMode ? static_cast<int32_t>(row) : SlotOfRow(row);
  if (!m_bCopyMode && slot < 0) return m_aKept.IndexOf(row) >= 0 ? RestoreRow(row) : 0;
  const int32_t slotFlags = 0x15 | ((flags & 4) ? 8 : 0) | ((flags & 1) ? 0x4000 : 0) | ((flags & 0x10) ? 0x8000 : 0);
  if (!RestoreRowOfSlot(slot, slotFlags)) return 0;
  const char16_t* file = m_sBoundName.c_str();
  if ((flags & 1) && (IsOutNow(file) || m_pDataContext->RecordState(file) == 4)) return 0;
  if (m_bCopyMode) {
    // The memory row takes the values again; it keeps its position.
    CInlineValueArray values(m_nValueCount);
    m_pClient->ReadRecordValues(m_pDataContext, values.Values(), values.Count(), flags & 0x20);
    int32_t position = -1;
    (void)m_pClient->GetRowPosition(row, &position);
    return m_pClient->SetRow(row, values.Values(), values.Count(), position, nullptr);
  }
  IRowObject* object = ReadRowObject(false, flags & 0x20);
  if (!object) return 0;
  if (!(flags & 8) && m_pWindowOwner->RowMatchesValues(row, object)) {
    m_pWindowOwner->ReleaseRowEntry(object, nullptr);
    return 1;
  }
  return StoreRecordAndNotify(slot, object, (flags & 2) | 8);
}

// Brings a row into m_oSecond and leaves the file on it, by a short way where there is one: its
// mark, up to 9 steps from the second position, or one step past the window; otherwise it counts
// from the first record. With the second position at 40, row 37 has distance -3 and takes three
// steps back.
int32_t CListRowSource::LoadRecordOfRow(int64_t row) {
  if (!m_pDataContext || row < 0) return 0;
  CRowRecord* marked = nullptr;
  if (m_aMarks.FindRecord(row, &marked) && marked) {
    if (!RestorePosition(marked->m_nPositionId, kRestoreCurrent, 0)) return 0;
    m_oSecond.Set(row, marked);
    return 1;
  }
  // A step is a read followed by the filter in the same direction, so records filtered out are not
  // counted as rows.
  auto next = [&](bool forward) {
    return forward ? ReadNextRecord(nullptr, nullptr, 0) && FilterLoop(false, nullptr)
                   : ReadPreviousRecord(0) && FilterLoop(true, nullptr);
  };
  bool reached = false;
  const int64_t distance = m_oSecond.IsSet() && m_oSecond.m_pRecord ? row - m_oSecond.m_nRow : 0;
  const int32_t count = GetWindowCount();
  if (row == 0) {
    reached = ReadFirstRecord(4, nullptr) && FilterLoop(false, nullptr);
  } else if (distance != 0 && distance >= -9 && distance <= 9) {
    // Close to the second position: step from it.
    reached = RestorePosition(m_oSecond.m_pRecord->m_nPositionId, kRestoreCurrent, 0) != 0;
    for (int64_t i = 0; reached && i < (distance > 0 ? distance : -distance); ++i) reached = next(distance > 0);
  } else if (count > 0 && Slot(count - 1) && row == RowOfSlot(count - 1) + 1) {
    reached = RestoreRowOfSlot(count - 1, 2) && next(true);
  } else {
    reached = ReadFirstRecord(4, nullptr) && FilterLoop(false, nullptr);
    for (int64_t i = 0; reached && i < row; ++i) reached = next(true);
  }
  if (!reached) return 0;
  CRowRecord* record = NewRecordHere(ReadRowObject(false, 0));
  if (!record) return 0;
  NoteKeptRow(record, row);
  m_oSecond.Take(row, record);
  return 1;
}

// For callers that must not lose their place: the file goes back to where it stood, whether or not
// the row was loaded.
int32_t CListRowSource::LoadRecordOfRowKeeping(int64_t row) {
  const int32_t saved = SaveFilePosition();
  const int32_t loaded = LoadRecordOfRow(row);
  (void)RestorePosition(saved, kRestoreFree, 0);
  return loaded;
}

void CListRowSource::ForEachRecord(int32_t a, int32_t b) {
  if (!m_pWindowOwner) return;
  for (CRowRecord* record : m_aWindow) {
    if (record) m_pWindowOwner->UpdateRecord(*record, a, b);
  }
  if (m_oCurrent.m_pRecord) m_pWindowOwner->UpdateRecord(*m_oCurrent.m_pRecord, a, b);
  if (m_oSecond.m_pRecord) m_pWindowOwner->UpdateRecord(*m_oSecond.m_pRecord, a, b);
  for (CRowPositionArray* array : {&m_aMarks, &m_aKept}) {
    for (int32_t i = 0; i < array->Count(); ++i) {
      if (CRowRecord* record = array->At(i).m_pRecord) m_pWindowOwner->UpdateRecord(*record, a, b);
    }
  }
}

// ---------------------------------------------------------------------------
// Marks

int32_t CListRowSource::MarkRow(int64_t row, CRowRecord** record) {
  if (record) *record = nullptr;
  // The owner's extra first row has no record, so it cannot be marked, and the rows below count
  // from one less: row 5 of the owner is row 4 here.
  if (m_pWindowOwner && m_pWindowOwner->ShowsExtraFirstRow()) {
    if (row == 0) return 0;
    --row;
  }
  CRowRecord* found = RecordOfRow(row, false);
  if (!found) return 0;
  if (m_aMarks.IndexOf(row) < 0) m_aMarks.Add(row, found);
  if (record) *record = found;
  return 1;
}

void CListRowSource::UnmarkRow(int64_t row) { m_aMarks.RemoveAt(m_aMarks.IndexOf(row)); }

// Moves the marks and the current position that lie beyond `fromRow`. With delta 3 and fromRow -1,
// row 0 becomes 3, while an entry whose row is -1 stays as it is.
void CListRowSource::ShiftMarks(int64_t delta, int64_t fromRow) {
  for (int32_t i = 0; i < m_aMarks.Count(); ++i) {
    CRowPosition& mark = m_aMarks.At(i);
    if (mark.m_nRow > fromRow) mark.m_nRow += delta;
  }
  if (m_oCurrent.IsSet() && m_oCurrent.m_nRow > fromRow) m_oCurrent.m_nRow += delta;
}

// ---------------------------------------------------------------------------
// Pending entries

void CListRowSource::SetAddedRow(int64_t row) {
  ClearAddedRow();
  if (row < 0) return;
  // The new row pushes in before `row`, so its neighbours are the records now shown at row - 1 and
  // row. Copies are taken because those records may go before the entry does.
  m_nAddedRow = row;
  (void)CopyPosition(&m_oAdded.nBefore, PositionIdOfRow(row - 1, false));
  (void)CopyPosition(&m_oAdded.nAfter, PositionIdOfRow(row, false));
}

void CListRowSource::ClearAddedRow() {
  FreePosition(m_oAdded.nRecord);
  FreePosition(m_oAdded.nBefore);
  FreePosition(m_oAdded.nAfter);
  m_oAdded = CPendingEntry{};
  m_nAddedRow = -1;
}

void CListRowSource::ClearPending(bool alsoAddedRow) {
  for (const CPendingEntry& entry : m_lPending) {
    FreePosition(entry.nRecord);
    FreePosition(entry.nBefore);
    FreePosition(entry.nAfter);
  }
  m_lPending.clear();
  if (alsoAddedRow) ClearAddedRow();
}

// Notes the record the file stands on as added (`committed`) or changed, together with the
// positions of its neighbours, so that PendingNeighbour can later find the way around it.
void CListRowSource::NotePendingRecord(int64_t row, bool committed) {
  m_bAtStart = 0;
  if (committed && m_nAddedRow == -1) return;
  const int32_t position = SaveCurrentPosition(true);
  if (position == -1) return;
  if (committed) {
    // The added row becomes a row of the window when it falls in it (the window
    // counted with one more slot).
    const int64_t slot = row - m_nWindowFirst;
    m_nAddedRow = -1;
    // A slot equal to the window count is allowed: with 5 slots the new row may become slot 5, at
    // the end.
    if (slot >= 0 && slot <= GetWindowCount()) {
      int32_t copy = -1;
      if (CopyPosition(&copy, position)) {
        auto* record = new CRowRecord(this, copy, ReadRowObject(false, 0));
        m_aWindow.insert(m_aWindow.begin() + slot, record);
      }
    }
    // The entry takes over the neighbour positions of m_oAdded, which is then reset without
    // freeing them; ClearAddedRow here would free positions the list still uses.
    CPendingEntry entry = m_oAdded;
    entry.nRecord = position;
    m_oAdded = CPendingEntry{};
    m_lPending.push_back(entry);
    if (m_bEndKnown && m_nEndRow != -1) ++m_nEndRow;
  } else {
    // A record changed before has an entry already. That one goes first, with its positions, so
    // the new entry does not stand beside it.
    for (size_t i = 0; i < m_lPending.size(); ++i) {
      if (SamePosition(m_lPending[i].nRecord, position)) {
        FreePosition(m_lPending[i].nRecord);
        FreePosition(m_lPending[i].nBefore);
        FreePosition(m_lPending[i].nAfter);
        m_lPending.erase(m_lPending.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    CPendingEntry entry;
    entry.nRecord = position;
    (void)CopyPosition(&entry.nBefore, PositionIdOfRow(row - 1, false));
    (void)CopyPosition(&entry.nAfter, PositionIdOfRow(row + 1, false));
    m_lPending.push_back(entry);
  }
  if (m_oCurrent.IsAt(row) && m_oCurrent.m_pRecord) {
    int32_t copy = -1;
    if (CopyPosition(&copy, position)) {
      FreePosition(m_oCurrent.m_pRecord->m_nPositionId);
      m_oCurrent.m_pRecord->m_nPositionId = copy;
    }
  }
  if (SlotOfRow(row) >= 0) (void)ReloadRowRecord(row, 0);
  ForgetRecordCount();
}

// Finds the record next to `slot` where a pending one disturbs the file's order. 0 means that no
// pending entry applies, 1 that the file now stands on the neighbour, and -1 that there is none on
// that side or it could not be reached.
int32_t CListRowSource::PendingNeighbour(int32_t slot, bool forward) {
  if (m_lPending.empty()) return 0;
  // A window of two slots whose one pending entry is the record of slot 1, shown as the
  // owner's only row of a list that does not browse in place: the row before it is the
  // last record.
  if (!forward && slot == 0 && GetWindowCount() == 2 && m_lPending.size() == 1 && !BrowsesInPlace() && m_pWindowOwner &&
      m_pWindowOwner->GetOwnerRowCount() == 1) {
    const CRowRecord* second = Slot(1);
    if (second && second->m_nPositionId != -1 && SamePosition(m_lPending.front().nRecord, second->m_nPositionId)) {
      return ReadLastRecord() && FilterLoop(true, nullptr) ? 1 : -1;
    }
  }
  const CRowRecord* neighbour = Slot(forward ? slot - 1 : slot + 1);
  if (!neighbour || neighbour->m_nPositionId == -1) return 0;
  const int32_t id = neighbour->m_nPositionId;
  for (const CPendingEntry& entry : m_lPending) {
    if (!SamePosition(entry.nRecord, id)) continue;
    // The neighbour is a record the page added or changed: the row beyond it is the
    // one that was shown there.
    const int32_t beyond = forward ? entry.nAfter : entry.nBefore;
    if (beyond == -1) return -1;
    return RestorePosition(beyond, kRestoreCurrent, 0) ? 1 : -1;
  }
  // The known row is not pending itself but may border on a pending one: if it is noted as the
  // record before an entry, the step forward lands on that entry, and the other way round.
  for (const CPendingEntry& entry : m_lPending) {
    if (SamePosition(forward ? entry.nBefore : entry.nAfter, id)) {
      return RestorePosition(entry.nRecord, kRestoreCurrent, 0) ? 1 : -1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Position tokens

bool CListRowSource::PrepareToken(CRowPositionToken& token, const char16_t* linkedItem) {
  // The linked item is the one asked for or else the list's own, and the key falls back on it when
  // the file names no default key. False means that no item could be reached to tell records
  // apart.
  if (!m_pDataContext) return false;
  const char16_t* file = m_sBoundName.c_str();
  token.SetKeyKind(FileKind());
  if (!linkedItem || !*linkedItem) linkedItem = GetItemName();
  IHostDataItem* item = linkedItem ? m_pDataContext->ItemAccessor(file, linkedItem) : nullptr;
  if (!item) return false;
  token.SetLinkedItem(new CTokenItem(item, linkedItem));
  token.EmptyKeyValues();
  // The key that tells records apart: the file's default key, else the linked item.
  std::u16string key;
  if (IHostFileDescription* description = m_pDataContext->FileDescription(file)) {
    const char16_t* name = description->GetDefaultKey();
    key = name ? name : u"";
    description->Release();
  }
  if (key.empty()) key = linkedItem;
  if (IHostDataItem* keyItem = m_pDataContext->ItemAccessor(file, key.c_str())) {
    token.AddKeyValue(new CTokenItem(keyItem, key.c_str()));
  }
  return token.KeyValueCount() > 0;
}

// Works out the digest of the record the file stands on, from the token's key items. The list only
// points into `items`, which has to live until the digest is copied.
bool CListRowSource::TokenDigestOfCurrent(CRowPositionToken& token, uint8_t* digest) {
  std::vector<IValueListItem*> items;
  for (size_t i = 0; i < token.KeyValueCount(); ++i) {
    CTokenItem* item = TokenItem(token.KeyValue(i));
    if (!item) return false;
    items.push_back(item);
  }
  CValueItemList list;
  list.nCount = static_cast<int32_t>(items.size());
  list.ppItems = items.data();
  CValueListEnumerator runs(list);
  if (!token.FeedEnumerator(runs)) return false;
  std::memcpy(digest, runs.DigestArea(), CRowPositionToken::kDigestSize);
  return true;
}

// Writes the token for a row. The order in the condition matters: RestoreRow moves the file before
// Read takes the value, and the digest too is made from that record. The file stays there
// afterwards. An empty token is written with its position cleared.
int32_t CListRowSource::SaveToken(CRowPositionToken& token, int64_t row, bool empty) {
  token.Stream().Reset();
  token.ClearPosition();
  if (!empty) {
    CTokenItem* item = TokenItem(token.LinkedItem());
    if (!item || !RestoreRow(row) || !item->Read(token.Key())) return 0;
    if (token.HasRecordKey()) {
      const int64_t number = RecordNumberOfRow(row);
      if (number <= 0) return 0;
      token.RecordNumber() = number;
    } else if (!TokenDigestOfCurrent(token, token.RowDigest())) {
      return 0;
    }
  }
  token.WritePayload();
  return 1;
}

int32_t CListRowSource::SaveTokenOfCurrent(CRowPositionToken& token, int64_t number) {
  token.Stream().Reset();
  token.ClearPosition();
  CTokenItem* item = TokenItem(token.LinkedItem());
  if (!item || !item->Read(token.Key())) return 0;
  if (token.HasRecordKey()) {
    if (number <= 0) return 0;
    token.RecordNumber() = number;
  } else if (!TokenDigestOfCurrent(token, token.RowDigest())) {
    return 0;
  }
  token.WritePayload();
  return 1;
}

// Leaves the file on the record it found; callers that need their old place save it beforehand. An
// error of the context wins over a record found and is copied to `error`.
int32_t CListRowSource::PositionByToken(CRowPositionToken& token, CXError* error) {
  CTokenItem* item = TokenItem(token.LinkedItem());
  if (!m_pDataContext || !item) return 0;
  IHostRecordContext* context = m_pDataContext;
  const char16_t* file = m_sBoundName.c_str();
  const char16_t* name = item->Name();
  const bool ascending = IsAscending();
  bool found = false;
  if (token.IsEmptyPosition()) {
    found = context->ReadFirst(file, name, kReadPlain) && !IsOutNow(file);
  } else if (token.HasRecordKey()) {
    found = context->ReadRecordNumber(file, token.RecordNumber(), 0) && context->RecordState(file) == 1;
    (void)TakeLastError();
    if (!found) {
      // The record of that number is gone: the first (or last) one with the value.
      const int32_t sought = ascending ? context->SeekFirst(file, name, token.Key(), kTokenSeekOptions)
                                       : context->SeekLast(file, name, token.Key(), kTokenSeekOptions);
      found = sought && context->IsFound(file) && !IsOutNow(file);
    }
  } else {
    // The records with the value, in order, until one has the same key digest.
    int32_t read = context->SeekFirst(file, name, token.Key(), kTokenDigestSeekOptions);
    while (!found && read && context->IsFound(file) && !IsOutNow(file)) {
      uint8_t digest[CRowPositionToken::kDigestSize];
      if (!TokenDigestOfCurrent(token, digest)) break;
      found = std::memcmp(digest, token.RowDigest(), sizeof digest) == 0;
      if (!found) read = context->ReadNext(file, name, kReadPlain);
    }
  }
  (void)TakeLastError();
  const bool failed = context->ErrorObject().GetSeverity() == kSeverityError;
  if (failed) CopyContextError(error);
  // The browse goes on by the list's own item.
  context->SetBrowseItem(file, GetItemName());
  return found && !failed ? 1 : 0;
}

int32_t CListRowSource::RestoreFromToken(int64_t row, bool continueCounting, CRowPositionToken& token, int32_t* found,
                                         CXError* error) {
  if (found) *found = 0;
  if (!m_pDataContext || row < 0) return 0;
  const char16_t* file = m_sBoundName.c_str();
  int32_t saved = -1;
  if (continueCounting) {
    saved = SaveFilePosition();
  } else if (Slot(0)) {
    (void)RestoreRowOfSlot(0, 2);
  }
  const int32_t positioned = PositionByToken(token, error);
  if (!positioned) {
    if (error && error->GetSeverity() == kSeverityError) {
      (void)RestorePosition(saved, kRestoreFree, 0);
      return 0;
    }
    if (continueCounting) {
      if (error) {
        error->SetError(errors::kWarnNoRecordMatches, file);
        error->SetSeverity(kSeverityError);
      }
      (void)RestorePosition(saved, kRestoreFree, 0);
      return 0;
    }
    // The record is gone: the place of the row, per mille.
    const int64_t n = GetRowCount(false);
    const int32_t perMille = PerMilleOfRow(row, n, IsAscending());
    (void)m_pDataContext->SeekPerMille(file, GetItemName(), perMille + 1, kPerMilleFallbackOptions);
    (void)TakeLastError();
    m_bPerMilleSeek = 1;
    if (IsOutNow(file)) return 0;
  } else if (found) {
    *found = 1;
  }

  if (m_bCopyMode) {
    const int32_t here = SaveCurrentPosition(true);
    int64_t match = -1;
    const int64_t rows = m_pWindowOwner ? m_pWindowOwner->GetOwnerRowCount() : 0;
    for (int64_t r = 0; r < rows && match < 0; ++r) {
      int32_t position = -1;
      if (m_pClient->GetRowPosition(r, &position) == kRowWithPosition && SamePosition(position, here)) match = r;
    }
    FreePosition(here);
    (void)RestorePosition(saved, kRestoreFree, 0);
    if (match < 0) return 0;
    m_pWindowOwner->ScrollToRow(match);
    return 1;
  }

  if (continueCounting) {
    const int32_t tokenRecord = SaveCurrentPosition(true);
    // Looks whether a record follows the token's. If so, counting goes on from tokenRecord, which
    // m_nCountPos then owns; if not, counting is over and the same position becomes m_nLastPos.
    const bool more = ReadNextRecord(nullptr, nullptr, FileKind() == 51 ? 1 : 0) != 0;
    m_bCounting = 1;
    if (more) {
      FreePosition(m_nCountPos);
      m_nCountPos = tokenRecord;
      m_bCountPending = 1;
      // Raises a smaller batch and leaves a larger one alone: a size of 100 becomes 250 with a
      // record key and 2500 with a digest.
      const int32_t least = token.HasRecordKey() ? 250 : 2500;
      if (m_nBatchSize < least) m_nBatchSize = least;
    } else {
      StopCountingKeep();
      FreePosition(m_nLastPos);
      m_nLastPos = tokenRecord;
    }
    m_nRowsCounted = row;
    if (m_pOwner) m_pOwner->UpdateRowCountDisplay();
    (void)RestorePosition(saved, kRestoreFree, 0);
    return positioned;
  }

  // The window starts at the token's record.
  const int32_t count = GetWindowCount() > 0 ? GetWindowCount() : 1;
  ClearWindow();
  m_nWindowFirst = row;
  if (!StoreRecordAndNotify(0, ReadRowObject(false, 0), 4)) return 0;
  for (int32_t slot = 1; slot < count; ++slot) {
    if (!ReadRowAt(slot)) break;
  }
  return 1;
}

// Finds the row number of a token's record and then puts the file back. The hinted row is compared
// first, which saves the walk through the rows when the hint is right; -1 means that the record
// was not found or stands in no held row.
int64_t CListRowSource::RowOfToken(int64_t rowHint, CRowPositionToken& token, int32_t* found, CXError* error) {
  if (found) *found = 0;
  if (!m_pDataContext) return -1;
  const int32_t saved = SaveFilePosition();
  const int32_t hintSlot = SlotOfRow(rowHint);
  if (hintSlot >= 0) (void)RestoreRowOfSlot(hintSlot, 2);
  int64_t answer = -1;
  if (PositionByToken(token, error)) {
    if (found) *found = 1;
    const int32_t here = SaveCurrentPosition(true);
    const int32_t hint = PositionIdOfRow(rowHint, false);
    answer = hint != -1 && SamePosition(hint, here) ? rowHint : FindRowOfPosition(here);
    FreePosition(here);
  }
  (void)RestorePosition(saved, kRestoreFree, 0);
  return answer;
}

}  // namespace qz
