#pragma once
// The small objects with which a list row source ties rows to records: a record's
// saved position with the row object built from its values (CRowRecord), a row
// number with its record (CRowPosition), the marked or kept rows (CRowPositionArray)
// and the records the page added or changed (CPendingEntry).
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/lists/RowSourceHost.h"

namespace qz {

class CRowRecord;

// The row object an owner builds from a record's values; the owner releases it.
class IRowObject {
 public:
  virtual ~IRowObject() = default;
};

// What a record asks of the row source that made it when its last reference goes.
class IRowRecordHome {
 public:
  // Frees the record's position (and sets it to -1) and tells the owner that the
  // record goes (the owner releases its row object and element).
  virtual void ReleaseRecordParts(CRowRecord& record) = 0;

 protected:
  ~IRowRecordHome() = default;
};

// A record read from a file: created with one reference; the last Release frees its
// position through its home exactly once and deletes it.
class CRowRecord {
 public:
  // Set on a record read after its predecessor had vanished.
  static constexpr int32_t kReadAfterVanished = 0x10;

  CRowRecord(IRowRecordHome* home, int32_t position, IRowObject* object)
      : m_pRowObject(object), m_nPositionId(position), m_pSource(home) {}
  CRowRecord(const CRowRecord&) = delete;
  CRowRecord& operator=(const CRowRecord&) = delete;

  void AddRef() { ++m_nRefCount; }
  void Release();
  int32_t RefCount() const { return m_nRefCount; }

  IRowObject* m_pRowObject = nullptr;
  IHostContentElement* m_pElement = nullptr;
  int32_t m_nPositionId = -1;
  int32_t m_nFlags = 0;

 private:
  ~CRowRecord() = default;
  int32_t m_nRefCount = 1;
  IRowRecordHome* m_pSource;
};

// A row number with a reference on its record.
class CRowPosition {
 public:
  CRowPosition() = default;
  ~CRowPosition() { ReleaseRecord(); }
  CRowPosition(const CRowPosition&) = delete;
  CRowPosition& operator=(const CRowPosition&) = delete;

  bool IsSet() const { return m_nRow != -1; }
  bool IsAt(int64_t row) const { return IsSet() && row >= 0 && m_nRow == row; }
  int32_t GetPositionId() const { return IsSet() && m_pRecord ? m_pRecord->m_nPositionId : -1; }
  // Drops the reference (a second call finds none and does nothing).
  void ReleaseRecord() {
    CRowRecord* record = m_pRecord;
    m_pRecord = nullptr;
    if (record) record->Release();
  }
  void Reset() {
    ReleaseRecord();
    m_nRow = -1;
  }
  // The row with a new reference on the record (which may be null).
  void Set(int64_t row, CRowRecord* record) {
    if (record) record->AddRef();
    ReleaseRecord();
    m_nRow = row;
    m_pRecord = record;
  }
  // The row with the reference the caller hands over.
  void Take(int64_t row, CRowRecord* record) {
    ReleaseRecord();
    m_nRow = row;
    m_pRecord = record;
  }

  int64_t m_nRow = -1;
  CRowRecord* m_pRecord = nullptr;
};

// Marked or kept rows, in the order they were added.
class CRowPositionArray {
 public:
  CRowPositionArray() { m_aEntries.reserve(20); }
  ~CRowPositionArray() { Clear(); }

  // 1 with the record of the entry at the row (no reference added), else 0.
  int32_t FindRecord(int64_t row, CRowRecord** record) const;
  int32_t IndexOf(int64_t row) const;
  // A new entry for the row with a new reference on the record.
  void Add(int64_t row, CRowRecord* record);
  void RemoveAt(int32_t index);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(m_aEntries.size()); }
  CRowPosition& At(int32_t index) { return *m_aEntries[static_cast<size_t>(index)]; }

 private:
  std::vector<std::unique_ptr<CRowPosition>> m_aEntries;
};

// A record added or changed by the page: its position and the positions of the
// records shown on the rows before and after it (-1 when none). The entry owns the
// three identifiers.
struct CPendingEntry {
  int32_t nRecord = -1;
  int32_t nBefore = -1;
  int32_t nAfter = -1;
};

}  // namespace qz
