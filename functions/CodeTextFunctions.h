#pragma once
// The language functions that turn a text or a type number into a coded text
// (CodeTextFunctions.cpp): the ESC "K" code text (74) and the image name of a control
// type (287).
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(EscCodeTextFunction)      // 74
QZ_STUB_WORK(ControlTypeImageName)     // 287

inline constexpr CBuiltStub kCodeTextStubs[] = {
    {74, 1, &EscCodeTextFunction},    //
    {287, 1, &ControlTypeImageName},  //
};

}  // namespace qz
