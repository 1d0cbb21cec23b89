#pragma once
// CInlineValueArray: n language values, kept in 128 slots inside the object when
// n is at most 128 and in one heap array of n values beyond. Rows travel between
// the row sources and the list controls in this form.
#include <cstdint>

#include "foundation/values/Value.h"

namespace qz {

class CInlineValueArray {
 public:
  static constexpr int32_t kInlineCount = 128;

  // n empty values (a negative n counts as 0). The inline slots always exist.
  explicit CInlineValueArray(int32_t n);
  // Destroys the heap array when one was used, then the inline values.
  ~CInlineValueArray();
  CInlineValueArray(const CInlineValueArray&) = delete;
  CInlineValueArray& operator=(const CInlineValueArray&) = delete;

  int32_t Count() const { return m_nCount; }
  CValue* Values() { return m_pValues; }
  const CValue* Values() const { return m_pValues; }
  CValue& operator[](int32_t i) { return m_pValues[i]; }
  const CValue& operator[](int32_t i) const { return m_pValues[i]; }
  CValue* begin() { return m_pValues; }
  CValue* end() { return m_pValues + m_nCount; }
  // True when the values live in a separate heap array.
  bool UsesHeap() const { return m_pValues != m_aInline; }

 private:
  CValue m_aInline[kInlineCount];
  CValue* m_pValues;
  int32_t m_nCount;
};

}  // namespace qz
