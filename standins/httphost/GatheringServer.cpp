#include "standins/httphost/GatheringServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <string_view>
#include <system_error>

namespace qz::httphost {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The chunks of a chunked body: whole when the last chunk and the trailer's end came.
bool ChunksAreWhole(std::string_view body, size_t maxBody) {
  size_t data = 0;
  for (;;) {
    const size_t lineEnd = body.find("\r\n");
    if (lineEnd == std::string_view::npos) return body.size() > 32;  // no size line is that long
    size_t size = 0;
    size_t digits = 0;
    for (; digits < lineEnd; ++digits) {
      const char c = body[digits];
      const int value = c >= '0' && c <= '9' ? c - '0' : Lower(c) >= 'a' && Lower(c) <= 'f' ? Lower(c) - 'a' + 10 : -1;
      if (value < 0) break;
      if (size > (maxBody >> 4) + 1) return true;  // over the limit: refused as it stands
      size = size * 16 + size_t(value);
    }
    if (digits == 0) return true;  // not a chunk: refused as it stands
    body.remove_prefix(lineEnd + 2);
    if (size == 0) {
      // The trailer: fields up to an empty line.
      for (;;) {
        const size_t end = body.find("\r\n");
        if (end == std::string_view::npos) return false;
        if (end == 0) return true;
        body.remove_prefix(end + 2);
      }
    }
    data += size;
    if (data > maxBody) return true;
    if (body.size() < size + 2) return false;
    body.remove_prefix(size + 2);
  }
}

}  // namespace

bool RequestIsWhole(std::string_view bytes, size_t maxBody) {
  const size_t headEnd = bytes.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) return bytes.size() >= kMaxGatheredHeader;
  std::string_view head = bytes.substr(0, headEnd + 2);
  const std::string_view body = bytes.substr(headEnd + 4);
  head.remove_prefix(std::min(head.size(), head.find("\r\n") + 2));  // the request line
  bool chunked = false;
  size_t length = 0;
  bool lengthGiven = false;
  while (!head.empty()) {
    const size_t end = head.find("\r\n");
    const std::string_view field = head.substr(0, end);
    head.remove_prefix(std::min(head.size(), end + 2));
    const size_t colon = field.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = field.substr(0, colon);
    const std::string_view value = Trimmed(field.substr(colon + 1));
    if (SameNoCase(name, "Transfer-Encoding")) {
      chunked = true;
    } else if (SameNoCase(name, "Content-Length") && !lengthGiven) {
      lengthGiven = true;
      if (value.empty() || value.size() > 12) return true;
      for (char c : value) {
        if (c < '0' || c > '9') return true;  // refused as it stands
        length = length * 10 + size_t(c - '0');
      }
    }
  }
  if (chunked) return ChunksAreWhole(body, maxBody);
  return length > maxBody || body.size() >= length;
}

// --- A connection ---

struct CGatheringServer::CConnection {
  socket_t nSocket = INVALID_SOCKET;
  std::string sBytes;     // what came and is not served yet
  bool bEnded = false;    // the peer sends no more
  size_t nServed = 0;     // requests served on it
  Clock::time_point tFirst;  // the first byte of the request being gathered
  Clock::time_point tLast;   // the last byte (or the connection's start)
  bool bStarted = false;     // a byte of the request came

  ~CConnection() {
    if (nSocket != INVALID_SOCKET) {
      ::shutdown(nSocket, SHUT_RDWR);
      ::close(nSocket);
    }
  }
};

namespace {

// The request's bytes from the buffer, then the end (the request is whole); the answer
// written to the socket, each write within the write time limit.
class CGatheredStream final : public CBytesInStream {
 public:
  CGatheredStream(socket_t socket, std::string_view bytes, int writeSeconds)
      : CBytesInStream(bytes), m_nSocket(socket), m_nWriteMs(writeSeconds * 1000) {}
  bool is_readable() const override { return !Rest().empty(); }
  bool is_writable() const override {
    pollfd fd{m_nSocket, POLLOUT, 0};
    return ::poll(&fd, 1, m_nWriteMs) > 0 && (fd.revents & POLLOUT);
  }
  ssize_t write(const char* ptr, size_t size) override {
    size_t done = 0;
    while (done < size) {
      if (!is_writable()) return -1;
      const ssize_t n = ::send(m_nSocket, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return -1;
      done += size_t(n);
    }
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    AddressOf(&::getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    AddressOf(&::getsockname, ip, port);
  }
  socket_t socket() const override { return m_nSocket; }

 private:
  void AddressOf(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ip.clear();
    port = 0;
    if (get(m_nSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
      ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
      const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
      ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
      port = ntohs(in->sin6_port);
    }
    ip = text;
  }

  socket_t m_nSocket;
  int m_nWriteMs;
};

// The listener's queue: the accepted connection is handed over on the listener's thread
// (it only joins the gathered ones).
class CInlineQueue final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> job) override { job(); }
  void shutdown() override {}
};

}  // namespace

// --- The serving pool ---

class CGatheringServer::CServingPool {
 public:
  CServingPool(CGatheringServer& server, size_t maxThreads) : m_server(server), m_nMax(std::max<size_t>(maxThreads, 1)) {}
  ~CServingPool() { Shutdown(); }

  void Add(std::unique_ptr<CConnection> connection) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_jobs.push_back(std::move(connection));
      if (m_nIdle < m_jobs.size() && m_threads.size() < m_nMax) m_threads.emplace_back([this] { Work(); });
    }
    m_wake.notify_one();
  }
  // Serves what is queued, then ends the threads.
  void Shutdown() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_bStop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
      if (thread.joinable()) thread.join();
    }
    m_threads.clear();
  }

 private:
  void Work() {
    for (;;) {
      std::unique_ptr<CConnection> connection;
      {
        std::unique_lock<std::mutex> guard(m_lock);
        ++m_nIdle;
        m_wake.wait(guard, [&] { return m_bStop || !m_jobs.empty(); });
        --m_nIdle;
        if (m_jobs.empty()) return;
        connection = std::move(m_jobs.front());
        m_jobs.pop_front();
      }
      m_server.Serve(std::move(connection));
    }
  }

  CGatheringServer& m_server;
  const size_t m_nMax;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::unique_ptr<CConnection>> m_jobs;
  std::vector<std::thread> m_threads;
  size_t m_nIdle = 0;
  bool m_bStop = false;
};

// --- The server ---

CGatheringServer::CGatheringServer(const CGatheringLimits& limits)
    : m_limits(limits), m_pPool(std::make_unique<CServingPool>(*this, limits.nMaxServing)) {
  new_task_queue = [] { return new CInlineQueue(); };
  set_payload_max_length(limits.nMaxBody);
  set_keep_alive_max_count(limits.nRequestsPerConnection);
  set_write_timeout(limits.nIdleSeconds, 0);
  if (::pipe2(m_aWake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category());
  m_gatherer = std::thread([this] { Gather(); });
}

CGatheringServer::~CGatheringServer() {
  StopGathering();
  ::close(m_aWake[0]);
  ::close(m_aWake[1]);
}

void CGatheringServer::StopGathering() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bStopping) return;
    m_bStopping = true;
  }
  const char byte = 0;
  (void)!::write(m_aWake[1], &byte, 1);
  if (m_gatherer.joinable()) m_gatherer.join();
  m_pPool->Shutdown();
  std::lock_guard<std::mutex> guard(m_lock);
  m_incoming.clear();
}

bool CGatheringServer::process_and_close_socket(socket_t sock) {
  auto connection = std::make_unique<CConnection>();
  connection->nSocket = sock;
  connection->tLast = Clock::now();
  Hold(std::move(connection));
  return true;
}

void CGatheringServer::Hold(std::unique_ptr<CConnection> connection) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bStopping) return;  // closed with it
    m_incoming.push_back(std::move(connection));
  }
  const char byte = 0;
  (void)!::write(m_aWake[1], &byte, 1);
}

void CGatheringServer::Gather() {
  using std::chrono::seconds;
  std::vector<std::unique_ptr<CConnection>> held;
  std::vector<pollfd> fds;
  std::vector<char> chunk(16 * 1024);
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_bStopping) return;
      for (std::unique_ptr<CConnection>& connection : m_incoming) {
        if (held.size() < m_limits.nMaxGathered) held.push_back(std::move(connection));
      }
      m_incoming.clear();
    }
    // What came whole (with bytes that were already there) goes to be served. A request
    // past its time is served as it stands (the server refuses what is missing) and its
    // connection closed; a connection idle between requests is closed.
    const Clock::time_point now = Clock::now();
    for (std::unique_ptr<CConnection>& connection : held) {
      const bool late = now - connection->tLast > seconds(m_limits.nIdleSeconds) ||
                        (connection->bStarted && now - connection->tFirst > seconds(m_limits.nRequestSeconds));
      if (late) connection->bEnded = true;
      if (connection->bEnded || RequestIsWhole(connection->sBytes, m_limits.nMaxBody)) {
        m_pPool->Add(std::move(connection));
      }
    }
    held.erase(std::remove(held.begin(), held.end(), nullptr), held.end());

    fds.assign(1, pollfd{m_aWake[0], POLLIN, 0});
    for (const std::unique_ptr<CConnection>& connection : held) fds.push_back(pollfd{connection->nSocket, POLLIN, 0});
    // Wakes at least every tenth of a second to close what is past its time.
    if (::poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      while (::read(m_aWake[0], chunk.data(), chunk.size()) > 0) {
      }
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      CConnection& connection = *held[i - 1];
      const ssize_t n = ::recv(connection.nSocket, chunk.data(), chunk.size(), MSG_DONTWAIT);
      if (n > 0) {
        if (!connection.bStarted) {
          connection.bStarted = true;
          connection.tFirst = Clock::now();
        }
        connection.tLast = Clock::now();
        connection.sBytes.append(chunk.data(), size_t(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        connection.bEnded = true;
      }
    }
  }
}

void CGatheringServer::Serve(std::unique_ptr<CConnection> connection) {
  if (connection->sBytes.empty()) return;  // ended without a request: closed
  const bool last = connection->nServed + 1 >= m_limits.nRequestsPerConnection;
  CGatheredStream stream(connection->nSocket, connection->sBytes, m_limits.nIdleSeconds);
  bool closed = false;
  const bool served = process_request(stream, last, closed, nullptr);
  ++connection->nServed;
  if (!served || closed || last) return;  // closed with the connection
  if (connection->bEnded && stream.Rest().empty()) return;
  // Kept alive: back to the gathering with what followed the request.
  connection->sBytes.erase(0, connection->sBytes.size() - stream.Rest().size());
  connection->bStarted = !connection->sBytes.empty();
  connection->tFirst = connection->tLast = Clock::now();
  Hold(std::move(connection));
}

}  // namespace qz::httphost
