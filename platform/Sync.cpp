/*
 * Implements waiting, signalling, ticks and message lines on Linux. Event goes to the kernel
 * through FutexWait and FutexWake when a thread must sleep or be woken, while Semaphore relies on
 * a mutex and a condition variable. Both answer the same wait codes, so WaitForObject can take
 * either. The tick source is one function shared by the whole process under its own lock.
 */
#include "platform/Sync.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>

namespace qz::platform {
namespace {

template <typename Predicate>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, Predicate ready) {
  if (timeoutMs == kInfinite) {
    cv.wait(lock, ready);
    return true;
  }
  // At the deadline wait_for answers the predicate's value, so a count released at the last moment
  // is still taken.
  return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

// Built on first call, so the lock and the source are ready even for code that runs during static
// initialisation.
std::mutex& TickLock() {
  static std::mutex lock;
  return lock;
}

std::function<uint32_t()>& TickSource() {
  static std::function<uint32_t()> source;
  return source;
}

}  // namespace

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "a futex word is a plain 32-bit word");

bool FutexWait(std::atomic<uint32_t>& word, uint32_t expected, uint32_t timeoutMs) {
  timespec relative{};
  timespec* limit = nullptr;
  if (timeoutMs != kInfinite) {
    relative.tv_sec = static_cast<time_t>(timeoutMs / 1000);
    // 1500 ms becomes 1 s and 500000000 ns; the kernel refuses a nanosecond part of a full second
    // or more.
    relative.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
    limit = &relative;
  }
  long answer = syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, limit, nullptr, 0);
  return answer == 0 || errno != ETIMEDOUT;
}

void FutexWake(std::atomic<uint32_t>& word, int32_t count) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

void Event::Set() {
  const uint32_t before = m_word.fetch_or(kSignalled, std::memory_order_acq_rel);
  // Sleepers were woken by the Set that signalled the event already.
  if ((before & kSignalled) || before < kOneSleeper) return;
  // An auto-reset signal can be taken by one thread only, so waking more would just send the
  // others back to sleep.
  FutexWake(m_word, m_manualReset ? INT_MAX : 1);
}

void Event::Reset() { m_word.fetch_and(~kSignalled, std::memory_order_acq_rel); }

uint32_t WaitForObject(Waitable* handle, uint32_t timeoutMs) {
  return handle ? handle->Wait(timeoutMs) : kWaitFailed;
}

uint32_t Event::Wait(uint32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const bool limited = timeoutMs != kInfinite;
  const Clock::time_point deadline = limited ? Clock::now() + std::chrono::milliseconds(timeoutMs) : Clock::time_point();
  uint32_t word = m_word.load(std::memory_order_acquire);
  for (;;) {
    if (word & kSignalled) {
      if (m_manualReset) return kWaitObject0;
      // On failure the exchange reloads word, so the next turn judges the current state.
      if (m_word.compare_exchange_weak(word, word & ~kSignalled, std::memory_order_acq_rel)) return kWaitObject0;
      continue;
    }
    uint32_t left = kInfinite;
    if (limited) {
      const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (remaining <= 0) return kWaitTimeout;
      // Rounding up keeps a wait from ending early, and the cap keeps a long limit from reading as
      // kInfinite.
      left = static_cast<uint32_t>(remaining < kInfinite - 1 ? remaining : kInfinite - 1);
    }
    // Counted as a sleeper before sleeping, so that a Set in between wakes this
    // thread (or changes the word, and the sleep does not begin).
    if (!m_word.compare_exchange_weak(word, word + kOneSleeper, std::memory_order_acq_rel)) continue;
    // From word 0 the thread sleeps on 2; a Set just before makes it 3, and the call returns at
    // once.
    FutexWait(m_word, word + kOneSleeper, left);
    // A thread woken at its deadline still takes a signal that came with the wake.
    word = m_word.fetch_sub(kOneSleeper, std::memory_order_acq_rel) - kOneSleeper;
  }
}

bool Semaphore::Release(int32_t count, int32_t* previous) {
  {
    std::lock_guard guard(m_lock);
    // Subtracting avoids overflow in the sum: with 3 of 5 in use as the count, releasing 3 fails
    // because 3 > 2.
    if (count <= 0 || m_count > m_maximum - count) return false;
    if (previous) *previous = m_count;
    m_count += count;
  }
  m_changed.notify_all();
  return true;
}

uint32_t Semaphore::Wait(uint32_t timeoutMs) {
  std::unique_lock lock(m_lock);
  if (!WaitFor(m_changed, lock, timeoutMs, [this] { return m_count > 0; })) return kWaitTimeout;
  --m_count;
  return kWaitObject0;
}

uint32_t GetTickCount() {
  {
    std::lock_guard guard(TickLock());
    // The source runs with TickLock held, so it must not call GetTickCount or SetTickCountSource
    // itself.
    if (TickSource()) return TickSource()();
  }
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetTickCountSource(std::function<uint32_t()> source) {
  std::lock_guard guard(TickLock());
  TickSource() = std::move(source);
}

int ShowMessageBox(std::string_view caption, std::string_view text) {
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  return 1;
}

}  // namespace qz::platform
