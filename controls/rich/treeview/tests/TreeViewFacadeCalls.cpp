// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/treeview/TreeFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, TreeViewFacadeCalls, kTypeTreeView,
    QZ_CALL(CTreeFacade, SetTarget, c.SetTarget(u"_blank")),
    QZ_CALL(CTreeFacade, SetKeepExpansion, c.SetKeepExpansion(0)),
    QZ_CALL(CTreeFacade, SetReserveImageCell, c.SetReserveImageCell(1)))
// clang-format on

}  // namespace qz::test
