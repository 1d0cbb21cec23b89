#pragma once
// The language functions that write into the current request's answer a value or a text
// the language runtime gives (AnswerWritingFunctions.cpp): function 35 without arguments
// and functions 218 and 219. Nothing is written outside a request.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(WriteRuntimeValueToAnswer)  // 35, without arguments
QZ_STUB_WORK(WriteResolvedText1)         // 218
QZ_STUB_WORK(WriteResolvedText0)         // 219

inline constexpr CBuiltStub kAnswerWritingStubs[] = {
    {35, 2, &WriteRuntimeValueToAnswer},  //
    {218, 1, &WriteResolvedText1},        //
    {219, 1, &WriteResolvedText0},        //
};

}  // namespace qz
