#pragma once
// The scheduler's display function (239) and the node functions of tree-view tables
// that go with it (SchedulerFunctions.cpp): adding and inserting nodes by parent row or
// path (264, 265), deleting a node's descendants (266), a node's kind, expansion and
// parent (269, 270, 273), sorting (271), searching below a node (272), walking the
// children (274) and moving a node with its subtree (282). Rows are counted from 1, -1
// designating the current row; a path is the node texts separated by TAB.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(SchedulerDisplayDefault)  // 239 (scheduler)
QZ_STUB_WORK(SchedulerDisplayText)     // 239 (scheduler, text)
QZ_STUB_WORK(TreeAddNodeByRow)         // 264 (table, parent row, values...)
QZ_STUB_WORK(TreeAddNodeByPath)        // 264 (table, parent path, values...)
QZ_STUB_WORK(TreeInsertNodeByRow)      // 265 (table, parent row, position, values...)
QZ_STUB_WORK(TreeInsertNodeByPath)     // 265 (table, parent path, position, values...)
QZ_STUB_WORK(TreeDeleteBelowRow)       // 266 (table, row)
QZ_STUB_WORK(TreeDeleteBelowText)      // 266 (table, text)
QZ_STUB_WORK(TreeKindCurrent)          // 269 (table)
QZ_STUB_WORK(TreeKindRow)              // 269 (table, row)
QZ_STUB_WORK(TreeKindPath)             // 269 (table, path)
QZ_STUB_WORK(TreeExpansionCurrent)     // 270 (table)
QZ_STUB_WORK(TreeExpansionRow)         // 270 (table, row)
QZ_STUB_WORK(TreeExpansionPath)        // 270 (table, path)
QZ_STUB_WORK(TreeSortNamedRow)         // 271 (table, row, columns...)
QZ_STUB_WORK(TreeSortListRow)          // 271 (column list, row)
QZ_STUB_WORK(TreeSortAllRow)           // 271 (table, row)
QZ_STUB_WORK(TreeSortAllRowFlag)       // 271 (table, row, flag)
QZ_STUB_WORK(TreeSortTableRowFlag)     // 271 (table designation, row, flag)
QZ_STUB_WORK(TreeSortNamedPath)        // 271 (table, path, columns...)
QZ_STUB_WORK(TreeSortListPath)         // 271 (column list, path)
QZ_STUB_WORK(TreeSortAllPath)          // 271 (table, path)
QZ_STUB_WORK(TreeSortAllPathFlag)      // 271 (table, path, flag)
QZ_STUB_WORK(TreeSortTablePathFlag)    // 271 (table designation, path, flag)
QZ_STUB_WORK(TreeFindValue2)           // 272 (column, value)
QZ_STUB_WORK(TreeFindValue3)           // 272 (column, value, generic)
QZ_STUB_WORK(TreeFindValueRow)         // 272 (column, value, generic, parent row)
QZ_STUB_WORK(TreeFindValueRowFrom)     // 272 (column, value, generic, parent row, start)
QZ_STUB_WORK(TreeFindValuePath)        // 272 (column, value, generic, parent path)
QZ_STUB_WORK(TreeFindValuePathFrom)    // 272 (column, value, generic, parent path, start)
QZ_STUB_WORK(TreeParentCurrent)        // 273 (table)
QZ_STUB_WORK(TreeParentRow)            // 273 (table, row)
QZ_STUB_WORK(TreeWalkRowOption)        // 274 (table, row, option)
QZ_STUB_WORK(TreeWalkPathOption)       // 274 (table, path, option)
QZ_STUB_WORK(TreeWalkRowKeyword)       // 274 (table, row, keyword)
QZ_STUB_WORK(TreeWalkPathKeyword)      // 274 (table, path, keyword)
QZ_STUB_WORK(TreeTransferRows)         // 282 (table, row, row, flag)
QZ_STUB_WORK(TreeTransferPathRow)      // 282 (table, path, row, flag)
QZ_STUB_WORK(TreeTransferRowPath)      // 282 (table, row, path, flag)
QZ_STUB_WORK(TreeTransferPaths)        // 282 (table, path, path, flag)

// The child-walk keyword of function 274, without regard to case: "Premier" 4096 (the
// first child), "+" 4 (the next one), -1 for any other text.
int32_t TreeWalkKeyword(const char16_t* text);

inline constexpr CBuiltStub kSchedulerStubs[] = {
    {239, 1, &SchedulerDisplayDefault}, {239, 2, &SchedulerDisplayText},
    {264, 1, &TreeAddNodeByRow},        {264, 2, &TreeAddNodeByPath},
    {265, 1, &TreeInsertNodeByRow},     {265, 2, &TreeInsertNodeByPath},
    {266, 1, &TreeDeleteBelowRow},      {266, 2, &TreeDeleteBelowText},
    {269, 1, &TreeKindCurrent},         {269, 2, &TreeKindRow},
    {269, 3, &TreeKindPath},            {270, 1, &TreeExpansionCurrent},
    {270, 2, &TreeExpansionRow},        {270, 3, &TreeExpansionPath},
    {271, 1, &TreeSortNamedRow},        {271, 2, &TreeSortListRow},
    {271, 3, &TreeSortAllRow},          {271, 4, &TreeSortAllRowFlag},
    {271, 5, &TreeSortTableRowFlag},    {271, 6, &TreeSortNamedPath},
    {271, 7, &TreeSortListPath},        {271, 8, &TreeSortAllPath},
    {271, 9, &TreeSortAllPathFlag},     {271, 10, &TreeSortTablePathFlag},
    {272, 1, &TreeFindValue2},          {272, 2, &TreeFindValue3},
    {272, 3, &TreeFindValueRow},        {272, 4, &TreeFindValueRowFrom},
    {272, 5, &TreeFindValuePath},       {272, 6, &TreeFindValuePathFrom},
    {273, 1, &TreeParentCurrent},       {273, 2, &TreeParentRow},
    {274, 1, &TreeWalkRowOption},       {274, 2, &TreeWalkPathOption},
    {274, 3, &TreeWalkRowKeyword},      {274, 4, &TreeWalkPathKeyword},
    {282, 1, &TreeTransferRows},        {282, 2, &TreeTransferPathRow},
    {282, 3, &TreeTransferRowPath},     {282, 4, &TreeTransferPaths},
};

}  // namespace qz
