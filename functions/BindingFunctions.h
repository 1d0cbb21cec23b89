#pragma once
// The language functions over a control's data binding (BindingFunctions.cpp): change it
// by text, read its text, resolve it again (function 78; 252 is its alias).
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(ApplyBindingTextFunction)  // 78 (252), (control, text)
QZ_STUB_WORK(BindingTextFunction)       // 78 (252), (control)
QZ_STUB_WORK(ResolveBindingFunction)    // 78 (252), (control, integer)

inline constexpr CBuiltStub kBindingStubs[] = {
    {78, 1, &ApplyBindingTextFunction},  //
    {78, 2, &BindingTextFunction},       //
    {78, 3, &ResolveBindingFunction},    //
};

}  // namespace qz
