#pragma once
// The dashboard functions (DashboardFunctions.cpp): widget refreshes (295), widgets
// added hidden with a page's size (296), the arrangement as text (297, 301), widget
// cells and spans before the pages exist (298), edit mode (299), widget counts (300),
// removals (302, 303), sizes and cells from a widget's own page or by number (304,
// 305) and a widget's place (335). Each checks first that its control is a dashboard;
// the forms without one find the dashboard that shows the page whose code runs.
#include <cstdint>

#include "functions/BuiltStub.h"
#include "functions/LanguageCall.h"

namespace qz {

class CDashboardControl;
class CElement;

// The dashboard the element is; otherwise the element error naming the dashboard kind,
// and null.
CDashboardControl* CheckDashboardControl(const CLanguageCall& call, CElement* element);
// The dashboard showing the page whose code runs, and the widget (from 0, -1 when
// none) whose page that is; null after 310198 naming the current function.
CDashboardControl* FindEnclosingDashboard(const CLanguageCall& call, int32_t& widget);

QZ_STUB_WORK(RefreshAllDashboardWidgetsWork)
QZ_STUB_WORK(RefreshDashboardWidgetsWork)
QZ_STUB_WORK(RefreshDashboardWidgetWork)
QZ_STUB_WORK(AddDashboardWidgetWork)
QZ_STUB_WORK(SetDashboardArrangementWork)
QZ_STUB_WORK(DashboardEditModeWork)
QZ_STUB_WORK(GetDashboardEditModeWork)
QZ_STUB_WORK(CountDashboardWidgetsWork)
QZ_STUB_WORK(GetDashboardArrangementWork)
QZ_STUB_WORK(RemoveDashboardWidgetWork)
QZ_STUB_WORK(RemoveAllDashboardWidgetsWork)

// 298: (dashboard, number or page name, then up to four integers).
template <int32_t Integers>
int32_t PlaceDashboardWidgetWork(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
template <int32_t Integers>
int32_t PlaceDashboardWidgetByNameWork(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// 304 and 305 share their stubs: the function called chooses size or position. With
// the dashboard or without (the one showing the running page), with a mode word or
// without.
template <bool WithDashboard, bool WithMode>
int32_t SizeOrPositionWidgetWork(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// 335: without a dashboard (the running page's widget), with one and a widget number;
// with flags or without.
template <bool WithDashboard, bool WithFlags>
int32_t GetWidgetPlacementWork(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

inline constexpr CBuiltStub kDashboardStubs[] = {
    {295, 1, &RefreshAllDashboardWidgetsWork},
    {295, 2, &RefreshDashboardWidgetsWork},
    {295, 3, &RefreshDashboardWidgetWork},
    {296, 1, &AddDashboardWidgetWork},
    {297, 1, &SetDashboardArrangementWork},
    {298, 1, &PlaceDashboardWidgetWork<0>},
    {298, 2, &PlaceDashboardWidgetWork<4>},
    {298, 3, &PlaceDashboardWidgetWork<3>},
    {298, 4, &PlaceDashboardWidgetWork<1>},
    {298, 5, &PlaceDashboardWidgetWork<2>},
    {298, 6, &PlaceDashboardWidgetByNameWork<4>},
    {298, 7, &PlaceDashboardWidgetByNameWork<3>},
    {298, 8, &PlaceDashboardWidgetByNameWork<2>},
    {298, 9, &PlaceDashboardWidgetByNameWork<1>},
    {298, 10, &PlaceDashboardWidgetByNameWork<0>},
    {299, 1, &DashboardEditModeWork},
    {299, 2, &GetDashboardEditModeWork},
    {300, 1, &CountDashboardWidgetsWork},
    {301, 1, &GetDashboardArrangementWork},
    {302, 1, &RemoveDashboardWidgetWork},
    {303, 1, &RemoveAllDashboardWidgetsWork},
    {304, 1, &SizeOrPositionWidgetWork<false, false>},
    {304, 2, &SizeOrPositionWidgetWork<false, true>},
    {304, 3, &SizeOrPositionWidgetWork<true, false>},
    {304, 4, &SizeOrPositionWidgetWork<true, true>},
    {335, 1, &GetWidgetPlacementWork<false, false>},
    {335, 2, &GetWidgetPlacementWork<false, true>},
    {335, 3, &GetWidgetPlacementWork<true, false>},
    {335, 4, &GetWidgetPlacementWork<true, true>},
};

}  // namespace qz
