#pragma once
// Filling a list, a combo box or a table from a data source (FillFunctions.cpp), and a
// list or a combo box from a data file by its items (81). Each is the work of one entry
// stub.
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

// 81 (list [, source [, display item [, browse item [, stored item]]]]): the work of the
// form that declares `Declared` arguments.
int32_t ListFillFromFile81(const CLanguageCall& call, void* const* arguments, uint32_t declared);
template <uint32_t Declared>
int32_t ListFillFromFile81Form(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ListFillFromFile81(call, arguments, Declared);
}

inline constexpr CBuiltStub kFillStubs[] = {
    {75, 1, &ListFillFromData75},
    {76, 1, &TableFillFromData76},
    {79, 1, &ListFillFromData79a},
    {79, 2, &ListFillFromData79b},
    {79, 3, &ListFillFromData79c},
    {79, 4, &ListFillFromData79d},
    {79, 5, &ListFillFromData79e},
    {79, 6, &ListFillFromData79f},
    {81, 1, &ListFillFromFile81Form<1>},
    {81, 2, &ListFillFromFile81Form<2>},
    {81, 3, &ListFillFromFile81Form<3>},
    {81, 4, &ListFillFromFile81Form<4>},
    {81, 5, &ListFillFromFile81Form<5>},
};

}  // namespace qz
