#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Module.h"
#include "platform/Sync.h"

namespace qz::platform {
namespace {

TEST(ModuleNames, MapWindowsNamesToSharedObjects) {
  struct Case {
    const char* windows;
    const char* file;
  } cases[] = {
      {"QZ240LE.DLL", "libqz240le.so"},
      {"qz240vm.dll", "libqz240vm.so"},
      {"QZDE", "libqzde.so"},
      {"libqz240page.so", "libqz240page.so"},
  };
  for (const Case& c : cases) EXPECT_EQ(MapModuleName(c.windows), c.file) << c.windows;
}

TEST(ModuleLoading, MissingModuleAndSymbolReportWin32Errors) {
  EXPECT_EQ(LoadModule("NOSUCHMODULE.DLL"), nullptr);
  EXPECT_EQ(LastModuleError(), kErrorModNotFound);
  EXPECT_EQ(LoadModule(""), nullptr);
  EXPECT_EQ(GetModuleSymbol(nullptr, "Execution"), nullptr);
  EXPECT_EQ(LastModuleError(), kErrorProcNotFound);
}

TEST(ModuleLoading, FindsModuleInTheConfiguredDirectory) {
  SetModuleDirectory(QZ_LIB_DIR);
  ModuleHandle module = LoadModule("QZ240PAGE.DLL");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetModuleSymbol(module, "Execution"), nullptr);
  EXPECT_EQ(GetModuleSymbol(module, "NoSuchExport"), nullptr);
  EXPECT_EQ(LastModuleError(), kErrorProcNotFound);
  EXPECT_NE(ModulePath(module).find("libqz240page.so"), std::string::npos);
  FreeModule(module);
  SetModuleDirectory("");
}

TEST(Sync, AutoResetEventReleasesOneWaitThenResets) {
  Event event(false, false);
  EXPECT_EQ(event.Wait(0), kWaitTimeout);
  event.Set();
  EXPECT_EQ(event.Wait(0), kWaitObject0);
  EXPECT_EQ(event.Wait(0), kWaitTimeout);
  Event manual(true, true);
  EXPECT_EQ(manual.Wait(0), kWaitObject0);
  EXPECT_EQ(manual.Wait(0), kWaitObject0);
  std::thread setter([&] { event.Set(); });
  EXPECT_EQ(event.Wait(), kWaitObject0);
  setter.join();
}

// Spins until `ready` holds, at most a minute (a limit no load reaches): false when it
// never did.
template <typename Ready>
bool SpinUntil(Ready ready) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(Sync, EventWakesEveryWaiterItMust) {
  // A manual-reset event releases every sleeper; an auto-reset one exactly one per Set.
  constexpr int kWaiters = 4;
  // Shared with the waiters, which a failed check leaves behind.
  struct CShared {
    Event manual{true, false};
    Event autoReset{false, false};
    std::atomic<int> passedManual{0}, passedAuto{0};
  };
  const auto shared = std::make_shared<CShared>();
  CShared& s = *shared;
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([shared] {
      if (shared->manual.Wait() == kWaitObject0) ++shared->passedManual;
      if (shared->autoReset.Wait() == kWaitObject0) ++shared->passedAuto;
    });
  }
  const auto leave = [&] {
    for (std::thread& waiter : waiters) waiter.detach();
  };
  // Every waiter sleeps on the manual event before it is set: one Set wakes them all.
  if (!SpinUntil([&] { return s.manual.Sleepers() == kWaiters; })) {
    ADD_FAILURE() << "the waiters never slept";
    return leave();
  }
  s.manual.Set();
  for (int released = 1; released <= kWaiters; ++released) {
    s.autoReset.Set();
    // Settled: the signal taken, and each waiter either through or asleep again (the
    // count passed is read first, so a waiter between the two is in neither); or more
    // through than were released.
    int passed = 0;
    if (!SpinUntil([&] {
          passed = s.passedAuto.load();
          return passed > released || (!s.autoReset.IsSignalled() && passed + int(s.autoReset.Sleepers()) == kWaiters);
        })) {
      ADD_FAILURE() << "the Set " << released << " woke no waiter";
      return leave();
    }
    if (passed != released) {
      ADD_FAILURE() << passed << " waiters through after " << released << " Sets";
      return leave();
    }
  }
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(s.passedManual, kWaiters);
  EXPECT_EQ(s.autoReset.Wait(0), kWaitTimeout);
  s.manual.Reset();
  // A wait that times out returns after its deadline, never before.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
  EXPECT_EQ(s.manual.Wait(30), kWaitTimeout);
  EXPECT_GE(std::chrono::steady_clock::now(), deadline);
}

TEST(Sync, EventHandsOverBetweenTwoThreadsManyTimes) {
  Event ready(false, false), done(false, false);
  constexpr int kRounds = 20000;
  int value = 0;
  std::thread worker([&] {
    for (int i = 0; i < kRounds; ++i) {
      ready.Wait();
      ++value;
      done.Set();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    ready.Set();
    ASSERT_EQ(done.Wait(60000), kWaitObject0);  // a lost wake-up fails, however loaded the machine
    ASSERT_EQ(value, i + 1);
  }
  worker.join();
}

TEST(Sync, SemaphoreHonoursItsMaximum) {
  Semaphore semaphore(0, 2);
  int32_t previous = -1;
  EXPECT_TRUE(semaphore.Release(2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(semaphore.Release(1));
  EXPECT_EQ(semaphore.Wait(0), kWaitObject0);
  EXPECT_EQ(semaphore.Wait(0), kWaitObject0);
  EXPECT_EQ(semaphore.Wait(0), kWaitTimeout);
}

TEST(Sync, InterlockedOperationsAnswerLikeWin32) {
  int32_t word = 5;
  EXPECT_EQ(InterlockedIncrement(&word), 6);
  EXPECT_EQ(InterlockedDecrement(&word), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&word, 0), 5);
  EXPECT_EQ(InterlockedCompareExchange(&word, 9, 4), 5);
  EXPECT_EQ(InterlockedCompareExchange(&word, 9, 5), 5);
  EXPECT_EQ(word, 9);
}

TEST(Sync, TickCountSourceIsInjectable) {
  SetTickCountSource([] { return 0xFFFFFFF0u; });
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  SetTickCountSource(nullptr);
}

}  // namespace
}  // namespace qz::platform
