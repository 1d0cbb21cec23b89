#pragma once
// The node functions of tree-view tables (TreeTableFunctions.cpp). Each is the work of
// one entry stub.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(TreeCollapseByPath)  // 267 (table, path)
QZ_STUB_WORK(TreeExpandByPath)    // 268 (table, path)
QZ_STUB_WORK(TreeExchangeRows)      // 284 (table, row, row)
QZ_STUB_WORK(TreeExchangePathRow)   // 284 (table, path, row)
QZ_STUB_WORK(TreeExchangeRowPath)   // 284 (table, row, path)
QZ_STUB_WORK(TreeExchangePaths)     // 284 (table, path, path)
QZ_STUB_WORK(TreeEnumeratePath4)    // 324 (table, path, procedure, option)
QZ_STUB_WORK(TreeEnumeratePath3)    // 324 (table, path, procedure)
QZ_STUB_WORK(TreeEnumerateRow4)     // 324 (table, row, procedure, option)
QZ_STUB_WORK(TreeEnumerateRow3)     // 324 (table, row, procedure)
QZ_STUB_WORK(TreeChildCountAtRow)   // 279 (table, row)
QZ_STUB_WORK(TreeChildCountAtPath)  // 279 (table, path)

class CListCall;
class CElement;
// The two nodes of a tree-view table (1-based rows, -1 the current row) exchange their
// places, each with its subtree (310182 for a row without a node, 310099 when one
// holds the other; the element error for another kind). True when done.
bool MoveTreeNode(const CListCall& list, CElement* element, int32_t first, int32_t second);

inline constexpr CBuiltStub kTreeTableStubs[] = {
    {267, 3, &TreeCollapseByPath},
    {268, 3, &TreeExpandByPath},
    {284, 1, &TreeExchangeRows},
    {284, 2, &TreeExchangePathRow},
    {284, 3, &TreeExchangeRowPath},
    {284, 4, &TreeExchangePaths},
    {324, 1, &TreeEnumeratePath4},
    {324, 2, &TreeEnumeratePath3},
    {324, 3, &TreeEnumerateRow4},
    {324, 4, &TreeEnumerateRow3},
    {279, 1, &TreeChildCountAtRow},
    {279, 2, &TreeChildCountAtPath},
};

}  // namespace qz
