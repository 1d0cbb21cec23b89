#pragma once
// The language functions of lists, tables and loopers: the whole-table operations
// (TableFunctions.cpp) and the row operations (ListFunctions.cpp). Each is the work of
// one entry stub: it reads the stub's declared arguments (and, where the function
// takes them, the call's further arguments), runs the operation and hands back the
// stub's result.
#include <cstdint>

#include "functions/LanguageCall.h"

namespace qz {

#define QZ_LIST_FUNCTION(name) int32_t name(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

// Whole tables (TableFunctions.cpp).
QZ_LIST_FUNCTION(TableDeleteAllRows)  // 17, 109
QZ_LIST_FUNCTION(TableRowCount)       // 18, 108 (table)
QZ_LIST_FUNCTION(TableFigure)         // 18, 108 (table, type)
QZ_LIST_FUNCTION(TableNth1)           // 19
QZ_LIST_FUNCTION(TableNth2)
QZ_LIST_FUNCTION(TableNth3)
QZ_LIST_FUNCTION(TableClearSelection)  // 21 (table)
QZ_LIST_FUNCTION(TableSearchColumn2)   // 30, 115
QZ_LIST_FUNCTION(TableSearchColumn3)
QZ_LIST_FUNCTION(TableSearchColumn4)
QZ_LIST_FUNCTION(TableCurrentRecordNumber)  // 32, 122
QZ_LIST_FUNCTION(TableFirstDisplayedRow)    // 33, 174 (table)
QZ_LIST_FUNCTION(TableShowRowFirst)         // 33, 174 (table, row)
QZ_LIST_FUNCTION(TablePosition)             // 33 (table, row, keyword)
QZ_LIST_FUNCTION(TableColumnPosition2)      // 58
QZ_LIST_FUNCTION(TableColumnPosition3)
QZ_LIST_FUNCTION(TableSortText)     // 83
QZ_LIST_FUNCTION(TableCountItems1)  // 84
QZ_LIST_FUNCTION(TableCountItems2)
QZ_LIST_FUNCTION(TableBreakRow1)  // 173, 306
QZ_LIST_FUNCTION(TableBreakRow2)
QZ_LIST_FUNCTION(TableSetColumnFilter)  // 194
QZ_LIST_FUNCTION(TableRemoveFilters)    // 195
QZ_LIST_FUNCTION(TableCollapseRow1)     // 248, 267
QZ_LIST_FUNCTION(TableCollapseRow2)
QZ_LIST_FUNCTION(TableCollapseRow3)
QZ_LIST_FUNCTION(TableExpandRow1)  // 250, 268
QZ_LIST_FUNCTION(TableExpandRow2)
QZ_LIST_FUNCTION(TableExpandRow3)
QZ_LIST_FUNCTION(TableCollapseAll)  // 249, 276
QZ_LIST_FUNCTION(TableExpandAll)    // 251, 277
QZ_LIST_FUNCTION(TableEditCell1)    // 255
QZ_LIST_FUNCTION(TableEditCell2)
QZ_LIST_FUNCTION(TableEditCell3)
QZ_LIST_FUNCTION(TableDeleteMarkedRows)   // 285, 344
QZ_LIST_FUNCTION(TableMoveColumn)         // 289
QZ_LIST_FUNCTION(TableGoToSelectedRow)    // 290
QZ_LIST_FUNCTION(TableSearchAllColumns2)  // 328
QZ_LIST_FUNCTION(TableSearchAllColumns3)
QZ_LIST_FUNCTION(TableSearchAllColumns4)

// Rows (ListFunctions.cpp).
QZ_LIST_FUNCTION(ListDeleteTableRow1)  // 5, 116
QZ_LIST_FUNCTION(ListDeleteTableRow2)
QZ_LIST_FUNCTION(ListAddItems1)  // 6
QZ_LIST_FUNCTION(ListAddItems2)
QZ_LIST_FUNCTION(ListSelectedRowNumber1)  // 7, 256
QZ_LIST_FUNCTION(ListSelectedRowNumber2)
QZ_LIST_FUNCTION(ListDeleteRow1)  // 8
QZ_LIST_FUNCTION(ListDeleteRow2)
QZ_LIST_FUNCTION(ListModifyItem2)  // 10
QZ_LIST_FUNCTION(ListModifyItem3)
QZ_LIST_FUNCTION(ListDeleteAll)   // 11
QZ_LIST_FUNCTION(ListSelectRows)  // 12
QZ_LIST_FUNCTION(ListSelectAll)
QZ_LIST_FUNCTION(ListClearSelection)  // 13
QZ_LIST_FUNCTION(ListDeselectRows)
QZ_LIST_FUNCTION(ListRowCount)              // 14
QZ_LIST_FUNCTION(ListAddTableRowFromText1)  // 16, 107
QZ_LIST_FUNCTION(ListAddTableRowFromText2)
QZ_LIST_FUNCTION(TableSelectAll)  // 20
QZ_LIST_FUNCTION(TableSelectRows)
QZ_LIST_FUNCTION(TableDeselectRows)  // 21 (table, rows)
QZ_LIST_FUNCTION(ListDisplayRow)     // 22, 121
QZ_LIST_FUNCTION(ListBrowseDefault)
QZ_LIST_FUNCTION(ListBrowseCommand)
QZ_LIST_FUNCTION(ListFirstDisplayedRow)  // 24
QZ_LIST_FUNCTION(ListScrollToRow)
QZ_LIST_FUNCTION(ListAddRowFromArguments)  // 28, 112
QZ_LIST_FUNCTION(ListSortByKeys)           // 29, 129, 80, 117 (element, keys...)
QZ_LIST_FUNCTION(ListSortByKeyText)        // (key text)
QZ_LIST_FUNCTION(ListSortWithFlag)         // 29, 129 (element, flag)
QZ_LIST_FUNCTION(ListSortKeyTextWithFlag)  // 29, 129 (key text, flag)
QZ_LIST_FUNCTION(ListSortByKeysAlways)     // 80, 117: always true
QZ_LIST_FUNCTION(ListSortByKeyTextAlways)
QZ_LIST_FUNCTION(ListSortIfAllowed)            // 80, 117 (element, flags)
QZ_LIST_FUNCTION(ListInsertRowFromArguments1)  // 31, 111
QZ_LIST_FUNCTION(ListInsertRowFromArguments2)
QZ_LIST_FUNCTION(ListSeek2)  // 36
QZ_LIST_FUNCTION(ListSeek3)
QZ_LIST_FUNCTION(ListSeek4)
QZ_LIST_FUNCTION(ListModifyRowFromArguments)  // 37, 114
QZ_LIST_FUNCTION(ListCountSelected)           // 52
QZ_LIST_FUNCTION(ListSearchOption1)           // 62
QZ_LIST_FUNCTION(ListSearchOption2)
QZ_LIST_FUNCTION(ListInsertItem2)  // 63
QZ_LIST_FUNCTION(ListInsertItem3)
QZ_LIST_FUNCTION(ListModifyRowFromText1)  // 67, 113
QZ_LIST_FUNCTION(ListModifyRowFromText2)
QZ_LIST_FUNCTION(ListModifyRowFromText3)
QZ_LIST_FUNCTION(ListSetRowText2)  // 68, 110
QZ_LIST_FUNCTION(ListSetRowText3)
QZ_LIST_FUNCTION(ListCommand1)  // 127
QZ_LIST_FUNCTION(ListCommand2)
QZ_LIST_FUNCTION(ListSortItems1)  // 191
QZ_LIST_FUNCTION(ListSortItems2)
QZ_LIST_FUNCTION(ListSortItems3)
QZ_LIST_FUNCTION(ListMoveRows3)  // 201 (control, from, to)
QZ_LIST_FUNCTION(ListMoveRows4)
QZ_LIST_FUNCTION(ListMoveRowsBy3)  // 201 (control, from, offset)
QZ_LIST_FUNCTION(ListMoveRowsBy4)
QZ_LIST_FUNCTION(TableMoveRows3)  // 202, 203
QZ_LIST_FUNCTION(TableMoveRows4)
QZ_LIST_FUNCTION(TableMoveRowsBy3)
QZ_LIST_FUNCTION(TableMoveRowsBy4)
QZ_LIST_FUNCTION(TableSwapRows)  // 283

// Filling from a data source (FillFunctions.cpp).
QZ_LIST_FUNCTION(ListFillFromData75)   // 75 (list, source)
QZ_LIST_FUNCTION(TableFillFromData76)  // 76 (source, table)
QZ_LIST_FUNCTION(ListFillFromData79a)  // 79 (source, control)
QZ_LIST_FUNCTION(ListFillFromData79b)  // (source, control, count)
QZ_LIST_FUNCTION(ListFillFromData79c)  // (source, control, captions, widths)
QZ_LIST_FUNCTION(ListFillFromData79d)  // (source name, control, count, captions, widths)
QZ_LIST_FUNCTION(ListFillFromData79e)  // (count, source, table)
QZ_LIST_FUNCTION(ListFillFromData79f)  // (count, source, table, captions, widths)

// Tree-view table nodes (TreeTableFunctions.cpp).
QZ_LIST_FUNCTION(TreeCollapseByPath)  // 267 (table, path)
QZ_LIST_FUNCTION(TreeExpandByPath)    // 268 (table, path)
QZ_LIST_FUNCTION(TreeExchangeRows)      // 284 (table, row, row)
QZ_LIST_FUNCTION(TreeExchangePathRow)   // 284 (table, path, row)
QZ_LIST_FUNCTION(TreeExchangeRowPath)   // 284 (table, row, path)
QZ_LIST_FUNCTION(TreeExchangePaths)     // 284 (table, path, path)
QZ_LIST_FUNCTION(TreeEnumeratePath4)    // 324 (table, path, procedure, option)
QZ_LIST_FUNCTION(TreeEnumeratePath3)    // 324 (table, path, procedure)
QZ_LIST_FUNCTION(TreeEnumerateRow4)     // 324 (table, row, procedure, option)
QZ_LIST_FUNCTION(TreeEnumerateRow3)     // 324 (table, row, procedure)

#undef QZ_LIST_FUNCTION

class CListCall;
class CElement;
// The two nodes of a tree-view table (1-based rows, -1 the current row) exchange their
// places, each with its subtree (310182 for a row without a node, 310099 when one
// holds the other; the element error for another kind). True when done.
bool MoveTreeNode(const CListCall& list, CElement* element, int32_t first, int32_t second);

}  // namespace qz
