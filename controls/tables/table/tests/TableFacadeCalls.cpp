// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/tables/table/TableFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, TableFacadeCalls, kTypeTable,
    QZ_CALL(CTableFacade, AddColumn, (void)c.AddColumn(u"COL_ADDED", 0)),
    QZ_CALL(CTableFacade, InsertColumn, (void)c.InsertColumn(u"COL_INSERTED", 0, 0)),
    QZ_CALL(CTableFacade, DeleteColumn, c.DeleteColumn(0)),
    QZ_CALL(CTableFacade, SwapColumns, c.SwapColumns(0, 1)),
    QZ_CALL(CTableFacade, AddRowFromText, (void)c.AddRowFromText(u"a\tb", 0)),
    QZ_CALL(CTableFacade, DeleteTableRow, (void)c.DeleteTableRow(0)),
    QZ_CALL(CTableFacade, SetHeaderGroupsUsed, c.SetHeaderGroupsUsed(1)),
    QZ_CALL(CTableFacade, SetSelectionMode, c.SetSelectionMode(1)),
    QZ_CALL(CTableFacade, SetTableOption0, c.SetTableOption0(1)),
    QZ_CALL(CTableFacade, SetTableOption1, c.SetTableOption1(1)),
    QZ_CALL(CTableFacade, SetInputRowShown, c.SetInputRowShown(1)),
    QZ_CALL(CTableFacade, SetWriteRowOnLeave, c.SetWriteRowOnLeave(1)),
    QZ_CALL(CTableFacade, SetCompareByCodeUnit, c.SetCompareByCodeUnit(1)),
    QZ_CALL(CTableFacade, SetLinkRowControls, c.SetLinkRowControls(1)),
    QZ_CALL(CTableFacade, SetRowsPerPage, c.SetRowsPerPage(10)),
    QZ_CALL(CTableFacade, SetBrowserMode, c.SetBrowserMode(1)),
    QZ_CALL(CTableFacade, SetHostValue, c.SetHostValue(1)),
    QZ_CALL(CTableFacade, SetQuietAdd, c.SetQuietAdd(1)),
    QZ_CALL(CTableFacade, MoveColumnToPosition, (void)c.MoveColumnToPosition(1, 0)),
    QZ_CALL(CTableFacade, AddBreakAtEnd, (void)c.AddBreakAtEnd()),
    QZ_CALL(CTableFacade, AddBreakAt, (void)c.AddBreakAt(0)),
    QZ_CALL(CTableFacade, RemoveBreak, c.RemoveBreak(0)),
    QZ_CALL(CTableFacade, SetBreakColumnName, c.SetBreakColumnName(0, u"COL")),
    QZ_CALL(CTableFacade, SetBreakHeaderHeight, c.SetBreakHeaderHeight(0, 10)),
    QZ_CALL(CTableFacade, SetBreakFooterHeight, c.SetBreakFooterHeight(0, 10)),
    QZ_CALL(CTableFacade, SwapBreaks, c.SwapBreaks(0, 1)),
    QZ_CALL(CTableFacade, AddRowFromValueArray, CValue values[2]; values[0].SetInt(1);
            RequireRefOk(values[1].SetText(u"b")); (void)c.AddRowFromValueArray(values, 2, 0)),
    QZ_CALL(CTableFacade, ApplyPostedSelection, CXError error; (void)c.ApplyPostedSelection(u"0", 0, 0, 0, &error)),
    QZ_CALL(CTableFacade, ApplyPostedRow, static const std::vector<std::string> texts{"a", "b"}; CXError error;
            (void)c.ApplyPostedRow(0, 1, 0, &texts, &error)),
    QZ_CALL(CTableFacade, SetBreakSavedColumn, c.SetBreakSavedColumn(0, 1)))
// clang-format on

}  // namespace qz::test
