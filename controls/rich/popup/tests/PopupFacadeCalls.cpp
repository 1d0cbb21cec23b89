// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/popup/PopupFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, PopupFacadeCalls, kTypePopup,
    QZ_CALL(CPopupFacade, SetPopupMode, c.SetPopupMode(0)),
    QZ_CALL(CPopupFacade, SetPopupDelay, c.SetPopupDelay(15)))
// clang-format on

}  // namespace qz::test
