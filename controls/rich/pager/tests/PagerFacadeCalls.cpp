// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/pager/PagerFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, PagerFacadeCalls, kTypePager,
    QZ_CALL(CPagerFacade, SetListName, c.SetListName(u"LISTE")),
    QZ_CALL(CPagerFacade, SetPostMode, c.SetPostMode(1)),
    QZ_CALL(CPagerFacade, SetDisplayMode, c.SetDisplayMode(1)),
    QZ_CALL(CPagerFacade, SetPageLinkCount, c.SetPageLinkCount(5)),
    QZ_CALL(CPagerFacade, SetCaption, c.SetCaption(2, u"suivant")),
    QZ_CALL(CPagerFacade, SetPageNumberMask, c.SetPageNumberMask(u"9 999")),
    QZ_CALL(CPagerFacade, SetHideSingle, c.SetHideSingle(0)),
    QZ_CALL(CPagerFacade, FormatPageNumber, (void)c.FormatPageNumber(12)))
// clang-format on

}  // namespace qz::test
