/*
 * Checks the result codes of WaitForHandle, first with a stub that answers at once and records its
 * time limit, then with a real event set from another thread and a semaphore.
 */
#include "foundation/core/WaitForHandle.h"

#include <gtest/gtest.h>

#include <thread>

namespace qz {
namespace {

// A handle whose wait answers what the test sets.
class FixedWait : public platform::Waitable {
 public:
  explicit FixedWait(uint32_t answer) : m_answer(answer) {}
  uint32_t Wait(uint32_t timeoutMs) override {
    m_timeout = timeoutMs;
    return m_answer;
  }
  uint32_t m_answer;
  uint32_t m_timeout = 0;
};

TEST(WaitForHandleTest, AnswersByTheWaitsOutcome) {
  FixedWait timedOut(platform::kWaitTimeout);
  platform::Waitable* held = &timedOut;
  EXPECT_EQ(WaitForHandle(&held), kWaitTimedOut);
  EXPECT_EQ(timedOut.m_timeout, platform::kInfinite);  // an unbounded wait
  // 0x80 matches neither named case of the switch, so its default answers failure.
  FixedWait abandoned(0x80);
  held = &abandoned;
  EXPECT_EQ(WaitForHandle(&held), kWaitFailed);
  // The holder itself is valid here, so this failure comes from the platform's wait, not from the
  // null check.
  held = nullptr;
  EXPECT_EQ(WaitForHandle(&held), kWaitFailed);
  EXPECT_EQ(WaitForHandle(nullptr), kWaitFailed);
}

TEST(WaitForHandleTest, ReturnsWhenAnotherThreadSignals) {
  platform::Event event(true, false);
  platform::Waitable* held = &event;
  std::thread setter([&] { event.Set(); });
  EXPECT_EQ(WaitForHandle(&held), kWaitSignalled);
  // The thread uses the local event by reference, and destroying an unjoined std::thread would
  // terminate the program.
  setter.join();
  platform::Semaphore semaphore(1, 1);
  held = &semaphore;
  EXPECT_EQ(WaitForHandle(&held), kWaitSignalled);
}

}  // namespace
}  // namespace qz
