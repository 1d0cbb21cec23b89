// A tree-view table's linked levels read through the list's row source: the first
// reading (depth first, each record under its parent's row) and the later batches of a
// reading that paused at the first page.
#include <cstdint>

#include "controls/lists/list/ListControl.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"

namespace qz {

bool CListControl::ReadLinkedLevels(IHostRecordContext* context, CXError* error) {
  m_oRowSource.SetProcedureMode((m_nOptions & kListBrowseProcedures) != 0);
  m_oRowSource.SetSearchValue(m_oFilterValue);
  CXError local;
  CXError& failure = error ? *error : local;
  m_bSourceBound = m_oRowSource.Open(&m_oSourceOwner, 0, 0, context, &failure) != 0 ? 1 : 0;
  m_bRead = 1;
  // A reading paused at the first page goes on in batches when rows beyond are asked.
  m_bRecordsLeft = m_bSourceBound && m_oRowSource.HasLinkWalk() ? 1 : 0;
  return m_bSourceBound != 0;
}

int64_t CListControl::ContinueLinkedLevels(int64_t row) {
  const CScopedRestore reading(&m_bReading);
  m_bReading = 1;
  while (m_oRowSource.HasLinkWalk() && (row < 0 || row >= GetRowCount())) {
    const int64_t batch = m_nLoadBatch > 0 ? m_nLoadBatch : kDefaultLoadBatch;
    if (!m_oRowSource.ContinueLinkedTree(batch, nullptr)) break;
  }
  m_bRecordsLeft = m_oRowSource.HasLinkWalk() ? 1 : 0;
  return GetRowCount();
}

}  // namespace qz
