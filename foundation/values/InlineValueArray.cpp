/*
 * Picks inline slots or a heap array once, at construction; the destructor compares pointers to
 * free only the latter.
 */
#include "foundation/values/InlineValueArray.h"

namespace qz {

CInlineValueArray::CInlineValueArray(int32_t n)
    : m_pValues(m_aInline), m_nCount(n > 0 ? n : 0) {
  if (m_nCount > kInlineCount) m_pValues = new CValue[static_cast<size_t>(m_nCount)];
}

CInlineValueArray::~CInlineValueArray() {
  if (m_pValues != m_aInline) delete[] m_pValues;
}

}  // namespace qz
