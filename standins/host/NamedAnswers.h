#pragma once
// Answers a test sets by operation name; an operation not set answers its default.
// Shared by the stand-in host's objects (any thread).
#include <stdint.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace qz::standin {

class CNamedAnswers {
 public:
  intptr_t Get(const char* name, intptr_t fallback) {
    // While none is set (a host serving pages sets none), every operation answers its
    // default without the lock that the threads would otherwise take in turn.
    if (!m_bAny.load(std::memory_order_acquire)) return fallback;
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_answers.find(std::string_view(name ? name : ""));
    return found == m_answers.end() ? fallback : found->second;
  }
  void Set(const char* name, intptr_t answer) {
    if (!name) return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers[name] = answer;
    m_bAny.store(true, std::memory_order_release);
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers.clear();
    m_bAny.store(false, std::memory_order_release);
  }

 private:
  std::mutex m_lock;
  std::atomic<bool> m_bAny{false};                         // an answer is set
  std::map<std::string, intptr_t, std::less<>> m_answers;  // found without a copy of the name
};

}  // namespace qz::standin
