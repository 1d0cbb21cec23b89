#pragma once
// Threads and synchronisation in place of the Win32 kernel objects the modules use:
// critical sections (recursive, like Win32's), events (manual or auto reset),
// semaphores, interlocked operations on plain 32-bit words that live in shared
// records, the tick count and the message box.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

namespace qz::platform {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;
inline constexpr uint32_t kWaitObject0 = 0;
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;

class CriticalSection {
 public:
  void Enter() { m_lock.lock(); }
  bool TryEnter() { return m_lock.try_lock(); }
  void Leave() { m_lock.unlock(); }

 private:
  std::recursive_mutex m_lock;
};

class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(CriticalSection& section) : m_section(section) { m_section.Enter(); }
  ~CriticalSectionLock() { m_section.Leave(); }
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

 private:
  CriticalSection& m_section;
};

// What a wait can be made on (the Win32 wait functions take any such handle).
class Waitable {
 public:
  virtual ~Waitable() = default;
  // kWaitObject0 when signalled, kWaitTimeout when the time ran out.
  virtual uint32_t Wait(uint32_t timeoutMs = kInfinite) = 0;
};

// Waits on a handle: kWaitFailed for a null handle.
uint32_t WaitForObject(Waitable* handle, uint32_t timeoutMs);

// Futex wait and wake on a 32-bit word of this process. FutexWait sleeps while
// the word holds `expected`, at most `timeoutMs` (kInfinite: no limit); it answers
// false when the time ran out, true otherwise (woken, the word differed, or a
// signal interrupted the sleep: callers check their word again). FutexWake wakes up
// to `count` sleepers.
bool FutexWait(std::atomic<uint32_t>& word, uint32_t expected, uint32_t timeoutMs);
void FutexWake(std::atomic<uint32_t>& word, int32_t count);

// A Win32-style event. An auto-reset event releases one waiter per Set and
// resets itself when that waiter wakes.
//
// The whole state is one word: bit 0 is the signal, the rest counts the threads
// that sleep (or are about to sleep) on the word. Set and Wait make no system
// call unless a thread has to sleep or be woken, so a hand-over between two
// threads costs one wake and one wait in each direction.
class Event : public Waitable {
 public:
  Event(bool manualReset, bool initialState) : m_manualReset(manualReset), m_word(initialState ? kSignalled : 0) {}
  void Set();
  void Reset();
  // kWaitObject0 when signalled, kWaitTimeout when the time ran out.
  uint32_t Wait(uint32_t timeoutMs = kInfinite) override;

  // What the word says now, for tests that wait until every waiter sleeps: whether the
  // event is signalled, and how many threads sleep (or are about to sleep) on it.
  bool IsSignalled() const { return (m_word.load(std::memory_order_acquire) & kSignalled) != 0; }
  uint32_t Sleepers() const { return m_word.load(std::memory_order_acquire) / kOneSleeper; }

 private:
  static constexpr uint32_t kSignalled = 1;
  static constexpr uint32_t kOneSleeper = 2;

  const bool m_manualReset;
  std::atomic<uint32_t> m_word;
};

class Semaphore : public Waitable {
 public:
  Semaphore(int32_t initialCount, int32_t maximumCount) : m_count(initialCount), m_maximum(maximumCount) {}
  // False (and nothing released) when the count would pass the maximum.
  bool Release(int32_t count = 1, int32_t* previous = nullptr);
  uint32_t Wait(uint32_t timeoutMs = kInfinite) override;

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int32_t m_count;
  const int32_t m_maximum;
};

// Interlocked operations on 32-bit words inside shared records (string headers,
// reference counts). They answer what the Win32 functions answer.
inline int32_t InterlockedIncrement(int32_t* word) { return std::atomic_ref<int32_t>(*word).fetch_add(1) + 1; }
inline int32_t InterlockedDecrement(int32_t* word) { return std::atomic_ref<int32_t>(*word).fetch_sub(1) - 1; }
inline int32_t InterlockedExchangeAdd(int32_t* word, int32_t value) {
  return std::atomic_ref<int32_t>(*word).fetch_add(value);
}
inline int32_t InterlockedExchange(int32_t* word, int32_t value) {
  return std::atomic_ref<int32_t>(*word).exchange(value);
}
inline int32_t InterlockedCompareExchange(int32_t* word, int32_t exchange, int32_t comparand) {
  std::atomic_ref<int32_t>(*word).compare_exchange_strong(comparand, exchange);
  return comparand;
}

// Milliseconds since an arbitrary start, wrapping at 2^32 like GetTickCount.
// Tests may replace the source; a null source restores the monotonic clock.
uint32_t GetTickCount();
void SetTickCountSource(std::function<uint32_t()> source);

// A message box has no screen here: it becomes one line on standard error,
// "[caption] text". Answers 1 (the OK button).
int ShowMessageBox(std::string_view caption, std::string_view text);

}  // namespace qz::platform
