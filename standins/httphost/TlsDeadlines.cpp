#include "standins/httphost/TlsDeadlines.h"

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

namespace qz::httphost {

struct CTlsDeadlines::CWatch {
  CTlsDeadlines* pOwner;
  int nSocket;
  Clock::time_point deadline;  // max: none
};

// The callbacks the TLS library calls, with what they need of the class.
struct CTlsDeadlinesAccess {
  // A connection's TLS object freed: its watch ends.
  static void Free(void* /*connection*/, void* watch, CRYPTO_EX_DATA* /*data*/, int /*index*/, long /*argl*/,
                   void* /*argp*/) {
    auto* ended = static_cast<CTlsDeadlines::CWatch*>(watch);
    if (!ended) return;
    ended->pOwner->Forget(ended);
    delete ended;
  }
  // The connection's slot for its watch, and the context's for its deadlines.
  static int WatchIndex() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &Free);
    return index;
  }
  static int OwnerIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
  }
  // A handshake starts: the connection is watched from now (once).
  static void Info(const SSL* connection, int where, int /*value*/) {
    if (!(where & SSL_CB_HANDSHAKE_START) || SSL_get_ex_data(connection, WatchIndex())) return;
    auto* owner = static_cast<CTlsDeadlines*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(connection), OwnerIndex()));
    if (owner) owner->Watch(const_cast<SSL*>(connection));
  }
};

CTlsDeadlines::CTlsDeadlines(SSL_CTX* context, std::chrono::milliseconds allowed)
    : m_pContext(context), m_allowed(allowed) {
  m_thread = std::thread([this] { Run(); });
  SSL_CTX_set_ex_data(context, CTlsDeadlinesAccess::OwnerIndex(), this);
  SSL_CTX_set_info_callback(context, &CTlsDeadlinesAccess::Info);
}

CTlsDeadlines::~CTlsDeadlines() {
  SSL_CTX_set_info_callback(m_pContext, nullptr);
  SSL_CTX_set_ex_data(m_pContext, CTlsDeadlinesAccess::OwnerIndex(), nullptr);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bStopping = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void CTlsDeadlines::Watch(SSL* connection) noexcept {
  // Called inside the TLS library: nothing may be thrown through it. A connection that
  // cannot be watched is served without its deadline.
  try {
    auto watch = std::make_unique<CWatch>(CWatch{this, SSL_get_fd(connection), Clock::now() + m_allowed});
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_watches.insert(watch.get());
    }
    if (SSL_set_ex_data(connection, CTlsDeadlinesAccess::WatchIndex(), watch.get()) != 1) {
      Forget(watch.get());
      return;
    }
    (void)watch.release();
    m_changed.notify_all();
  } catch (...) {
  }
}

void CTlsDeadlines::Forget(CWatch* watch) noexcept {
  std::lock_guard<std::mutex> guard(m_lock);
  m_watches.erase(watch);
}

void CTlsDeadlines::SetDeadline(const SSL* connection, Clock::time_point deadline) {
  auto* watch = connection ? static_cast<CWatch*>(SSL_get_ex_data(connection, CTlsDeadlinesAccess::WatchIndex()))
                           : nullptr;
  if (!watch) return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    watch->deadline = deadline;
  }
  m_changed.notify_all();
}

void CTlsDeadlines::Reached(const SSL* connection) { SetDeadline(connection, Clock::time_point::max()); }

void CTlsDeadlines::Answered(const SSL* connection) { SetDeadline(connection, Clock::now() + m_allowed); }

void CTlsDeadlines::Run() {
  std::unique_lock<std::mutex> guard(m_lock);
  while (!m_bStopping) {
    const Clock::time_point now = Clock::now();
    Clock::time_point next = Clock::time_point::max();
    for (CWatch* watch : m_watches) {
      if (watch->deadline <= now) {
        // Its thread's read fails; the server closes the connection, which ends the
        // watch (the socket is closed only after that, under this lock).
        (void)::shutdown(watch->nSocket, SHUT_RDWR);
        watch->deadline = Clock::time_point::max();
      } else {
        next = std::min(next, watch->deadline);
      }
    }
    if (next == Clock::time_point::max()) {
      m_changed.wait(guard);
    } else {
      m_changed.wait_until(guard, next);
    }
  }
}

}  // namespace qz::httphost
