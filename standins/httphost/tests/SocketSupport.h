#pragma once
// The host's tests' raw connections: a TCP connection to the host as a client makes it,
// and what the tests read of the host's process (its open descriptors, the CPU time of
// the server's threads).
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace qz::httphost::hosttest {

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

// Waits until the server ends the connection, reading and dropping whatever it sends
// first: false when it has not ended within `kEventLimitSeconds`.
inline bool AwaitEnd(int socket) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventLimitSeconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ClosedOrAnsweredIn(socket, int(left.count()))) return false;
    char buffer[4096];
    const ssize_t n = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
  }
}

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

}  // namespace qz::httphost::hosttest
