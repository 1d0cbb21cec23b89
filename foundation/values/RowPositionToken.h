#pragma once
// CRowPositionToken: the list controls' state token. It names a row by a 64-bit
// record number (key kinds 51, 52 and 79) or by a 20-byte digest of the row's key
// values. Its construction, loading from text, saving and emptiness test belong to
// the list controls; this is the common part.
#include <cstdint>
#include <vector>

#include "foundation/serial/StateToken.h"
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

  explicit CRowPositionToken(const char16_t* key) : CStateToken(key) {}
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

 private:
  IRowTokenObject* m_linkedItem = nullptr;
  std::vector<IRowTokenObject*> m_keyValues;
  int32_t m_keyKind = 0;
  CValue m_key;
  int64_t m_recordNumber = 0;
  uint8_t m_rowDigest[kDigestSize] = {};
};

}  // namespace qz
