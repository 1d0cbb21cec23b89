/*
 * Hands out the bytes of a value list one sub-value per call, keeping the fetched value in the
 * enumerator, so a returned address must be used before the next call clears that value.
 */
#include "foundation/values/ValueListEnumerator.h"

#include <cstring>

#include "foundation/values/ValueHooks.h"

namespace qz {
namespace {

bool IsObjectKind(uint8_t code) {
  return code == kTypeFileRef || code == kTypeFontValue || code == kTypeObject108 || code == kTypeElementRef;
}

}  // namespace

int32_t CValueListEnumerator::Next(const void** address, uint32_t* count) {
  if (m_nItem >= m_list.nCount || !m_list.ppItems) return 0;
  IValueListItem* item = m_list.ppItems[m_nItem];
  m_oCurrent.Clear();
  const void* runAddress = nullptr;
  uint32_t runCount = 0;
  if (item) {
    item->GetSubValue(m_nSubIndex, m_oCurrent);
    const uint8_t code = m_oCurrent.GetTypeCode();
    if (code == kTypeRuntimeObject) {
      IRuntimeValueObject* object = nullptr;
      std::memcpy(&object, m_oCurrent.GetPayload(), sizeof object);
      if (object) {
        runCount = object->GetByteCount();
        runAddress = object->GetBytes();
      }
    } else if (!IsObjectKind(code)) {
      CValueData& data = m_oCurrent.Data();
      if (data.GetDataSize(&runCount) != kValueDone) runCount = 0;
      if (data.GetDataAddress(&runAddress) != kValueDone) runAddress = nullptr;
      // A size without an address is dropped, so this branch never pairs a length with a null
      // pointer.
      if (!runAddress) runCount = 0;
    }
  }
  if (address) *address = runAddress;
  if (count) *count = runCount;
  ++m_nSubIndex;
  // With two sub-values the index goes 1, 2, then 3 > 2 moves on to the next item at index 1; a
  // null item yields one empty run and is then passed.
  if (!item || m_nSubIndex > item->GetSubValueCount()) {
    ++m_nItem;
    m_nSubIndex = 1;
  }
  return 1;
}

const char16_t* CValueCursor::GetItemText() {
  if (m_oValue.IsEmpty()) return nullptr;
  const char16_t* text = nullptr;
  return m_oValue.GetText(&text, nullptr) == kValueDone ? text : nullptr;
}

}  // namespace qz
