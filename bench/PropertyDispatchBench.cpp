// Property access by number: ten million set-then-get pairs of one integer property
// through the element's dispatch by number, through its facade (the host's protected
// entry), and as direct virtual accessor calls on the same object, in one run: the
// three take turns in rounds of a million pairs, timed on the thread's processor
// clock. The counters give nanoseconds per pair and the ratios to the direct calls.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/facades/ElementFacade.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"

namespace property_dispatch_bench {

constexpr int64_t kPairs = 10000000;

// A kind with an integer property 5, as a control keeps its height.
class CBenchElement final : public qz::CContainerElement {
 public:
  CBenchElement() : CContainerElement(nullptr) {}
  int32_t GetTypeCode() const override { return 3; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SetProperty5(const qz::CValue& value) override { m_height = qz::ValueToInteger(this, true, value); }
  void GetProperty5(qz::CValue& result) override { result.SetInt(m_height); }
  int32_t m_height = 0;
};

// The thread's processor time: the machine is shared, and time spent preempted would
// fall on whichever way happened to be running.
double ThreadNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

constexpr int kRounds = 10;  // the three ways take turns, kPairs / kRounds pairs at a time

template <typename Body>
double NanosecondsOfRound(Body&& body, int64_t first) {
  const double start = ThreadNanoseconds();
  for (int64_t i = first; i < first + kPairs / kRounds; ++i) body(static_cast<int32_t>(i));
  return ThreadNanoseconds() - start;
}

void BM_PropertyByNumberAgainstDirectAccessor(benchmark::State& state) {
  auto* concrete = new CBenchElement();
  qz::CElement* element = concrete;
  benchmark::DoNotOptimize(element);
  qz::CElementFacade* facade = element->GetFacade();
  benchmark::DoNotOptimize(facade);
  qz::CValue in;
  qz::CValue out;
  qz::CXError error;
  double direct = 0, byNumber = 0, throughFacade = 0;
  auto directPair = [&](int32_t i) {
    in.SetInt(i);
    element->SetProperty5(in);
    element->GetProperty5(out);
    benchmark::DoNotOptimize(out);
  };
  auto byNumberPair = [&](int32_t i) {
    in.SetInt(i);
    element->SetPropertyByNumber(5, in, 0);
    element->GetPropertyByNumber(5, out);
    benchmark::DoNotOptimize(out);
  };
  auto facadePair = [&](int32_t i) {
    in.SetInt(i);
    static_cast<void>(facade->SetProperty(5, in, &error));
    static_cast<void>(facade->GetProperty(5, out, &error));
    benchmark::DoNotOptimize(out);
  };
  for (auto _ : state) {
    double spent[3] = {0, 0, 0};
    for (int round = 0; round < kRounds; ++round) {
      const int64_t first = static_cast<int64_t>(round) * (kPairs / kRounds);
      for (int turn = 0; turn < 3; ++turn) {
        switch ((round + turn) % 3) {  // each way first, second and third in turn
          case 0: spent[0] += NanosecondsOfRound(directPair, first); break;
          case 1: spent[1] += NanosecondsOfRound(byNumberPair, first); break;
          default: spent[2] += NanosecondsOfRound(facadePair, first); break;
        }
      }
    }
    direct = spent[0] / static_cast<double>(kPairs);
    byNumber = spent[1] / static_cast<double>(kPairs);
    throughFacade = spent[2] / static_cast<double>(kPairs);
  }
  state.counters["direct_ns"] = direct;
  state.counters["by_number_ns"] = byNumber;
  state.counters["facade_ns"] = throughFacade;
  state.counters["by_number_ratio"] = byNumber / direct;
  state.counters["facade_ratio"] = throughFacade / direct;
  std::printf("property 5 set+get, %lld pairs: direct %.2f ns, by number %.2f ns (x%.2f), facade %.2f ns (x%.2f)\n",
              static_cast<long long>(kPairs), direct, byNumber, byNumber / direct, throughFacade,
              throughFacade / direct);
  facade->Release();
  element->Release();
}
BENCHMARK(BM_PropertyByNumberAgainstDirectAccessor)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace property_dispatch_bench
