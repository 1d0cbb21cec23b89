// The stand-in HTTP host over raw sockets: the module's answers leave byte for byte with
// their content type, in both charsets; bad requests are refused with their status and
// never reach the module; the host listens on the loopback address only.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "demo/DemoSupport.h"
#include "standins/httphost/HttpHost.h"
#include "standins/httphost/PageSession.h"
#include "standins/httphost/RawClient.h"

namespace qz::httphost {
namespace {

// A raw HTTP answer: its status, headers and body.
struct CRawAnswer {
  int nStatus = 0;
  std::string sHeaders;
  std::string sBody;
};

using rawclient::Connect;

void Send(int socket, const std::string& bytes) {
  // The server may close before it has read everything (a refused body): no SIGPIPE.
  for (size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
}

// Reads one answer from the connection: its head, then its body by its Content-Length
// (or until the server closes the connection).
CRawAnswer Receive(int socket) {
  CRawAnswer answer;
  std::string raw;
  char buffer[4096];
  size_t split = std::string::npos;
  size_t want = std::string::npos;
  for (;;) {
    if (split == std::string::npos && (split = raw.find("\r\n\r\n")) != std::string::npos) {
      const size_t length = raw.find("Content-Length: ");
      if (length != std::string::npos && length < split) want = split + 4 + std::stoul(raw.substr(length + 16));
    }
    if (want != std::string::npos && raw.size() >= want) break;
    const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    raw.append(buffer, static_cast<size_t>(n));
  }
  if (raw.rfind("HTTP/1.1 ", 0) == 0) answer.nStatus = std::atoi(raw.c_str() + 9);
  split = raw.find("\r\n\r\n");
  answer.sHeaders = raw.substr(0, split);
  if (split != std::string::npos) answer.sBody = raw.substr(split + 4, want == std::string::npos ? want : want - split - 4);
  return answer;
}

// Sends the bytes on a new connection and reads one answer.
CRawAnswer Exchange(int port, const std::string& request, const char* address = "127.0.0.1") {
  const int socket = Connect(port, address);
  if (socket < 0) return CRawAnswer{-1, {}, {}};
  Send(socket, request);
  CRawAnswer answer = Receive(socket);
  close(socket);
  return answer;
}

std::string FormPost(const std::string& path, const std::string& form) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
         "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form;
}

class HttpHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_module = new CPageModule(qzdemo::LibraryDirectory());
    s_host = new CHttpHost(*s_module, kLimits);
    s_host->SetObserver([](const CServedPost& post) {
      std::lock_guard<std::mutex> guard(s_lock);
      s_served.push_back(post);
    });
    s_started = s_module->IsReady() && s_host->Start(0);
  }
  static void TearDownTestSuite() {
    delete s_host;
    delete s_module;
  }
  void SetUp() override { ASSERT_TRUE(s_started) << s_module->Error(); }
  static int Port() { return s_host->Port(); }
  static std::vector<CServedPost> ServedPosts() {
    std::lock_guard<std::mutex> guard(s_lock);
    return s_served;
  }
  static size_t Served() { return ServedPosts().size(); }

  static constexpr CHostLimits kLimits{4, 8, 1};
  static CPageModule* s_module;
  static CHttpHost* s_host;
  static bool s_started;
  static std::mutex s_lock;
  static std::vector<CServedPost> s_served;
};
CPageModule* HttpHostTest::s_module = nullptr;
CHttpHost* HttpHostTest::s_host = nullptr;
bool HttpHostTest::s_started = false;
std::mutex HttpHostTest::s_lock;
std::vector<CServedPost> HttpHostTest::s_served;

TEST_F(HttpHostTest, ThePostsAnswerTheModulesBytesWithItsContentTypeInBothCharsets) {
  const struct {
    const char* path;
    const char* contentType;
    std::string body;
  } cases[] = {
      {"/ajax/utf-8", "text/xml; charset=utf-8",
       "<?xml version=\"1.0\" encoding=\"utf-8\" ?><ZAJAX><CHAMP ALIAS=\"LIB_Titre\" TYPE=\"3\"><PROP NUM=\"3\">"
       "a&lt;b&amp;\xE2\x82\xAC\xF0\x9F\x98\x80</PROP></CHAMP><CHAMP ALIAS=\"LIB_Lu\" TYPE=\"3\"><PROP NUM=\"3\">"
       "a&lt;b&amp;\xE2\x82\xAC\xF0\x9F\x98\x80</PROP></CHAMP></ZAJAX>"},
      // Code page 1252: the euro sign is byte 0x80; a character beyond the BMP is one '?'.
      {"/ajax/iso-8859-1", "text/xml; charset=ISO-8859-1",
       "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?><ZAJAX><CHAMP ALIAS=\"LIB_Titre\" TYPE=\"3\"><PROP NUM=\"3\">"
       "a&lt;b&amp;\x80?</PROP></CHAMP><CHAMP ALIAS=\"LIB_Lu\" TYPE=\"3\"><PROP NUM=\"3\">"
       "a&lt;b&amp;\x80?</PROP></CHAMP></ZAJAX>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const size_t before = Served();
    const CRawAnswer answer = Exchange(Port(), FormPost(c.path, "alias=LIB_Titre&value=a%3Cb%26%E2%82%AC%F0%9F%98%80"));
    EXPECT_EQ(answer.nStatus, 200);
    EXPECT_NE(answer.sHeaders.find(std::string("Content-Type: ") + c.contentType), std::string::npos)
        << answer.sHeaders;
    EXPECT_EQ(answer.sBody, c.body);
    // What left is what the module sent through the web-server service.
    const std::vector<CServedPost> served = ServedPosts();
    ASSERT_EQ(served.size(), before + 1);
    ASSERT_EQ(served.back().oResult.tabAnswers.size(), 1u);
    EXPECT_EQ(served.back().oResult.tabAnswers.front().sBody, answer.sBody);
    EXPECT_EQ(served.back().oResult.tabAnswers.front().sContentType, c.contentType);
  }
}

// A body in chunks of 16 KB, ended by its last chunk.
std::string Chunked(const std::string& body) {
  std::string chunked;
  for (size_t at = 0; at < body.size(); at += 16384) {
    const std::string part = body.substr(at, 16384);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    chunked += size + part + "\r\n";
  }
  return chunked + "0\r\n\r\n";
}

TEST_F(HttpHostTest, BadRequestsAreRefusedAndNeverReachTheModule) {
  const std::string big(kMaxBodyBytes + 1, 'x');
  const std::string form = "alias=LIB_Lu&value=x";
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"garbage request line", "GARBAGE\r\n\r\n", 400},
      {"binary request line", std::string("\x01\xFF\x00 / HTTP/1.1\r\n\r\n", 17), 400},
      {"no HTTP version", "GET /\r\n\r\n", 400},
      {"body over the limit",
       "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big, 413},
      {"length with letters",
       "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nContent-Length: 12abc\r\n\r\nalias=x&value=", 400},
      {"negative length", "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nContent-Length: -1\r\n\r\n", 400},
      {"two lengths", "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
       400},
      {"length past the body", "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nContent-Length: 99\r\n\r\nalias=LIB_Lu", 400},
      {"address over the limit", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n", 414},
      {"query over the limit", "GET /rows/utf-8?alias=" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n",
       414},
      {"chunked body over the limit",
       "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(big), 413},
      {"chunked upload over the limit",
       "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nContent-Type: multipart/form-data; boundary=b\r\n"
       "Transfer-Encoding: chunked\r\n\r\n" +
           Chunked("--b\r\nContent-Disposition: form-data; name=\"Filedata\"; filename=\"f.txt\"\r\n\r\n" + big +
                   "\r\n--b--\r\n"),
       413},
      {"a length and a chunked coding",
       "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nContent-Length: 20\r\nTransfer-Encoding: chunked\r\n\r\n" +
           Chunked(form),
       400},
      {"white space before a colon",
       "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nTransfer-Encoding : chunked\r\n\r\n" + Chunked(form), 400},
      {"a coding other than chunked", "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip\r\n\r\n" + form,
       400},
      {"two codings",
       "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" +
           Chunked(form),
       400},
      {"no alias", FormPost("/ajax/utf-8", "value=1"), 400},
      {"no value", FormPost("/ajax/utf-8", "alias=LIB_Lu"), 400},
      {"nothing posted", FormPost("/ajax/utf-8", "other=1"), 400},
      {"two JSON states", FormPost("/ajax/utf-8", "json=%7B%7D&json=%5B%5D"), 400},
      {"two aliases", FormPost("/ajax/utf-8", "alias=LIB_Lu&alias=SAI_Nom&value=1"), 400},
      {"value not UTF-8", FormPost("/ajax/utf-8", "alias=LIB_Lu&value=%C3%28"), 400},
      {"value with a NUL", FormPost("/ajax/utf-8", "alias=LIB_Lu&value=a%00b"), 400},
      {"a parameter without its event", FormPost("/ajax/utf-8", "alias=CAL_Date&value=1&param=CAL_Date_JOUR%3D1"), 400},
      {"two parameters", FormPost("/ajax/utf-8", "alias=CAL_Date&value=1&event=0&param=a%3D1&param=b%3D2"), 400},
      {"a parameter not UTF-8", FormPost("/ajax/utf-8", "alias=CAL_Date&value=1&event=0&param=%C3%28"), 400},
      {"unknown control", FormPost("/ajax/utf-8", "alias=NOPE&value=1"), 404},
      {"unknown charset", FormPost("/ajax/koi8-r", "alias=LIB_Lu&value=1"), 404},
  };
  const size_t before = Served();
  for (const auto& c : cases) {
    const CRawAnswer answer = Exchange(Port(), c.request);
    EXPECT_EQ(answer.nStatus, c.status) << c.what << "\n" << answer.sHeaders;
  }
  // Only the unknown control was handed to the session (which found no control).
  const std::vector<CServedPost> served = ServedPosts();
  ASSERT_EQ(served.size(), before + 1);
  EXPECT_EQ(served.back().oRequest.sAlias, "NOPE");
  EXPECT_TRUE(served.back().oResult.tabAnswers.empty());
  // The host still serves.
  EXPECT_EQ(Exchange(Port(), "GET /page/utf-8 HTTP/1.1\r\nHost: h\r\n\r\n").nStatus, 200);
}

TEST_F(HttpHostTest, APostedJsonStateReachesThePageAndItsRefusalTheBrowser) {
  // A state the page reads: an answer (nothing in it names a property the browser may set).
  CRawAnswer answer = Exchange(Port(), FormPost("/ajax/utf-8", "json=%7B%22LIB_Lu%22%3A%7B%223%22%3A%22x%22%7D%7D"));
  EXPECT_EQ(answer.nStatus, 200);
  EXPECT_EQ(answer.sBody, "<?xml version=\"1.0\" encoding=\"utf-8\" ?><ZAJAX></ZAJAX>");
  // A state the page cannot read: the module's error, as the host shows it.
  answer = Exchange(Port(), FormPost("/ajax/utf-8", "alias=LIB_Titre&value=a&json=%7B%22LIB_Lu%22%3A"));
  EXPECT_EQ(answer.nStatus, 500);
  EXPECT_EQ(answer.sBody, "The module refused the JSON state: Valeur invalide : <JSON>.\n");
  EXPECT_NE(answer.sHeaders.find("Content-Type: text/plain; charset=utf-8"), std::string::npos);
}

// The session cookie an answer sets (empty: none).
std::string CookieOf(const CRawAnswer& answer) {
  const size_t at = answer.sHeaders.find("Set-Cookie: qzsession=");
  return at == std::string::npos ? std::string() : answer.sHeaders.substr(at + 12, 42);
}

std::string WithCookie(std::string request, const std::string& cookie) {
  return request.insert(request.find("\r\n") + 2, "Cookie: " + cookie + "\r\n");
}

// A body two readers could frame differently is refused and its connection closed: the
// request behind it on the connection is never read, neither as a body nor as a request.
TEST_F(HttpHostTest, ARequestFramedTwoWaysIsRefusedAndItsConnectionClosed) {
  const std::string form = "alias=LIB_Titre&value=smuggled";
  const std::string behind = "GET /nope HTTP/1.1\r\nHost: h\r\n\r\n";
  const struct {
    const char* what;
    std::string head;
  } cases[] = {
      {"a length and a chunked coding",
       "Content-Length: " + std::to_string(Chunked(form).size()) + "\r\nTransfer-Encoding: chunked\r\n"},
      {"white space before a colon",
       "Transfer-Encoding : chunked\r\nContent-Length: " + std::to_string(Chunked(form).size()) + "\r\n"},
      {"a tab before a colon", "Transfer-Encoding\t: chunked\r\n"},
  };
  const size_t before = Served();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int socket = Connect(Port());
    ASSERT_GE(socket, 0);
    Send(socket, "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
                     c.head + "\r\n" + Chunked(form) + behind);
    const CRawAnswer answer = Receive(socket);
    EXPECT_EQ(answer.nStatus, 400) << answer.sHeaders;
    EXPECT_NE(answer.sHeaders.find("Connection: close"), std::string::npos) << answer.sHeaders;
    // Nothing more comes before the connection's end.
    const CRawAnswer after = Receive(socket);
    EXPECT_EQ(after.nStatus, 0) << after.sHeaders;
    close(socket);
  }
  EXPECT_EQ(Served(), before);
}

// A session token the host did not give is never taken: the page or post it comes with
// opens a session under a new random token, and the made-up token names none afterwards.
// A token the host gave opens the visitor's page in the other charset under the same
// token.
TEST_F(HttpHostTest, ASessionTokenAClientMadeUpIsNeverTaken) {
  const std::string madeUp = "qzsession=00112233445566778899aabbccddeeff";
  const CRawAnswer page = Exchange(Port(), WithCookie("GET /page/utf-8 HTTP/1.1\r\nHost: h\r\n\r\n", madeUp));
  ASSERT_EQ(page.nStatus, 200);
  const std::string given = CookieOf(page);
  ASSERT_EQ(given.size(), madeUp.size()) << page.sHeaders;
  EXPECT_NE(given, madeUp);
  EXPECT_EQ(page.sHeaders.find("Secure"), std::string::npos) << "plain HTTP";
  for (const char* path : {"/ajax/utf-8", "/ajax/iso-8859-1"}) {
    const std::string posted =
        CookieOf(Exchange(Port(), WithCookie(FormPost(path, "alias=LIB_Titre&value=t"), madeUp)));
    EXPECT_FALSE(posted.empty()) << path;
    EXPECT_NE(posted, madeUp) << path;
    EXPECT_NE(posted, given) << path;
  }
  // The token given serves its session, and opens its page in the other charset.
  EXPECT_EQ(CookieOf(Exchange(Port(), WithCookie(FormPost("/ajax/utf-8", "alias=LIB_Titre&value=t"), given))), "");
  EXPECT_EQ(CookieOf(Exchange(Port(), WithCookie("GET /page/iso-8859-1 HTTP/1.1\r\nHost: h\r\n\r\n", given))), given);
}

TEST_F(HttpHostTest, OneConnectionCarriesSeveralRequestsOfOneSession) {
  const int socket = Connect(Port());
  ASSERT_GE(socket, 0);
  Send(socket, "GET /page/utf-8 HTTP/1.1\r\nHost: h\r\n\r\n");
  const CRawAnswer page = Receive(socket);
  ASSERT_EQ(page.nStatus, 200);
  const std::string cookie = CookieOf(page);
  ASSERT_EQ(cookie.size(), 42u) << page.sHeaders;
  // A form over the server's own 8 KB form limit, below the host's 64 KB.
  const std::string value(40000, 'v');
  for (int i = 0; i < 3; ++i) {
    Send(socket, WithCookie(FormPost("/ajax/utf-8", "alias=LIB_Titre&value=" + value + std::to_string(i)), cookie));
    const CRawAnswer answer = Receive(socket);
    ASSERT_EQ(answer.nStatus, 200) << answer.sHeaders << answer.sBody.substr(0, 200);
    EXPECT_NE(answer.sBody.find(value + std::to_string(i) + "</PROP>"), std::string::npos);
    EXPECT_EQ(CookieOf(answer), "") << "the session of the cookie serves the post";
  }
  close(socket);
}

TEST_F(HttpHostTest, SessionsKeepTheirOwnPagesAndTheirNumberIsBounded) {
  // Two visitors post at the same time, each to a page of its own.
  const size_t kVisitors = kLimits.nMaxSessions;
  std::vector<std::string> cookies;
  for (size_t i = 0; i < kVisitors; ++i) {
    cookies.push_back(CookieOf(Exchange(Port(), "GET /page/iso-8859-1 HTTP/1.1\r\nHost: h\r\n\r\n")));
    ASSERT_FALSE(cookies.back().empty());
  }
  std::vector<std::thread> visitors;
  std::vector<std::string> answers(kVisitors);
  for (size_t i = 0; i < kVisitors; ++i) {
    visitors.emplace_back([&, i] {
      for (int n = 0; n < 20; ++n) {
        answers[i] = Exchange(Port(), WithCookie(FormPost("/ajax/iso-8859-1", "alias=SAI_Nom&value=visitor" +
                                                                                 std::to_string(i)),
                                                 cookies[i]))
                         .sBody;
      }
    });
  }
  for (std::thread& visitor : visitors) visitor.join();
  for (size_t i = 0; i < kVisitors; ++i) {
    EXPECT_NE(answers[i].find(">visitor" + std::to_string(i) + "</PROP>"), std::string::npos) << answers[i];
  }
  // Each page kept its own visitor's value: the read-back static answers it alone.
  const CRawAnswer first =
      Exchange(Port(), WithCookie(FormPost("/ajax/iso-8859-1", "alias=LIB_Titre&value=t"), cookies[0]));
  EXPECT_EQ(CookieOf(first), "");
  // More visitors than the bound: the host keeps at most its number of sessions.
  for (size_t i = 0; i < 3 * kLimits.nMaxSessions; ++i) {
    EXPECT_EQ(Exchange(Port(), "GET /page/utf-8 HTTP/1.1\r\nHost: h\r\n\r\n").nStatus, 200);
  }
  EXPECT_LE(s_host->SessionCount(), kLimits.nMaxSessions);
  // The session used longest ago went: its cookie opens a new one.
  EXPECT_FALSE(CookieOf(Exchange(Port(), WithCookie(FormPost("/ajax/iso-8859-1", "alias=LIB_Titre&value=t"),
                                                    cookies[0])))
                   .empty());
}

TEST_F(HttpHostTest, ASessionPostedFromSeveralConnectionsAtOnceAnswersInItsOwnCharset) {
  // Each session's posts run on the threads of the connections that carry them, one at a
  // time per page: a page of each charset, each posted from three connections at once,
  // answers every post whole and in its own charset (the locale is the session's, not the
  // thread's last one).
  struct CVisitor {
    const char* szCharset;
    std::string sCookie;
    std::string sExpected;  // "e acute" as the charset writes it
  };
  std::vector<CVisitor> visitors = {{"utf-8", {}, "\xC3\xA9"}, {"iso-8859-1", {}, "\xE9"}};
  for (CVisitor& visitor : visitors) {
    visitor.sCookie =
        CookieOf(Exchange(Port(), std::string("GET /page/") + visitor.szCharset + " HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_FALSE(visitor.sCookie.empty());
  }
  std::vector<std::thread> connections;
  std::atomic<int> wrong{0};
  std::string example;
  std::mutex exampleLock;
  for (int i = 0; i < 6; ++i) {
    connections.emplace_back([&, i] {
      const CVisitor& visitor = visitors[i % 2];
      for (int n = 0; n < 25; ++n) {
        const std::string value = "%C3%A9" + std::to_string(i) + "-" + std::to_string(n);
        const CRawAnswer answer = Exchange(
            Port(), WithCookie(FormPost(std::string("/ajax/") + visitor.szCharset, "alias=SAI_Nom&value=" + value),
                               visitor.sCookie));
        const std::string shown = ">" + visitor.sExpected + std::to_string(i) + "-" + std::to_string(n) + "</PROP>";
        if (answer.nStatus != 200 || answer.sBody.find(shown) == std::string::npos) {
          ++wrong;
          std::lock_guard<std::mutex> guard(exampleLock);
          example = answer.sHeaders + answer.sBody;
        }
      }
    });
  }
  for (std::thread& connection : connections) connection.join();
  EXPECT_EQ(wrong.load(), 0) << example;
}

TEST_F(HttpHostTest, ATreesNodesFoldAndUnfoldThroughTheModule) {
  const std::string cookie = CookieOf(Exchange(Port(), "GET /page/utf-8 HTTP/1.1\r\nHost: h\r\n\r\n"));
  ASSERT_FALSE(cookie.empty());
  auto rows = [&](const char* alias) {
    return Exchange(Port(), WithCookie(std::string("GET /rows/utf-8?alias=") + alias + " HTTP/1.1\r\nHost: h\r\n\r\n",
                                       cookie));
  };
  // The browser's state of the tree's rows: the first node folded, the second open.
  const std::vector<std::pair<std::string, std::vector<std::string>>> kSteps = {
      {"0..1;1..0;2..0;3..0;4..0",
       {"<tr data-row=\"0\"><td><button type=\"button\" class=\"qz-node\" data-folded=\"1\">+</button> Stationery",
        "<tr data-row=\"1\" hidden>", "<tr data-row=\"2\" hidden>", "<tr data-row=\"4\"><td>"}},
      {"0..0;1..0;2..0;3..1;4..0",
       {"<tr data-row=\"0\"><td><button type=\"button\" class=\"qz-node\" data-folded=\"0\">-</button> Stationery",
        "<tr data-row=\"1\"><td>", "<tr data-row=\"4\" hidden>"}},
  };
  for (const auto& [state, shown] : kSteps) {
    SCOPED_TRACE(state);
    const CRawAnswer posted =
        Exchange(Port(), WithCookie(FormPost("/ajax/utf-8", "alias=TVT_Rayons&value=%2C%2C" + state), cookie));
    ASSERT_EQ(posted.nStatus, 200) << posted.sBody;
    const CRawAnswer answer = rows("TVT_Rayons");
    ASSERT_EQ(answer.nStatus, 200) << answer.sBody;
    for (const std::string& row : shown) EXPECT_NE(answer.sBody.find(row), std::string::npos) << answer.sBody;
  }
  EXPECT_EQ(rows("SAI_Nom").nStatus, 404);
}

TEST_F(HttpHostTest, HalfSentRequestsHoldNoOtherBack) {
  // More half-sent requests than the pool has threads, on a host whose idle limit is long:
  // the request after them is answered while every one of them still waits.
  CHostLimits limits = kLimits;
  limits.nIdleSeconds = rawclient::kEventLimitSeconds;
  CHttpHost host(*s_module, limits);
  ASSERT_TRUE(host.Start(0));
  std::vector<int> stalled;
  for (size_t i = 0; i < limits.nMaxConnections + 4; ++i) {
    const int socket = Connect(host.Port());
    ASSERT_GE(socket, 0);
    Send(socket, i % 2 ? "POST /ajax/utf-8 HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\nalias=" : "GET /pa");
    stalled.push_back(socket);
  }
  EXPECT_EQ(Exchange(host.Port(), "GET / HTTP/1.1\r\nHost: h\r\n\r\n").nStatus, 200);
  size_t waiting = 0;
  for (int socket : stalled) waiting += rawclient::StillOpen(socket);
  EXPECT_EQ(waiting, stalled.size());
  // They are closed as the host stops.
  host.Stop();
  EXPECT_EQ(rawclient::AwaitEnds(stalled), stalled.size());
  for (int socket : stalled) close(socket);
}

TEST_F(HttpHostTest, ItListensOnTheLoopbackAddressOnly) {
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  int tried = 0;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
    if (std::string(text).rfind("127.", 0) == 0) continue;
    ++tried;
    EXPECT_EQ(Exchange(Port(), "GET / HTTP/1.1\r\nHost: h\r\n\r\n", text).nStatus, -1) << text;
  }
  freeifaddrs(list);
  EXPECT_EQ(Exchange(Port(), "GET / HTTP/1.1\r\nHost: h\r\n\r\n").nStatus, 200);
  if (tried == 0) GTEST_SKIP() << "this machine has no other IPv4 address to try";
}

// The host's first page says what it leads to, in a visitor's words.
TEST_F(HttpHostTest, TheIndexSaysWhatThePageIs) {
  const CRawAnswer answer = Exchange(Port(), "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_EQ(answer.nStatus, 200);
  const size_t heading = answer.sBody.find("<h1>");
  ASSERT_NE(heading, std::string::npos) << answer.sBody;
  const std::string title = answer.sBody.substr(heading, answer.sBody.find("</h1>") - heading);
  EXPECT_NE(title.find("demonstration page"), std::string::npos) << title;
  EXPECT_EQ(title.find("road"), std::string::npos) << title;
}

TEST(HttpHostPageTest, ThePageWritesEveryTextAsText) {
  const std::vector<CControlView> controls = {
      {"A\"<b>", 3, "static text", 3, "</script><script>x()</script>&amp;'"},
  };
  const std::vector<std::pair<std::string, std::string>> run = {{"A\"<b>", "\"><img src=x onerror=y()>"}};
  const std::string html = RenderPage(controls, ECharset::kUtf8, &run);
  EXPECT_NE(html.find("<section class=\"qz-control\" data-alias=\"A&quot;&lt;b&gt;\""), std::string::npos);
  EXPECT_NE(html.find("<p>A&quot;&lt;b&gt;, type 3"), std::string::npos);
  EXPECT_NE(html.find("&lt;/script&gt;&lt;script&gt;x()&lt;/script&gt;&amp;amp;&#39;"), std::string::npos);
  EXPECT_NE(html.find("data-value=\"&quot;&gt;&lt;img src=x onerror=y()&gt;\""), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("x()</script>"), std::string::npos);
  // Every element shows the module's texts as text: values, options, rows, columns.
  const std::string hostile = "\"'><img src=x onerror=y()><script>x()</script>";
  for (ELook look : {ELook::kText, ELook::kTextInput, ELook::kTextArea, ELook::kCheckBoxes, ELook::kRadios,
                     ELook::kSwitch, ELook::kList, ELook::kComboBox, ELook::kButton, ELook::kLink, ELook::kImage,
                     ELook::kImageMap, ELook::kFrame, ELook::kRule, ELook::kUpload, ELook::kTable, ELook::kPlugin,
                     ELook::kBox, ELook::kDashboard}) {
    CControlView control{hostile, 3, hostile, 1, hostile, look, hostile, {hostile, hostile}, {true, false},
                         {hostile}, {{hostile}}};
    auto board = std::make_shared<CDashboardLookData>();
    board->tabWidgets = {{hostile, hostile, 0, 0, 1, 1, true}, {hostile, hostile, -1, -1, 1, 1, false}};
    control.pLook = board;
    const std::string shown = RenderPage({control}, ECharset::kUtf8, nullptr);
    EXPECT_EQ(shown.find("<img src=x"), std::string::npos) << static_cast<int>(look);
    EXPECT_EQ(shown.find("<script>x()"), std::string::npos) << static_cast<int>(look);
    EXPECT_EQ(shown.find("'>"), std::string::npos) << static_cast<int>(look);
  }
}

// The server variables of a request: the connection's, then each header's under its
// name as a web server gives it; where two headers give one name, the first stays; a
// NUL inside a value is dropped; a header whose name has other characters gives none.
TEST(HttpHostVariablesTest, EachHeaderGivesOneVariableAndTheFirstOfANameStays) {
  CRequestHead request;
  request.sMethod = "POST";
  request.sRemoteAddress = "127.0.0.1";
  request.nRemotePort = 40123;
  request.tabHeaders = {{"Content-Type", "application/x-www-form-urlencoded"},
                     {"Content_Type", "text/plain"},
                     {"Content-Length", "12"},
                     {"x-forwarded-for", "a"},
                     {"X_Forwarded_For", "b"},
                     {"X-Forwarded-For", "c"},
                     {"User-Agent", std::string("wr\0k", 4)},
                     {"Bad Name", "d"},
                     {"X.Dotted", "e"}};
  const std::string text = RequestServerVariables(request).Text();
  std::vector<std::string> entries;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\0', at);
    ASSERT_NE(end, std::string::npos);
    entries.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::sort(entries.begin(), entries.end());
  const std::vector<std::string> expected = {"CONTENT_LENGTH=12",
                                             "CONTENT_TYPE=application/x-www-form-urlencoded",
                                             "HTTP_USER_AGENT=wrk",
                                             "HTTP_X_FORWARDED_FOR=a",
                                             "REMOTE_ADDR=127.0.0.1",
                                             "REMOTE_PORT=40123",
                                             "REQUEST_METHOD=POST"};
  EXPECT_EQ(entries, expected);
}

}  // namespace
}  // namespace qz::httphost
