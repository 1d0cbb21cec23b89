#pragma once
// The row functions of lists, tables and loopers (ListFunctions.cpp); the whole-table
// functions are TableFunctions.h, the filling ones FillFunctions.h, the tree-view
// table's nodes TreeTableFunctions.h. Each is the work of one entry stub: it reads the
// stub's declared arguments (and, where the function takes them, the call's further
// arguments), runs the operation and hands back the stub's result. The comment after a
// work gives its functions; those that share its stubs are built with it.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(ListDeleteTableRow1)  // 5, 116
QZ_STUB_WORK(ListDeleteTableRow2)
QZ_STUB_WORK(ListAddItems1)  // 6
QZ_STUB_WORK(ListAddItems2)
QZ_STUB_WORK(ListSelectedRowNumber1)  // 7, 256
QZ_STUB_WORK(ListSelectedRowNumber2)
QZ_STUB_WORK(ListDeleteRow1)  // 8
QZ_STUB_WORK(ListDeleteRow2)
QZ_STUB_WORK(ListModifyItem2)  // 10
QZ_STUB_WORK(ListModifyItem3)
QZ_STUB_WORK(ListDeleteAll)   // 11
QZ_STUB_WORK(ListSelectRows)  // 12
QZ_STUB_WORK(ListSelectAll)
QZ_STUB_WORK(ListClearSelection)  // 13
QZ_STUB_WORK(ListDeselectRows)
QZ_STUB_WORK(ListRowCount)              // 14
QZ_STUB_WORK(ListAddTableRowFromText1)  // 16, 107
QZ_STUB_WORK(ListAddTableRowFromText2)
QZ_STUB_WORK(TableSelectAll)  // 20
QZ_STUB_WORK(TableSelectRows)
QZ_STUB_WORK(TableDeselectRows)  // 21 (table, rows)
QZ_STUB_WORK(ListDisplayRow)     // 22, 121
QZ_STUB_WORK(ListBrowseDefault)
QZ_STUB_WORK(ListBrowseCommand)
QZ_STUB_WORK(ListFirstDisplayedRow)  // 24
QZ_STUB_WORK(ListScrollToRow)
QZ_STUB_WORK(ListAddRowFromArguments)  // 28, 112
QZ_STUB_WORK(ListSortByKeys)           // 29, 129, 80, 117 (element, keys...)
QZ_STUB_WORK(ListSortByKeyText)        // (key text)
QZ_STUB_WORK(ListSortWithFlag)         // 29, 129 (element, flag)
QZ_STUB_WORK(ListSortKeyTextWithFlag)  // 29, 129 (key text, flag)
QZ_STUB_WORK(ListSortByKeysAlways)     // 80, 117: always true
QZ_STUB_WORK(ListSortByKeyTextAlways)
QZ_STUB_WORK(ListSortIfAllowed)            // 80, 117 (element, flags)
QZ_STUB_WORK(ListInsertRowFromArguments1)  // 31, 111
QZ_STUB_WORK(ListInsertRowFromArguments2)
QZ_STUB_WORK(ListSeek2)  // 36
QZ_STUB_WORK(ListSeek3)
QZ_STUB_WORK(ListSeek4)
QZ_STUB_WORK(ListModifyRowFromArguments)  // 37, 114
QZ_STUB_WORK(ListCountSelected)           // 52
QZ_STUB_WORK(ListSearchOption1)           // 62
QZ_STUB_WORK(ListSearchOption2)
QZ_STUB_WORK(ListInsertItem2)  // 63
QZ_STUB_WORK(ListInsertItem3)
QZ_STUB_WORK(ListModifyRowFromText1)  // 67, 113
QZ_STUB_WORK(ListModifyRowFromText2)
QZ_STUB_WORK(ListModifyRowFromText3)
QZ_STUB_WORK(ListSetRowText2)  // 68, 110
QZ_STUB_WORK(ListSetRowText3)
QZ_STUB_WORK(ListCommand1)  // 127
QZ_STUB_WORK(ListCommand2)
QZ_STUB_WORK(ListSortItems1)  // 191
QZ_STUB_WORK(ListSortItems2)
QZ_STUB_WORK(ListSortItems3)
QZ_STUB_WORK(ListMoveRows3)  // 201 (control, from, to)
QZ_STUB_WORK(ListMoveRows4)
QZ_STUB_WORK(ListMoveRowsBy3)  // 201 (control, from, offset)
QZ_STUB_WORK(ListMoveRowsBy4)
QZ_STUB_WORK(TableMoveRows3)  // 202, 203
QZ_STUB_WORK(TableMoveRows4)
QZ_STUB_WORK(TableMoveRowsBy3)
QZ_STUB_WORK(TableMoveRowsBy4)
QZ_STUB_WORK(TableSwapRows)  // 283


inline constexpr CBuiltStub kListStubs[] = {
    {5, 1, &ListDeleteTableRow1},
    {5, 2, &ListDeleteTableRow2},
    {6, 1, &ListAddItems1},
    {6, 2, &ListAddItems2},
    {7, 1, &ListSelectedRowNumber1},
    {7, 2, &ListSelectedRowNumber2},
    {8, 1, &ListDeleteRow1},
    {8, 2, &ListDeleteRow2},
    {10, 1, &ListModifyItem2},
    {10, 2, &ListModifyItem3},
    {11, 1, &ListDeleteAll},
    {11, 2, &ListDeleteAll},
    {12, 1, &ListSelectRows},
    {12, 2, &ListSelectAll},
    {13, 1, &ListClearSelection},
    {13, 2, &ListDeselectRows},
    {14, 1, &ListRowCount},
    {16, 1, &ListAddTableRowFromText1},
    {16, 2, &ListAddTableRowFromText2},
    {20, 1, &TableSelectAll},
    {20, 2, &TableSelectRows},
    {21, 2, &TableDeselectRows},
    {22, 1, &ListDisplayRow},
    {22, 2, &ListBrowseDefault},
    {22, 3, &ListBrowseCommand},
    {24, 1, &ListFirstDisplayedRow},
    {24, 2, &ListScrollToRow},
    {28, 1, &ListAddRowFromArguments},
    {29, 1, &ListSortByKeys},
    {29, 2, &ListSortByKeyText},
    {29, 3, &ListSortWithFlag},
    {29, 4, &ListSortKeyTextWithFlag},
    {31, 1, &ListInsertRowFromArguments1},
    {31, 2, &ListInsertRowFromArguments2},
    {36, 1, &ListSeek2},
    {36, 2, &ListSeek3},
    {36, 3, &ListSeek4},
    {37, 1, &ListModifyRowFromArguments},
    {52, 1, &ListCountSelected},
    {62, 1, &ListSearchOption1},
    {62, 2, &ListSearchOption2},
    {63, 1, &ListInsertItem2},
    {63, 2, &ListInsertItem3},
    {67, 1, &ListModifyRowFromText1},
    {67, 2, &ListModifyRowFromText2},
    {67, 3, &ListModifyRowFromText3},
    {68, 1, &ListSetRowText2},
    {68, 2, &ListSetRowText3},
    {80, 1, &ListSortByKeysAlways},
    {80, 2, &ListSortByKeyTextAlways},
    {80, 3, &ListSortIfAllowed},
    {127, 1, &ListCommand1},
    {127, 2, &ListCommand2},
    {191, 1, &ListSortItems1},
    {191, 2, &ListSortItems2},
    {191, 3, &ListSortItems3},
    {201, 1, &ListMoveRows3},
    {201, 2, &ListMoveRows4},
    {201, 3, &ListMoveRowsBy3},
    {201, 4, &ListMoveRowsBy4},
    {202, 1, &TableMoveRows3},
    {202, 2, &TableMoveRows4},
    {202, 3, &TableMoveRowsBy3},
    {202, 4, &TableMoveRowsBy4},
    {283, 1, &TableSwapRows},
};

}  // namespace qz
