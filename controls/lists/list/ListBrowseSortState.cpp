// What decides whether a list that browses a data file may browse it by another item:
// the search value in force, whether the list is reading records or running an event
// of its row source, and the file's kind and active filter as the record context
// reports them.
#include "controls/lists/RowSourceHost.h"
#include "controls/lists/list/ListControl.h"

namespace qz {

CListControl::CBrowseSortState CListControl::GetBrowseSortState() {
  CBrowseSortState state;
  // The row source takes the list's search value whenever it binds.
  state.bRestricting = CListRowSource::IsSearchValue(m_oFilterValue);
  // Changing the browse item in the middle of a reading would read on from a position
  // saved under the old item.
  state.bOwnerAllows = !m_bReading && !m_oRowSource.IsInEvent();
  IHostRecordContext* context = m_bSourceBound ? m_oRowSource.GetDataContext() : RecordContext();
  state.nFileKind = HostFileKind(context, m_sSourceName.c_str());
  state.sKeyInForce = HostFilterItem(context, m_sSourceName.c_str());
  return state;
}

}  // namespace qz
