// Property access by number: ten million set-then-get pairs of one integer property
// through the element's dispatch by number, through its facade (the host's protected
// entry), and as direct virtual accessor calls on the same object, in one run. The
// counters give nanoseconds per pair and the ratios to the direct calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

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

template <typename Body>
double NanosecondsPerPair(Body&& body) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < kPairs; ++i) body(static_cast<int32_t>(i));
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(stop - start).count() / static_cast<double>(kPairs);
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
  for (auto _ : state) {
    direct = NanosecondsPerPair([&](int32_t i) {
      in.SetInt(i);
      element->SetProperty5(in);
      element->GetProperty5(out);
      benchmark::DoNotOptimize(out);
    });
    byNumber = NanosecondsPerPair([&](int32_t i) {
      in.SetInt(i);
      element->SetPropertyByNumber(5, in, 0);
      element->GetPropertyByNumber(5, out);
      benchmark::DoNotOptimize(out);
    });
    throughFacade = NanosecondsPerPair([&](int32_t i) {
      in.SetInt(i);
      static_cast<void>(facade->SetProperty(5, in, &error));
      static_cast<void>(facade->GetProperty(5, out, &error));
      benchmark::DoNotOptimize(out);
    });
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
