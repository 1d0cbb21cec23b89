// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
// Indexes go outside the list of widgets as well as inside it.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include <cstdint>

#include "controls/framework/registry/ControlTypeList.h"
#include "controls/rich/dashboard/DashboardFacade.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, DashboardFacadeCalls, kTypeDashboard,
    QZ_CALL(CDashboardFacade, AddEmptyWidget, c.AddEmptyWidget(); c.AddEmptyWidget()),
    // A widget item of the dashboard's own added again, then a null one.
    QZ_CALL(CDashboardFacade, AddWidget,
            c.AddEmptyWidget();
            CDashboardWidgetItem* item = c.GetWidgetItem(0);
            c.AddWidget(item);
            if (item) item->Release();
            c.AddWidget(nullptr)),
    QZ_CALL(CDashboardFacade, MoveWidgetInList,
            c.AddEmptyWidget(); c.AddEmptyWidget();
            c.MoveWidgetInList(0, 1); c.MoveWidgetInList(-1, 0); c.MoveWidgetInList(0, INT32_MAX)),
    QZ_CALL(CDashboardFacade, RemoveWidget,
            c.AddEmptyWidget(); c.RemoveWidget(INT32_MAX); c.RemoveWidget(-1); c.RemoveWidget(0)),
    QZ_CALL(CDashboardFacade, SetHostWord, c.SetHostWord(INT32_MIN)),
    QZ_CALL(CDashboardFacade, SetHostWord2, c.SetHostWord2(INT32_MIN)),
    QZ_CALL(CDashboardFacade, SetLayoutMode, c.SetLayoutMode(2); c.SetLayoutMode(3); c.SetLayoutMode(-1)),
    QZ_CALL(CDashboardFacade, SetMenuButtonAlias, c.SetMenuButtonAlias(u"A\"<'>"); c.SetMenuButtonAlias(nullptr)),
    QZ_CALL(CDashboardFacade, SetPersistent, c.SetPersistent(1); c.SetPersistent(0)),
    QZ_CALL(CDashboardFacade, SetPlaneOption0, c.SetPlaneOption0(1); c.SetPlaneOption0(0)),
    QZ_CALL(CDashboardFacade, SetPlaneOption1, c.SetPlaneOption1(1); c.SetPlaneOption1(0)),
    QZ_CALL(CDashboardFacade, SetPushMode, c.SetPushMode(1); c.SetPushMode(0)))
// clang-format on

}  // namespace qz::test
