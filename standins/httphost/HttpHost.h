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
// Sessions: a page or a post without a session (the cookie "qzsession") opens one under a
// new random token (a token the host does not know, made up or of a closed session, is
// never taken; over HTTPS the cookie is Secure); each session is one page of one charset,
// used by one request at a time (the requests of different sessions run side by side).
// At most `nMaxSessions` are open: a new one closes the one used longest ago.
//
// Connections stay open for further requests (keep-alive). The server (libmicrohttpd)
// reads every connection from a few event threads without a thread per connection, so
// that slow senders hold no thread. A request that comes whole is served on its event
// thread when its work is bounded and waits on nothing outside (the host's own texts,
// and the module's answer to a post, whose body is bounded; it waits only for another
// request of the same session), and otherwise by a thread of a pool that grows up to
// `nMaxConnections` while its connection waits aside: a page's loading, a picture, a
// site file, and every post when the host runs a page's code with it (SetPageCode),
// which may wait on anything. A connection that sends nothing for `nIdleSeconds`,
// between requests, in the middle of one or of its TLS handshake, is closed (over plain
// HTTP, one whose request had begun answers 400 first), and so is one whose request has
// not come whole within `nIdleSeconds` + `nRequestSeconds` of the connection's start or
// of its previous answer, however steadily it trickles in. At most `nMaxHeld`
// connections are held at once, `nMaxPerAddress` of one address: when one more comes,
// the connection that has waited longest for its request to come whole (of all, or of
// that address) gives way to it (HeldConnections.h).
//
// Bad input: a request line or header the server cannot read, a header field's name with
// white space before its colon, both a Content-Length and a Transfer-Encoding, a
// transfer coding other than chunked, a Content-Length that is no plain decimal number,
// a form that is not well encoded, a post without its alias or value or JSON state, a
// field given twice, or a text that is no UTF-8 text or holds a NUL answers 400; a body
// over the limit 413 (in chunks too); a request target (its path and query) over the
// limit 414; a header over kMaxHeaderBytes 431 (or 414 when the request line alone is
// over it); an unknown control 404. A refusal closes its connection. Nothing of a bad
// request reaches the module.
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
#include <utility>
#include <vector>

#include "standins/httphost/PageSession.h"

struct MHD_Connection;
struct MHD_Daemon;
struct MHD_OptionItem;
struct x509_st;
struct evp_pkey_st;
struct x509_store_st;

namespace qz::httphost {

// The largest request body the host reads (a form, or the files of an upload).
constexpr size_t kMaxBodyBytes = 64 * 1024;
// The memory a connection's request line and header fields may take.
constexpr size_t kMaxHeaderBytes = 32 * 1024;

struct CHostLimits {
  size_t nMaxSessions = 16;
  // Requests served at once (the threads that run the pages' work).
  size_t nMaxConnections = 64;
  int nIdleSeconds = 2;
  // A request's header and body come whole within this time and `nIdleSeconds` of the
  // connection's start or of its previous answer, or its connection is closed.
  int nRequestSeconds = 10;
  // The event threads that read and write the connections.
  size_t nEventThreads = 4;
  // Connections held at once, and of one address: one more makes the connection that has
  // waited longest for its request give way.
  size_t nMaxHeld = 4096;
  size_t nMaxPerAddress = 2048;
};

// HTTPS with client certificates: the host's certificate and key, and the authorities
// whose client certificates it accepts (a connection without one, or with one no
// authority signed, is refused in its handshake). The host keeps its own copies; the
// store is the host's from then on.
struct CHostTls {
  x509_st* pCertificate = nullptr;
  evp_pkey_st* pKey = nullptr;
  x509_store_st* pClientAuthorities = nullptr;
};

// What a request's server variables are made from: its method, the connection's peer,
// its headers in the order they came, and over HTTPS the client's certificate (DER) and
// the outcome of its verification (empty when it verified).
struct CRequestHead {
  std::string sMethod;
  std::string sRemoteAddress;
  int nRemotePort = 0;
  std::vector<std::pair<std::string, std::string>> tabHeaders;
  bool bTls = false;
  std::string sClientCertificate;
  std::string sVerifyFailure;
};

// A request's server variables as a web server gives them to the page it serves:
// REMOTE_ADDR and REMOTE_PORT, HTTPS, every header as HTTP_<NAME> (upper case, "-" as
// "_"; CONTENT_TYPE and CONTENT_LENGTH without the prefix), and on HTTPS the client
// certificate: SSL_CLIENT_VERIFY ("SUCCESS", "FAILED:<reason>" or "NONE"),
// SSL_CLIENT_M_SERIAL, SSL_CLIENT_S_DN and SSL_CLIENT_I_DN ("/C=../CN=.."), and each
// name field alone (SSL_CLIENT_S_DN_CN, SSL_CLIENT_I_DN_O, ...).
CServerVariableBlock RequestServerVariables(const CRequestHead& request);

// A post the host served and what it sent back.
struct CServedPost {
  ECharset eCharset = ECharset::kUtf8;
  CPostedRequest oRequest;
  CPostResult oResult;
};

// The settings of the host's server, also those of the floor its figures are measured
// against: the event threads, keep-alive, the idle limit, the connection limits and the
// header limit (MHD_start_daemon's flags over plain HTTP or TLS, and its options ended by
// MHD_OPTION_END).
unsigned ServerFlags(const CHostLimits& limits, bool tls);
std::vector<MHD_OptionItem> ServerOptions(const CHostLimits& limits);
// A socket listening on 127.0.0.1 at the port (0: a free one), or -1.
int ListenOnLoopback(int port);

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
  // the other until the bytes end or an answer closes the connection, over a pair of
  // local sockets handed to the server (the same routes and limits as a connection; the
  // remote address is 127.0.0.1), and answers the bytes written back. Before Start it
  // serves on a server of its own, which Start replaces. The fuzz target's way in.
  std::string ServeBytes(std::string_view bytes);

 private:
  struct CSessionEntry {
    std::shared_ptr<CPageSession> pSession;
    std::unique_ptr<std::atomic<uint64_t>> pLastUse = std::make_unique<std::atomic<uint64_t>>(0);
  };
  // The server side (HttpHost.cpp): the daemon, the time limits and the pool that serves
  // the pages' work; and the routes, listed in one table there.
  class CServing;
  struct CRoutes;
  friend struct CRoutes;
  [[nodiscard]] bool StartServing(int listenSocket);
  // The session the request's cookies name for the charset, or a new one (`made` is set,
  // and `token` names it: the cookie's token when the host gave it to the visitor's page
  // in the other charset, a new random one otherwise).
  std::shared_ptr<CPageSession> Session(std::string_view cookies, ECharset charset, std::string& token, bool& made);

  CPageModule& m_module;
  const CHostLimits m_limits;
  // Over HTTPS: the certificate, key and authorities as PEM texts.
  std::string m_sCertificate;
  std::string m_sKey;
  std::string m_sAuthorities;
  bool m_bTls = false;
  std::unique_ptr<CServing> m_pServing;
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
