// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/map/MapFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, MapFacadeCalls, kTypeMap,
    QZ_CALL(CMapFacade, SetSetting, c.SetSetting(3)),
    QZ_CALL(CMapFacade, SetZoomControl, c.SetZoomControl(0)),
    QZ_CALL(CMapFacade, SetDoubleTapZoom, c.SetDoubleTapZoom(0)))
// clang-format on

}  // namespace qz::test
