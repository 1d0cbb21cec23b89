#pragma once
// The language functions that name or test the page whose code runs
// (CurrentPageFunctions.cpp): its name (15), its answer text (120, 164) and whether a
// name designates an open page (97), and its title (362).
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(CurrentPageName)      // 15
QZ_STUB_WORK(IsPageOpenFunction)   // 97
QZ_STUB_WORK(CurrentPageText)      // 120 (164 shares the stub)
QZ_STUB_WORK(SetCurrentPageTitle)  // 362

inline constexpr CBuiltStub kCurrentPageStubs[] = {
    {15, 1, &CurrentPageName},     //
    {97, 1, &IsPageOpenFunction},  //
    {120, 1, &CurrentPageText},    // also 164
    {362, 1, &SetCurrentPageTitle},  //
};

}  // namespace qz
