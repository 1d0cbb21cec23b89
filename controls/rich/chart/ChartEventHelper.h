#pragma once
// The chart's browser-event helper: the browser lets the user change the chart's
// presentation (type, grids, smoothing, relief, crosshair, zoom ...) and posts the
// whole option set back with event 5 under "QZ_PARAM_", comma-separated, in the order
// of the chart's option summary.
#include <cstdint>
#include <string_view>

#include "controls/framework/browser/EventHelper.h"

namespace qz {

class CChartControl;

inline constexpr int32_t kChartEventOptions = 5;
// The relief the browser gets back when it switches relief on and none was put aside.
inline constexpr int32_t kChartDefaultRelief = 10;

class CChartEventHelper final : public CControlEventHelper {
 public:
  CChartEventHelper(CChartControl& chart, bool ownedByHandler);
  int32_t CheckEvent(int32_t event, int32_t mode, CXError* error) override;
  int32_t ProcessEvent(int32_t event, CValue* data, CXError* error) override;

  // The option text applied to the chart; false when it is absent, empty or stops
  // before its ninth field (what was applied stays applied). Its numbers (the type
  // 0..39, the legend's position 0..4, the crosshair 0..2 and the zoom window's four
  // reals) are read whole first: one that is not refuses the text (310157 in error)
  // before anything is applied.
  bool ApplyChartOptions(std::string_view posted, CXError* error = nullptr);

  int32_t m_nSavedRelief = kChartDefaultRelief;

 private:
  CChartControl& m_chart;
};

}  // namespace qz
