// Connections that send their requests slowly over plain HTTP: many of them, more than the
// host has serving threads, never keep a normal request waiting; one that trickles its
// request past the request's time limit is closed, however steadily it sends; more held
// connections than a select() set holds lock no visitor out, and long held headers are
// not read again on each new byte.
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "demo/DemoSupport.h"
#include "standins/httphost/HttpHost.h"
#include "standins/httphost/PageSession.h"
#include "standins/httphost/tests/SocketSupport.h"

namespace qz::httphost {
namespace slow_sender_test {

using Clock = std::chrono::steady_clock;

using hosttest::ClosedOrAnsweredIn;

// A host with eight serving threads and the given seconds of idleness and for a request
// to come whole.
template <int kIdleSeconds, int kRequestSeconds>
class CSlowHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_module = new CPageModule(qzdemo::LibraryDirectory());
    CHostLimits limits;
    limits.nMaxSessions = 4;
    limits.nMaxConnections = 8;
    limits.nIdleSeconds = kIdleSeconds;
    limits.nRequestSeconds = kRequestSeconds;
    s_host = new CHttpHost(*s_module, limits);
    s_started = s_module->IsReady() && s_host->Start(0);
  }
  static void TearDownTestSuite() {
    delete s_host;
    delete s_module;
  }
  void SetUp() override { ASSERT_TRUE(s_started) << s_module->Error(); }

  static inline CPageModule* s_module = nullptr;
  static inline CHttpHost* s_host = nullptr;
  static inline bool s_started = false;
};

// One second of idleness and two for a request.
class SlowSenderTest : public CSlowHostTest<1, 2> {};

TEST_F(SlowSenderTest, ManySlowSendersKeepNoNormalRequestWaiting) {
  // Ten times as many slow connections as serving threads, each sending a byte of its
  // header every 400 ms (never idle long enough to be closed for it).
  constexpr int kSlow = 80;
  std::vector<int> slow;
  for (int i = 0; i < kSlow; ++i) {
    const int socket = hosttest::Connect(s_host->Port());
    ASSERT_GE(socket, 0);
    slow.push_back(socket);
  }
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    const std::string header = "GET /qzclient.js HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    for (size_t at = 0; !stop && at < 40; ++at) {
      for (int socket : slow) (void)send(socket, header.data() + at % header.size(), 1, MSG_NOSIGNAL);
      for (int wait = 0; !stop && wait < 8; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  // A normal request meanwhile: answered at once.
  const int normal = hosttest::Connect(s_host->Port());
  ASSERT_GE(normal, 0);
  const auto start = Clock::now();
  const std::string request = "GET /qzclient.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(send(normal, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
  char head[16] = {};
  const ssize_t n = recv(normal, head, sizeof head - 1, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  trickle.join();
  close(normal);
  for (int socket : slow) close(socket);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(head).rfind("HTTP/1.1 200", 0), 0u) << head;
  // Well before the slow senders' requests pass their time (two seconds from their
  // first byte, 1.4 s after the normal request left): they held no thread meanwhile.
  EXPECT_LT(seconds, 1.2) << "a normal request waited behind " << kSlow << " slow senders";
}

TEST_F(SlowSenderTest, ARequestTricklingPastItsTimeIsClosed) {
  const int socket = hosttest::Connect(s_host->Port());
  ASSERT_GE(socket, 0);
  const std::string header = "GET /qzclient.js HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
  const auto start = Clock::now();
  bool closed = false;
  // A byte every 300 ms: never idle for a second, but past two seconds in all.
  for (size_t at = 0; at < 20 && !closed; ++at) {
    (void)send(socket, header.data() + at % header.size(), 1, MSG_NOSIGNAL);
    closed = ClosedOrAnsweredIn(socket, 300);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(socket);
  EXPECT_TRUE(closed);
  EXPECT_GT(seconds, 1.5);
  EXPECT_LT(seconds, 3.5);
}

// Whether this process may hold that many more files open (raised to the hard limit if
// need be).
bool MayOpen(rlim_t files) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= files + 64) return true;
  if (limit.rlim_max < files + 64) return false;
  limit.rlim_cur = limit.rlim_max;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// The seconds a normal request waits for the start of its answer on a new connection
// (-1: no answer).
double Answered(int port, const std::string& request) {
  const int normal = hosttest::Connect(port);
  if (normal < 0) return -1;
  const auto start = Clock::now();
  (void)send(normal, request.data(), request.size(), MSG_NOSIGNAL);
  char head[16] = {};
  const ssize_t n = recv(normal, head, sizeof head - 1, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(normal);
  return n > 0 && std::string(head).rfind("HTTP/1.1 200", 0) == 0 ? seconds : -1;
}

// Connections that may wait long (five idle seconds, two minutes for a request): what
// they hold is held for the whole of each test.
class HeldConnectionsTest : public CSlowHostTest<5, 120> {};

// More connections held at once than a select() set has room for (1,024), each with a
// request begun: a new visitor is still answered at once.
TEST_F(HeldConnectionsTest, ThousandsOfHeldConnectionsLockNoVisitorOut) {
  constexpr int kHeld = 1100;
  if (!MayOpen(2 * kHeld + 16)) GTEST_SKIP() << "this process may not open " << 2 * kHeld << " files";
  // Each sends a byte of its header every half second: none is idle long enough to be
  // closed for it meanwhile.
  std::vector<int> held;
  std::mutex heldLock;
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    for (int round = 0; !stop && round < 120; ++round) {
      {
        std::lock_guard<std::mutex> guard(heldLock);
        for (int socket : held) (void)send(socket, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  const std::string begun = "GET /qzclient.js HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
  bool connected = true;
  for (int i = 0; i < kHeld && connected; ++i) {
    const int socket = hosttest::Connect(s_host->Port());
    connected = socket >= 0;
    if (!connected) break;
    (void)send(socket, begun.data(), begun.size(), MSG_NOSIGNAL);
    std::lock_guard<std::mutex> guard(heldLock);
    held.push_back(socket);
  }
  const double seconds = Answered(s_host->Port(), "GET /qzclient.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  stop = true;
  trickle.join();
  for (int socket : held) close(socket);
  ASSERT_TRUE(connected);
  EXPECT_GE(seconds, 0) << "a visitor was locked out by " << kHeld << " held connections";
  EXPECT_LT(seconds, 0.5);
}

// Connections that hold long headers of carriage returns and add to them byte by byte
// cost the host no more than what each new byte brings: a post meanwhile is answered at
// once.
TEST_F(HeldConnectionsTest, LongHeldHeadersAreNotReadAgainOnEachByte) {
  constexpr int kHeld = 1000;
  if (!MayOpen(2 * kHeld + 16)) GTEST_SKIP() << "this process may not open " << 2 * kHeld << " files";
  std::vector<int> held;
  const std::string start = "GET /qzclient.js HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Held: " + std::string(30000, '\r');
  for (int i = 0; i < kHeld; ++i) {
    const int socket = hosttest::Connect(s_host->Port());
    ASSERT_GE(socket, 0);
    (void)send(socket, start.data(), start.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    held.push_back(socket);
  }
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    // A byte to each every 20 ms, for two seconds at most.
    for (int round = 0; !stop && round < 100; ++round) {
      for (int socket : held) (void)send(socket, "\r", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  double slowest = 0;
  for (int i = 0; i < 5; ++i) {
    slowest = std::max(slowest, Answered(s_host->Port(), "GET /qzclient.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    if (slowest < 0) break;
  }
  stop = true;
  trickle.join();
  for (int socket : held) close(socket);
  EXPECT_GE(slowest, 0);
  EXPECT_LT(slowest, 0.25) << "a request waited behind " << kHeld << " long held headers";
}

}  // namespace slow_sender_test
}  // namespace qz::httphost
