// Connections that send their requests slowly over plain HTTP: many of them, more than the
// host has serving threads, never keep a normal request waiting; one that trickles its
// request past the request's time limit is closed, however steadily it sends.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// The host with eight serving threads, one second of idleness and two seconds for a
// request to come whole.
class SlowSenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_module = new CPageModule(qzdemo::LibraryDirectory());
    CHostLimits limits;
    limits.nMaxSessions = 4;
    limits.nMaxConnections = 8;
    limits.nIdleSeconds = 1;
    limits.nRequestSeconds = 2;
    s_host = new CHttpHost(*s_module, limits);
    s_started = s_module->IsReady() && s_host->Start(0);
  }
  static void TearDownTestSuite() {
    delete s_host;
    delete s_module;
  }
  void SetUp() override { ASSERT_TRUE(s_started) << s_module->Error(); }

  static CPageModule* s_module;
  static CHttpHost* s_host;
  static bool s_started;
};

CPageModule* SlowSenderTest::s_module = nullptr;
CHttpHost* SlowSenderTest::s_host = nullptr;
bool SlowSenderTest::s_started = false;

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

}  // namespace slow_sender_test
}  // namespace qz::httphost
