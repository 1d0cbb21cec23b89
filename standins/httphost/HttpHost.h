#pragma once
// The stand-in host over HTTP: it serves the demonstration page of a page session as
// plain HTML (one row per control: alias, kind, value), its client script, and the
// module's AJAX answers to posted values, exactly the bytes the module wrote with its
// content type and charset. It listens on 127.0.0.1 only.
//
// Addresses:
//   GET  /                      the index: the page in each of the two answer charsets
//   GET  /page/<charset>        the page, loaded afresh from its description
//   GET  /run/<charset>         the page with the run list (SetRunPosts) and the script
//                               that posts it on load (the browser test's page)
//   GET  /qzclient.js, /qzrun.js
//   POST /ajax/<charset>        form fields "alias" and "value" (a posted value), "json"
//                               (the page's posted JSON state), or both: the module's
//                               answer, or the module's refusal as the host shows it
//                               (500, plain text)
// <charset> is "utf-8" or "iso-8859-1".
//
// Bad input: a request line or header the server cannot read, a Content-Length that is
// no plain decimal number, a post without its alias or value or JSON state, a field
// given twice, or a text that is no UTF-8 text or holds a NUL answers 400; a body over the limit 413; an address over
// the limit 414; an unknown control 404. Nothing of a bad request reaches the module.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "standins/httphost/PageSession.h"

namespace httplib {
class Server;
}

namespace qz::httphost {

// The largest request body the host reads (a form with one value).
constexpr size_t kMaxBodyBytes = 64 * 1024;

// A post the host served and what it sent back.
struct CServedPost {
  ECharset eCharset = ECharset::kUtf8;
  std::string sAlias;
  std::string sValue;
  CPostResult oResult;
};

class CHttpHost {
 public:
  explicit CHttpHost(CPageSession& session);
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
  // Every post served so far, in order.
  std::vector<CServedPost> ServedPosts() const;

 private:
  void Route();

  CPageSession& m_session;
  std::unique_ptr<httplib::Server> m_pServer;
  std::thread m_thread;
  int m_nPort = 0;
  mutable std::mutex m_lock;
  std::vector<std::pair<std::string, std::string>> m_tabRunPosts;
  std::vector<CServedPost> m_tabServed;
};

// The page's HTML (exposed for the tests): `run` adds the run list and its script.
std::string RenderPage(const std::vector<CControlView>& controls, ECharset charset,
                       const std::vector<std::pair<std::string, std::string>>* run);
// A text escaped for HTML text and attribute values (& < > " ').
std::string HtmlEscape(const std::string& text);

}  // namespace qz::httphost
