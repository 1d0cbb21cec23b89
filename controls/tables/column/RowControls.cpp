// Row controls and their value columns (RowControls.h).
#include "controls/tables/column/RowControls.h"

#include <algorithm>
#include <iterator>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/tables/TableColumnHost.h"
#include "controls/tables/table/TableControl.h"

namespace qz {

namespace {

constexpr int32_t kRowSliderTwoValues = 3;
constexpr int32_t kRowPropValue = 1;
constexpr int32_t kRowPropSecondValue = 90;

}  // namespace

bool IsLooperInputKind(int32_t type) { return HasKindFlag(type, kKindRowInput); }

void RegisterRowControl(ITableColumnHost* host, CElement* control) {
  if (!host || !control) return;
  CElement* tableElement = host->GetTable();
  CTableControl* table = tableElement ? tableElement->AsTable() : nullptr;
  if (!table || !table->LinksRowControls()) return;
  // A control bound to the table's source is wanted whatever its kind, and it skips the container
  // check below.
  bool wanted = host->IsBoundToTableSource(control);
  if (!wanted && IsLooperInputKind(control->GetTypeCode())) {
    wanted = true;
    CElement* hostElement = host->GetTable2();
    // The walk upwards ends at the host's own element, at the table or at a page. A container met
    // before that with a value column of its own leaves the control without one.
    for (CElement* e = control->GetOwner(); e && e != hostElement && e != tableElement; e = e->GetOwner()) {
      if (e->GetTypeCode() == kTypePage) break;
      if (e->AsContainer() && host->HasAttributeColumn(e, kRowPropValue)) {
        wanted = false;
        break;
      }
    }
  }
  if (!wanted) return;
  int32_t index = -1;
  // Looking first lets the same control be registered again without getting a second column; the
  // same goes for the second value below.
  if (!host->FindAttributeColumn(control, kRowPropValue, index))
    host->CreateAttributeColumnFor(control, kRowPropValue, index);
  auto* slider = dynamic_cast<IRangeSliderMode*>(control);
  // Only a range slider in mode 3 goes on to the column of property 90; other controls stop at
  // property 1.
  if (slider && control->GetTypeCode() == kTypeRangeSlider && slider->GetSliderMode() == kRowSliderTwoValues) {
    if (!host->FindAttributeColumn(control, kRowPropSecondValue, index)) {
      host->CreateAttributeColumnFor(control, kRowPropSecondValue, index);
    }
  }
}

}  // namespace qz
