// A list keeping a browsed file's rows in its row source's window: the browse loop of
// the language walks the file record by record (the list's window and displayed page
// stay as they are), and the row of a stored value is found by a seek in the file.
#include "controls/lists/list/ListControl.h"
#include "foundation/strings/RefString.h"

namespace qz {

namespace {

std::u16string BrowseValueText(const CValue& value) {
  CRefString text;
  if (value.IsEmpty() || CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return {};
  return std::u16string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

}  // namespace

const CListRowEntry* CListControl::BrowseRecordEntry(int64_t row) const {
  if (m_nBrowseRow < 0 || row != m_nBrowseRow || !m_oBrowseRecord.IsAt(row)) return nullptr;
  const CRowRecord* record = m_oBrowseRecord.m_pRecord;
  if (!record || !record->m_pRowObject) return nullptr;
  return &static_cast<const CListRowObject*>(record->m_pRowObject)->entry;
}

// step: 0 the first record, 1 the one after the browse's record, -1 the one before it.
bool CListControl::ReadBrowseRecord(int32_t step, int64_t row) {
  IHostRecordContext* context = RecordContext();
  if (!context) return false;
  if (step != 0) {
    // The loop's body may have moved the file: the browse goes on from its record.
    const CRowRecord* record = m_oBrowseRecord.m_pRecord;
    if (!record || record->m_nPositionId == -1) return false;
    if (!m_oRowSource.RestorePosition(record->m_nPositionId, kRestoreCurrent, 0)) return false;
  }
  int32_t read = 0;
  if (step >= 0) {
    read = ReadSourceRecord(step == 0);
  } else {
    read = m_oRowSource.ReadPreviousRecord(0) && m_oRowSource.FilterLoop(true, nullptr) ? 1 : 0;
  }
  if (!read) return false;
  CValue value;
  ReadRecordValues(context, &value, 1, 0);
  IRowObject* object = m_oWindowOwner.MakeRowObject(&value, 1);
  if (!object) return false;
  CRowRecord* record = m_oRowSource.NewRecordHere(object);
  if (!record) return false;
  m_oBrowseRecord.Take(row, record);
  return true;
}

int32_t CListControl::BeginFileBrowse() {
  if (m_nBrowseRow >= 0) {
    // The enclosing browse waits with its row, its saved position and its record.
    m_tabBrowseStack.push_back(m_nBrowseRow);
    CFileBrowseFrame frame;
    frame.nSavedPosition = m_nFileBrowseSaved;
    frame.pRecord = std::make_unique<CRowPosition>();
    frame.pRecord->Set(m_oBrowseRecord.m_nRow, m_oBrowseRecord.m_pRecord);
    m_tabFileBrowses.push_back(std::move(frame));
  }
  m_oBrowseRecord.Reset();
  m_nFileBrowseSaved = m_oRowSource.SaveFilePosition();
  m_nBrowseRow = 0;
  // With the extra first row shown, row 0 is its caption and the first record row 1.
  if (!ReadBrowseRecord(0, HasExtraFirstRow() ? 1 : 0)) {
    EndFileBrowse();
    return 0;
  }
  return 1;
}

int32_t CListControl::StepFileBrowse(bool forward) {
  if (m_nBrowseRow < 0) return 0;
  if (forward) {
    // From the extra first row to the record already read.
    if (!m_oBrowseRecord.IsAt(m_nBrowseRow + 1) && !ReadBrowseRecord(1, m_nBrowseRow + 1)) return 0;
    ++m_nBrowseRow;
    return 1;
  }
  if (m_nBrowseRow == 0) return 0;
  // Back to the extra first row: the record stays for the next step forward.
  if (!(HasExtraFirstRow() && m_nBrowseRow == 1) && !ReadBrowseRecord(-1, m_nBrowseRow - 1)) return 0;
  --m_nBrowseRow;
  return 1;
}

void CListControl::EndFileBrowse() {
  m_oBrowseRecord.Reset();
  if (m_nFileBrowseSaved != -1) {
    static_cast<void>(m_oRowSource.RestorePosition(m_nFileBrowseSaved, kRestoreCurrent | kRestoreFree, 0));
  }
  m_nFileBrowseSaved = -1;
  if (m_tabBrowseStack.empty()) {
    m_nBrowseRow = -1;
    return;
  }
  m_nBrowseRow = m_tabBrowseStack.back();
  m_tabBrowseStack.pop_back();
  if (m_tabFileBrowses.empty()) return;
  CFileBrowseFrame& frame = m_tabFileBrowses.back();
  m_nFileBrowseSaved = frame.nSavedPosition;
  m_oBrowseRecord.Set(frame.pRecord->m_nRow, frame.pRecord->m_pRecord);
  m_tabFileBrowses.pop_back();
}

void CListControl::ReleaseFileBrowses() {
  m_oBrowseRecord.Reset();
  if (m_nFileBrowseSaved != -1) m_oRowSource.FreePosition(m_nFileBrowseSaved);
  m_nFileBrowseSaved = -1;
  for (CFileBrowseFrame& frame : m_tabFileBrowses) {
    if (frame.nSavedPosition != -1) m_oRowSource.FreePosition(frame.nSavedPosition);
  }
  m_tabFileBrowses.clear();
}

int64_t CListControl::SeekStoredValueRow(const CValue& value, bool& handled) {
  handled = false;
  // Browse procedures read the file in an order of their own, and a search value
  // holds the browse to part of it: a seek could land outside the list's rows.
  if (!BrowsesFileRecords() || (m_nOptions & kListBrowseProcedures) || m_oRowSource.HasSearchValue()) return -1;
  if (!RecordContext()) return -1;
  handled = true;
  const int64_t extra = HasExtraFirstRow() ? 1 : 0;
  if (extra && !m_oExtraValue.IsEmpty() && BrowseValueText(m_oExtraValue) == BrowseValueText(value)) return 0;
  if (BrowsesInPlace()) return SeekStoredValueInPlace(value);
  const int32_t saved = m_oRowSource.SaveFilePosition();
  int64_t row = -1;
  bool placed = true;
  if (m_oRowSource.SeekValue(value, m_sStoredItem.c_str(), 129, nullptr) == 1) {
    // Found: sought again with the row it stands on (from its place in the file, an
    // estimate in a large file), the counted rows reaching it and the window on it,
    // so that the list's rows are numbered as the answer is.
    int64_t first = 0;
    row = m_oRowSource.SeekValue(value, m_sStoredItem.c_str(), 1, &first);
    placed = row >= 0;
  }
  if (row >= 0) {
    row += extra;
    if (row >= GetRowCount() && m_bRecordsLeft) static_cast<void>(ComputeRowCount(row));
  }
  if (saved != -1) static_cast<void>(m_oRowSource.RestorePosition(saved, kRestoreCurrent | kRestoreFree, 0));
  // A record found whose place the file cannot tell: the rows are read up to it.
  if (!placed) handled = false;
  if (row < 0) return -1;
  return row < GetRowCount() ? row : -1;
}

int64_t CListControl::SeekStoredValueInPlace(const CValue& value) {
  // A row of the page: no read.
  const int64_t extra = HasExtraFirstRow() ? 1 : 0;
  const std::u16string wanted = BrowseValueText(value);
  const int64_t loaded = extra + m_oRowSource.GetWindowCount();
  CValue stored;
  for (int64_t row = extra; row < loaded; ++row) {
    GetRowStoredValue(row, false, stored);
    if (BrowseValueText(stored) == wanted) return row;
  }
  // Elsewhere in the file: the window restarts at the record, the page's first row.
  const int32_t saved = m_oRowSource.SaveFilePosition();
  int64_t row = -1;
  if (m_oRowSource.SeekValue(value, m_sStoredItem.c_str(), 129, nullptr) == 1 &&
      m_oRowSource.RestartInPlaceHere(InPlaceSlots())) {
    ClearSelection();
    m_nCurrentRow = -1;
    FollowWindowMove(0);
    row = extra;
  }
  if (saved != -1) static_cast<void>(m_oRowSource.RestorePosition(saved, kRestoreCurrent | kRestoreFree, 0));
  return row;
}

}  // namespace qz
