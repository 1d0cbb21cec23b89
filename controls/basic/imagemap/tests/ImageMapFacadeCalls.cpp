// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include <cstdint>

#include "controls/basic/imagemap/ImageMapFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, ImageMapFacadeCalls, kTypeImageMap,
    // Its own saved form as an image read back, then bytes cut short, then none.
    QZ_CALL(CImageMapFacade, LoadAsImage,
            LoadOwnFormBack(c, &CImageMapFacade::SaveAsImage, &CImageMapFacade::LoadAsImage)),
    // The zones' interface: zones made, renamed, one looked up outside the list and
    // one removed, with a zone of no map's.
    QZ_CALL(CImageMapFacade, GetZones,
            CImageMapZones& zones = c.GetZones();
            GiveBackFacade(zones.CreateZone());
            GiveBackFacade(zones.CreateZone());
            zones.RenameZones();
            GiveBackFacade(zones.GetZone(INT32_MAX));
            GiveBackFacade(zones.GetZone(-1));
            CElementFacade* first = zones.GetZone(0);
            zones.RemoveZone(first);
            GiveBackFacade(first);
            zones.RemoveZone(nullptr)))
// clang-format on

}  // namespace qz::test
