// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/tables/column/TableColumnFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, TableColumnFacadeCalls, kTypeTableColumn,
    QZ_CALL(CTableColumnFacade, SetWidth, c.SetWidth(50)),
    QZ_CALL(CTableColumnFacade, SetOption3, c.SetOption3(1)),
    QZ_CALL(CTableColumnFacade, SetLinkKind, c.SetLinkKind(1)),
    QZ_CALL(CTableColumnFacade, SetLinkTarget, c.SetLinkTarget(u"TARGET")),
    QZ_CALL(CTableColumnFacade, SetSearchableOption, c.SetSearchableOption(1)),
    QZ_CALL(CTableColumnFacade, SetLinkOptionBits, c.SetLinkOptionBits(1)),
    QZ_CALL(CTableColumnFacade, ClearLinkOptionBits, c.ClearLinkOptionBits(1)),
    QZ_CALL(CTableColumnFacade, SetMovable, c.SetMovable(1)),
    QZ_CALL(CTableColumnFacade, SetResizable, c.SetResizable(1)),
    QZ_CALL(
        CTableColumnFacade, LoadFromBuffer, CByteBuffer own; {
          const AllocationSweep::Spare spare;
          c.SaveToBuffer(&own);
        } CXError error;
        c.LoadFromBuffer(&own, &error)),
    QZ_CALL(CTableColumnFacade, SetCellKind, CXError error; c.SetCellKind(1, &error)),
    QZ_CALL(CCellTableColumnFacade, SetTargetName, c.SetTargetName(u"TARGET")))
// clang-format on

}  // namespace qz::test
