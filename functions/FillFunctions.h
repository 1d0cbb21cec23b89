#pragma once
// Filling a list, a combo box or a table from a data source (FillFunctions.cpp). Each
// is the work of one entry stub.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(ListFillFromData75)   // 75 (list, source)
QZ_STUB_WORK(TableFillFromData76)  // 76 (source, table)
QZ_STUB_WORK(ListFillFromData79a)  // 79 (source, control)
QZ_STUB_WORK(ListFillFromData79b)  // (source, control, count)
QZ_STUB_WORK(ListFillFromData79c)  // (source, control, captions, widths)
QZ_STUB_WORK(ListFillFromData79d)  // (source name, control, count, captions, widths)
QZ_STUB_WORK(ListFillFromData79e)  // (count, source, table)
QZ_STUB_WORK(ListFillFromData79f)  // (count, source, table, captions, widths)

inline constexpr CBuiltStub kFillStubs[] = {
    {75, 1, &ListFillFromData75},
    {76, 1, &TableFillFromData76},
    {79, 1, &ListFillFromData79a},
    {79, 2, &ListFillFromData79b},
    {79, 3, &ListFillFromData79c},
    {79, 4, &ListFillFromData79d},
    {79, 5, &ListFillFromData79e},
    {79, 6, &ListFillFromData79f},
};

}  // namespace qz
