// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/progress/ProgressBarFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, ProgressBarFacadeCalls, kTypeProgressBar,
    QZ_CALL(CProgressBarFacade, SetShowText, c.SetShowText(1)),
    QZ_CALL(CProgressBarFacade, SetEmptyIfZero, c.SetEmptyIfZero(1)),
    QZ_CALL(CProgressBarFacade, SetMask, c.SetMask(u"999 %")))
// clang-format on

}  // namespace qz::test
