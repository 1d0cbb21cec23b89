#pragma once
// Allocation-failure sweeps: run an operation with its Nth allocation failing, for
// N = 1, 2, ... until the operation runs without meeting the failure. Every run
// must end in a clean error or in success, leave no block behind and no
// half-built object (the operation checks its own objects).
//
// The failure is met by whichever allocation comes Nth, counted over
// - the module's allocation helpers (AllocOrThrow, ReallocOrThrow, AllocOrNull),
//   through their probe;
// - the host allocator, when it is a CTestAllocator (ProcessStateFixture);
// - operator new, in a test program that includes FailingOperatorNew.h in one of
//   its files.
// Only the Nth allocation fails; the ones after it succeed, so the sweep also
// covers the clean-up paths that allocate.
//
//   RunAllocationSweep([&](int64_t n) { ... the operation ... });
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>

#ifndef QZ_SWEEP_WITHOUT_MODULE_HELPERS  // a program without the foundation (qz240le's tests)
#include "foundation/core/Allocation.h"
#include "foundation/core/ModuleServices.h"
#endif

namespace qz::test {

class AllocationSweep {
 public:
  // The nth allocation from now fails (n >= 1); later ones succeed.
  static void Arm(int64_t n) {
    s_failed.store(false);
    s_seen.store(0);
    s_live.store(0);
    s_target.store(n);
#ifndef QZ_SWEEP_WITHOUT_MODULE_HELPERS
    ModuleServices().foundation.allocationProbe.store(&Probe);
#endif
  }
  static void Disarm() {
    s_target.store(0);
#ifndef QZ_SWEEP_WITHOUT_MODULE_HELPERS
    ModuleServices().foundation.allocationProbe.store(nullptr);
#endif
  }
  // Test bookkeeping (the test allocator's records) allocates outside the sweep.
  class Pause {
   public:
    Pause() { ++t_paused; }
    ~Pause() { --t_paused; }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
  };
  // The host's side of a run (a stand-in's objects made and freed by the test around
  // the operation): its allocations never fail and are not counted as the operation's,
  // but its blocks are, so what it makes must be gone by the end of the run.
  class Spare {
   public:
    Spare() { ++t_spared; }
    ~Spare() { --t_spared; }
    Spare(const Spare&) = delete;
    Spare& operator=(const Spare&) = delete;
  };
  // Counts one allocation; true when it is the one that fails.
  static bool ShouldFail() {
    const int64_t target = s_target.load(std::memory_order_relaxed);
    if (target <= 0 || t_paused > 0 || t_spared > 0) return false;
    if (s_seen.fetch_add(1) + 1 != target) return false;
    s_failed.store(true);
    return true;
  }
  static bool Armed() { return s_target.load(std::memory_order_relaxed) > 0; }
  // Whether the armed failure was met, and allocations counted since Arm.
  static bool Failed() { return s_failed.load(); }
  static int64_t Seen() { return s_seen.load(); }
  // operator new blocks made minus those deleted while armed (FailingOperatorNew.h).
  static int64_t LiveNewBlocks() { return s_live.load(); }
  static void NoteNew() {
    if (Armed() && t_paused == 0) s_live.fetch_add(1);
  }
  static void NoteDelete() {
    if (Armed() && t_paused == 0) s_live.fetch_sub(1);
  }

 private:
  static bool Probe(size_t) { return ShouldFail(); }
  static inline std::atomic<int64_t> s_target{0};
  static inline std::atomic<int64_t> s_seen{0};
  static inline std::atomic<int64_t> s_live{0};
  static inline std::atomic<bool> s_failed{false};
  static inline thread_local int t_paused = 0;
  static inline thread_local int t_spared = 0;
};

// Runs op(n) with allocation n failing for n = 1, 2, ... until a run meets no
// failure (answer: that run's n, the count of allocations the operation makes plus
// one), or until `limit` runs. A std::bad_alloc that escapes op is a clean
// failure; op itself checks that what it holds is either complete or empty.
// Blocks made by operator new during a run must all be deleted by its end.
template <typename Op>
int64_t RunAllocationSweep(Op&& op, int64_t limit = 20000) {
  for (int64_t n = 1; n <= limit; ++n) {
    AllocationSweep::Arm(n);
    bool escaped = false;
    try {
      op(n);
    } catch (const std::bad_alloc&) {
      escaped = true;
    }
    const bool failed = AllocationSweep::Failed();
    const int64_t live = AllocationSweep::LiveNewBlocks();
    AllocationSweep::Disarm();
    EXPECT_EQ(live, 0) << "blocks of operator new left behind when allocation " << n << " failed";
    if (!failed) {
      EXPECT_FALSE(escaped) << "std::bad_alloc without a failed allocation";
      return n;
    }
    if (::testing::Test::HasFailure()) return n;
  }
  ADD_FAILURE() << "the operation still met its failure after " << limit << " runs";
  return limit;
}

}  // namespace qz::test
