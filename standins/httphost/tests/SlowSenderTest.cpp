// Connections that send their requests slowly over plain HTTP: thousands of them, more than
// the host has serving threads and more than a select() set holds, keep no visitor
// waiting; one that trickles its request past the request's time limit is ended, however
// steadily it sends; when they fill the host's limits, the one that has waited longest
// gives way to a newcomer; and what they hold costs the server nothing on each new byte.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "demo/DemoSupport.h"
#include "standins/httphost/HttpHost.h"
#include "standins/httphost/PageSession.h"
#include "standins/httphost/RawClient.h"

namespace qz::httphost {
namespace slow_sender_test {

using rawclient::Connect;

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

const std::string kScriptRequest = "GET /qzclient.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// The status of the answer that comes on the connection (0: none came).
int StatusOf(int socket) {
  std::string head;
  char buffer[16];
  for (ssize_t n = 1; head.size() < 12 && n > 0;) {
    n = recv(socket, buffer, sizeof buffer, 0);
    if (n > 0) head.append(buffer, size_t(n));
  }
  return head.size() >= 12 && head.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(head.c_str() + 9) : 0;
}

// The status of the answer to a request sent whole on a new connection (0: none came).
int Answered(int port, const std::string& request) {
  const int socket = Connect(port);
  if (socket < 0) return 0;
  (void)send(socket, request.data(), request.size(), MSG_NOSIGNAL);
  const int status = StatusOf(socket);
  close(socket);
  return status;
}

// One second of idleness and two for a request.
class SlowSenderTest : public CSlowHostTest<1, 2> {};

TEST_F(SlowSenderTest, ARequestTricklingPastItsTimeIsEnded) {
  // A request sent a byte every 10 ms that comes whole within its time is answered.
  {
    const int socket = Connect(s_host->Port());
    ASSERT_GE(socket, 0);
    for (const char c : kScriptRequest) {
      (void)send(socket, &c, 1, MSG_NOSIGNAL);
      ::poll(nullptr, 0, 10);
    }
    EXPECT_EQ(StatusOf(socket), 200);
    close(socket);
  }
  // One that never comes whole is ended while it still trickles, never idle.
  const int socket = Connect(s_host->Port());
  ASSERT_GE(socket, 0);
  EXPECT_TRUE(rawclient::TrickleToItsEnd(socket));
  close(socket);
}

// Connections that may wait long (five idle seconds, two minutes for a request): what
// they hold is held for the whole of each test.
class HeldConnectionsTest : public CSlowHostTest<5, 120> {};

// More slow senders than the host has serving threads, and than a select() set has room
// for (1,024): a visitor's requests are answered while every one of them still waits.
TEST_F(HeldConnectionsTest, ThousandsOfSlowSendersKeepNoVisitorWaiting) {
  constexpr size_t kSlow = 1100;
  if (!rawclient::MayOpen(2 * kSlow + 16)) GTEST_SKIP() << "this process may not open " << 2 * kSlow << " files";
  rawclient::CSlowSenders slow(s_host->Port(), kSlow);
  ASSERT_EQ(slow.Count(), kSlow);
  const std::string post =
      "POST /ajax/utf-8 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 23\r\n\r\nalias=SAI_Nom&value=abc";
  EXPECT_EQ(Answered(s_host->Port(), kScriptRequest), 200);
  EXPECT_EQ(Answered(s_host->Port(), post), 200);
  EXPECT_EQ(slow.StillOpen(), kSlow) << "a visitor was answered only once slow senders had ended";
}

// Slow senders that fill the host's limits, of one address or of all: each newcomer
// makes the one that has waited longest give way, so that a visitor of any address is
// served, the oldest senders are ended and the others still wait.
TEST(HeldConnectionsLimitTest, AVisitorIsServedWhileSlowSendersFillTheLimits) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CHostLimits limits;
  // The senders send a byte every 100 ms: never idle for the host's three seconds.
  limits.nIdleSeconds = 3;
  limits.nRequestSeconds = rawclient::kEventLimitSeconds;
  limits.nMaxPerAddress = 40;
  limits.nMaxHeld = 100;
  CHttpHost host(module, limits);
  ASSERT_TRUE(host.Start(0));
  constexpr size_t kVisits = 10;
  {
    // Ten more than one address may hold, from the visitor's own address.
    rawclient::CSlowSenders slow(host.Port(), limits.nMaxPerAddress + 10);
    ASSERT_EQ(slow.Count(), limits.nMaxPerAddress + 10);
    size_t served = 0;
    for (size_t i = 0; i < kVisits; ++i) served += Answered(host.Port(), kScriptRequest) == 200;
    EXPECT_EQ(served, kVisits);
    // The oldest gave way (the newest waits on), and no more than the limit are held.
    EXPECT_TRUE(slow.OldestEnd(1));
    EXPECT_TRUE(rawclient::Eventually([&] { return slow.StillOpen() < limits.nMaxPerAddress; }));
    EXPECT_TRUE(slow.NewestStillOpen());
  }
  {
    // Ten more than the host holds, from other addresses (each under its own limit).
    std::vector<std::unique_ptr<rawclient::CSlowSenders>> others;
    for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
      others.push_back(std::make_unique<rawclient::CSlowSenders>(host.Port(), (limits.nMaxHeld + 10) / 3 + 1, address));
      ASSERT_EQ(others.back()->Count(), (limits.nMaxHeld + 10) / 3 + 1);
    }
    size_t served = 0;
    for (size_t i = 0; i < kVisits; ++i) served += Answered(host.Port(), kScriptRequest) == 200;
    EXPECT_EQ(served, kVisits);
    EXPECT_TRUE(others.front()->OldestEnd(1));
    EXPECT_TRUE(rawclient::Eventually([&] {
      size_t open = 0;
      for (const auto& senders : others) open += senders->StillOpen();
      return open < limits.nMaxHeld;
    }));
    EXPECT_TRUE(others.back()->NewestStillOpen());
  }
  host.Stop();
}

// Held requests cost the server what each new byte brings, not what they hold: the
// server's CPU time for a byte added to each of many held requests is about the same
// whether each holds a long begun body (under a long header) or a short one. The kinds
// are trickled in turns, so that the machine's other load weighs on both alike.
TEST_F(HeldConnectionsTest, LongHeldRequestsAreNotReadAgainOnEachByte) {
  constexpr size_t kHeld = 200;
  constexpr int kTurns = 6;
  constexpr int kRoundsPerTurn = 30;
  if (!rawclient::MayOpen(4 * kHeld + 16)) GTEST_SKIP() << "this process may not open " << 4 * kHeld << " files";
  const auto begun = [](size_t headerBytes, size_t bodyBytes) {
    return "POST /ajax/utf-8 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Cookie: " +
           std::string(headerBytes, 'c') + "\r\nContent-Length: " + std::to_string(kMaxBodyBytes) +
           "\r\n\r\njson=" + std::string(bodyBytes, 'j');
  };
  struct CKind {
    std::string sStart;
    std::vector<int> tabSockets;
    long nTicks = 0;
  } kinds[] = {{begun(16, 16), {}, 0}, {begun(kMaxHeaderBytes / 2 - 1024, kMaxBodyBytes - 4096), {}, 0}};
  for (CKind& kind : kinds) {
    for (size_t i = 0; i < kHeld; ++i) {
      const int socket = Connect(s_host->Port());
      ASSERT_GE(socket, 0);
      ASSERT_EQ(send(socket, kind.sStart.data(), kind.sStart.size(), MSG_NOSIGNAL), ssize_t(kind.sStart.size()));
      kind.tabSockets.push_back(socket);
    }
  }
  for (int turn = 0; turn < kTurns; ++turn) {
    for (CKind& kind : kinds) {
      const long before = rawclient::ThreadTicks("MHD-");
      for (int round = 0; round < kRoundsPerTurn; ++round) {
        for (int socket : kind.tabSockets) (void)send(socket, "j", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::poll(nullptr, 0, 10);
      }
      kind.nTicks += rawclient::ThreadTicks("MHD-") - before;
    }
  }
  for (CKind& kind : kinds) {
    size_t open = 0;
    for (int socket : kind.tabSockets) {
      open += rawclient::StillOpen(socket);
      close(socket);
    }
    EXPECT_EQ(open, kHeld) << "held requests were refused or ended";
  }
  const double bytes = double(kHeld) * kTurns * kRoundsPerTurn;
  std::printf("server CPU per byte: %.2f us with short held requests, %.2f us with long ones\n",
              double(kinds[0].nTicks) * 1e6 / double(sysconf(_SC_CLK_TCK)) / bytes,
              double(kinds[1].nTicks) * 1e6 / double(sysconf(_SC_CLK_TCK)) / bytes);
  ASSERT_GT(kinds[0].nTicks, 0);
  EXPECT_LT(double(kinds[1].nTicks) / double(kinds[0].nTicks), 2.0);
}

}  // namespace slow_sender_test
}  // namespace qz::httphost
