// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/lists/list/ListFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, ListFacadeCalls, kTypeList,
    QZ_CALL(CListFacade, AddItem, const CValue item = HostText(u"item"); (void)c.AddItem(item)),
    QZ_CALL(CListFacade, AddToSelection, c.AddToSelection(0)),
    QZ_CALL(CListFacade, RemoveFromSelection, c.RemoveFromSelection(0)),
    QZ_CALL(CListFacade, ClearSelection, c.ClearSelection()),
    QZ_CALL(CListFacade, SelectExclusive, c.SelectExclusive(0)),
    QZ_CALL(CListFacade, DeleteRow, c.DeleteRow(0)),
    QZ_CALL(CListFacade, SetMultiSelect, c.SetMultiSelect(1)),
    QZ_CALL(CListFacade, SetBrowseProcedures, c.SetBrowseProcedures(1)),
    QZ_CALL(CListFacade, SetWindowed, c.SetWindowed(1)),
    QZ_CALL(CListFacade, SetKeySections, c.SetKeySections(1)),
    QZ_CALL(CListFacade, SetExtraFirstRow, c.SetExtraFirstRow(1, u"All", u"0")),
    QZ_CALL(CListFacade, SetBrowseBatch, c.SetBrowseBatch(5)),
    QZ_CALL(CListFacade, SetDisplayEventRow, c.SetDisplayEventRow(0)),
    QZ_CALL(CListFacade, SetLoadBatch, c.SetLoadBatch(5)),
    QZ_CALL(CListFacade, SelectFromText, c.SelectFromText(u"item", 0, 1, 0)),
    QZ_CALL(CListFacade, SetSourceKind, c.SetSourceKind(1)))
// clang-format on

}  // namespace qz::test
