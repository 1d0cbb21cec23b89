// LE_ record reads over the stand-in virtual machine's database engine, against memcpy
// of the same bytes: one million LE_Hlitsuivant calls over records of 25 bytes and of
// 4 KB (compact caller layout), and FindDescription over 100 described files.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/PairTiming.h"
#include "extlang/LeContext.h"
#include "extlang/LeFunctions.h"
#include "extlang/WideDatabaseContext.h"
#include "platform/Module.h"

namespace {

constexpr int kLeRecords = 1000;
constexpr int kCalls = 1000000;

struct Small {
  char code[10];
  int32_t n1;
  int64_t n2;
  char flags[3];
};

// One LE context over the stand-in engine with the two files filled.
struct LeSetup {
  void* ctx = nullptr;
  qz::le::IWideDatabaseContext* engine = nullptr;
  Small small{};
  std::vector<char> big = std::vector<char>(4096);
  bool ok = false;

  LeSetup() {
    qz::platform::ModuleHandle vm = qz::platform::LoadModule(std::string(QZ_LIB_DIR) + "/libqz240vm.so");
    auto context = qz::platform::GetModuleFunction<void* (*)()>(vm, "QzVmTest_DatabaseContext");
    if (!context) return;
    std::string path = "/tmp/qz240le_bench_" + std::to_string(::getpid()) + ".ana";
    {
      std::ofstream out(path);
      out << "FILE\tSMALL\nITEM\tCODE\tT\t10\t1\tKEY\nITEM\tN1\tI\t4\nITEM\tN2\tI\t8\nITEM\tFLAGS\tB\t3\n"
             "FILE\tBIG\nITEM\tKEY\tT\t16\t1\tKEY\nITEM\tDATA\tB\t4080\n";
    }
    static const uint32_t smallSizes[] = {10, 4, 8, 3};
    static const uint32_t bigSizes[] = {16, 4080};
    ctx = LE_CreateContexteJT(0);
    LE_HDecritEnregistrement(ctx, "SMALL", 25, smallSizes, 4, "1481", &small);
    LE_HDecritEnregistrement(ctx, "BIG", 4096, bigSizes, 2, "11", big.data());
    LE_bHinitCTX(ctx);
    engine = static_cast<qz::le::IWideDatabaseContext*>(context());
    LE_Hinitpartage(ctx, engine);
    ok = LE_Houvreanalyse(ctx, path.c_str(), "", 0, 0, 0) == 1;
    std::remove(path.c_str());
    for (int i = 0; i < kLeRecords; ++i) {
      std::snprintf(small.code, sizeof(small.code), "K%06d", (i * 7919) % 1000003);
      small.n1 = i;
      LE_Hajoute(ctx, "SMALL", &small);
      std::snprintf(big.data(), 16, "K%06d", (i * 7919) % 1000003);
      std::memset(big.data() + 16, i & 0xFF, 4080);
      LE_Hajoute(ctx, "BIG", big.data());
    }
  }
};

LeSetup& Setup() {
  static LeSetup setup;
  return setup;
}

void ReadNext(benchmark::State& state, const char* file, void* buffer) {
  LeSetup& s = Setup();
  if (!s.ok) {
    state.SkipWithError("the stand-in database did not open");
    return;
  }
  int n = 0;
  LE_Hlitpremier(s.ctx, file, "", buffer);
  for (auto _ : state) {
    if (++n == kLeRecords) {
      n = 0;
      LE_Hlitpremier(s.ctx, file, "", buffer);
    } else {
      LE_Hlitsuivant(s.ctx, file, "", buffer);
    }
    benchmark::ClobberMemory();
  }
}

void BM_LeReadNext25Bytes(benchmark::State& state) { ReadNext(state, "SMALL", &Setup().small); }
void BM_LeReadNext4KB(benchmark::State& state) { ReadNext(state, "BIG", Setup().big.data()); }

void Memcpy(benchmark::State& state, size_t bytes) {
  std::vector<char> from(bytes, 1);
  std::vector<char> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
void BM_Memcpy25Bytes(benchmark::State& state) { Memcpy(state, 25); }
void BM_Memcpy4KB(benchmark::State& state) { Memcpy(state, 4096); }

void BM_FindDescription100Files(benchmark::State& state) {
  void* ctx = LE_CreateContexteJT(0);
  static const uint32_t sizes[] = {4};
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "CUSTOMER_FILE_%03d", i);
    LE_HDecritEnregistrement(ctx, name, 4, sizes, 1, "4", nullptr);
    std::snprintf(name, sizeof(name), "customer_file_%03d", (i * 37) % 100);
    names.emplace_back(name);
  }
  auto& context = *static_cast<qz::le::LEContext*>(ctx);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qz::le::FindDescription(context, names[i].c_str()));
    if (++i == names.size()) i = 0;
  }
  LE_HftermineCTX(ctx);
  LE_bHinitCTX(ctx);
}

// In one run, in a random order: 1,000 LE_Hlitsuivant calls (after LE_Hlitpremier),
// the same reads made directly on the stand-in engine (ReadFirst / ReadNext, IsOut
// and GetRecord of the record into a buffer of its size), and 1,000 memcpy of the
// record. The module's own cost per call is the call's time less the engine's;
// "own_over_memcpy" compares it with the memcpy.
void LeReadPair(benchmark::State& state, const char* file, const char16_t* wideFile, void* buffer, size_t bytes) {
  LeSetup& s = Setup();
  if (!s.ok || !s.engine) {
    state.SkipWithError("the stand-in database did not open");
    return;
  }
  std::vector<uint8_t> engineRecord(bytes), from(bytes, 1), to(bytes);
  qz::le::IWideDatabaseContext* engine = s.engine;
  std::vector<qzbench::Contender> contenders{
      {"le", [&] {
         LE_Hlitpremier(s.ctx, file, "", buffer);
         for (int i = 1; i < kLeRecords; ++i) LE_Hlitsuivant(s.ctx, file, "", buffer);
         benchmark::ClobberMemory();
       }},
      {"engine", [&] {
         engine->ReadFirst(wideFile, u"", 128);
         if (engine->IsOut() == 0) engine->GetRecord(wideFile, engineRecord.data(), uint32_t(bytes));
         for (int i = 1; i < kLeRecords; ++i) {
           engine->ReadNext(wideFile, u"", 128);
           if (engine->IsOut() == 0) engine->GetRecord(wideFile, engineRecord.data(), uint32_t(bytes));
         }
         benchmark::ClobberMemory();
       }},
      {"memcpy", [&] {
         for (int i = 0; i < kLeRecords; ++i) {
           std::memcpy(to.data(), from.data(), bytes);
           benchmark::DoNotOptimize(to.data());
           benchmark::ClobberMemory();
         }
       }},
  };
  const std::vector<double> seconds = qzbench::RunInRandomOrder(state, contenders, kLeRecords);
  state.counters["own_ns"] = (seconds[0] - seconds[1]) * 1e9 / kLeRecords;
  state.counters["own_over_memcpy"] = (seconds[0] - seconds[1]) / seconds[2];
}

}  // namespace

BENCHMARK_CAPTURE(LeReadPair, Record25Bytes, "SMALL", u"SMALL", &Setup().small, 25)->Name("LeReadPair/25Bytes");
BENCHMARK_CAPTURE(LeReadPair, Record4KB, "BIG", u"BIG", Setup().big.data(), 4096)->Name("LeReadPair/4KB");
BENCHMARK(BM_LeReadNext25Bytes)->Iterations(kCalls);
BENCHMARK(BM_Memcpy25Bytes)->Iterations(kCalls);
BENCHMARK(BM_LeReadNext4KB)->Iterations(kCalls);
BENCHMARK(BM_Memcpy4KB)->Iterations(kCalls);
BENCHMARK(BM_FindDescription100Files);
