// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/tables/treeview/TreeViewTableFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, TreeViewTableFacadeCalls, kTypeTreeViewTable,
    QZ_CALL(CTreeViewTableFacade, SetTreeColumn, (void)c.SetTreeColumn(0)),
    QZ_CALL(CTreeViewTableFacade, SetPlusMinus, c.SetPlusMinus(u"plus.png", 1, 2, 3)),
    QZ_CALL(CTreeViewTableFacade, SetCollapsedLevelImages, c.SetCollapsedLevelImages(u"a.png")),
    QZ_CALL(CTreeViewTableFacade, SetExpandedLevelImages, c.SetExpandedLevelImages(u"b.png")),
    QZ_CALL(
        CTreeViewTableFacade, LoadTableDescription, CByteBuffer own; {
          const AllocationSweep::Spare spare;
          (void)c.SaveTableDescription(&own);
        }(void) c.LoadTableDescription(&own, nullptr)))
// clang-format on

}  // namespace qz::test
