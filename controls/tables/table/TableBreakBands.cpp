// What the table passes on to the elements it keeps outside its children: a page going
// away is forgotten by the columns and by the break bands (and the controls in them),
// which are destroyed with the table after the page has stopped being one.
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

}  // namespace qz
