/*
 * Ends a row record's life when its last reference goes, and keeps a list that finds records by
 * row through a linear search.
 */
#include "controls/lists/RowRecord.h"

namespace qz {

void CRowRecord::Release() {
  if (--m_nRefCount > 0) return;
  // The record goes even when releasing its parts fails.
  struct CGone {
    CRowRecord* pRecord;
    ~CGone() { delete pRecord; }
  } gone{this};
  // Runs before gone deletes the record, so the source still sees it whole.
  if (m_pSource) m_pSource->ReleaseRecordParts(*this);
}

int32_t CRowPositionArray::IndexOf(int64_t row) const {
  for (size_t i = 0; i < m_aEntries.size(); ++i) {
    if (m_aEntries[i]->IsAt(row)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CRowPositionArray::FindRecord(int64_t row, CRowRecord** record) const {
  const int32_t index = IndexOf(row);
  // An unknown row sets the output to null, so callers need not clear it first.
  if (record) *record = index >= 0 ? m_aEntries[static_cast<size_t>(index)]->m_pRecord : nullptr;
  return index >= 0 ? 1 : 0;
}

// Duplicates are not checked; IndexOf finds the earliest entry.
void CRowPositionArray::Add(int64_t row, CRowRecord* record) {
  auto entry = std::make_unique<CRowPosition>();
  entry->Set(row, record);
  m_aEntries.push_back(std::move(entry));
}

void CRowPositionArray::RemoveAt(int32_t index) {
  if (index < 0 || index >= Count()) return;
  m_aEntries.erase(m_aEntries.begin() + index);
}

void CRowPositionArray::Clear() {
  for (auto& entry : m_aEntries) entry->Reset();
  m_aEntries.clear();
}

}  // namespace qz
