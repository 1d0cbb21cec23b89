// 100,000 round trips of a short command through qz240le's QZExecuteCommande to its
// worker thread and back (qz240le and the stand-in virtual machine loaded from the
// library directory), against a bare ping-pong of two threads over a condition
// variable.
//
// HandOverPair measures in one run, in a random order per iteration: the hand-over
// of a command the interpreter answers without the virtual machine, a ping-pong of
// two threads over two of the platform's auto-reset events, and the peer, a bare
// futex ping-pong (one word, one wake and one wait each way).
#include <benchmark/benchmark.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "bench/PairTiming.h"
#include "extlang/LeExports.h"
#include "interfaces/ExchangeBlock.h"
#include "platform/Module.h"
#include "platform/Sync.h"

namespace interpreter_bench {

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

// The peer: a token passed over one word with raw futex calls. The caller writes 1
// and wakes the worker, the worker writes 0 and wakes the caller; each sleeps while
// the word holds what it wrote.
class FutexPingPong {
 public:
  FutexPingPong() : m_worker([this] { Serve(); }) {}
  ~FutexPingPong() {
    Pass(2);
    m_worker.join();
  }
  void RoundTrip() {
    Pass(1);
    while (m_turn.load(std::memory_order_acquire) == 1) Sleep(1);
  }

 private:
  void Pass(uint32_t value) {
    m_turn.store(value, std::memory_order_release);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&m_turn), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }
  void Sleep(uint32_t value) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&m_turn), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
  }
  void Serve() {
    for (;;) {
      uint32_t turn;
      while ((turn = m_turn.load(std::memory_order_acquire)) == 0) Sleep(0);
      if (turn == 2) return;
      Pass(0);
    }
  }

  std::atomic<uint32_t> m_turn{0};
  std::thread m_worker;
};

// Two threads over two platform events, as the interpreter hands over.
class EventPingPong {
 public:
  EventPingPong() : m_worker([this] { Serve(); }) {}
  ~EventPingPong() {
    m_stop = true;
    m_ready.Set();
    m_worker.join();
  }
  void RoundTrip() {
    m_ready.Set();
    m_done.Wait();
  }

 private:
  void Serve() {
    for (;;) {
      m_ready.Wait();
      if (m_stop) return;
      m_done.Set();
    }
  }

  qz::platform::Event m_ready{false, false};
  qz::platform::Event m_done{false, false};
  std::atomic<bool> m_stop{false};
  std::thread m_worker;
};

constexpr int kTurnRoundTrips = 500;

void BM_HandOverPair(benchmark::State& state) {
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
  {
    FutexPingPong futex;
    EventPingPong events;
    std::vector<qzbench::Contender> contenders{
        {"handover", [&] {
           for (int i = 0; i < kTurnRoundTrips; ++i)
             benchmark::DoNotOptimize(interpreter.Execute(&block, "ECRAN,COLONNE"));
         }},
        {"futex", [&] {
           for (int i = 0; i < kTurnRoundTrips; ++i) futex.RoundTrip();
         }},
        {"events", [&] {
           for (int i = 0; i < kTurnRoundTrips; ++i) events.RoundTrip();
         }},
    };
    qzbench::RunInRandomOrder(state, contenders, kTurnRoundTrips);
  }
  interpreter.TermModule(&block);
  if (interpreter.ClearLog) interpreter.ClearLog();
}
BENCHMARK(BM_HandOverPair)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace interpreter_bench
