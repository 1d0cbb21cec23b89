#pragma once
// In-place sort of n items known only by index, through a comparison and a swap
// callback. The order of the calls is fixed (a non-recursive quicksort with
// insertion sort below 8 items), so that swap callbacks may move parallel data
// and owners can rely on the sequence. Not stable; needs no heap memory.
#include <cstdint>

namespace qz {

// compare answers negative, 0 or positive for items i and j.
using SortCompareCallback = int (*)(void* context, int32_t i, int32_t j);
using SortSwapCallback = void (*)(void* context, int32_t i, int32_t j);

void SortByCallbacks(void* context, int32_t n, SortCompareCallback compare, SortSwapCallback swap);

}  // namespace qz
