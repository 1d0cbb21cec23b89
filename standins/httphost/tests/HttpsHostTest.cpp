// The stand-in host over HTTPS with client certificates: two requests served at the same
// time, each with its own certificate, each read by the page's code through the module's
// functions. The certificate and the headers are the request's own server variables,
// never the process's. A connection that trickles its request past the request's time
// limit is closed, however steadily it sends; silent and slow connections keep no post
// waiting.
#include <gtest/gtest.h>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "demo/DemoSupport.h"
#include "engine/host/PageComponent.h"
#include "foundation/values/Value.h"
#include "functions/FunctionTable.h"
#include "standins/host/HostStub.h"
#include "standins/host/HostVmCallStub.h"
#include "standins/httphost/HttpHost.h"
#include "standins/httphost/PageSession.h"
#include "standins/httphost/TlsIdentity.h"
#include "standins/httphost/RawClient.h"

namespace qz::httphost {
namespace {

// The page's code of every post: it reads the client's certificate (function 230, its
// subject's common name and its serial) and the request's "X-Client" header (function
// 320), after waiting until both posts are inside their code, so that they are served
// at the same time.
class CPageCode {
 public:
  void operator()() {
    {
      std::unique_lock<std::mutex> guard(m_lock);
      ++m_nInside;
      m_changed.notify_all();
      m_changed.wait_for(guard, std::chrono::seconds(rawclient::kEventLimitSeconds), [&] { return m_nInside >= 2; });
      m_bTogether = m_bTogether && m_nInside >= 2;
    }
    auto* component = static_cast<CPageComponent*>(static_cast<CComponentObject*>(CreatePageComponent()));
    standin::HostStubClient host(qzdemo::LibraryDirectory());
    standin::HostVmCallClient vm(host.Handle());
    auto call = [&](uint32_t number, uint32_t form, std::vector<void*> arguments) {
      const COverloadDef& overload = gstFunctionTable[number - 1].pOverloads[form - 1];
      HostStubVmAnswer answer{};
      vm.Call(reinterpret_cast<void*>(overload.pfnStub), static_cast<CComponentObject*>(component), number - 1,
              arguments.data(), static_cast<uint32_t>(arguments.size()), answer);
      return answer;
    };
    int32_t subject = 2;
    int32_t commonName = 5;
    int32_t serial = 1;
    int32_t valid = 5;
    const char16_t* header = u"x-client";
    const std::string client = call(320, 1, {&header}).szText;
    const std::string name = call(230, 1, {&subject, &commonName}).szValueText;
    const std::string number = call(230, 2, {&serial}).szValueText;
    const bool verified = call(230, 2, {&valid}).nInteger != 0;
    component->Destroy();
    std::lock_guard<std::mutex> guard(m_lock);
    m_read[client] = name + " " + number + (verified ? " valid" : " invalid");
  }
  std::map<std::string, std::string> Read() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_read;
  }
  bool Together() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bTogether;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_nInside = 0;
  bool m_bTogether = true;
  std::map<std::string, std::string> m_read;
};

TEST(HttpsHostTest, TwoRequestsAtOnceReadTheirOwnClientCertificates) {
  const CTestAuthority authority;
  CIdentity alice, bob;
  authority.Sign(alice, "Alice", 0x1A2B);
  authority.Sign(bob, "Bob", 0x3C4D);
  // What the process environment says is no request's.
  ::setenv("SSL_CLIENT_S_DN", "/CN=Environment", 1);
  ::setenv("SSL_CLIENT_S_DN_CN", "Environment", 1);
  ::setenv("HTTP_X_CLIENT", "environment", 1);

  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageCode code;
  {
    CHttpHost host(module, authority.HostTls());
    host.SetPageCode([&code] { code(); });
    ASSERT_TRUE(host.Start(0));
    auto post = [&](CIdentity& identity, const char* client, int& status, std::string& cookie) {
      httplib::SSLClient https("127.0.0.1", host.Port(), identity.pCertificate, identity.pKey);
      https.enable_server_certificate_verification(false);
      https.set_read_timeout(rawclient::kEventLimitSeconds, 0);
      const httplib::Headers headers = {{"X-Client", client}};
      auto answer = https.Post("/ajax/utf-8", headers, "json=%7B%7D", "application/x-www-form-urlencoded");
      status = answer ? answer->status : -1;
      cookie = answer ? answer->get_header_value("Set-Cookie") : "";
    };
    int aliceStatus = 0;
    int bobStatus = 0;
    std::string aliceCookie;
    std::string bobCookie;
    std::thread first([&] { post(alice, "alice", aliceStatus, aliceCookie); });
    std::thread second([&] { post(bob, "bob", bobStatus, bobCookie); });
    first.join();
    second.join();
    EXPECT_EQ(aliceStatus, 200);
    EXPECT_EQ(bobStatus, 200);
    // Each opened a session whose cookie the browser sends over HTTPS alone.
    for (const std::string& cookie : {aliceCookie, bobCookie}) {
      EXPECT_EQ(cookie.rfind("qzsession=", 0), 0u) << cookie;
      EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
    }
    // A client without a certificate is refused by the connection itself.
    httplib::SSLClient anonymous("127.0.0.1", host.Port());
    anonymous.enable_server_certificate_verification(false);
    EXPECT_FALSE(anonymous.Post("/ajax/utf-8", "json=%7B%7D", "application/x-www-form-urlencoded"));
    host.Stop();
  }
  ::unsetenv("SSL_CLIENT_S_DN");
  ::unsetenv("SSL_CLIENT_S_DN_CN");
  ::unsetenv("HTTP_X_CLIENT");
  EXPECT_TRUE(code.Together());
  const std::map<std::string, std::string> expected = {{"alice", "Alice 1A2B valid"}, {"bob", "Bob 3C4D valid"}};
  EXPECT_EQ(code.Read(), expected);
}

// A TLS connection to the host that sends a request slowly, byte by byte.
class CTricklingClient {
 public:
  CTricklingClient(int port, const CIdentity& identity) : m_pContext(SSL_CTX_new(TLS_client_method())) {
    SSL_CTX_use_certificate(m_pContext, identity.pCertificate);
    SSL_CTX_use_PrivateKey(m_pContext, identity.pKey);
    m_nSocket = rawclient::Connect(port);
    m_pTls = SSL_new(m_pContext);
    SSL_set_fd(m_pTls, m_nSocket);
    m_bConnected = m_nSocket >= 0 && SSL_connect(m_pTls) == 1;
    // What the server sends after the handshake (its session tickets) is read on the
    // way: only an answer or the connection's end count.
    fcntl(m_nSocket, F_SETFL, fcntl(m_nSocket, F_GETFL) | O_NONBLOCK);
  }
  ~CTricklingClient() {
    SSL_free(m_pTls);
    if (m_nSocket >= 0) close(m_nSocket);
    SSL_CTX_free(m_pContext);
  }
  bool Connected() const { return m_bConnected; }
  // Sends the start of a request, and nothing more.
  void Begin(const std::string& bytes) { (void)SSL_write(m_pTls, bytes.data(), int(bytes.size())); }
  // Sends a whole request and reads its whole answer (by its Content-Length): whether it
  // came with status 200.
  bool Ask(const std::string& request) {
    if (SSL_write(m_pTls, request.data(), int(request.size())) != int(request.size())) return false;
    std::string answer;
    size_t want = std::string::npos;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(rawclient::kEventLimitSeconds);
    while (answer.size() < want && std::chrono::steady_clock::now() < until) {
      char buffer[4096];
      const int n = SSL_read(m_pTls, buffer, int(sizeof buffer));
      if (n > 0) {
        answer.append(buffer, size_t(n));
        const size_t split = answer.find("\r\n\r\n");
        const size_t length = answer.find("Content-Length: ");
        if (split != std::string::npos && length < split) want = split + 4 + std::stoul(answer.substr(length + 16));
        continue;
      }
      if (SSL_get_error(m_pTls, n) != SSL_ERROR_WANT_READ) return false;
      (void)rawclient::ClosedOrAnsweredIn(m_nSocket, 100);
    }
    return answer.size() == want && answer.rfind("HTTP/1.1 200", 0) == 0;
  }
  // Sends one more byte of a request header that never ends (a byte every 10 ms keeps
  // the connection far from idle): whether the host has ended the connection (or
  // answered) by the next byte's time.
  bool TrickleByte() {
    static const std::string kStart = "GET /qzclient.js HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    (void)SSL_write(m_pTls, m_nTrickled < kStart.size() ? kStart.data() + m_nTrickled : "a", 1);
    ++m_nTrickled;
    if (!rawclient::ClosedOrAnsweredIn(m_nSocket, 10)) return false;
    char byte = 0;
    return SSL_read(m_pTls, &byte, 1) > 0 || SSL_get_error(m_pTls, 0) != SSL_ERROR_WANT_READ;
  }
  // Trickles until the host ends the connection: false when it has not within the
  // limit of an awaited event.
  bool TrickleToItsEnd() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(rawclient::kEventLimitSeconds);
    while (std::chrono::steady_clock::now() < until) {
      if (TrickleByte()) return true;
    }
    return false;
  }
  // Whether the host has neither ended the connection nor sent anything on it.
  bool StillOpen() { return rawclient::StillOpen(m_nSocket); }

 private:
  SSL_CTX* m_pContext;
  SSL* m_pTls = nullptr;
  int m_nSocket = -1;
  bool m_bConnected = false;
  size_t m_nTrickled = 0;
};

// A host serving HTTPS with the limits, and Alice, a client its authority signed.
class CHttpsHost {
 public:
  explicit CHttpsHost(const CHostLimits& limits) : m_module(qzdemo::LibraryDirectory()) {
    m_authority.Sign(m_alice, "Alice", 0x1A2B);
    if (!m_module.IsReady()) return;
    m_pHost = std::make_unique<CHttpHost>(m_module, m_authority.HostTls(), limits);
    if (!m_pHost->Start(0)) m_pHost.reset();
  }
  bool Started() const { return m_pHost != nullptr; }
  std::string Error() { return m_module.Error(); }
  int Port() const { return m_pHost->Port(); }
  const CIdentity& Alice() const { return m_alice; }
  // A new client of Alice's.
  std::unique_ptr<httplib::SSLClient> AliceClient() const {
    auto https = std::make_unique<httplib::SSLClient>("127.0.0.1", Port(), m_alice.pCertificate, m_alice.pKey);
    https->enable_server_certificate_verification(false);
    https->set_read_timeout(rawclient::kEventLimitSeconds, 0);
    return https;
  }
  // Whether Alice gets the client script on a new connection.
  bool AliceServed() const {
    const auto answer = AliceClient()->Get("/qzclient.js");
    return answer && answer->status == 200;
  }

 private:
  const CTestAuthority m_authority;
  CIdentity m_alice;
  CPageModule m_module;
  std::unique_ptr<CHttpHost> m_pHost;
};

// A request has its time (one idle second and two for the request, here) from the
// connection's start, its TLS handshake included, or from the previous answer on a
// kept-alive connection: a connection that trickles its first request's header is ended
// while it still trickles, however steadily; one that asked for whole requests meanwhile
// is served after it, its time counted from its previous answer, until it trickles too.
TEST(HttpsHostTest, ARequestTricklingPastItsTimeIsEnded) {
  CHostLimits limits;
  limits.nIdleSeconds = 1;
  limits.nRequestSeconds = 2;
  CHttpsHost host(limits);
  ASSERT_TRUE(host.Started()) << host.Error();
  const std::string request = "GET /qzclient.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  CTricklingClient fresh(host.Port(), host.Alice());
  CTricklingClient kept(host.Port(), host.Alice());
  ASSERT_TRUE(fresh.Connected() && kept.Connected());
  bool freshEnded = false;
  size_t asked = 0;
  size_t served = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(rawclient::kEventLimitSeconds);
  for (size_t step = 0; !freshEnded && std::chrono::steady_clock::now() < until; ++step) {
    freshEnded = fresh.TrickleByte();
    if (step % 10 == 0) {
      ++asked;
      served += kept.Ask(request);
    }
  }
  EXPECT_TRUE(freshEnded) << "a connection trickling its request was never ended";
  EXPECT_EQ(served, asked);
  EXPECT_TRUE(kept.Ask(request)) << "a kept-alive connection ended by its start's time, not its last answer's";
  EXPECT_TRUE(kept.TrickleToItsEnd());
  EXPECT_TRUE(host.AliceServed()) << "the host serves on";
}

// Connections that hold a TLS handshake or a request unfinished hold nothing the others
// need: a post is answered while every one of them still waits (their idle limit is the
// limit of an awaited event).
TEST(HttpsHostTest, SilentAndSlowConnectionsKeepNoPostWaiting) {
  CHostLimits limits;
  limits.nIdleSeconds = rawclient::kEventLimitSeconds;
  CHttpsHost host(limits);
  ASSERT_TRUE(host.Started()) << host.Error();
  // Requests begun over TLS, then connections that send nothing (not even a handshake).
  std::vector<std::unique_ptr<CTricklingClient>> slow;
  for (int i = 0; i < 60; ++i) {
    slow.push_back(std::make_unique<CTricklingClient>(host.Port(), host.Alice()));
    ASSERT_TRUE(slow.back()->Connected());
    slow.back()->Begin("POST /ajax/utf-8 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\njson=");
  }
  std::vector<int> silent;
  for (int i = 0; i < 200; ++i) {
    silent.push_back(rawclient::Connect(host.Port()));
    ASSERT_GE(silent.back(), 0);
  }
  const auto answer = host.AliceClient()->Post("/ajax/utf-8", "json=%7B%7D", "application/x-www-form-urlencoded");
  EXPECT_TRUE(answer && answer->status == 200);
  size_t waiting = 0;
  for (int socket : silent) waiting += rawclient::StillOpen(socket);
  for (const auto& client : slow) waiting += client->StillOpen();
  EXPECT_EQ(waiting, silent.size() + slow.size()) << "the post was answered only once others had ended";
  for (int socket : silent) close(socket);
}

// Connections to the HTTPS port that end before their handshake does (silent ones, and
// ones that stop inside their ClientHello) are ended by the server and leave nothing
// behind: no descriptor stays open, the server's threads go idle, and a visitor from the
// same address is served afterwards although the connections had filled its quota.
TEST(HttpsHostTest, ConnectionsEndedInTheirHandshakeLeaveNothingBehind) {
  CHostLimits limits;
  limits.nIdleSeconds = 1;
  limits.nRequestSeconds = 2;
  limits.nMaxPerAddress = 48;
  CHttpsHost host(limits);
  ASSERT_TRUE(host.Started()) << host.Error();
  const size_t descriptors = rawclient::OpenDescriptors();
  // As many connections as one address may hold: two thirds silent, a third that stop
  // inside their ClientHello (a record announced longer than what comes).
  const std::string partialHello("\x16\x03\x01\x02\x00\x01\x00\x01\xFC\x03\x03", 11);
  std::vector<int> stalled;
  for (size_t i = 0; i < limits.nMaxPerAddress; ++i) {
    const int socket = rawclient::Connect(host.Port());
    ASSERT_GE(socket, 0);
    if (i % 3 == 2) (void)send(socket, partialHello.data(), partialHello.size(), MSG_NOSIGNAL);
    stalled.push_back(socket);
  }
  EXPECT_EQ(rawclient::AwaitEnds(stalled), stalled.size()) << "connections the server never ended";
  for (int socket : stalled) close(socket);
  // Every descriptor of those connections is closed.
  EXPECT_TRUE(rawclient::Eventually([&] { return rawclient::OpenDescriptors() <= descriptors; }));
  EXPECT_EQ(rawclient::OpenDescriptors(), descriptors);
  // The server's threads wait for events: over a second with no connection they spend
  // under a tenth of it (a thread that spins spends all it is given, a share of a core
  // even on a loaded machine).
  const rawclient::CCpuWindow cpu = rawclient::ServerThreadsOverASecond();
  EXPECT_LT(cpu.dSpent, cpu.dWindow / 10)
      << "the server's threads spent " << cpu.dSpent << " s of CPU in " << cpu.dWindow << " s idle";
  // A visitor from the same address is served.
  EXPECT_TRUE(host.AliceServed());
}

}  // namespace
}  // namespace qz::httphost
