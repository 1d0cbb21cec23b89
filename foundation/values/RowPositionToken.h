#pragma once
// CRowPositionToken: the list controls' state token. It names a row by a 64-bit
// record number (key kinds 51, 52 and 79) or by a 20-byte digest of the row's key
// values, after the value of the list's linked item in that row.
//
// The payload, before the state token's coding and base64: the value's saved form
// (CValue::Save), then the record number as 8 bytes (low 32-bit word first) or the
// 20-byte digest. It carries neither a version nor the kind: the reader knows the
// kind from the file the token is made for.
//
// The stream is scrambled with the bound file's name as key. That is scrambling,
// not integrity: anyone who knows the file name can make a token of their own, and
// a changed text that still decodes gives another value or record. A token names a
// place to show, never a right to see: whatever it designates is read through the
// same data context as any other row. What reads the data context (taking the kind,
// the linked item and the key items, reading a row's values) belongs to the list
// controls; this is the part that needs no data context.
#include <cstdint>
#include <vector>

#include "foundation/serial/StateToken.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"

namespace qz {

// A host object that the token keeps (the linked item, the key values) and
// releases through its position 14.
class IRowTokenObject {
 public:
  virtual void Release() = 0;  // position 14

 protected:
  ~IRowTokenObject() = default;
};

class CRowPositionToken : public CStateToken {
 public:
  static constexpr size_t kDigestSize = 20;
  // The most bytes a record key of a data file takes; the key's saved form adds its
  // frame (at most kKeyFrameBytes). A token whose key is longer names no record: it
  // is not made, and a text that holds one is refused before it is decoded.
  static constexpr uint32_t kMaxKeyBytes = 4096;
  static constexpr uint32_t kKeyFrameBytes = 16;

  CRowPositionToken(const char16_t* key, IRequestHolder* requests) : CStateToken(key, requests) {}
  // Empties the key values, releases the linked item, then the token's own parts.
  ~CRowPositionToken() override;

  // Key kinds 51, 52 and 79 identify the row by a record number.
  bool HasRecordKey() const { return m_keyKind == 51 || m_keyKind == 52 || m_keyKind == 79; }

  // The token takes over one reference of each object.
  void SetLinkedItem(IRowTokenObject* item);
  void AddKeyValue(IRowTokenObject* value) { m_keyValues.push_back(value); }
  // Releases every non-null key value and empties the list.
  void EmptyKeyValues();
  void SetKeyKind(int32_t kind) { m_keyKind = kind; }
  int32_t GetKeyKind() const { return m_keyKind; }
  CValue& Key() { return m_key; }
  int64_t& RecordNumber() { return m_recordNumber; }
  uint8_t* RowDigest() { return m_rowDigest; }
  size_t KeyValueCount() const { return m_keyValues.size(); }
  IRowTokenObject* LinkedItem() const { return m_linkedItem; }
  IRowTokenObject* KeyValue(size_t i) const { return i < m_keyValues.size() ? m_keyValues[i] : nullptr; }

  // The empty position: no value, record number -1 and a digest of twenty zero bytes.
  void ClearPosition();
  // Writes the payload (value, then record number or digest by the kind) into the
  // stream, which is reset first.
  void WritePayload();
  // The payload as token text (base64 of the coded stream). False when it could not
  // be made, or the key is longer than a record key can be.
  bool ToText(CRefBuffer& out);
  // Reads a token text from the browser: 1 when it is strict base64, decodes with
  // this token's key and holds exactly one saved value followed by exactly the
  // 8-byte record number or the 20-byte digest of this token's kind, with a value
  // that holds no object and is no longer than a record key; otherwise 0 and the
  // position is the empty one.
  int32_t LoadFromText(const char* text);
  // No value (or a null one), and record number -1 (kinds 51, 52, 79) or a digest of
  // twenty zero bytes.
  bool IsEmptyPosition() const;

 private:
  IRowTokenObject* m_linkedItem = nullptr;
  std::vector<IRowTokenObject*> m_keyValues;
  int32_t m_keyKind = 0;
  CValue m_key;
  int64_t m_recordNumber = -1;
  uint8_t m_rowDigest[kDigestSize] = {};
};

}  // namespace qz
