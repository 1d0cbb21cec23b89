// A bound file read through the list's row source: the binding (the file declared to
// the data context and opened), the reading of its records in browse-item order with
// the search value, the browse procedures and the per-row event applied, and what the
// row source asks of the list.
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/lists/RowSourceHost.h"
#include "controls/lists/list/ListControl.h"
#include "foundation/errors/XError.h"

namespace qz {

int32_t CListControl::CSourceOwner::QueryHostEvent(int32_t event, int32_t defaultValue) {
  IHostExecution* host = m_list.GetHostObject();
  if (!host) return defaultValue;
  return m_list.QueryHostFlag(static_cast<int32_t>(MapEventCode(event, &m_list, host)), defaultValue);
}

void CListControl::CSourceOwner::RunRowEvent(IHostContentElement* element, CXError* error, CValue& result) {
  // The element is the event's for the run only, whatever way the run ends.
  struct CElementScope {
    IHostContentElement*& slot;
    ~CElementScope() { slot = nullptr; }
  } scope{m_list.m_pRowEventElement};
  m_list.m_pRowEventElement = element;
  static_cast<void>(RunElementEventCode(kEventPerRow, &m_list, m_list.GetHostObject(), error, &result));
}

void CListControl::CSourceOwner::RunBrowseProcedure(int32_t event, CXError* error) {
  static_cast<void>(RunEvent(&m_list, event, 0, error));
}

void CListControl::CSourceOwner::ReportDataError(const CXError& error) {
  CControl::ReportWrappedError(&m_list, false, m_list.NameForErrors(), nullptr, error);
}

void CListControl::CSourceOwner::ReserveMemoryRows(int64_t count) {
  if (count > 0 && count < (int64_t{1} << 24)) m_list.m_tabRows.reserve(static_cast<size_t>(count));
}

bool CListControl::BindRowSource(IHostRecordContext* context, CXError* error) {
  m_oRowSource.SetProcedureMode((m_nOptions & kListBrowseProcedures) != 0);
  m_oRowSource.SetSearchValue(m_oFilterValue);
  CXError local;
  CXError& failure = error ? *error : local;
  m_bSourceBound = m_oRowSource.Bind(&m_oSourceOwner, this, 0, context, &failure) != 0 ? 1 : 0;
  return m_bSourceBound != 0;
}

void CListControl::UnbindRowSource() {
  ReleaseFileBrowses();
  ReleaseHeldRows();
  m_bSourceBound = 0;
  m_oRowSource.Close();
}

int32_t CListControl::ReadSourceRecord(bool first) {
  const int32_t read =
      first ? m_oRowSource.ReadFirstRecord(0, nullptr) : m_oRowSource.ReadNextRecord(nullptr, nullptr, 0);
  return read && m_oRowSource.FilterLoop(false, nullptr) ? 1 : 0;
}

}  // namespace qz
