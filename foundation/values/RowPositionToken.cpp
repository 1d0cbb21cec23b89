#include "foundation/values/RowPositionToken.h"

namespace qz {

CRowPositionToken::~CRowPositionToken() {
  EmptyKeyValues();
  if (m_linkedItem) m_linkedItem->Release();
}

void CRowPositionToken::SetLinkedItem(IRowTokenObject* item) {
  if (m_linkedItem && m_linkedItem != item) m_linkedItem->Release();
  m_linkedItem = item;
}

void CRowPositionToken::EmptyKeyValues() {
  for (IRowTokenObject* value : m_keyValues) {
    if (value) value->Release();
  }
  m_keyValues.clear();
  m_keyValues.shrink_to_fit();
}

}  // namespace qz
