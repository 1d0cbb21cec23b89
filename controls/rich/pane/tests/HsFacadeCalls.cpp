// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/pane/HsFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, HsFacadeCalls, kTypeHs,
    QZ_CALL(CHsFacade, SetInitialOpen, c.SetInitialOpen(1)),
    QZ_CALL(CHsFacade, SetClosedHeight, c.SetClosedHeight(10)),
    QZ_CALL(CHsFacade, SetOpenHeight, c.SetOpenHeight(100)),
    QZ_CALL(CHsFacade, SetSetting1, c.SetSetting1(1)),
    QZ_CALL(CHsFacade, SetSetting2, c.SetSetting2(1)))
// clang-format on

}  // namespace qz::test
