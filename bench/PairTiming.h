#pragma once
// Measuring a path against its peers in one run: every benchmark iteration runs each
// contender once, in a random order, timed apart, so that a noisy neighbour or a
// frequency change weighs on all of them alike. Counters give each contender's time
// per operation and its speed against the first one ("speed_<name>" = time of the
// named contender / time of the first one: above 1 the first one is faster).
// Run with repetitions and random interleaving of the benchmarks, e.g.
//   qzbench --benchmark_filter=Pair --benchmark_repetitions=5
//           --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace qzbench {

// Large blocks stay in the heap and the heap is never trimmed: a block that is freed
// and allocated again is not given back to the system and touched afresh, which costs
// about 11 us per page here and swings allocation-heavy runs by an order of magnitude.
inline void FixAllocator() {
  static const bool fixed = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
  }();
  (void)fixed;
}

struct Contender {
  std::string name;
  std::function<void()> run;  // one turn: `operations` operations
};

// Runs the contenders in a random order per iteration; answers the mean seconds of one
// turn of each, and sets the counters (ns per operation, speeds against the first).
// The CPU time of the calling thread, in nanoseconds: what a turn costs when the
// machine is shared, without the time other programs held the core.
inline int64_t ThreadNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// With `threadTime`, each turn is timed by the thread's CPU time instead of the wall
// clock.
inline std::vector<double> RunInRandomOrder(benchmark::State& state, std::vector<Contender>& contenders,
                                            double operations, bool threadTime = false) {
  FixAllocator();
  std::mt19937 random(std::random_device{}());
  std::vector<int64_t> spent(contenders.size());
  std::vector<size_t> order(contenders.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto now = [threadTime] {
    return threadTime ? ThreadNanoseconds()
                      : int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
  };
  for (auto _ : state) {
    std::shuffle(order.begin(), order.end(), random);
    for (size_t index : order) {
      const int64_t start = now();
      contenders[index].run();
      spent[index] += now() - start;
    }
  }
  std::vector<double> seconds(contenders.size());
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  for (size_t i = 0; i < contenders.size(); ++i) {
    seconds[i] = double(spent[i]) * 1e-9 / iterations;
    state.counters[contenders[i].name + "_ns"] = seconds[i] * 1e9 / operations;
    if (i > 0) state.counters["speed_" + contenders[i].name] = seconds[i] / seconds[0];
  }
  return seconds;
}

}  // namespace qzbench
