#include "platform/Sync.h"

#include <chrono>
#include <cstdio>

namespace qz::platform {
namespace {

template <typename Predicate>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, Predicate ready) {
  if (timeoutMs == kInfinite) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

std::mutex& TickLock() {
  static std::mutex lock;
  return lock;
}

std::function<uint32_t()>& TickSource() {
  static std::function<uint32_t()> source;
  return source;
}

}  // namespace

void Event::Set() {
  {
    std::lock_guard guard(m_lock);
    m_signalled = true;
  }
  if (m_manualReset) m_changed.notify_all();
  else m_changed.notify_one();
}

void Event::Reset() {
  std::lock_guard guard(m_lock);
  m_signalled = false;
}

uint32_t WaitForObject(Waitable* handle, uint32_t timeoutMs) {
  return handle ? handle->Wait(timeoutMs) : kWaitFailed;
}

uint32_t Event::Wait(uint32_t timeoutMs) {
  std::unique_lock lock(m_lock);
  if (!WaitFor(m_changed, lock, timeoutMs, [this] { return m_signalled; })) return kWaitTimeout;
  if (!m_manualReset) m_signalled = false;
  return kWaitObject0;
}

bool Semaphore::Release(int32_t count, int32_t* previous) {
  {
    std::lock_guard guard(m_lock);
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
