// What the table passes on to the elements it keeps outside its children: a page going
// away is forgotten by the columns and by the break bands (and the controls in them),
// which are destroyed with the table after the page has stopped being one; and the
// initialisation events, which the page's init walk cannot reach in them.
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/items/BreakPair.h"
#include "controls/tables/table/TableControl.h"

namespace qz {

void CTableControl::ForgetPage(CElement* page) {
  CListControl::ForgetPage(page);
  for (CTableColumn* column : m_tabColumns) column->ForgetPage(page);
  for (int32_t i = 0; i < GetBreakCount(); ++i) {
    for (CElement* band : {GetBand(i, true), GetBand(i, false)}) {
      if (band) band->ForgetPage(page);
    }
  }
}

int32_t CTableControl::RunInitEventOf(CElement* element) {
  // The page's own rule: only while it runs events (Control.cpp's RunInitEvent).
  return RunEventWithMode(element, kEventInitialise, false, nullptr);
}

int32_t CTableControl::RunInitEvent() {
  for (int32_t i = 0; i < GetBreakCount(); ++i) {
    for (bool header : {true, false}) {
      if (CElement* band = GetBand(i, header)) {
        const CElementRef held((band->AddRef(), band));
        RunInitEventOf(band);
        if (IsPageStopped()) return 0;
      }
    }
  }
  const int32_t answer = RunInitEventOf(this);
  // An event may delete columns: each column is held while its event runs.
  for (size_t i = 0; i < m_tabColumns.size() && !IsPageStopped(); ++i) {
    CTableColumn* column = m_tabColumns[i];
    const CElementRef held((column->AddRef(), column));
    column->RunInitEvent(nullptr);  // the column's, then its cell control's
  }
  return answer;
}

}  // namespace qz
