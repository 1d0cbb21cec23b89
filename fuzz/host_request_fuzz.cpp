// The stand-in HTTP host on arbitrary bytes of a connection: request lines, headers,
// Content-Length and Transfer-Encoding (chunked bodies, and both at once), the session
// cookie, URL-encoded forms, multipart forms with files, window requests, event numbers
// and JSON states, all read by the host as it reads a socket, and the posts it takes
// handed to the module's demonstration page. Each "@S" of the bytes becomes the token of
// a session opened beforehand (in both charsets), so that posts reach an open page; other
// cookies open sessions of their own. Each input has a host of its own, whose sessions
// close with it.
// Nothing may crash, hang or read outside the data; every answer is an HTTP answer, and
// no request makes the host fail (its exception answer).
//
// The stand-in (libqzhostrt.so) and the modules are found in the build's library folder
// beside bin/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Module.h"
#include "standins/httphost/HttpHost.h"
#include "standins/httphost/PageSession.h"

namespace host_request_fuzz {

using namespace qz::httphost;

// The token of the session opened in both charsets on a new host.
std::string OpenSession(CHttpHost& host) {
  const std::string answer = host.ServeBytes("GET /page/utf-8 HTTP/1.1\r\nHost: h\r\n\r\n");
  constexpr std::string_view key = "Set-Cookie: qzsession=";
  const size_t at = answer.find(key);
  if (at == std::string::npos) std::abort();
  const size_t start = at + key.size();
  const std::string token = answer.substr(start, answer.find(';', start) - start);
  const std::string other =
      host.ServeBytes("GET /page/iso-8859-1 HTTP/1.1\r\nHost: h\r\nCookie: qzsession=" + token + "\r\n\r\n");
  if (other.rfind("HTTP/1.1 200 ", 0) != 0) std::abort();
  return token;
}

}  // namespace host_request_fuzz

extern "C" int QzFuzz_host_request(const uint8_t* data, size_t size) {
  using namespace host_request_fuzz;
  static CPageModule* module = nullptr;
  if (!module) module = [] {
    auto* made = new CPageModule(qz::platform::ModuleDirectoryOf(nullptr) + "/../lib");
    if (!made->IsReady()) std::abort();
    // Detached at exit: what the module made when attached goes with it.
    std::atexit([] { delete module; });
    return made;
  }();
  // A host of its own for each input: the input's sessions and pages close with it.
  CHttpHost host(*module);
  const std::string token = OpenSession(host);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; (at = bytes.find("@S", at)) != std::string::npos; at += token.size()) {
    bytes.replace(at, 2, token);
  }
  const std::string answer = host.ServeBytes(bytes);
  if (!answer.empty() && answer.rfind("HTTP/1.1 ", 0) != 0) std::abort();
  // The host's own failure answer; a refusal may quote the request, which may hold the
  // same words.
  constexpr std::string_view kFailed = "The host failed to serve the request.";
  if (answer.find(kFailed) != std::string::npos && bytes.find(kFailed) == std::string::npos) std::abort();
  return 0;
}
