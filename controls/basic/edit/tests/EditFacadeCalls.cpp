// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/basic/edit/EditFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, EditFacadeCalls, kTypeEdit,
    QZ_CALL(CEditFacadeHead, SetInputKind, (void)c.SetInputKind(1)),
    QZ_CALL(CEditFacade, SetEmptyShownBlank, c.SetEmptyShownBlank(1)),
    QZ_CALL(CEditFacade, SetEmptyNumberIsNull, c.SetEmptyNumberIsNull(1)),
    QZ_CALL(CEditFacade, SetMultiLine, c.SetMultiLine(1)),
    QZ_CALL(CEditFacade, SetModeWord, c.SetModeWord(3)),
    QZ_CALL(CEditFacade, SetAssistedInput, c.SetAssistedInput(1)),
    QZ_CALL(CEditFacade, SetTypedText, c.SetTypedText(u"typed")))
// clang-format on

}  // namespace qz::test
