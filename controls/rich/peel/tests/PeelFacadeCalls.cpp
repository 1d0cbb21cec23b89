// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/peel/PeelFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, PeelFacadeCalls, kTypePeel,
    QZ_CALL(CPeelFacade, SetMode, c.SetMode(1)))
// clang-format on

}  // namespace qz::test
