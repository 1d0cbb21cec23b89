// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/video/VideoFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, VideoFacadeCalls, kTypeVideo,
    QZ_CALL(CVideoFacade, AddTrack, c.AddTrack(1, 12, u"a.vtt", u"fr", 1)),
    QZ_CALL(CVideoFacade, ClearTracks, c.ClearTracks()),
    QZ_CALL(CVideoFacade, SetAutoStart, c.SetAutoStart(1)),
    QZ_CALL(CVideoFacade, SetControlsMode, c.SetControlsMode(2)),
    QZ_CALL(CVideoFacade, SetFullScreen, c.SetFullScreen(1)),
    QZ_CALL(CVideoFacade, SetLoop, c.SetLoop(1)))
// clang-format on

}  // namespace qz::test
