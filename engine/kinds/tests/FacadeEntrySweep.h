#pragma once
// An allocation-failure sweep over a host entry: `call` runs with its nth allocation
// failing (n = 1, 2, ... until a run meets no failure), then `check` is told, with no
// failure armed, whether the failure was met. Nothing may escape the entry to its caller.
// Answers the count of runs (the allocations the entry makes, plus one).
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/testing/AllocationSweep.h"

namespace qz::test {

template <class Call, class Check>
int64_t SweepEntry(Call&& call, Check&& check, int64_t limit = 5000) {
  for (int64_t n = 1; n <= limit; ++n) {
    AllocationSweep::Arm(n);
    bool escaped = false;
    try {
      call();
    } catch (...) {
      escaped = true;
    }
    const bool failed = AllocationSweep::Failed();
    AllocationSweep::Disarm();
    EXPECT_FALSE(escaped) << "an exception reached the caller when allocation " << n << " failed";
    if (!escaped) check(failed);
    if (escaped || !failed || ::testing::Test::HasFailure()) return n;
  }
  ADD_FAILURE() << "the entry still met its failure after " << limit << " runs";
  return limit;
}

}  // namespace qz::test
