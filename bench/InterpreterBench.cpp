// 100,000 round trips of a short command through qz240le's QZExecuteCommande to its
// worker thread and back (qz240le and the stand-in virtual machine loaded from the
// library directory), against a bare ping-pong of two threads over a condition
// variable.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "extlang/LeExports.h"
#include "interfaces/ExchangeBlock.h"
#include "platform/Module.h"

namespace {

using qz::bridge::ExchangeBlock;

constexpr int kRoundTrips = 100000;

struct Interpreter {
  qz::platform::ModuleHandle module = nullptr;
  PFN_InitModule InitModule = nullptr;
  PFN_QZExecuteCommande Execute = nullptr;
  PFN_TermModule TermModule = nullptr;
  void (*ClearLog)() = nullptr;
};

Interpreter Open() {
  Interpreter i;
  i.module = qz::platform::LoadModule(std::string(QZ_LIB_DIR) + "/libqz240le.so");
  if (!i.module) return i;
  i.InitModule = qz::platform::GetModuleFunction<decltype(i.InitModule)>(i.module, "InitModule");
  i.Execute = qz::platform::GetModuleFunction<decltype(i.Execute)>(i.module, "QZExecuteCommande");
  i.TermModule = qz::platform::GetModuleFunction<decltype(i.TermModule)>(i.module, "TermModule");
  if (auto vm = qz::platform::LoadModule(std::string(QZ_LIB_DIR) + "/libqz240vm.so")) {
    i.ClearLog = qz::platform::GetModuleFunction<decltype(i.ClearLog)>(vm, "QzVmTest_ClearLog");
  }
  return i;
}

void RoundTrips(benchmark::State& state, const char* command) {
  Interpreter interpreter = Open();
  if (!interpreter.InitModule || !interpreter.Execute || !interpreter.TermModule) {
    state.SkipWithError("libqz240le.so not found");
    return;
  }
  ExchangeBlock block;
  std::memset(&block, 0, sizeof block);
  block.m_wFormat = QZ_EXCHANGE_FORMAT;
  interpreter.InitModule(&block);
  block.m_bActive = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(interpreter.Execute(&block, command));
  }
  interpreter.TermModule(&block);
  if (interpreter.ClearLog) interpreter.ClearLog();
  state.SetItemsProcessed(state.iterations());
}

// A command that runs a statement on the virtual machine ("Bip()").
void BM_QZExecuteCommande_Beep(benchmark::State& state) { RoundTrips(state, "BEEP"); }
BENCHMARK(BM_QZExecuteCommande_Beep)->Iterations(kRoundTrips)->UseRealTime();

// A command the interpreter answers without the virtual machine: the hand-over alone.
void BM_QZExecuteCommande_Ignored(benchmark::State& state) { RoundTrips(state, "ECRAN,COLONNE"); }
BENCHMARK(BM_QZExecuteCommande_Ignored)->Iterations(kRoundTrips)->UseRealTime();

// The bound: one thread hands a token to another over a condition variable and waits
// for it to come back.
void BM_ConditionVariablePingPong(benchmark::State& state) {
  std::mutex lock;
  std::condition_variable changed;
  int turn = 0;  // 0: caller's, 1: worker's, 2: stop
  std::thread worker([&] {
    std::unique_lock guard(lock);
    for (;;) {
      changed.wait(guard, [&] { return turn != 0; });
      if (turn == 2) return;
      turn = 0;
      changed.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock guard(lock);
    turn = 1;
    changed.notify_all();
    changed.wait(guard, [&] { return turn == 0; });
  }
  {
    std::lock_guard guard(lock);
    turn = 2;
  }
  changed.notify_all();
  worker.join();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConditionVariablePingPong)->Iterations(kRoundTrips)->UseRealTime();

}  // namespace
