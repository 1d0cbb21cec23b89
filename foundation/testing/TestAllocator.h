#pragma once
// Test support for process-wide state.
//
// CTestAllocator: an IHostAllocator that counts and records the calls it gets,
// can be told to fail, and knows which of its blocks are still alive. It
// delegates to the process-heap allocator, so blocks made before it was
// installed (or after it was removed) can be freed through either.
//
// ProcessStateFixture: THE fixture for tests that touch process-wide state.
// SetUp installs a fresh CTestAllocator as the module's host allocator; TearDown
// checks that every block the test made was freed (a failure names the count) and
// puts the previous allocator back. Derive test fixtures from it:
//
//   class MyTest : public qz::test::ProcessStateFixture {};
//   TEST_F(MyTest, Works) { ...; EXPECT_EQ(Allocator().LiveBlocks(), 0u); }
//
// Add further process-wide state (clock, settings ...) to this one fixture.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "foundation/core/HostAllocator.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/testing/TestClock.h"

namespace qz::test {

class CTestAllocator final : public IHostAllocator {
 public:
  enum class Op { Free, Allocate, Reallocate };
  struct Call {
    Op op;
    uint32_t bytes;  // 0 for Free
    int32_t hint;    // 0 for Free
    int32_t answer;  // 0 for Free
  };

  void Reserved0() override {}
  void Reserved1() override {}
  void Reserved2() override {}

  void Free(void* data) override {
    {
      AllocationSweep::Pause pause;
      std::lock_guard<std::mutex> lock(m_lock);
      m_calls.push_back({Op::Free, 0, 0, 0});
      ++m_frees;
      if (m_live.erase(data) == 0) ++m_foreignFrees;
    }
    GetProcessHeapAllocator()->Free(data);
  }

  int32_t Allocate(void** holder, uint32_t bytes, int32_t hint) override {
    int32_t answer = TakeFailure();
    if (answer == 0) answer = GetProcessHeapAllocator()->Allocate(holder, bytes, hint);
    AllocationSweep::Pause pause;
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back({Op::Allocate, bytes, hint, answer});
    ++m_allocations;
    if (answer == 0) m_live.insert(*holder);
    return answer;
  }

  int32_t Reallocate(void** holder, uint32_t bytes, int32_t hint) override {
    int32_t answer = TakeFailure();
    void* before = *holder;
    if (answer == 0) answer = GetProcessHeapAllocator()->Reallocate(holder, bytes, hint);
    AllocationSweep::Pause pause;
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back({Op::Reallocate, bytes, hint, answer});
    ++m_reallocations;
    if (answer == 0 && m_live.erase(before) != 0) m_live.insert(*holder);
    return answer;
  }

  // The next `count` Allocate/Reallocate calls answer `code` (100 = out of
  // memory, or any other allocator code) without allocating.
  void FailNext(int32_t code, int32_t count = 1) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_failCode = code;
    m_failCount = count;
  }

  size_t LiveBlocks() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_live.size();
  }
  bool IsLive(const void* data) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_live.count(const_cast<void*>(data)) != 0;
  }
  int32_t Allocations() const { return Read(m_allocations); }
  int32_t Reallocations() const { return Read(m_reallocations); }
  int32_t Frees() const { return Read(m_frees); }
  // Frees of blocks this allocator did not make.
  int32_t ForeignFrees() const { return Read(m_foreignFrees); }
  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_calls;
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.clear();
  }

 private:
  int32_t TakeFailure() {
    if (AllocationSweep::ShouldFail()) return kAllocOutOfMemory;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_failCount <= 0) return 0;
    --m_failCount;
    return m_failCode;
  }
  int32_t Read(const int32_t& counter) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return counter;
  }

  mutable std::mutex m_lock;
  std::unordered_set<void*> m_live;
  std::vector<Call> m_calls;
  int32_t m_allocations = 0;
  int32_t m_reallocations = 0;
  int32_t m_frees = 0;
  int32_t m_foreignFrees = 0;
  int32_t m_failCode = 0;
  int32_t m_failCount = 0;
};

class ProcessStateFixture : public ::testing::Test {
 protected:
  void SetUp() override { m_allocatorScope.emplace(ModuleServices().foundation.hostAllocator, &m_allocator); }

  void TearDown() override {
    m_allocatorScope.reset();
    if (m_checkLeaks) {
      EXPECT_EQ(m_allocator.LiveBlocks(), 0u) << "host blocks made by the test were not freed";
    }
  }

  CTestAllocator& Allocator() { return m_allocator; }
  // The module's clock for the test's duration (a fixed local time of
  // 2024-02-29 13:45:30.250); set its fields to move it.
  CFixedClock& Clock() { return m_clock; }
  // For a test that deliberately hands blocks to a longer-lived owner.
  void SkipLeakCheck() { m_checkLeaks = false; }

 private:
  CTestAllocator m_allocator;
  CFixedClock m_clock;
  std::optional<CScopedService<IHostAllocator*>> m_allocatorScope;
  bool m_checkLeaks = true;
};

}  // namespace qz::test
