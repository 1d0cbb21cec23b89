#include "standins/httphost/HttpHost.h"
#include "standins/httphost/GatheringServer.h"
#include "standins/httphost/TlsDeadlines.h"

#include <httplib.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <strings.h>

#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "platform/TextCodec.h"
#include "standins/httphost/ClientScripts.h"
#include "standins/httphost/PageRender.h"
#include "standins/httphost/SiteFiles.h"

namespace qz::httphost {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kPlain = "text/plain; charset=utf-8";
constexpr const char* kScript = "text/javascript; charset=utf-8";
constexpr const char* kSessionCookie = "qzsession";
// A session token's length: 128 bits in hexadecimal.
constexpr size_t kTokenLength = 32;
// Requests one connection may carry before the server closes it.
constexpr size_t kRequestsPerConnection = 10000;

bool IsDecimal(std::string_view text) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void Refuse(httplib::Response& response, int status, const std::string& why) {
  response.status = status;
  response.set_content(why + "\n", kPlain);
  // The rest of a refused request is not read: the connection ends with the answer.
  response.set_header("Connection", "close");
}

const char* StatusText(int status) {
  static constexpr struct {
    int status;
    const char* text;
  } kTexts[] = {{400, "Bad Request"},          {404, "Not Found"},    {405, "Method Not Allowed"},
                {413, "Payload Too Large"},    {414, "URI Too Long"}, {431, "Request Header Fields Too Large"},
                {500, "Internal Server Error"}};
  for (const auto& row : kTexts) {
    if (row.status == status) return row.text;
  }
  return "Error";
}

// The request's headers of a name (letter case aside): how many, and the first one's
// value. A plain scan of the few headers a request has: the library's own lookup folds
// the case of every character of every name it compares, at a cost above the rest of
// the host's work for a post.
struct CHeader {
  size_t nCount = 0;
  std::string_view sValue;
};
CHeader FindHeader(const httplib::Request& request, std::string_view name) {
  CHeader found;
  for (const auto& [key, value] : request.headers) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0 && found.nCount++ == 0) {
      found.sValue = value;
    }
  }
  return found;
}

// The charset named by the address's last segment.
bool CharsetOfPath(const httplib::Request& request, ECharset& charset) {
  return request.matches.size() == 2 &&
         CharsetFromName(std::string_view(request.matches[1].first, request.matches[1].second), charset);
}

// The connections' threads: one per open connection, made when every thread is busy,
// up to a bound (further connections wait for a thread). Threads stay for the next.
class CConnectionPool final : public httplib::TaskQueue {
 public:
  explicit CConnectionPool(size_t maxThreads) : m_nMax(std::max<size_t>(maxThreads, 1)) {}
  ~CConnectionPool() override { shutdown(); }

  void enqueue(std::function<void()> job) override {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_jobs.push_back(std::move(job));
      if (m_nIdle < m_jobs.size() && m_threads.size() < m_nMax) m_threads.emplace_back([this] { Work(); });
    }
    m_wake.notify_one();
  }
  void shutdown() override {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_bStop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> guard(m_lock);
        ++m_nIdle;
        m_wake.wait(guard, [&] { return m_bStop || !m_jobs.empty(); });
        --m_nIdle;
        if (m_jobs.empty()) return;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
      }
      job();
    }
  }

  const size_t m_nMax;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_jobs;
  std::vector<std::thread> m_threads;
  size_t m_nIdle = 0;
  bool m_bStop = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A form part decoded ('+' a blank, %XX a byte); false for a '%' that starts no byte.
// Decoded in place: the text is never shorter than what it decodes to.
bool DecodeFormText(std::string_view text, std::string& out) {
  out.resize(text.size());
  char* to = out.data();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      *to++ = ' ';
    } else if (c != '%') {
      *to++ = c;
    } else {
      if (i + 2 >= text.size()) return false;
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return false;
      *to++ = static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return true;
}

// The fields a post takes, each decoded into its slot with the number of times it came;
// any other field is read (it must be well encoded) and left.
enum EPostField { kFieldAlias, kFieldValue, kFieldJson, kFieldWindow, kFieldSearch, kFieldSelect, kFieldEvent, kFieldParam, kPostFields };
struct CFields {
  static constexpr std::string_view kNames[kPostFields] = {"alias",  "value",  "json",  "window",
                                                            "search", "select", "event", "param"};
  std::array<std::string, kPostFields> values;
  std::array<size_t, kPostFields> counts{};
  std::string other;  // the value of a field the post does not take
  // The slot of a field of that name (counted).
  std::string* Slot(std::string_view name) {
    for (size_t i = 0; i < kPostFields; ++i) {
      if (name == kNames[i]) {
        ++counts[i];
        values[i].clear();
        return &values[i];
      }
    }
    other.clear();
    return &other;
  }
  std::string Take(EPostField field) { return std::move(values[field]); }
};

// The fields of an URL-encoded form; false when a part is not well encoded.
bool ParseForm(std::string_view body, CFields& fields) {
  std::string name;
  while (!body.empty()) {
    const size_t end = std::min(body.find('&'), body.size());
    const std::string_view part = body.substr(0, end);
    body.remove_prefix(std::min(end + 1, body.size()));
    if (part.empty()) continue;
    const size_t equals = std::min(part.find('='), part.size());
    if (!DecodeFormText(part.substr(0, equals), name)) return false;
    std::string* value = fields.Slot(name);
    if (equals < part.size() && !DecodeFormText(part.substr(equals + 1), *value)) return false;
  }
  return true;
}

// A window request's numbers "start,count,column,operation": start and count from 0 to
// 10^9, column from -1 to 1000, operation 0 or 1.
bool ParseWindow(const std::string& text, CWindowRequest& window) {
  long long numbers[4];
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t end = std::min(text.find(',', at), text.size());
    const std::string part = text.substr(at, end - at);
    const bool negative = !part.empty() && part[0] == '-';
    if (!IsDecimal(negative ? part.substr(1) : part) || part.size() > 11) return false;
    numbers[i] = std::stoll(part);
    if ((i < 3) != (end < text.size())) return false;
    at = end + 1;
  }
  if (numbers[0] < 0 || numbers[0] > 1000000000 || numbers[1] < 0 || numbers[1] > 1000000000 || numbers[2] < -1 ||
      numbers[2] > 1000 || numbers[3] < 0 || numbers[3] > 1) {
    return false;
  }
  window.nStart = numbers[0];
  window.nCount = static_cast<int32_t>(numbers[1]);
  window.nColumn = static_cast<int32_t>(numbers[2]);
  window.nOperation = static_cast<int32_t>(numbers[3]);
  return true;
}

// The value of the session cookie (empty when none, or not a token this host makes), a
// part of the request's Cookie header.
std::string_view SessionToken(const httplib::Request& request) {
  const std::string_view cookies = FindHeader(request, "Cookie").sValue;
  constexpr std::string_view key = "qzsession=";
  for (size_t at = 0; at < cookies.size();) {
    while (at < cookies.size() && (cookies[at] == ' ' || cookies[at] == ';')) ++at;
    const size_t end = std::min(cookies.find(';', at), cookies.size());
    if (cookies.compare(at, key.size(), key) == 0) {
      const std::string_view token = cookies.substr(at + key.size(), end - at - key.size());
      const bool wellFormed = token.size() == kTokenLength && std::all_of(token.begin(), token.end(), [](char c) {
                                return HexDigit(c) >= 0 && !(c >= 'A' && c <= 'F');
                              });
      return wellFormed ? token : std::string_view();
    }
    at = end;
  }
  return {};
}

// A new session token: 128 bits of the system's random source, in hexadecimal.
std::string NewToken() {
  unsigned char bytes[16] = {};
  for (size_t got = 0; got < sizeof bytes;) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    token += kDigits[byte >> 4];
    token += kDigits[byte & 15];
  }
  return token;
}

void SetSessionCookie(httplib::Response& response, const std::string& token) {
  response.set_header("Set-Cookie",
                      std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
}

}  // namespace

void ConfigureServer(httplib::Server& server, const CHostLimits& limits) {
  const size_t connections = limits.nMaxConnections;
  // The gathering server serves from a pool of its own.
  if (!dynamic_cast<CGatheringServer*>(&server)) {
    server.new_task_queue = [connections] { return new CConnectionPool(connections); };
  }
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_read_timeout(limits.nIdleSeconds, 0);
  server.set_write_timeout(limits.nIdleSeconds, 0);
  server.set_keep_alive_timeout(limits.nIdleSeconds);
  server.set_keep_alive_max_count(kRequestsPerConnection);
  server.set_tcp_nodelay(true);
}

namespace {

CGatheringLimits GatheringLimits(const CHostLimits& limits) {
  CGatheringLimits gathering;
  gathering.nMaxServing = limits.nMaxConnections;
  gathering.nIdleSeconds = limits.nIdleSeconds;
  gathering.nRequestSeconds = limits.nRequestSeconds;
  gathering.nMaxBody = kMaxBodyBytes;
  gathering.nRequestsPerConnection = kRequestsPerConnection;
  return gathering;
}

}  // namespace

CHttpHost::CHttpHost(CPageModule& module, const CHostLimits& limits) : m_module(module), m_limits(limits) {
  auto server = std::make_unique<CGatheringServer>(GatheringLimits(limits));
  m_pGathering = server.get();
  m_pServer = std::move(server);
  Route();
}

CHttpHost::CHttpHost(CPageModule& module, const CHostTls& tls, const CHostLimits& limits)
    : m_module(module),
      m_limits(limits),
      m_pServer(std::make_unique<httplib::SSLServer>(tls.pCertificate, tls.pKey, tls.pClientAuthorities)) {
  m_pDeadlines = std::make_unique<CTlsDeadlines>(static_cast<httplib::SSLServer&>(*m_pServer).ssl_context(),
                                                 std::chrono::seconds(limits.nIdleSeconds + limits.nRequestSeconds));
  Route();
}

namespace {

// A name's text as the servers write it: "/C=FR/O=Org/CN=Name".
std::string NameText(X509_NAME* name) {
  std::string text;
  for (int i = 0; name && i < X509_NAME_entry_count(name); ++i) {
    X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    const int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry));
    const char* shortName = nid == NID_undef ? nullptr : OBJ_nid2sn(nid);
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
    if (shortName && length >= 0) {
      text += "/";
      text += shortName;
      text += "=";
      text.append(reinterpret_cast<const char*>(utf8), size_t(length));
    }
    OPENSSL_free(utf8);
  }
  return text;
}

// The name's fields one by one, under the prefix (the first entry of each field).
void NameFields(X509_NAME* name, std::string_view prefix, CServerVariableBlock& out) {
  static const struct {
    int nid;
    const char* suffix;
  } kFields[] = {{NID_countryName, "C"},  {NID_stateOrProvinceName, "ST"}, {NID_localityName, "L"},
                 {NID_organizationName, "O"}, {NID_organizationalUnitName, "OU"}, {NID_commonName, "CN"},
                 {NID_title, "T"},        {NID_initials, "I"},             {NID_givenName, "G"},
                 {NID_surname, "S"},      {NID_description, "D"},          {NID_userId, "UID"},
                 {NID_pkcs9_emailAddress, "Email"}};
  for (const auto& field : kFields) {
    const int at = name ? X509_NAME_get_index_by_NID(name, field.nid, -1) : -1;
    if (at < 0) continue;
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
    if (length >= 0) {
      std::string variable(prefix);
      variable += field.suffix;
      out.Add(variable, std::string_view(reinterpret_cast<const char*>(utf8), size_t(length)));
    }
    OPENSSL_free(utf8);
  }
}

std::string SerialText(X509* certificate) {
  BIGNUM* number = ASN1_INTEGER_to_BN(X509_get_serialNumber(certificate), nullptr);
  char* hex = number ? BN_bn2hex(number) : nullptr;
  std::string text = hex ? hex : "";
  OPENSSL_free(hex);
  BN_free(number);
  return text;
}

}  // namespace

void CServerVariableBlock::Add(std::string_view name, std::string_view value) {
  if (Find(name)) return;  // the first of a name stays
  const size_t start = m_text.size();
  m_names.emplace_back(uint32_t(start), uint32_t(name.size()));
  m_text.resize(start + name.size() + value.size() + 2);
  char* out = m_text.data() + start;
  std::memcpy(out, name.data(), name.size());
  out += name.size();
  *out++ = '=';
  // A NUL would end the entry: it is dropped.
  for (size_t at = 0; at < value.size();) {
    const void* nul = std::memchr(value.data() + at, '\0', value.size() - at);
    const size_t end = nul ? size_t(static_cast<const char*>(nul) - value.data()) : value.size();
    std::memcpy(out, value.data() + at, end - at);
    out += end - at;
    at = end + 1;
  }
  *out++ = '\0';
  m_text.resize(size_t(out - m_text.data()));
}

bool CServerVariableBlock::Find(std::string_view name) const {
  for (const auto& [start, length] : m_names) {
    if (length == name.size() && std::memcmp(m_text.data() + start, name.data(), length) == 0) return true;
  }
  return false;
}

namespace {

// A header name's character in its variable's name: letters upper-cased, '-' made '_',
// digits and '_' as they are; 0 for any other (the header then gives no variable).
constexpr std::array<char, 256> kVariableNameChars = [] {
  std::array<char, 256> chars{};
  for (int c = 'A'; c <= 'Z'; ++c) chars[size_t(c)] = char(c);
  for (int c = 'a'; c <= 'z'; ++c) chars[size_t(c)] = char(c - 'a' + 'A');
  for (int c = '0'; c <= '9'; ++c) chars[size_t(c)] = char(c);
  chars['_'] = '_';
  chars['-'] = '_';
  return chars;
}();

}  // namespace

CServerVariableBlock RequestServerVariables(const httplib::Request& request) {
  CServerVariableBlock variables;
  variables.Reserve(512, 16);  // a usual request's variables fit
  char port[16];
  const auto written = std::to_chars(port, port + sizeof port, request.remote_port);
  variables.Add("REMOTE_ADDR", request.remote_addr);
  variables.Add("REMOTE_PORT", std::string_view(port, size_t(written.ptr - port)));
  variables.Add("REQUEST_METHOD", request.method);
  // A header's variable: HTTP_ and its name upper-cased, '-' made '_' (the content's type
  // and length without the prefix); a name with any other character has none.
  char buffer[128] = {'H', 'T', 'T', 'P', '_'};
  std::string longName;
  for (const auto& [key, value] : request.headers) {
    if (key.empty()) continue;
    char* name = buffer;
    if (key.size() + 5 > sizeof buffer) {
      longName.assign(key.size() + 5, '_');
      longName.replace(0, 5, "HTTP_");
      name = longName.data();
    }
    char* out = name + 5;
    bool named = true;
    for (const char c : key) {
      const char mapped = kVariableNameChars[static_cast<unsigned char>(c)];
      named = named && mapped != 0;
      *out++ = mapped;
    }
    if (!named) continue;
    const std::string_view bare(name + 5, key.size());
    variables.Add(bare == "CONTENT_TYPE" || bare == "CONTENT_LENGTH" ? bare : std::string_view(name, key.size() + 5),
                  value);
  }
  if (!request.ssl) return variables;
  SSL* connection = const_cast<SSL*>(request.ssl);
  variables.Add("HTTPS", "on");
  X509* certificate = SSL_get1_peer_certificate(connection);
  if (!certificate) {
    variables.Add("SSL_CLIENT_VERIFY", "NONE");
    return variables;
  }
  const long verified = SSL_get_verify_result(connection);
  variables.Add("SSL_CLIENT_VERIFY", verified == X509_V_OK ? std::string("SUCCESS")
                                                           : std::string("FAILED:") + X509_verify_cert_error_string(verified));
  variables.Add("SSL_CLIENT_M_SERIAL", SerialText(certificate));
  variables.Add("SSL_CLIENT_S_DN", NameText(X509_get_subject_name(certificate)));
  variables.Add("SSL_CLIENT_I_DN", NameText(X509_get_issuer_name(certificate)));
  NameFields(X509_get_subject_name(certificate), "SSL_CLIENT_S_DN_", variables);
  NameFields(X509_get_issuer_name(certificate), "SSL_CLIENT_I_DN_", variables);
  X509_free(certificate);
  return variables;
}

CHttpHost::~CHttpHost() { Stop(); }

size_t CHttpHost::SessionCount() const {
  std::shared_lock<std::shared_mutex> guard(m_sessionLock);
  return m_sessions.size();
}

std::shared_ptr<CPageSession> CHttpHost::Session(const httplib::Request& request, ECharset charset,
                                                 std::string& token, bool& made) {
  made = false;
  // The session's key: its token and charset, "<token>/<charset>".
  auto keyOf = [charset](std::string_view named, char (&key)[64]) {
    const std::string_view name = CharsetName(charset);
    std::memcpy(key, named.data(), named.size());
    key[named.size()] = '/';
    std::memcpy(key + named.size() + 1, name.data(), name.size());
    return std::string_view(key, named.size() + 1 + name.size());
  };
  char buffer[64];
  std::string_view key;
  if (const std::string_view given = SessionToken(request); !given.empty()) {
    key = keyOf(given, buffer);
    std::shared_lock<std::shared_mutex> guard(m_sessionLock);
    const auto found = m_sessions.find(key);
    if (found != m_sessions.end()) {
      found->second.pLastUse->store(++m_nUses, std::memory_order_relaxed);
      return found->second.pSession;
    }
    token.assign(given);
  } else {
    token = NewToken();
    key = keyOf(token, buffer);
  }
  // A new session: its page opens on first use, outside the lock.
  auto session = std::make_shared<CPageSession>(m_module, charset);
  std::shared_ptr<CPageSession> closed;  // let go outside the lock
  std::unique_lock<std::shared_mutex> guard(m_sessionLock);
  if (const auto found = m_sessions.find(key); found != m_sessions.end()) {
    // Opened meanwhile by another request of the same visitor.
    closed = std::move(session);
    found->second.pLastUse->store(++m_nUses, std::memory_order_relaxed);
    return found->second.pSession;
  }
  if (m_sessions.size() >= std::max<size_t>(m_limits.nMaxSessions, 1)) {
    auto oldest = std::min_element(m_sessions.begin(), m_sessions.end(), [](const auto& a, const auto& b) {
      return a.second.pLastUse->load(std::memory_order_relaxed) < b.second.pLastUse->load(std::memory_order_relaxed);
    });
    closed = std::move(oldest->second.pSession);
    m_sessions.erase(oldest);
  }
  made = true;
  CSessionEntry& entry = m_sessions[std::string(key)];
  entry.pSession = session;
  entry.pLastUse->store(++m_nUses, std::memory_order_relaxed);
  return session;
}

void CHttpHost::Route() {
  httplib::Server& server = *m_pServer;
  ConfigureServer(server, m_limits);

  if (m_pDeadlines) {
    // The next request's time runs from the end of each answer.
    server.set_logger([this](const httplib::Request& request, const httplib::Response&) {
      m_pDeadlines->Answered(request.ssl);
    });
  }
  server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    // A request without a body has come whole with its header (a post's body is read by
    // its route).
    if (m_pDeadlines && request.method != "POST") m_pDeadlines->Reached(request.ssl);
    // A Content-Length the server would read leniently ("12abc", "-1", two of them)
    // is refused before the body is looked at.
    const CHeader length = FindHeader(request, "Content-Length");
    if (length.nCount > 1 || (length.nCount == 1 && !IsDecimal(length.sValue))) {
      Refuse(response, 400, "Bad request: the Content-Length is no decimal number.");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) {
      response.set_content(std::to_string(response.status) + " " + StatusText(response.status) + "\n", kPlain);
    }
  });
  server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
    Refuse(response, 500, "The host failed to serve the request.");
  });

  server.Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>qz240</title></head><body>\n"
        "<h1>qz240: the request road in a browser</h1>\n<ul>\n"
        "<li><a href=\"/page/utf-8\">the demonstration page, answered in UTF-8</a></li>\n"
        "<li><a href=\"/page/iso-8859-1\">the demonstration page, answered in ISO-8859-1</a></li>\n"
        "</ul></body></html>\n",
        kHtml);
  });
  auto page = [this](bool run) {
    return [this, run](const httplib::Request& request, httplib::Response& response) {
      ECharset charset = ECharset::kUtf8;  // "/page": the page's own address, in UTF-8
      if (request.path != "/page" && !CharsetOfPath(request, charset)) return Refuse(response, 404, "No such page.");
      std::string token;
      bool made = false;
      const std::shared_ptr<CPageSession> session = Session(request, charset, token, made);
      const std::vector<CControlView> controls = session->LoadPage();
      if (controls.empty()) return Refuse(response, 503, "The page could not be loaded: " + m_module.Error());
      if (made) SetSessionCookie(response, token);
      std::lock_guard<std::mutex> guard(m_lock);
      response.set_content(RenderPage(controls, charset, run ? &m_tabRunPosts : nullptr), kHtml);
    };
  };
  server.Get("/page/([a-z0-9-]+)", page(false));
  server.Get("/page", page(false));
  server.Get("/run/([a-z0-9-]+)", page(true));
  // A part of a control of the visitor's open page as the module holds it now, found by
  // its alias and look: the page's client shows it again after a post.
  const auto controlPart = [this](std::optional<ELook> look, std::string (*write)(const CControlView&),
                                  const char* refusal) {
    return [this, look, write, refusal](const httplib::Request& request, httplib::Response& response) {
      ECharset charset;
      if (!CharsetOfPath(request, charset)) return Refuse(response, 404, "No such page.");
      const std::string alias = request.get_param_value("alias");
      std::string token;
      bool made = false;
      const std::shared_ptr<CPageSession> session = Session(request, charset, token, made);
      if (made) SetSessionCookie(response, token);
      for (const CControlView& control : session->Controls()) {
        if (control.sAlias == alias && (!look || control.eLook == *look)) {
          return response.set_content(write(control), kHtml);
        }
      }
      Refuse(response, 404, refusal + alias + ".");
    };
  };
  // A table's rows (after a tree's nodes were folded or unfolded) and a dashboard's
  // widgets (after each arrangement the page posted).
  server.Get("/rows/([a-z0-9-]+)", controlPart(ELook::kTable, TableRows, "No table of the page is named "));
  server.Get("/widgets/([a-z0-9-]+)",
             controlPart(ELook::kDashboard, DashboardWidgets, "No dashboard of the page is named "));
  // A control's element as the module's state gives it (after a post that changed it).
  server.Get("/element/([a-z0-9-]+)", controlPart(std::nullopt, ElementHtml, "No control of the page is named "));
  // The picture the module draws for a control of the visitor's open page.
  server.Get("/picture/([a-z0-9-]+)", [this](const httplib::Request& request, httplib::Response& response) {
    ECharset charset;
    if (!CharsetOfPath(request, charset)) return Refuse(response, 404, "No such page.");
    std::string token;
    bool made = false;
    const std::shared_ptr<CPageSession> session = Session(request, charset, token, made);
    if (made) SetSessionCookie(response, token);
    const std::string png = session->Picture(request.get_param_value("alias"));
    if (png.empty()) return Refuse(response, 404, "The module draws no picture for that control.");
    response.set_header("Cache-Control", "no-store");
    response.set_content(png, "image/png");
  });
  // The site folder's files (SiteFiles.h).
  server.Get("/(site|res)/[A-Za-z0-9_.-]+", [](const httplib::Request& request, httplib::Response& response) {
    std::string bytes, type;
    if (!ReadSiteFile(SiteFolder(), request.path, bytes, type)) return Refuse(response, 404, "No such file.");
    response.set_content(std::move(bytes), type);
  });
  server.Get("/qzclient.js", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(kClientScript, kScript);
  });
  server.Get("/qzrun.js",
             [](const httplib::Request&, httplib::Response& response) { response.set_content(kRunScript, kScript); });

  server.Post("/ajax/([a-z0-9-]+)", [this](const httplib::Request& request, httplib::Response& response,
                                           const httplib::ContentReader& reader) {
    ECharset charset;
    if (!CharsetOfPath(request, charset)) return Refuse(response, 404, "No such page.");
    // The body is read here, under the host's own limit (the server's own reading of a
    // form stops at 8 KB).
    CFields fields;
    CServedPost served;
    served.eCharset = charset;
    std::vector<CPostedFile>& files = served.oRequest.tabFiles;
    bool wellFormed = true;
    size_t received = 0;
    bool read = false;
    // As the server tells a multipart form (its own test looks the header up again).
    if (FindHeader(request, "Content-Type").sValue.rfind("multipart/form-data", 0) == 0) {
      std::string* into = nullptr;
      std::string ignored;
      read = reader(
          [&](const httplib::MultipartFormData& part) {
            if (part.name == "Filedata" && !part.filename.empty()) {
              files.push_back({part.filename, {}});
              into = &files.back().sBytes;
            } else if (part.filename.empty()) {
              into = fields.Slot(part.name);
            } else {
              wellFormed = false;
              into = &ignored;
            }
            return true;
          },
          [&](const char* data, size_t size) {
            received += size;
            if (into) into->append(data, size);
            return received <= kMaxBodyBytes;
          });
    } else {
      // The thread's buffer, kept for its next post while it stays small.
      thread_local std::string body;
      body.clear();
      read = reader([&](const char* data, size_t size) {
        received += size;
        if (received <= kMaxBodyBytes) body.append(data, size);
        return received <= kMaxBodyBytes;
      });
      wellFormed = ParseForm(body, fields);
      if (body.capacity() > 4096) std::string().swap(body);
    }
    if (m_pDeadlines) m_pDeadlines->Reached(request.ssl);
    // The server refuses a body announced over the limit before reading it (413).
    if (received > kMaxBodyBytes || response.status == 413) {
      return Refuse(response, 413, "The body is over the limit of 64 KB.");
    }
    if (!read) return Refuse(response, 400, "Bad request: the body could not be read.");
    if (!wellFormed) return Refuse(response, 400, "Bad request: the form is not well encoded.");
    // One alias with its value (or its files, or a window of its rows), a JSON state, or
    // both; each field at most once.
    const std::array<size_t, kPostFields>& counts = fields.counts;
    for (const size_t count : counts) {
      if (count > 1) return Refuse(response, 400, "Bad request: a field is given twice.");
    }
    const bool alias = counts[kFieldAlias] == 1;
    const int what = static_cast<int>(counts[kFieldValue]) + static_cast<int>(!files.empty()) +
                     static_cast<int>(counts[kFieldWindow]);
    if ((alias ? what != 1 : what != 0) || (!alias && counts[kFieldJson] == 0) ||
        (counts[kFieldSearch] && !counts[kFieldWindow]) || (counts[kFieldSelect] && !counts[kFieldValue]) ||
        (counts[kFieldEvent] && !counts[kFieldValue]) || (counts[kFieldParam] && !counts[kFieldEvent])) {
      return Refuse(response, 400, "Bad request: a post gives an alias with its value, or a JSON state.");
    }
    CPostedRequest& posted = served.oRequest;
    posted.sAlias = fields.Take(kFieldAlias);
    posted.sValue = fields.Take(kFieldValue);
    posted.sJson = fields.Take(kFieldJson);
    posted.sSelect = fields.Take(kFieldSelect);
    posted.sParameter = fields.Take(kFieldParam);
    if (counts[kFieldEvent]) {
      // A browser event's number: one to four decimal digits.
      const std::string event = fields.Take(kFieldEvent);
      if (event.empty() || event.size() > 4 ||
          event.find_first_not_of("0123456789") != std::string::npos) {
        return Refuse(response, 400, "Bad request: an event is a number of one to four digits.");
      }
      posted.nEvent = std::stoi(event);
    }
    if (counts[kFieldWindow]) {
      posted.bWindow = true;
      if (!ParseWindow(fields.Take(kFieldWindow), posted.oWindow)) {
        return Refuse(response, 400, "Bad request: a window is four numbers: start, count, column, operation.");
      }
      posted.oWindow.sSearch = fields.Take(kFieldSearch);
    }
    for (const std::string* text :
         {&posted.sAlias, &posted.sValue, &posted.sJson, &posted.oWindow.sSearch, &posted.sSelect, &posted.sParameter}) {
      if (std::memchr(text->data(), 0, text->size()) || !platform::IsValidUtf8(text->data(), text->size())) {
        return Refuse(response, 400, "Bad request: a posted text is no UTF-8 text or holds a NUL.");
      }
    }
    for (const CPostedFile& file : files) {
      if (!platform::IsValidUtf8(file.sClientName.data(), file.sClientName.size()) ||
          std::memchr(file.sClientName.data(), 0, file.sClientName.size())) {
        return Refuse(response, 400, "Bad request: a file name is no UTF-8 text or holds a NUL.");
      }
    }
    if (alias && posted.sAlias.empty()) return Refuse(response, 400, "Bad request: the alias is empty.");
    std::string token;
    bool made = false;
    const std::shared_ptr<CPageSession> session = Session(request, charset, token, made);
    // The server variables are made only for a page that asks for one.
    posted.fnServerVariables = [&request](CServerVariableBlock& variables) {
      variables = RequestServerVariables(request);
    };
    posted.fnPageCode = m_pageCode;
    served.oResult = session->Post(posted);
    if (made) SetSessionCookie(response, token);
    const CPostResult& result = served.oResult;
    if (result.nHostStatus != 0) {
      response.status = result.nHostStatus;
      response.set_content(result.sHostText + "\n", kPlain);
    } else if (result.tabAnswers.empty()) {
      response.status = 500;
      response.set_content("The module sent no answer.\n", kPlain);
    } else {
      // The module's answer, byte for byte, with its content type.
      const CModuleAnswer& answer = result.tabAnswers.front();
      response.status = answer.nStatus > 0 ? answer.nStatus : 200;
      // Handed over whole (copied when the observer is to see the answer too); the
      // response has no content type yet.
      if (m_observer) {
        response.body = answer.sBody;
      } else {
        response.body = std::move(served.oResult.tabAnswers.front().sBody);
      }
      response.set_header("Content-Type", answer.sContentType);
    }
    if (m_observer) m_observer(served);
  });
}

bool CHttpHost::Start(int port) {
  if (m_thread.joinable()) return false;
  if (port == 0) {
    m_nPort = m_pServer->bind_to_any_port("127.0.0.1");
    if (m_nPort <= 0) return false;
  } else {
    if (!m_pServer->bind_to_port("127.0.0.1", port)) return false;
    m_nPort = port;
  }
  m_thread = std::thread([this] { m_pServer->listen_after_bind(); });
  return true;
}

void CHttpHost::Stop() {
  if (m_thread.joinable()) {
    m_pServer->stop();
    m_thread.join();
  }
  if (m_pGathering) m_pGathering->StopGathering();
  std::map<std::string, CSessionEntry, std::less<>> sessions;
  {
    std::unique_lock<std::shared_mutex> guard(m_sessionLock);
    sessions.swap(m_sessions);
  }
}

namespace {

// A connection's bytes in memory: read from the given bytes (their end is the peer's
// end), written into a text.
class CMemoryStream final : public CBytesInStream {
 public:
  explicit CMemoryStream(std::string_view in) : CBytesInStream(in) {}
  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t write(const char* ptr, size_t size) override {
    m_out.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 40000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 80;
  }
  socket_t socket() const override { return INVALID_SOCKET; }
  bool AtEnd() const { return Rest().empty(); }
  std::string& Out() { return m_out; }

 private:
  std::string m_out;
};

// The server's own serving of one request from a stream (a member the library keeps for
// its connections).
struct CServerAccess : httplib::Server {
  static bool ServeOne(httplib::Server& server, httplib::Stream& stream, bool& closed) {
    return (server.*&CServerAccess::process_request)(stream, false, closed, nullptr);
  }
};

}  // namespace

std::string CHttpHost::ServeBytes(std::string_view bytes) {
  CMemoryStream stream(bytes);
  bool closed = false;
  for (size_t served = 0; !stream.AtEnd() && !closed && served < kRequestsPerConnection; ++served) {
    const size_t start = stream.Out().size();
    if (!CServerAccess::ServeOne(*m_pServer, stream, closed)) break;
    // An answer that closes the connection ends it (a refused request's rest is not read).
    const std::string_view answer = std::string_view(stream.Out()).substr(start);
    const std::string_view head = answer.substr(0, answer.find("\r\n\r\n"));
    if (head.find("\r\nConnection: close\r\n") != std::string_view::npos || head.ends_with("\r\nConnection: close")) break;
  }
  return std::move(stream.Out());
}

void CHttpHost::SetRunPosts(std::vector<std::pair<std::string, std::string>> posts) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_tabRunPosts = std::move(posts);
}

}  // namespace qz::httphost
