#pragma once
// The HTTPS host's time limit for a request as a whole. Over HTTPS a connection is served
// by one thread from its first byte to its last, and the server's reads have a time limit
// each, not one for a request: a client that sends a byte now and then would hold its
// thread as long as it liked. The deadlines end such a connection: from the start of its
// TLS handshake, and from the end of each answer, the next request's header and body must
// have come whole within the time allowed, or its socket is shut down (the serving
// thread's read fails, and the server closes the connection). While a request is served
// no deadline runs.
//
// The connections are watched through the TLS context: a handshake's start makes the
// watch, the connection's end (its TLS object freed, before its socket is closed) ends it.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_set>

struct ssl_ctx_st;
struct ssl_st;

namespace qz::httphost {

class CTlsDeadlines {
 public:
  // Watches the connections of the context from now on, with `allowed` for each request.
  CTlsDeadlines(ssl_ctx_st* context, std::chrono::milliseconds allowed);
  // Every connection of the context must be gone (the server stopped).
  ~CTlsDeadlines();
  CTlsDeadlines(const CTlsDeadlines&) = delete;
  CTlsDeadlines& operator=(const CTlsDeadlines&) = delete;

  // The connection's request has come whole: no deadline while it is served.
  void Reached(const ssl_st* connection);
  // The connection's answer is written: the next request has its time from now.
  void Answered(const ssl_st* connection);

  struct CWatch;

 private:
  using Clock = std::chrono::steady_clock;
  friend struct CTlsDeadlinesAccess;
  void Watch(ssl_st* connection) noexcept;
  void Forget(CWatch* watch) noexcept;
  void SetDeadline(const ssl_st* connection, Clock::time_point deadline);
  void Run();

  ssl_ctx_st* const m_pContext;
  const std::chrono::milliseconds m_allowed;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::unordered_set<CWatch*> m_watches;
  bool m_bStopping = false;
  std::thread m_thread;
};

}  // namespace qz::httphost
