#pragma once
// What the dashboard's fuzz targets share: the check that an arrangement of widgets
// holds every field within its range.
#include <cstdint>

#include "controls/rich/dashboard/DashboardWidget.h"

namespace qz::fuzz {

inline bool WidgetsInRanges(const CDashboardWidgetArray& list) {
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    for (int32_t field = 1; field <= kDashboardFieldCount; ++field) {
      const CDashboardFieldRange& range = DashboardField(field);
      const int32_t n = list[i].GetField(field);
      if (n < range.nMinimum || n > range.nMaximum) return false;
    }
  }
  return true;
}

}  // namespace qz::fuzz
