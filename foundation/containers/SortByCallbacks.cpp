#include "foundation/containers/SortByCallbacks.h"

namespace qz {

namespace {
// Ranges below this size are sorted by insertion.
constexpr int32_t kInsertionLimit = 7;
// The smaller part is always sorted first, so pending ranges never exceed
// log2(n) entries; 64 covers every int32 count.
constexpr int kStackPairs = 64;
}  // namespace

void SortByCallbacks(void* context, int32_t n, SortCompareCallback compare, SortSwapCallback swap) {
  int32_t stackLo[kStackPairs];
  int32_t stackHi[kStackPairs];
  int top = 0;
  int32_t lo = 0;
  int32_t hi = n;
  for (;;) {
    while (hi - lo > kInsertionLimit) {
      // Median-ish pivot to lo; make the last item a sentinel not below it.
      swap(context, lo + (hi - lo) / 2, lo);
      if (compare(context, lo, hi - 1) > 0) swap(context, lo, hi - 1);
      int32_t i = lo;
      int32_t j = hi - 1;
      for (;;) {
        do {
          ++i;
          // The bounds only matter for an inconsistent comparison: a consistent
          // one stops at the sentinel (hi - 1) and at the pivot (lo).
        } while (compare(context, i, lo) < 0 && i < hi - 1);
        do {
          --j;
        } while (compare(context, j, lo) > 0 && j > lo);
        if (i < j) {
          swap(context, i, j);
          continue;
        }
        swap(context, lo, j);
        break;
      }
      // Continue with the smaller part, keep the larger one for later.
      if (j - lo <= hi - i) {
        stackLo[top] = i;
        stackHi[top] = hi;
        hi = j;
      } else {
        stackLo[top] = lo;
        stackHi[top] = j;
        lo = i;
      }
      ++top;
    }
    for (int32_t k = lo + 1; k < hi; ++k) {
      for (int32_t m = k; m > lo && compare(context, m - 1, m) > 0; --m) swap(context, m - 1, m);
    }
    if (top == 0) break;
    --top;
    lo = stackLo[top];
    hi = stackHi[top];
  }
}

}  // namespace qz
