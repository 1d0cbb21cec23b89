/*
 * Makes the table functions reachable by number: it declares them and lists them in a compile-time
 * table whose rows pair a function number and a form with the function that does the work. The
 * form counts the variants of one function from 1; it is not the number of arguments, since form 1
 * of function 34 takes none. Where a comment below gives two numbers, the rows use the first. The
 * rows are not sorted by number, so a lookup cannot rely on their order. A new variant needs a
 * declaration, a definition and a row.
 */
#pragma once
// The whole-table functions of tables and loopers (TableFunctions.cpp). Each is the
// work of one entry stub (functions/ListFunctions.h says how they read their arguments).
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

// The definitions all share one signature: the language call, the argument array and the result
// word, with an int32_t returned. That lets a single table hold pointers to all of them, so a new
// function has to keep this shape even if it ignores the result word, as TableDeleteAllRows does.
QZ_STUB_WORK(TableDeleteAllRows)  // 17, 109
QZ_STUB_WORK(TableFlagOfCurrent)  // 34 ()
QZ_STUB_WORK(TableFlagOf)         // 34 (table)
QZ_STUB_WORK(TableRowCount)       // 18, 108 (table)
QZ_STUB_WORK(TableFigure)         // 18, 108 (table, type)
QZ_STUB_WORK(TableNth1)           // 19
QZ_STUB_WORK(TableNth2)
QZ_STUB_WORK(TableNth3)
QZ_STUB_WORK(TableClearSelection)  // 21 (table)
QZ_STUB_WORK(TableSearchColumn2)   // 30, 115
QZ_STUB_WORK(TableSearchColumn3)
QZ_STUB_WORK(TableSearchColumn4)
QZ_STUB_WORK(TableCurrentRecordNumber)  // 32, 122
QZ_STUB_WORK(TableFirstDisplayedRow)    // 33, 174 (table)
QZ_STUB_WORK(TableShowRowFirst)         // 33, 174 (table, row)
QZ_STUB_WORK(TablePosition)             // 33 (table, row, keyword)
QZ_STUB_WORK(TableColumnPosition2)      // 58
QZ_STUB_WORK(TableColumnPosition3)
QZ_STUB_WORK(TableSortText)     // 83
QZ_STUB_WORK(TableCountItems1)  // 84
QZ_STUB_WORK(TableCountItems2)
QZ_STUB_WORK(TableBreakRow1)  // 173, 306
QZ_STUB_WORK(TableBreakRow2)
QZ_STUB_WORK(TableSetColumnFilter)  // 194
QZ_STUB_WORK(TableRemoveFilters)    // 195
QZ_STUB_WORK(TableCollapseRow1)     // 248, 267
QZ_STUB_WORK(TableCollapseRow2)
QZ_STUB_WORK(TableCollapseRow3)
QZ_STUB_WORK(TableExpandRow1)  // 250, 268
QZ_STUB_WORK(TableExpandRow2)
QZ_STUB_WORK(TableExpandRow3)
QZ_STUB_WORK(TableCollapseAll)  // 249, 276
QZ_STUB_WORK(TableExpandAll)    // 251, 277
QZ_STUB_WORK(TableEditCell1)    // 255
QZ_STUB_WORK(TableEditCell2)
QZ_STUB_WORK(TableEditCell3)
QZ_STUB_WORK(TableDeleteMarkedRows)   // 285, 344
QZ_STUB_WORK(TableMoveColumn)         // 289
QZ_STUB_WORK(TableGoToSelectedRow)    // 290
QZ_STUB_WORK(TableSearchAllColumns2)  // 328
QZ_STUB_WORK(TableSearchAllColumns3)
QZ_STUB_WORK(TableSearchAllColumns4)

inline constexpr CBuiltStub kTableStubs[] = {
    {17, 1, &TableDeleteAllRows},
    {34, 1, &TableFlagOfCurrent},
    {34, 2, &TableFlagOf},
    {18, 1, &TableRowCount},
    {18, 2, &TableFigure},
    {19, 1, &TableNth1},
    {19, 2, &TableNth2},
    {19, 3, &TableNth3},
    {21, 1, &TableClearSelection},
    {30, 1, &TableSearchColumn2},
    {30, 2, &TableSearchColumn3},
    {30, 3, &TableSearchColumn4},
    {32, 1, &TableCurrentRecordNumber},
    {33, 1, &TableFirstDisplayedRow},
    {33, 2, &TableShowRowFirst},
    {33, 3, &TablePosition},
    {58, 1, &TableColumnPosition2},
    {58, 2, &TableColumnPosition3},
    {83, 1, &TableSortText},
    {84, 1, &TableCountItems1},
    {84, 2, &TableCountItems2},
    {173, 1, &TableBreakRow1},
    {173, 2, &TableBreakRow2},
    {194, 1, &TableSetColumnFilter},
    {195, 1, &TableRemoveFilters},
    {248, 1, &TableCollapseRow1},
    {248, 2, &TableCollapseRow2},
    {248, 3, &TableCollapseRow3},
    {249, 1, &TableCollapseAll},
    {250, 1, &TableExpandRow1},
    {250, 2, &TableExpandRow2},
    {250, 3, &TableExpandRow3},
    {251, 1, &TableExpandAll},
    {255, 1, &TableEditCell1},
    {255, 2, &TableEditCell2},
    {255, 3, &TableEditCell3},
    {285, 1, &TableDeleteMarkedRows},
    {289, 1, &TableMoveColumn},
    {290, 1, &TableGoToSelectedRow},
    {328, 1, &TableSearchAllColumns2},
    {328, 2, &TableSearchAllColumns3},
    {328, 3, &TableSearchAllColumns4},
};

}  // namespace qz
