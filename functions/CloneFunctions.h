#pragma once
// Cloning a control while the page runs (function 323) and deleting a clone (function
// 322), CloneFunctions.cpp.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

// The placement of a clone.
inline constexpr int32_t kCloneColumn = 1;       // a column of a table into a table
inline constexpr int32_t kCloneIntoFlow = 2;     // into a container that flows its children
inline constexpr int32_t kCloneInPlace = 3;      // into its own container, at coordinates
inline constexpr int32_t kCoordinateNotGiven = int32_t(0x80000000u);

QZ_STUB_WORK(DeleteCloneFunction)
QZ_STUB_WORK(CloneControl2)
QZ_STUB_WORK(CloneControl3)
QZ_STUB_WORK(CloneControl4)

inline constexpr CBuiltStub kCloneStubs[] = {
    {322, 1, &DeleteCloneFunction},
    {323, 1, &CloneControl2},
    {323, 2, &CloneControl3},
    {323, 3, &CloneControl4},
};

}  // namespace qz
