// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include <cstdint>

#include "controls/basic/image/ImageControl.h"
#include "controls/basic/image/ImageFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, ImageFacadeCalls, kTypeImage,
    QZ_CALL(CImageFacade, SetImagePath, c.SetImagePath(u"picture.png")),
    QZ_CALL(CImageFacade, SetImageKind, c.SetImageKind(1)),
    QZ_CALL(CImageFacade, SetDisplayKind, c.SetDisplayKind(1)),
    QZ_CALL(CImageFacade, SetStyleMode, c.SetStyleMode(1)),
    QZ_CALL(CImageFacade, SetListEnabled, c.SetListEnabled(1)),
    QZ_CALL(CImageFacade, SetStartRunning, c.SetStartRunning(1)),
    QZ_CALL(CImageFacade, SetListFromDirectory, c.SetListFromDirectory(1)),
    QZ_CALL(CImageFacade, SetTemporisation, c.SetTemporisation(100)),
    // A rectangle turned inside out, one beyond every size, and none.
    QZ_CALL(CImageFacade, SetDisplayRect,
            const CImageRect inverted{50, 50, -50, -50};
            const CImageRect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
            c.SetDisplayRect(&inverted); c.SetDisplayRect(&huge); c.SetDisplayRect(nullptr)),
    QZ_CALL(CImageFacade, SetImageObject, c.SetImagePath(u"picture.png"); c.SetImageObject(nullptr)))
// clang-format on

}  // namespace qz::test
