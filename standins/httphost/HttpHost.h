#pragma once
// The stand-in host over HTTP: it serves the demonstration page of a visitor's session as
// plain HTML, its client script, and the module's AJAX answers to posted values, exactly
// the bytes the module wrote with its content type and charset. It listens on 127.0.0.1
// only.
//
// Addresses:
//   GET  /                      the index: the page in each of the two answer charsets
//   GET  /page/<charset>        the page, loaded afresh from its description
//   GET  /run/<charset>         the page with the run list (SetRunPosts) and the script
//                               that posts it on load (the browser test's page)
//   GET  /rows/<charset>?alias=A  the rows of the visitor's table A as the module holds
//                               them now (HTML; 404 when the page has no such table)
//   GET  /qzclient.js, /qzrun.js
//   POST /ajax/<charset>        form fields "alias" and "value" (a posted value), "json"
//                               (the page's posted JSON state), or both; or a multipart
//                               form with "alias" and the files of an upload control
//                               ("Filedata" parts): the module's answer, or the module's
//                               refusal as the host shows it (500, plain text)
// <charset> is "utf-8" or "iso-8859-1".
//
// Sessions: a page or a post without a session (the cookie "qzsession") opens one; each
// session is one page of one charset, used by one request at a time (the requests of
// different sessions run side by side, each on its connection's thread). At most
// `nMaxSessions` are open: a new one closes the one used longest ago.
//
// Connections stay open for further requests (keep-alive). Over plain HTTP a request is
// gathered whole (GatheringServer.h) before a thread of a pool that grows up to
// `nMaxConnections` serves it, so that slow senders hold no thread; over HTTPS each
// connection is served by a thread of such a pool. A connection that sends nothing for
// `nIdleSeconds`, between requests or in the middle of one, is closed, and over plain
// HTTP so is one whose request has not come whole within `nRequestSeconds` (over HTTPS:
// within `nIdleSeconds` + `nRequestSeconds` of the connection's start or of its previous
// answer; TlsDeadlines.h).
//
// Bad input: a request line or header the server cannot read, a Content-Length that is
// no plain decimal number, a form that is not well encoded, a post without its alias or
// value or JSON state, a field given twice, or a text that is no UTF-8 text or holds a
// NUL answers 400; a body over the limit 413; an address over the limit 414; an unknown
// control 404. Nothing of a bad request reaches the module.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "standins/httphost/PageSession.h"

namespace httplib {
class Server;
struct Request;
}
namespace qz::httphost {
class CGatheringServer;
class CTlsDeadlines;
}
struct x509_st;
struct evp_pkey_st;
struct x509_store_st;

namespace qz::httphost {

// The largest request body the host reads (a form, or the files of an upload).
constexpr size_t kMaxBodyBytes = 64 * 1024;

struct CHostLimits {
  size_t nMaxSessions = 16;
  size_t nMaxConnections = 64;
  int nIdleSeconds = 2;
  // A request's header and body come whole within this time of its first byte, or its
  // connection is closed (over HTTPS, where the first byte is not seen: within this
  // time and `nIdleSeconds` of the connection's start or of its previous answer).
  int nRequestSeconds = 10;
};

// HTTPS with client certificates: the host's certificate and key, and the authorities
// whose client certificates it accepts (a connection without one is refused). The
// host keeps its own references; the store is the host's from then on.
struct CHostTls {
  x509_st* pCertificate = nullptr;
  evp_pkey_st* pKey = nullptr;
  x509_store_st* pClientAuthorities = nullptr;
};

// A request's server variables as a web server gives them to the page it serves:
// REMOTE_ADDR and REMOTE_PORT, HTTPS, every header as HTTP_<NAME> (upper case, "-" as
// "_"; CONTENT_TYPE and CONTENT_LENGTH without the prefix), and on HTTPS the client
// certificate: SSL_CLIENT_VERIFY ("SUCCESS", "FAILED:<reason>" or "NONE"),
// SSL_CLIENT_M_SERIAL, SSL_CLIENT_S_DN and SSL_CLIENT_I_DN ("/C=../CN=.."), and each
// name field alone (SSL_CLIENT_S_DN_CN, SSL_CLIENT_I_DN_O, ...).
CServerVariableBlock RequestServerVariables(const httplib::Request& request);

// A post the host served and what it sent back.
struct CServedPost {
  ECharset eCharset = ECharset::kUtf8;
  CPostedRequest oRequest;
  CPostResult oResult;
};

// The settings of the host's server, also those of the floor its figures are measured
// against: keep-alive, the pool of connection threads, the time limits and the body limit.
void ConfigureServer(httplib::Server& server, const CHostLimits& limits);

class CHttpHost {
 public:
  explicit CHttpHost(CPageModule& module, const CHostLimits& limits = {});
  // Serves HTTPS (see CHostTls).
  CHttpHost(CPageModule& module, const CHostTls& tls, const CHostLimits& limits = {});
  ~CHttpHost();
  CHttpHost(const CHttpHost&) = delete;
  CHttpHost& operator=(const CHttpHost&) = delete;

  // Binds 127.0.0.1 at the port (0: a free one) and serves on a thread of its own;
  // false when the port cannot be bound.
  [[nodiscard]] bool Start(int port);
  int Port() const { return m_nPort; }
  // Stops serving and waits for the serving thread (also done by the destructor).
  void Stop();

  // The values the run page posts, in order: (alias, value).
  void SetRunPosts(std::vector<std::pair<std::string, std::string>> posts);
  // Called with every post served, on the serving thread (the host itself keeps no
  // record of them). Set it before Start.
  void SetObserver(std::function<void(const CServedPost&)> observer) { m_observer = std::move(observer); }
  // The page's code that each post runs on its own thread while its request is current
  // (the host does not interpret a page's code: this is the code as a test writes it).
  // Set it before Start.
  void SetPageCode(std::function<void()> code) { m_pageCode = std::move(code); }
  // The sessions open now.
  size_t SessionCount() const;
  // Serves the requests the bytes hold as one connection would carry them, one after
  // the other until the bytes end or an answer closes the connection, without a socket
  // (the same routes and limits as a connection; the remote address is 127.0.0.1), and
  // answers the bytes written back. The fuzz target's way in.
  std::string ServeBytes(std::string_view bytes);

 private:
  struct CSessionEntry {
    std::shared_ptr<CPageSession> pSession;
    std::unique_ptr<std::atomic<uint64_t>> pLastUse = std::make_unique<std::atomic<uint64_t>>(0);
  };
  void Route();
  // The session the request's cookie names for the charset, or a new one (`token` then
  // names it; `made` is set).
  std::shared_ptr<CPageSession> Session(const httplib::Request& request, ECharset charset, std::string& token,
                                        bool& made);

  CPageModule& m_module;
  const CHostLimits m_limits;
  // Over HTTPS: the requests' deadlines (they go after the server's connections).
  std::unique_ptr<CTlsDeadlines> m_pDeadlines;
  std::unique_ptr<httplib::Server> m_pServer;
  CGatheringServer* m_pGathering = nullptr;  // m_pServer over plain HTTP
  std::thread m_thread;
  int m_nPort = 0;
  std::function<void(const CServedPost&)> m_observer;
  std::function<void()> m_pageCode;
  mutable std::mutex m_lock;  // the run list
  std::vector<std::pair<std::string, std::string>> m_tabRunPosts;
  // The sessions: found under a shared lock (the requests of open sessions run side by
  // side), opened and closed under the exclusive one.
  mutable std::shared_mutex m_sessionLock;
  std::map<std::string, CSessionEntry, std::less<>> m_sessions;
  std::atomic<uint64_t> m_nUses{0};
};

// The page's HTML (exposed for the tests): `run` adds the run list and its script.
std::string RenderPage(const std::vector<CControlView>& controls, ECharset charset,
                       const std::vector<std::pair<std::string, std::string>>* run);
// A text escaped for HTML text and attribute values (& < > " ').
std::string HtmlEscape(const std::string& text);

}  // namespace qz::httphost
