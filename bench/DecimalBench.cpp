// One million currency multiplications and divisions through CDecimal, against
// the same products and quotients computed directly on 128-bit integers with the
// same rounding (halves away from zero).
#include "foundation/values/Decimal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace decimal_bench {

__extension__ typedef __int128 i128;

constexpr int kOperations = 1000000;
constexpr int kPairs = 4096;  // operands cycled through, small enough to stay in cache

struct Operands {
  std::vector<qz::CDecimal> a, b;
  std::vector<i128> rawA, rawB;
};

qz::CDecimal FromRaw(i128 raw) {
  qz::CDecimal d;
  for (int i = 0; i < qz::CDecimal::kWordCount; ++i) d.Words()[i] = static_cast<uint16_t>(raw >> (16 * i));
  return d;
}

i128 Raw(const qz::CDecimal& d) {
  i128 raw = 0;
  for (int i = qz::CDecimal::kWordCount - 1; i >= 0; --i) raw = (raw << 16) | d.Words()[i];
  if (d.IsNegative()) raw -= i128{1} << 80;
  return raw;
}

// Plain 128-bit forms of the same operations.
inline i128 MultiplyInt128(i128 a, i128 b) {
  const i128 p = a * b;
  const i128 q = ((p < 0 ? -p : p) + 500000) / 1000000;
  return p < 0 ? -q : q;
}

inline i128 DivideInt128(i128 a, i128 b) {
  const i128 n = a * 1000000;
  const i128 magN = n < 0 ? -n : n;
  const i128 magD = b < 0 ? -b : b;
  i128 q = magN / magD;
  if (2 * (magN - q * magD) >= magD) ++q;
  return (n < 0) != (b < 0) ? -q : q;
}

// Amounts from a millionth to ten million, of both signs, all nonzero. The
// products and quotients of such amounts always fit, so both sides do the same
// work; the operands are checked to agree before timing.
const Operands& GetOperands() {
  static const Operands operands = [] {
    Operands o;
    std::mt19937_64 random(2024);
    for (int i = 0; i < kPairs; ++i) {
      for (auto* raw : {&o.rawA, &o.rawB}) {
        const int digits = 1 + static_cast<int>(random() % 13);
        i128 limit = 1;
        for (int k = 0; k < digits; ++k) limit *= 10;
        i128 value = 1 + static_cast<i128>(random() % static_cast<uint64_t>(limit));
        if (random() & 1) value = -value;
        raw->push_back(value);
      }
      o.a.push_back(FromRaw(o.rawA.back()));
      o.b.push_back(FromRaw(o.rawB.back()));
    }
    for (int i = 0; i < kPairs; ++i) {
      qz::CDecimal p = o.a[i];
      qz::CDecimal q = o.a[i];
      if (!p.Multiply(o.b[i]) || Raw(p) != MultiplyInt128(o.rawA[i], o.rawB[i]) || !q.Divide(o.b[i]) ||
          Raw(q) != DivideInt128(o.rawA[i], o.rawB[i])) {
        std::fprintf(stderr, "DecimalBench: CDecimal and the 128-bit forms disagree at %d\n", i);
        std::abort();
      }
    }
    return o;
  }();
  return operands;
}

void BM_CDecimalMultiply(benchmark::State& state) {
  const Operands& o = GetOperands();
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      qz::CDecimal r = o.a[i & (kPairs - 1)];
      benchmark::DoNotOptimize(r.Multiply(o.b[i & (kPairs - 1)]));
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_CDecimalMultiply)->Unit(benchmark::kMillisecond);

void BM_Int128Multiply(benchmark::State& state) {
  const Operands& o = GetOperands();
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      i128 r = MultiplyInt128(o.rawA[i & (kPairs - 1)], o.rawB[i & (kPairs - 1)]);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_Int128Multiply)->Unit(benchmark::kMillisecond);

void BM_CDecimalDivide(benchmark::State& state) {
  const Operands& o = GetOperands();
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      qz::CDecimal r = o.a[i & (kPairs - 1)];
      benchmark::DoNotOptimize(r.Divide(o.b[i & (kPairs - 1)]));
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_CDecimalDivide)->Unit(benchmark::kMillisecond);

void BM_Int128Divide(benchmark::State& state) {
  const Operands& o = GetOperands();
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      i128 r = DivideInt128(o.rawA[i & (kPairs - 1)], o.rawB[i & (kPairs - 1)]);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_Int128Divide)->Unit(benchmark::kMillisecond);

}  // namespace decimal_bench
