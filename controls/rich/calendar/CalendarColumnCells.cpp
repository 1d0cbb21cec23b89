// The calendar as the cells of a table column (KindColumnCells.h): its value and its
// size-to-font properties are what a column keeps per row.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/calendar/CalendarControl.h"
#include "controls/framework/registry/PropertyList.h"
#include "controls/framework/registry/KindColumnCells.h"

namespace qz {

namespace {

class CCalendarColumnCells final : public CKindColumnCells {
 public:
  bool IsValueAttribute(CElement* /*control*/, int32_t& property) const override {
    return property == kPropValue || IsTypeInMask(property, kPropClassesButPlane) != 0;
  }
  void BeforeRowValue(CElement* control, int64_t row, int64_t current) const override {
    if (auto* calendar = dynamic_cast<CCalendarControl*>(control)) calendar->BeginRowValue(row, current);
  }
  void AfterRowValue(CElement* control, int64_t /*row*/, int64_t /*current*/) const override {
    if (auto* calendar = dynamic_cast<CCalendarControl*>(control)) calendar->EndRowValue();
  }
};

}  // namespace

const CKindColumnCells& ColumnCellsCalendar() {
  static const CCalendarColumnCells cells;
  return cells;
}

}  // namespace qz
