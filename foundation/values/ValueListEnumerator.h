#pragma once
// Adapters that present lists of values and language-call data through the
// interfaces other code consumes:
// - CValueListEnumerator walks the sub-values of a list of values as byte runs: the
//   IByteRunSource with which the list controls' row-position token digests its key
//   values;
// - CValueCursor is an item cursor over one value.
// The host objects they walk are declared here with the operations used, each with
// its position in the host's object.
#include <cstdint>

#include "foundation/serial/ByteRunSource.h"
#include "foundation/values/Value.h"

namespace qz {

// An item of a value list: a series of sub-values numbered from 1.
class IValueListItem {
 public:
  // Position 6: sub-value number `index` (1-based) into `out`.
  virtual void GetSubValue(int32_t index, CValue& out) = 0;
  // Position 12: the number of sub-values.
  virtual int32_t GetSubValueCount() = 0;

 protected:
  ~IValueListItem() = default;
};

// A value list as the runtime hands it: its item count and its array of items.
struct CValueItemList {
  int32_t nCount = 0;
  IValueListItem* const* ppItems = nullptr;
};

class CValueListEnumerator final : public IByteRunSource {
 public:
  static constexpr uint32_t kDigestSize = 20;

  explicit CValueListEnumerator(const CValueItemList& list) : m_list(list) {}

  // 1 with the next sub-value's bytes (objects give a null address and 0 bytes),
  // 0 after the last.
  int32_t Next(const void** address, uint32_t* count) override;
  uint32_t DigestSize() override { return kDigestSize; }
  uint8_t* DigestArea() override { return m_abyDigest; }

 private:
  uint8_t m_abyDigest[kDigestSize] = {};
  int32_t m_nItem = 0;
  CValueItemList m_list;
  int32_t m_nSubIndex = 1;
  CValue m_oCurrent;
};

// An item as list-walking code sees it (the request parameters, the call arguments,
// the items of a runtime list).
class IItemCursor {
 public:
  virtual int32_t IsPresent() = 0;               // position 0
  virtual int32_t IsEmptyValue() = 0;            // position 1
  // Position 2: the item's text; null when it has none.
  virtual const char16_t* GetItemText() = 0;
  // Position 3: the item's second text (the empty text when it has none).
  virtual const char16_t* GetItemName() = 0;

 protected:
  ~IItemCursor() = default;
};

// An item cursor over one value.
class CValueCursor final : public IItemCursor {
 public:
  int32_t IsPresent() override { return 1; }
  int32_t IsEmptyValue() override { return m_oValue.GetTypeWord() == 0 ? 1 : 0; }
  const char16_t* GetItemText() override;
  const char16_t* GetItemName() override { return u""; }

  CValue& Value() { return m_oValue; }

 private:
  CValue m_oValue;
};

}  // namespace qz
