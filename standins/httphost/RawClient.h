#pragma once
// Raw connections to the host, as a client makes them, for the host's tests and its load;
// and what they read of the host's process (its open descriptors, the CPU time of the
// server's threads).
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace qz::httphost::rawclient {

// A generous limit for an awaited event (a connection's end, an answer): the events come
// within seconds; only a fault waits this long.
constexpr int kEventLimitSeconds = 60;

// A connection to address:port (from the address `from` when one is given: any of
// 127.0.0.0/8 is this machine's), whose reads wait `kEventLimitSeconds` at most (-1 when
// it cannot be made).
inline int Connect(int port, const char* address = "127.0.0.1", const char* from = nullptr) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return -1;
  timeval timeout{kEventLimitSeconds, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address, &target.sin_addr);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  if ((from && (inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
                bind(socket, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0)) ||
      connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
    close(socket);
    return -1;
  }
  return socket;
}

// Whether the server closed the connection or sent something within the time.
inline bool ClosedOrAnsweredIn(int socket, int milliseconds) {
  pollfd fd{socket, POLLIN, 0};
  return ::poll(&fd, 1, milliseconds) > 0;
}

// Whether the server has neither closed the connection nor sent anything on it.
inline bool StillOpen(int socket) { return !ClosedOrAnsweredIn(socket, 0); }

// Waits until the condition holds, looking again every 10 ms: false when it has not
// within `kEventLimitSeconds`.
template <typename Condition>
bool Eventually(Condition condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventLimitSeconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    ::poll(nullptr, 0, 10);
  }
  return true;
}

// Whether the server has ended the connection by now (what it sent before is read and
// dropped).
inline bool EndedNow(int socket) {
  for (char buffer[4096]; ClosedOrAnsweredIn(socket, 0);) {
    const ssize_t n = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
    if (n < 0) break;
  }
  return false;
}

// Waits until the server has ended each of the connections, all within
// `kEventLimitSeconds`: how many it ended.
inline size_t AwaitEnds(const std::vector<int>& sockets) {
  std::vector<bool> ended(sockets.size());
  size_t count = 0;
  (void)Eventually([&] {
    for (size_t i = 0; i < sockets.size(); ++i) {
      if (!ended[i] && EndedNow(sockets[i])) {
        ended[i] = true;
        ++count;
      }
    }
    return count == sockets.size();
  });
  return count;
}
inline bool AwaitEnd(int socket) { return AwaitEnds({socket}) == 1; }

// Sends a request header that never ends, a byte every 10 ms (far from idle), until the
// host ends the connection or answers: false when it has not within `kEventLimitSeconds`.
inline bool TrickleToItsEnd(int socket) {
  static const std::string kStart = "GET /qzclient.js HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventLimitSeconds);
  for (size_t sent = 0; std::chrono::steady_clock::now() < until; ++sent) {
    (void)send(socket, sent < kStart.size() ? kStart.data() + sent : "a", 1, MSG_NOSIGNAL);
    if (ClosedOrAnsweredIn(socket, 10)) return true;
  }
  return false;
}

// The descriptors this process holds open.
inline size_t OpenDescriptors() {
  size_t count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(folder)) count += entry->d_name[0] != '.';
    closedir(folder);
  }
  return count > 0 ? count - 1 : 0;  // less the folder's own
}

// The CPU time (user and system, in clock ticks) this process's threads whose name begins
// with the prefix have spent.
inline long ThreadTicks(const char* prefix) {
  long ticks = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = std::string("/proc/self/task/") + entry->d_name;
    std::string name;
    std::getline(std::ifstream(task + "/comm"), name);
    if (name.rfind(prefix, 0) != 0) continue;
    std::string stat;
    std::getline(std::ifstream(task + "/stat"), stat);
    // The fields after the name (which may hold blanks): state is the 3rd, utime the 14th.
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    long user = 0;
    long system = 0;
    if (std::sscanf(stat.c_str() + end + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user, &system) ==
        2) {
      ticks += user + system;
    }
  }
  closedir(tasks);
  return ticks;
}

// The CPU time the server's threads (libmicrohttpd's, "MHD-...") spend over about a
// second of wall time, and that time, in seconds.
struct CCpuWindow {
  double dSpent = 0;
  double dWindow = 0;
};
inline CCpuWindow ServerThreadsOverASecond() {
  const long before = ThreadTicks("MHD-");
  const auto start = std::chrono::steady_clock::now();
  ::poll(nullptr, 0, 1000);
  CCpuWindow cpu;
  cpu.dWindow = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cpu.dSpent = double(ThreadTicks("MHD-") - before) / double(sysconf(_SC_CLK_TCK));
  return cpu;
}

// Whether this process may hold that many more files open (raised to the hard limit if
// need be).
inline bool MayOpen(rlim_t files) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= files + 64) return true;
  if (limit.rlim_max < files + 64) return false;
  limit.rlim_cur = limit.rlim_max;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Connections that each began a request and send one more byte of it on each round (a
// header line that never ends), on a thread of their own, until they are let go.
class CSlowSenders {
 public:
  CSlowSenders(int port, size_t count, const char* from = "127.0.0.1", int paceMilliseconds = 100) {
    const std::string begun = "GET /qzclient.js HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    for (size_t i = 0; i < count; ++i) {
      const int socket = Connect(port, "127.0.0.1", from);
      if (socket < 0) break;
      (void)send(socket, begun.data(), begun.size(), MSG_NOSIGNAL);
      m_sockets.push_back(socket);
    }
    m_trickle = std::thread([this, paceMilliseconds] {
      while (!m_stop) {
        for (int socket : m_sockets) (void)send(socket, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::poll(nullptr, 0, paceMilliseconds);
      }
    });
  }
  ~CSlowSenders() {
    m_stop = true;
    m_trickle.join();
    for (int socket : m_sockets) close(socket);
  }
  size_t Count() const { return m_sockets.size(); }
  // How many of them the host has neither ended nor answered.
  size_t StillOpen() const {
    size_t open = 0;
    for (int socket : m_sockets) open += rawclient::StillOpen(socket);
    return open;
  }
  // Whether the host ends each of the first `count` (the oldest) within the limit of an
  // awaited event.
  bool OldestEnd(size_t count) const {
    const std::vector<int> oldest(m_sockets.begin(), m_sockets.begin() + std::min(count, m_sockets.size()));
    return AwaitEnds(oldest) == oldest.size();
  }
  bool NewestStillOpen() const { return !m_sockets.empty() && rawclient::StillOpen(m_sockets.back()); }

 private:
  std::vector<int> m_sockets;  // made before the trickle starts, and kept
  std::atomic<bool> m_stop{false};
  std::thread m_trickle;
};

}  // namespace qz::httphost::rawclient
