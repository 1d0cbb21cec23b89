#pragma once
// A cost shown by a ratio of two processor times measured in the same test, never by a
// number of seconds: a run of the work and a run of a baseline (the same work at a
// smaller size, or a lighter work at the same size). The two take turns, so both meet
// whatever the machine does meanwhile, and each keeps its least time (load only adds
// time). Meanwhile the C library's heap keeps what it was given: a heap that hands
// memory back to the system and asks for it again makes a large run pay the system's
// page faults (processor time of the thread) that a small one, served from memory
// already mapped, does not.
//
// How a cost grows: at r times the input, a linear cost is at most r times the small
// run's, one that grows with the square of the input r^2 times. The bound between them,
// r^1.5, is sqrt(r) away from both: 4 at 16 times the input, 5.7 at 32 times.
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qz::test {

// The processor time this thread has used, in seconds.
inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct CCostRatio {
  double dBaseline = std::numeric_limits<double>::infinity();  // the least time of a baseline run, in seconds
  double dMeasured = std::numeric_limits<double>::infinity();  // that of a run of the work
  double Ratio() const { return dBaseline > 0 ? dMeasured / dBaseline : std::numeric_limits<double>::infinity(); }
};

// Runs `baseline` and `measured` in turn, `rounds` times each, and keeps the least
// processor time of each. `prepare`, untimed, goes before each run (prepare(false)
// before the baseline, prepare(true) before the work), so that each begins from the
// state it needs. Everything a run does is timed: checks belong after.
template <typename Baseline, typename Measured, typename Prepare>
CCostRatio MeasureCostRatio(Baseline&& baseline, Measured&& measured, Prepare&& prepare, int rounds = 5) {
  // Nothing trimmed nor mapped apart while the runs take turns; the C library's
  // thresholds (128 KiB) come back after them.
  constexpr int kDefaultThreshold = 128 * 1024;
  struct CHeldHeap {
    CHeldHeap() {
      mallopt(M_TRIM_THRESHOLD, 1 << 30);
      mallopt(M_MMAP_THRESHOLD, 32 << 20);
    }
    ~CHeldHeap() {
      mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
      mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
    }
  } held;
  CCostRatio ratio;
  for (int round = 0; round < rounds; ++round) {
    prepare(false);
    double start = ThreadCpuSeconds();
    baseline();
    ratio.dBaseline = std::min(ratio.dBaseline, ThreadCpuSeconds() - start);
    prepare(true);
    start = ThreadCpuSeconds();
    measured();
    ratio.dMeasured = std::min(ratio.dMeasured, ThreadCpuSeconds() - start);
  }
  return ratio;
}

// The most the ratio of a linear cost may be at `sizeRatio` times the input: r^1.5.
inline double LinearGrowthBound(double sizeRatio) { return sizeRatio * std::sqrt(sizeRatio); }

}  // namespace qz::test
