// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/loopers/LooperFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, LooperFacadeCalls, kTypeLooper,
    QZ_CALL(CLooperFacade, AddAttributeColumn, (void)c.AddAttributeColumn(u"ATT_ADDED")),
    QZ_CALL(CLooperFacade, AddAttributeColumnAt, (void)c.AddAttributeColumnAt(u"ATT_AT", 0)),
    QZ_CALL(CLooperFacade, RenameColumn, (void)c.RenameColumn(0, u"RENAMED")),
    QZ_CALL(CLooperFacade, SetColumnTarget, (void)c.SetColumnTarget(0, u"TARGET", 1)),
    QZ_CALL(CLooperFacade, SetRowHeights, c.SetRowHeights(10, 20)),
    QZ_CALL(CLooperFacade, SetOptionBit0, c.SetOptionBit0(1)),
    QZ_CALL(CLooperFacade, SetExtraInteger, c.SetExtraInteger(2)),
    QZ_CALL(CLooperFacade, SetExtraText, c.SetExtraText(u"extra")))

QZ_KIND_ROWS(CFacadeCall, LLooperFacadeCalls, kTypeLLooper,
    QZ_CALL(CLLoopFacade, SetStorageMode, c.SetStorageMode(1, 0)))

QZ_KIND_ROWS(CFacadeCall, BreakFacadeCalls, kTypeBreak,
    QZ_CALL(CBreakFacade, SetInteger, c.SetInteger(1)))
// clang-format on

}  // namespace qz::test
