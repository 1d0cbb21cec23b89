// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/internalpage/InternalPageFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, InternalPageFacadeCalls, kTypeInternalPage,
    QZ_CALL(CInternalPageFacade, SetDescription, c.SetDescription(1)),
    QZ_CALL(CInternalPageFacade, SetOwnDataContext, c.SetOwnDataContext(1)),
    QZ_CALL(CInternalPageFacade, SetPageName, c.SetPageName(u"PAGE_H")))
// clang-format on

}  // namespace qz::test
