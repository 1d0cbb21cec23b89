#include "standins/httphost/HttpHost.h"

#include <arpa/inet.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <microhttpd.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/TextCodec.h"
#include "standins/httphost/ClientScripts.h"
#include "standins/httphost/HeldConnections.h"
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
// The longest address the host reads (its path and query).
constexpr size_t kMaxAddressBytes = 8192;

bool IsDecimal(std::string_view text) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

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
enum EPostField {
  kFieldAlias,
  kFieldValue,
  kFieldJson,
  kFieldWindow,
  kFieldSearch,
  kFieldSelect,
  kFieldEvent,
  kFieldParam,
  kPostFields
};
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
std::string_view SessionToken(std::string_view cookies) {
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

}  // namespace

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
  } kFields[] = {{NID_countryName, "C"},
                 {NID_stateOrProvinceName, "ST"},
                 {NID_localityName, "L"},
                 {NID_organizationName, "O"},
                 {NID_organizationalUnitName, "OU"},
                 {NID_commonName, "CN"},
                 {NID_title, "T"},
                 {NID_initials, "I"},
                 {NID_givenName, "G"},
                 {NID_surname, "S"},
                 {NID_description, "D"},
                 {NID_userId, "UID"},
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
CServerVariableBlock RequestServerVariables(const CRequestHead& request) {
  CServerVariableBlock variables;
  variables.Reserve(512, 16);  // a usual request's variables fit
  char port[16];
  const auto written = std::to_chars(port, port + sizeof port, request.nRemotePort);
  variables.Add("REMOTE_ADDR", request.sRemoteAddress);
  variables.Add("REMOTE_PORT", std::string_view(port, size_t(written.ptr - port)));
  variables.Add("REQUEST_METHOD", request.sMethod);
  // A header's variable: HTTP_ and its name upper-cased, '-' made '_' (the content's type
  // and length without the prefix); a name with any other character has none.
  char buffer[128] = {'H', 'T', 'T', 'P', '_'};
  std::string longName;
  for (const auto& [key, value] : request.tabHeaders) {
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
  if (!request.bTls) return variables;
  variables.Add("HTTPS", "on");
  const auto* der = reinterpret_cast<const unsigned char*>(request.sClientCertificate.data());
  X509* certificate =
      request.sClientCertificate.empty() ? nullptr : d2i_X509(nullptr, &der, long(request.sClientCertificate.size()));
  if (!certificate) {
    variables.Add("SSL_CLIENT_VERIFY", "NONE");
    return variables;
  }
  variables.Add("SSL_CLIENT_VERIFY",
                request.sVerifyFailure.empty() ? std::string("SUCCESS") : "FAILED:" + request.sVerifyFailure);
  variables.Add("SSL_CLIENT_M_SERIAL", SerialText(certificate));
  variables.Add("SSL_CLIENT_S_DN", NameText(X509_get_subject_name(certificate)));
  variables.Add("SSL_CLIENT_I_DN", NameText(X509_get_issuer_name(certificate)));
  NameFields(X509_get_subject_name(certificate), "SSL_CLIENT_S_DN_", variables);
  NameFields(X509_get_issuer_name(certificate), "SSL_CLIENT_I_DN_", variables);
  X509_free(certificate);
  return variables;
}

size_t CHttpHost::SessionCount() const {
  std::shared_lock<std::shared_mutex> guard(m_sessionLock);
  return m_sessions.size();
}

std::shared_ptr<CPageSession> CHttpHost::Session(std::string_view cookies, ECharset charset, std::string& token,
                                                 bool& made) {
  made = false;
  token.clear();
  // The session's key: its token and charset, "<token>/<charset>".
  auto keyOf = [charset](std::string_view named, char(&key)[64]) {
    const std::string_view name = CharsetName(charset);
    std::memcpy(key, named.data(), named.size());
    key[named.size()] = '/';
    std::memcpy(key + named.size() + 1, name.data(), name.size());
    return std::string_view(key, named.size() + 1 + name.size());
  };
  char buffer[64];
  std::string_view key;
  if (const std::string_view given = SessionToken(cookies); !given.empty()) {
    key = keyOf(given, buffer);
    std::shared_lock<std::shared_mutex> guard(m_sessionLock);
    const auto found = m_sessions.find(key);
    if (found != m_sessions.end()) {
      found->second.pLastUse->store(++m_nUses, std::memory_order_relaxed);
      return found->second.pSession;
    }
    // A token this host gave names the visitor's page in the other charset too; a token
    // it does not know (made up, or of a session closed since) is never taken: the new
    // session gets a token of its own.
    const auto same = m_sessions.lower_bound(given);
    if (same != m_sessions.end() && same->first.size() > given.size() && same->first.starts_with(given) &&
        same->first[given.size()] == '/') {
      token.assign(given);
    }
  }
  if (token.empty()) {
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

unsigned ServerFlags(const CHostLimits&, bool tls) {
  // Event threads (epoll), each reading and writing many connections; connections set
  // aside while their request is served elsewhere. Over plain HTTP, reads and writes are
  // tried before their readiness is polled (turbo). Not over TLS: there the server
  // releases a connection it closes before its handshake has ended only after it has
  // shut the connection's TLS session down, which its turbo mode skips (the connection's
  // descriptor would stay open, and its event thread would spin on it).
  return MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | (tls ? 0 : MHD_USE_TURBO);
}

std::vector<MHD_OptionItem> ServerOptions(const CHostLimits& limits) {
  // The server's own limits leave room for the connections that gave way to newcomers and
  // that the server has not closed yet (for an idle limit at most): as many as the host
  // holds in all, also beside one address's.
  const size_t held = std::max<size_t>(limits.nMaxHeld, 1);
  return {{MHD_OPTION_THREAD_POOL_SIZE, intptr_t(std::max<size_t>(limits.nEventThreads, 1)), nullptr},
          {MHD_OPTION_CONNECTION_TIMEOUT, intptr_t(std::max(limits.nIdleSeconds, 1)), nullptr},
          {MHD_OPTION_CONNECTION_LIMIT, intptr_t(2 * held), nullptr},
          {MHD_OPTION_PER_IP_CONNECTION_LIMIT, intptr_t(std::max<size_t>(limits.nMaxPerAddress, 1) + held), nullptr},
          {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(kMaxHeaderBytes), nullptr},
          {MHD_OPTION_END, 0, nullptr}};
}

int ListenOnLoopback(int port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (port < 0 || port > 65535 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, SOMAXCONN) != 0) {
    close(listener);
    return -1;
  }
  return listener;
}

namespace {

// A connection as the host watches it (the server's socket context): its socket, its
// entry among the held connections (HeldConnections.h), and what its event thread alone
// reads and writes.
struct CRequest;
struct CConnectionWatch {
  int nSocket = -1;
  CHeldConnections::CEntry* pHeld = nullptr;
  size_t nRequests = 0;        // answered
  bool bBegun = false;         // a request's header came
  size_t nTargetBytes = 0;     // the request target's (its path and query, as sent)
  CRequest* pSpare = nullptr;  // the context of its last request, for its next one
};

// The bytes of a connection's peer address (its family and address without the port):
// what the connections of one address share.
std::string PeerAddress(MHD_Connection* connection) {
  const MHD_ConnectionInfo* peer = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!peer || !peer->client_addr) return {};
  const sockaddr* address = peer->client_addr;
  std::string key(1, char(address->sa_family));
  if (address->sa_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
    key.append(reinterpret_cast<const char*>(&in), sizeof in);
  } else if (address->sa_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    key.append(reinterpret_cast<const char*>(&in6), sizeof in6);
  }
  return key;
}

// An answer as a route makes it.
struct CAnswer {
  int nStatus = 200;
  std::string sBody;
  std::string_view sStaticBody;  // a text that outlives the host (sent without a copy)
  const char* szType = kHtml;    // or sType when null
  std::string sType;
  std::string sToken;  // a new session's: the answer sets its cookie
  bool bNoStore = false;
  bool bClose = false;
};

void Refuse(CAnswer& answer, int status, std::string_view why) {
  answer.nStatus = status;
  answer.sBody.assign(why);
  answer.sBody += '\n';
  answer.szType = kPlain;
  // The rest of a refused request is not read: the connection ends with the answer.
  answer.bClose = true;
}

struct CRoute;

// A request being read or served (the server's request context).
struct CRequest {
  MHD_Connection* pConnection = nullptr;
  CConnectionWatch* pWatch = nullptr;
  const CRoute* pRoute = nullptr;
  std::string_view sMethod;  // the server's texts, kept while the request lasts
  std::string_view sPath;
  std::string_view sArgument;  // the address's last part (a charset or a file name)
  std::string_view sCookies;
  // The body: an URL-encoded form gathered whole, or a multipart form read part by part.
  std::string sBody;
  size_t nReceived = 0;
  MHD_PostProcessor* pParts = nullptr;
  bool bWellFormed = true;
  CFields oFields;
  std::vector<CPostedFile> tabFiles;
  std::string* pInto = nullptr;  // the multipart part being read
  std::string sIgnored;
  bool bWhole = false;     // the request came whole
  bool bAnswered = false;  // its answer is made
  bool bQueued = false;    // and handed to the server
  CAnswer oAnswer;

  ~CRequest() {
    if (pParts) MHD_destroy_post_processor(pParts);
  }

  // As made, for the connection's next request; a text that grew large lets its memory go
  // (an idle connection keeps little).
  void Reset() {
    if (pParts) MHD_destroy_post_processor(pParts);
    pParts = nullptr;
    pConnection = nullptr;
    pWatch = nullptr;
    pRoute = nullptr;
    sMethod = sPath = sArgument = sCookies = {};
    const auto empty = [](std::string& text) {
      if (text.capacity() > kKeptBytes) {
        std::string().swap(text);
      } else {
        text.clear();
      }
    };
    empty(sBody);
    nReceived = 0;
    bWellFormed = true;
    for (std::string& value : oFields.values) empty(value);
    oFields.counts = {};
    empty(oFields.other);
    tabFiles.clear();
    pInto = nullptr;
    empty(sIgnored);
    bWhole = bAnswered = bQueued = false;
    oAnswer = CAnswer();
  }
  static constexpr size_t kKeptBytes = 1024;
};

// The request context of a request refused before its body (whatever the server still
// hands over is left).
CRequest g_refused;

using ServeFunction = void (*)(CHttpHost& host, CRequest& request);
enum class EArgument { kNone, kCharset, kFileName };

// Where a route's work runs: on the event thread that read the request (a text the host
// has at hand; the module's answer to a post, bounded by the body's limit), or on a
// thread of the pool while the connection waits aside (a page's loading and drawing, a
// file; and a post when the host runs a page's code with it, which may wait on anything).
enum class EWork { kEventThread, kPool, kPoolForPageCode };

// A route: its method, its address (or the address's start, before an argument), and
// where its work runs.
struct CRoute {
  std::string_view sMethod;
  std::string_view sPath;
  EArgument eArgument;
  EWork eWork;
  ServeFunction pfnServe;
};

bool IsArgument(std::string_view text, EArgument kind) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [kind](char c) {
    const bool lower = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    return kind == EArgument::kCharset ? lower : lower || (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
  });
}

// The request's server variables' sources, read from the server's connection.
CRequestHead HeadOf(MHD_Connection* connection, std::string_view method) {
  CRequestHead head;
  head.sMethod = method;
  const MHD_ConnectionInfo* peer = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (peer && peer->client_addr) {
    char text[INET6_ADDRSTRLEN] = {};
    if (peer->client_addr->sa_family == AF_INET) {
      const auto* address = reinterpret_cast<const sockaddr_in*>(peer->client_addr);
      inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
      head.nRemotePort = ntohs(address->sin_port);
    } else if (peer->client_addr->sa_family == AF_INET6) {
      const auto* address = reinterpret_cast<const sockaddr_in6*>(peer->client_addr);
      inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
      head.nRemotePort = ntohs(address->sin6_port);
    }
    head.sRemoteAddress = text;
  }
  MHD_get_connection_values_n(
      connection, MHD_HEADER_KIND,
      [](void* into, MHD_ValueKind, const char* key, size_t keySize, const char* value, size_t valueSize) {
        static_cast<CRequestHead*>(into)->tabHeaders.emplace_back(std::string(key, keySize),
                                                                  std::string(value ? value : "", valueSize));
        return MHD_YES;
      },
      &head);
  const MHD_ConnectionInfo* tls = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_GNUTLS_SESSION);
  if (!tls || !tls->tls_session) return head;
  head.bTls = true;
  auto* session = static_cast<gnutls_session_t>(tls->tls_session);
  unsigned int count = 0;
  const gnutls_datum_t* chain = gnutls_certificate_get_peers(session, &count);
  if (!chain || count == 0) return head;
  head.sClientCertificate.assign(reinterpret_cast<const char*>(chain[0].data), chain[0].size);
  unsigned int status = 0;
  if (gnutls_certificate_verify_peers2(session, &status) != GNUTLS_E_SUCCESS) {
    head.sVerifyFailure = "unable to verify the certificate";
  } else if (status != 0) {
    gnutls_datum_t text{};
    if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0) == GNUTLS_E_SUCCESS) {
      head.sVerifyFailure.assign(reinterpret_cast<const char*>(text.data), text.size);
    }
    gnutls_free(text.data);
    if (head.sVerifyFailure.empty()) head.sVerifyFailure = "the certificate is not trusted";
  }
  return head;
}

// A PEM text written by OpenSSL.
template <typename Write>
std::string PemText(Write write) {
  BIO* bio = BIO_new(BIO_s_mem());
  std::string text;
  if (bio && write(bio)) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    if (size > 0) text.assign(data, size_t(size));
  }
  BIO_free(bio);
  return text;
}

}  // namespace

// The server side: the daemon and its callbacks, the connections held and their time, and
// the pool that runs the pages' work while their connections wait aside.
class CHttpHost::CServing {
 public:
  CServing(CHttpHost& host)
      : m_host(host),
        m_held(int64_t(std::max(host.m_limits.nIdleSeconds, 1) + std::max(host.m_limits.nRequestSeconds, 0)) * 1000,
               host.m_limits.nMaxHeld, host.m_limits.nMaxPerAddress) {}
  ~CServing() { Stop(); }

  // Serves the connections the socket accepts (-1: none but those ServeBytes adds).
  bool Start(int listenSocket) {
    unsigned flags = ServerFlags(m_host.m_limits, m_host.m_bTls);
    std::vector<MHD_OptionItem> options = ServerOptions(m_host.m_limits);
    options.pop_back();
    options.push_back({MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Notify), this});
    options.push_back({MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Completed), this});
    options.push_back({MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&Target), this});
    if (listenSocket >= 0) {
      options.push_back({MHD_OPTION_LISTEN_SOCKET, listenSocket, nullptr});
    } else {
      flags |= MHD_USE_NO_LISTEN_SOCKET;
    }
    if (m_host.m_bTls) {
      flags |= MHD_USE_TLS;
      options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, m_host.m_sKey.data()});
      options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, m_host.m_sCertificate.data()});
      options.push_back({MHD_OPTION_HTTPS_MEM_TRUST, 0, m_host.m_sAuthorities.data()});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    m_pDaemon =
        MHD_start_daemon(flags, 0, nullptr, nullptr, &Access, this, MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
    return m_pDaemon != nullptr;
  }

  // Serves what the pool holds, then closes every connection.
  void Stop() {
    {
      std::lock_guard<std::mutex> guard(m_poolLock);
      m_bStopping = true;
    }
    m_poolWake.notify_all();
    for (std::thread& worker : m_workers) worker.join();
    m_workers.clear();
    if (m_pDaemon) MHD_stop_daemon(m_pDaemon);
    m_pDaemon = nullptr;
  }

  MHD_Daemon* Daemon() const { return m_pDaemon; }

  // Whether the connection of that socket is open and waits for the rest of a request's
  // body.
  bool AwaitsBody(int socket) { return m_held.WaitsForABody(socket); }

 private:
  static CConnectionWatch* WatchOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<CConnectionWatch*>(info->socket_context) : nullptr;
  }

  // A connection opens (its wait starts; it may make one held longer give way) or closes.
  static void Notify(void* cls, MHD_Connection* connection, void** socketContext, MHD_ConnectionNotificationCode code) {
    CServing& self = *static_cast<CServing*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* watch = new CConnectionWatch;
      const MHD_ConnectionInfo* socket = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      watch->nSocket = socket ? socket->connect_fd : -1;
      watch->pHeld = self.m_held.Open(watch->nSocket, PeerAddress(connection));
      *socketContext = watch;
      // Over HTTPS a client certificate that one of the authorities signed is required
      // by the handshake itself.
      const MHD_ConnectionInfo* tls = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_GNUTLS_SESSION);
      if (tls && tls->tls_session) {
        auto* session = static_cast<gnutls_session_t>(tls->tls_session);
        gnutls_certificate_server_set_request(session, GNUTLS_CERT_REQUIRE);
        gnutls_session_set_verify_cert(session, nullptr, 0);
      }
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
      auto* watch = static_cast<CConnectionWatch*>(*socketContext);
      if (!watch) return;
      if (!watch->bBegun && !self.m_host.m_bTls) RefuseUnread(watch->nSocket);
      // Before its socket is closed: the host never touches a socket that is another
      // connection's by then.
      self.m_held.Close(watch->pHeld);
      delete watch->pSpare;
      delete watch;
      *socketContext = nullptr;
    }
  }

  // A 400 answer written on a connection the server is closing (it writes nothing more).
  static void SendRefusal(int socket, std::string_view why) {
    const std::string answer = "HTTP/1.1 400 Bad Request\r\nContent-Type: " + std::string(kPlain) +
                               "\r\nContent-Length: " + std::to_string(why.size() + 1) +
                               "\r\nConnection: close\r\n\r\n" + std::string(why) + "\n";
    (void)send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  // A connection closes before any request's header could be read, and the server ends
  // it without a word: when it sent anything, the client learns that it was not read.
  static void RefuseUnread(int socket) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_sent) + sizeof info.tcpi_bytes_sent || info.tcpi_bytes_received == 0 ||
        info.tcpi_bytes_sent != 0) {
      return;
    }
    SendRefusal(socket, "Bad request: the request could not be read.");
  }

  // A request ends: answered (the next one's time starts), or its connection closed.
  static void Completed(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode code) {
    CServing& self = *static_cast<CServing*>(cls);
    auto* request = static_cast<CRequest*>(*context);
    *context = nullptr;
    CConnectionWatch* watch = WatchOf(connection);
    if (code == MHD_REQUEST_TERMINATED_TIMEOUT_REACHED && request && request != &g_refused && !request->bWhole &&
        watch && !self.m_host.m_bTls) {
      // The request's header came, its body not in time: the client learns why its
      // connection ends (the server writes nothing more on it).
      SendRefusal(watch->nSocket, "Bad request: the request did not come whole in time.");
    }
    if (watch && code == MHD_REQUEST_TERMINATED_COMPLETED_OK) self.m_held.Answered(watch->pHeld);
    if (!request || request == &g_refused) return;
    if (watch && !watch->pSpare) {
      request->Reset();
      watch->pSpare = request;
    } else {
      delete request;
    }
  }

  // Every call for a request: its header (the first), pieces of its body, its end, and
  // after its work on the pool, its answer.
  static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                           const char* version, const char* data, size_t* size, void** context) {
    CServing& self = *static_cast<CServing*>(cls);
    auto* request = static_cast<CRequest*>(*context);
    if (!request) return self.Begin(connection, url, method, version, context);
    if (request == &g_refused || request->bQueued) {
      *size = 0;
      return MHD_YES;
    }
    if (request->bAnswered) return self.Queue(*request);
    if (*size > 0) {
      // A connection the host is ending is read again only when it sent more than a
      // request may hold: the server closes it.
      if (CHeldConnections::Ending(request->pWatch->pHeld)) return MHD_NO;
      Read(*request, data, *size);
      *size = 0;
      return MHD_YES;
    }
    request->bWhole = true;
    self.m_held.RequestWhole(request->pWatch->pHeld);
    if (request->nReceived > kMaxBodyBytes) {
      // A body in chunks over the limit, read to its end: the server answers only a
      // request that came whole (or was refused before its body).
      Refuse(request->oAnswer, 413, "The body is over the limit of 64 KB.");
      return self.Queue(*request);
    }
    if (request->pParts) {
      if (MHD_destroy_post_processor(request->pParts) != MHD_YES) request->bWellFormed = false;
      request->pParts = nullptr;
    }
    request->sCookies = Lookup(connection, "Cookie");
    const EWork work = request->pRoute->eWork;
    if (work == EWork::kEventThread || (work == EWork::kPoolForPageCode && !self.m_host.m_pageCode)) {
      self.Serve(*request);
      return self.Queue(*request);
    }
    MHD_suspend_connection(connection);
    if (!self.Enqueue(request)) {
      Refuse(request->oAnswer, 503, "The host is stopping.");
      request->bAnswered = true;
      MHD_resume_connection(connection);
    }
    return MHD_YES;
  }

  static std::string_view Lookup(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? std::string_view(value) : std::string_view();
  }

  // A request's target as it came (its path and query, before the server splits and
  // decodes them): its length, for the address's limit.
  static void* Target(void*, const char* uri, MHD_Connection* connection) {
    if (CConnectionWatch* watch = WatchOf(connection)) watch->nTargetBytes = uri ? std::strlen(uri) : 0;
    return nullptr;
  }

  // What a request's header says of its body's length: the Content-Length and
  // Transfer-Encoding fields (each counted, the first kept), and whether a field's name
  // holds white space (the server reads "Name : value" as the field "Name ").
  struct CFraming {
    size_t nLengths = 0;
    std::string_view sLength;
    size_t nCodings = 0;
    std::string_view sCoding;
    bool bSpacedName = false;
  };
  static CFraming FramingOf(MHD_Connection* connection) {
    CFraming framing;
    MHD_get_connection_values_n(
        connection, MHD_HEADER_KIND,
        [](void* into, MHD_ValueKind, const char* key, size_t keySize, const char* value, size_t valueSize) {
          auto& found = *static_cast<CFraming*>(into);
          const std::string_view name(key, keySize);
          const std::string_view text(value ? value : "", value ? valueSize : 0);
          found.bSpacedName = found.bSpacedName || name.find_first_of(" \t") != std::string_view::npos;
          if (name.size() == 14 && strncasecmp(key, "Content-Length", 14) == 0 && found.nLengths++ == 0) {
            found.sLength = text;
          } else if (name.size() == 17 && strncasecmp(key, "Transfer-Encoding", 17) == 0 && found.nCodings++ == 0) {
            found.sCoding = text;
          }
          return MHD_YES;
        },
        &framing);
    return framing;
  }

  // A request's header has come: it is refused at once, or read on.
  MHD_Result Begin(MHD_Connection* connection, const char* url, const char* method, const char* version,
                   void** context) {
    CConnectionWatch* watch = WatchOf(connection);
    if (watch) watch->bBegun = true;
    CAnswer refusal;
    // A body whose length two readers could read differently is refused before it is
    // looked at, and its connection closed (a request smuggled behind it is never read):
    // a field name with white space before its colon, both a length and a transfer
    // coding, a coding other than chunked (the server would read the body to the
    // connection's end), a Content-Length the server would read leniently ("12abc", "-1",
    // two of them).
    const CFraming framing = FramingOf(connection);
    const std::string_view path(url);
    const size_t target = watch ? std::max(watch->nTargetBytes, path.size()) : path.size();
    const CRoute* route = nullptr;
    std::string_view argument;
    if (std::strcmp(version, MHD_HTTP_VERSION_1_1) != 0 && std::strcmp(version, MHD_HTTP_VERSION_1_0) != 0) {
      Refuse(refusal, 400, "Bad request: not an HTTP/1 request.");
    } else if (framing.bSpacedName) {
      Refuse(refusal, 400, "Bad request: white space before a header field's colon.");
    } else if (framing.nCodings > 0 && framing.nLengths > 0) {
      Refuse(refusal, 400, "Bad request: both a Content-Length and a Transfer-Encoding.");
    } else if (framing.nCodings > 1 || (framing.nCodings == 1 && strcasecmp(framing.sCoding.data(), "chunked") != 0)) {
      Refuse(refusal, 400, "Bad request: a transfer coding other than chunked.");
    } else if (framing.nLengths > 1 || (framing.nLengths == 1 && !IsDecimal(framing.sLength))) {
      Refuse(refusal, 400, "Bad request: the Content-Length is no decimal number.");
    } else if (target > kMaxAddressBytes) {
      Refuse(refusal, 414, "The address is over the limit.");
    } else if (!(route = Match(method, path, argument))) {
      Refuse(refusal, 404, "No such page.");
    } else if (framing.nLengths == 1 && std::strtoull(framing.sLength.data(), nullptr, 10) > kMaxBodyBytes) {
      // Refused before it is read.
      Refuse(refusal, 413, "The body is over the limit of 64 KB.");
    }
    if (!route || refusal.nStatus != 200) {
      if (watch) m_held.RequestWhole(watch->pHeld);
      *context = &g_refused;
      return Queue(connection, watch, refusal);
    }
    const bool body = framing.nCodings == 1 ||
                      (framing.nLengths == 1 && framing.sLength.find_first_not_of('0') != std::string_view::npos);
    if (watch && body) CHeldConnections::HeaderCame(watch->pHeld);
    CRequest* request = watch && watch->pSpare ? std::exchange(watch->pSpare, nullptr) : new CRequest;
    *context = request;
    request->pConnection = connection;
    request->pWatch = watch;
    request->pRoute = route;
    request->sMethod = method;
    request->sPath = path;
    request->sArgument = argument;
    if (route->sMethod == MHD_HTTP_METHOD_POST) {
      if (Lookup(connection, "Content-Type").rfind("multipart/form-data", 0) == 0) {
        request->pParts = MHD_create_post_processor(connection, 4096, &Part, request);
        if (!request->pParts) request->bWellFormed = false;
      } else if (framing.nLengths == 1) {
        request->sBody.reserve(std::strtoull(framing.sLength.data(), nullptr, 10));
      }
    }
    return MHD_YES;
  }

  static const CRoute* Match(std::string_view method, std::string_view path, std::string_view& argument);

  // A piece of the body (past the limit, in chunks, dropped).
  static void Read(CRequest& request, const char* data, size_t size) {
    request.nReceived += size;
    if (request.nReceived > kMaxBodyBytes) {
      return;
    } else if (request.pParts) {
      if (MHD_post_process(request.pParts, data, size) != MHD_YES) request.bWellFormed = false;
    } else if (request.pRoute->sMethod == MHD_HTTP_METHOD_POST) {
      request.sBody.append(data, size);
    }
  }

  // A piece of a multipart form's part: a part named "Filedata" with a file name is a
  // file of the upload, one without a file name a field; any other file is refused.
  static MHD_Result Part(void* cls, MHD_ValueKind, const char* key, const char* fileName, const char*, const char*,
                         const char* data, uint64_t offset, size_t size) {
    CRequest& request = *static_cast<CRequest*>(cls);
    if (offset == 0 || !request.pInto) {
      const bool named = fileName && *fileName;
      if (!key) key = "";  // a part without a name
      if (named && std::strcmp(key, "Filedata") == 0) {
        request.tabFiles.push_back({fileName, {}});
        request.pInto = &request.tabFiles.back().sBytes;
      } else if (!named) {
        request.pInto = request.oFields.Slot(key);
      } else {
        request.bWellFormed = false;
        request.pInto = &request.sIgnored;
      }
    }
    if (size > 0) request.pInto->append(data, size);
    return MHD_YES;
  }

  // The route's work, on the thread that runs it.
  void Serve(CRequest& request) {
    try {
      request.pRoute->pfnServe(m_host, request);
    } catch (...) {
      request.oAnswer = CAnswer();
      Refuse(request.oAnswer, 500, "The host failed to serve the request.");
    }
    request.bAnswered = true;
  }

  // A request's answer is sent from its own body: the request lasts until the server
  // has written it or closed the connection (Completed).
  MHD_Result Queue(CRequest& request) {
    request.bQueued = true;
    if (request.oAnswer.sStaticBody.empty()) request.oAnswer.sStaticBody = request.oAnswer.sBody;
    return Queue(request.pConnection, request.pWatch, request.oAnswer);
  }

  // A body in `sStaticBody` is sent as it is (it outlives the answer's sending), one in
  // `sBody` copied.
  MHD_Result Queue(MHD_Connection* connection, CConnectionWatch* watch, CAnswer& answer) {
    MHD_Response* response =
        answer.sStaticBody.empty()
            ? MHD_create_response_from_buffer(answer.sBody.size(), answer.sBody.data(), MHD_RESPMEM_MUST_COPY)
            : MHD_create_response_from_buffer(answer.sStaticBody.size(), const_cast<char*>(answer.sStaticBody.data()),
                                              MHD_RESPMEM_PERSISTENT);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                            answer.szType ? answer.szType : answer.sType.c_str());
    if (!answer.sToken.empty()) {
      // Over HTTPS the browser never sends the cookie over plain HTTP.
      const std::string cookie = std::string(kSessionCookie) + "=" + answer.sToken +
                                 "; Path=/; HttpOnly; SameSite=Strict" + (m_host.m_bTls ? "; Secure" : "");
      MHD_add_response_header(response, MHD_HTTP_HEADER_SET_COOKIE, cookie.c_str());
    }
    if (answer.bNoStore) MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (answer.bClose || (watch && ++watch->nRequests >= kRequestsPerConnection)) {
      MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    }
    const MHD_Result queued = MHD_queue_response(connection, unsigned(answer.nStatus), response);
    MHD_destroy_response(response);
    return queued;
  }

  // The pool: a thread is made when every thread is busy, up to the bound; threads stay
  // for the next request. False once the host stops.
  bool Enqueue(CRequest* request) {
    {
      std::lock_guard<std::mutex> guard(m_poolLock);
      if (m_bStopping) return false;
      m_jobs.push_back(request);
      if (m_nIdle < m_jobs.size() && m_workers.size() < std::max<size_t>(m_host.m_limits.nMaxConnections, 1)) {
        m_workers.emplace_back([this] { Work(); });
      }
    }
    m_poolWake.notify_one();
    return true;
  }

  void Work() {
    for (;;) {
      CRequest* request = nullptr;
      {
        std::unique_lock<std::mutex> guard(m_poolLock);
        ++m_nIdle;
        m_poolWake.wait(guard, [&] { return m_bStopping || !m_jobs.empty(); });
        --m_nIdle;
        if (m_jobs.empty()) return;
        request = m_jobs.front();
        m_jobs.pop_front();
      }
      Serve(*request);
      MHD_resume_connection(request->pConnection);
    }
  }

  CHttpHost& m_host;
  // Outlives the server (which tells it of every connection's close as it stops).
  CHeldConnections m_held;
  MHD_Daemon* m_pDaemon = nullptr;
  std::mutex m_poolLock;
  std::condition_variable m_poolWake;
  std::deque<CRequest*> m_jobs;
  std::vector<std::thread> m_workers;
  size_t m_nIdle = 0;
  bool m_bStopping = false;
};

// The routes' work.
struct CHttpHost::CRoutes {
  static bool CharsetOf(CRequest& request, ECharset& charset) {
    if (CharsetFromName(request.sArgument, charset)) return true;
    Refuse(request.oAnswer, 404, "No such page.");
    return false;
  }
  static std::string Parameter(CRequest& request, const char* name) {
    const char* value = MHD_lookup_connection_value(request.pConnection, MHD_GET_ARGUMENT_KIND, name);
    return value ? value : "";
  }

  static void Index(CHttpHost&, CRequest& request) {
    request.oAnswer.sStaticBody =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>qz240: the demonstration "
        "page</title></head><body>\n"
        "<h1>qz240: the demonstration page, a small shop with every kind of control</h1>\n<ul>\n"
        "<li><a href=\"/page/utf-8\">the demonstration page, answered in UTF-8</a></li>\n"
        "<li><a href=\"/page/iso-8859-1\">the demonstration page, answered in ISO-8859-1</a></li>\n"
        "</ul></body></html>\n";
  }
  static void ClientScript(CHttpHost&, CRequest& request) {
    request.oAnswer.sStaticBody = kClientScript;
    request.oAnswer.szType = kScript;
  }
  static void RunScript(CHttpHost&, CRequest& request) {
    request.oAnswer.sStaticBody = kRunScript;
    request.oAnswer.szType = kScript;
  }

  static void Page(CHttpHost& host, CRequest& request, bool run) {
    ECharset charset = ECharset::kUtf8;  // "/page": the page's own address, in UTF-8
    if (request.pRoute->eArgument != EArgument::kNone && !CharsetOf(request, charset)) return;
    bool made = false;
    const std::shared_ptr<CPageSession> session = host.Session(request.sCookies, charset, request.oAnswer.sToken, made);
    if (!made) request.oAnswer.sToken.clear();
    const std::vector<CControlView> controls = session->LoadPage();
    if (controls.empty()) {
      request.oAnswer.sToken.clear();
      return Refuse(request.oAnswer, 503, "The page could not be loaded: " + host.m_module.Error());
    }
    std::lock_guard<std::mutex> guard(host.m_lock);
    request.oAnswer.sBody = RenderPage(controls, charset, run ? &host.m_tabRunPosts : nullptr);
  }
  static void Page(CHttpHost& host, CRequest& request) { Page(host, request, false); }
  static void RunPage(CHttpHost& host, CRequest& request) { Page(host, request, true); }

  // A part of a control of the visitor's open page as the module holds it now, found by
  // its alias and look: the page's client shows it again after a post.
  static void ControlPart(CHttpHost& host, CRequest& request, std::optional<ELook> look,
                          std::string (*write)(const CControlView&), std::string_view refusal) {
    ECharset charset;
    if (!CharsetOf(request, charset)) return;
    const std::string alias = Parameter(request, "alias");
    bool made = false;
    const std::shared_ptr<CPageSession> session = host.Session(request.sCookies, charset, request.oAnswer.sToken, made);
    if (!made) request.oAnswer.sToken.clear();
    for (const CControlView& control : session->Controls()) {
      if (control.sAlias == alias && (!look || control.eLook == *look)) {
        request.oAnswer.sBody = write(control);
        return;
      }
    }
    Refuse(request.oAnswer, 404, std::string(refusal) + alias + ".");
  }
  // A table's rows (after a tree's nodes were folded or unfolded).
  static void Rows(CHttpHost& host, CRequest& request) {
    ControlPart(host, request, ELook::kTable, TableRows, "No table of the page is named ");
  }
  // A dashboard's widgets (after each arrangement the page posted).
  static void Widgets(CHttpHost& host, CRequest& request) {
    ControlPart(host, request, ELook::kDashboard, DashboardWidgets, "No dashboard of the page is named ");
  }
  // A control's element as the module's state gives it (after a post that changed it).
  static void Element(CHttpHost& host, CRequest& request) {
    ControlPart(host, request, std::nullopt, ElementHtml, "No control of the page is named ");
  }

  // The picture the module draws for a control of the visitor's open page.
  static void Picture(CHttpHost& host, CRequest& request) {
    ECharset charset;
    if (!CharsetOf(request, charset)) return;
    bool made = false;
    const std::shared_ptr<CPageSession> session = host.Session(request.sCookies, charset, request.oAnswer.sToken, made);
    if (!made) request.oAnswer.sToken.clear();
    std::string png = session->Picture(Parameter(request, "alias"));
    if (png.empty()) {
      return Refuse(request.oAnswer, 404, "The module draws no picture for that control.");
    }
    request.oAnswer.bNoStore = true;
    request.oAnswer.sBody = std::move(png);
    request.oAnswer.szType = "image/png";
  }

  // The site folder's files (SiteFiles.h).
  static void SiteFile(CHttpHost&, CRequest& request) {
    std::string type;
    if (!ReadSiteFile(SiteFolder(), request.sPath, request.oAnswer.sBody, type)) {
      return Refuse(request.oAnswer, 404, "No such file.");
    }
    request.oAnswer.sType = std::move(type);
    request.oAnswer.szType = nullptr;
  }

  static void Post(CHttpHost& host, CRequest& request);

  static const CRoute kTable[];
};

// Every address the host serves.
const CRoute CHttpHost::CRoutes::kTable[] = {
    {MHD_HTTP_METHOD_GET, "/", EArgument::kNone, EWork::kEventThread, &CRoutes::Index},
    {MHD_HTTP_METHOD_GET, "/qzclient.js", EArgument::kNone, EWork::kEventThread, &CRoutes::ClientScript},
    {MHD_HTTP_METHOD_GET, "/qzrun.js", EArgument::kNone, EWork::kEventThread, &CRoutes::RunScript},
    {MHD_HTTP_METHOD_GET, "/page", EArgument::kNone, EWork::kPool, &CRoutes::Page},
    {MHD_HTTP_METHOD_GET, "/page/", EArgument::kCharset, EWork::kPool, &CRoutes::Page},
    {MHD_HTTP_METHOD_GET, "/run/", EArgument::kCharset, EWork::kPool, &CRoutes::RunPage},
    {MHD_HTTP_METHOD_GET, "/rows/", EArgument::kCharset, EWork::kPool, &CRoutes::Rows},
    {MHD_HTTP_METHOD_GET, "/widgets/", EArgument::kCharset, EWork::kPool, &CRoutes::Widgets},
    {MHD_HTTP_METHOD_GET, "/element/", EArgument::kCharset, EWork::kPool, &CRoutes::Element},
    {MHD_HTTP_METHOD_GET, "/picture/", EArgument::kCharset, EWork::kPool, &CRoutes::Picture},
    {MHD_HTTP_METHOD_GET, "/site/", EArgument::kFileName, EWork::kPool, &CRoutes::SiteFile},
    {MHD_HTTP_METHOD_GET, "/res/", EArgument::kFileName, EWork::kPool, &CRoutes::SiteFile},
    {MHD_HTTP_METHOD_POST, "/ajax/", EArgument::kCharset, EWork::kPoolForPageCode, &CRoutes::Post},
};

const CRoute* CHttpHost::CServing::Match(std::string_view method, std::string_view path, std::string_view& argument) {
  // A HEAD request is served as a GET (the server leaves the body out).
  if (method == MHD_HTTP_METHOD_HEAD) method = MHD_HTTP_METHOD_GET;
  for (const CRoute& route : CRoutes::kTable) {
    if (method != route.sMethod) continue;
    if (route.eArgument == EArgument::kNone) {
      if (path == route.sPath) return &route;
    } else if (path.starts_with(route.sPath) && IsArgument(path.substr(route.sPath.size()), route.eArgument)) {
      argument = path.substr(route.sPath.size());
      return &route;
    }
  }
  return nullptr;
}

// A posted value, JSON state, window request or upload: the module's answer.
void CHttpHost::CRoutes::Post(CHttpHost& host, CRequest& request) {
  CAnswer& answer = request.oAnswer;
  ECharset charset;
  if (!CharsetOf(request, charset)) return;
  CFields& fields = request.oFields;
  CServedPost served;
  served.eCharset = charset;
  std::vector<CPostedFile>& files = served.oRequest.tabFiles;
  files = std::move(request.tabFiles);
  bool wellFormed = request.bWellFormed;
  if (wellFormed && files.empty() && request.sBody.size() == request.nReceived) {
    wellFormed = ParseForm(request.sBody, fields);
  }
  if (!wellFormed) return Refuse(answer, 400, "Bad request: the form is not well encoded.");
  // One alias with its value (or its files, or a window of its rows), a JSON state, or
  // both; each field at most once.
  const std::array<size_t, kPostFields>& counts = fields.counts;
  for (const size_t count : counts) {
    if (count > 1) return Refuse(answer, 400, "Bad request: a field is given twice.");
  }
  const bool alias = counts[kFieldAlias] == 1;
  const int what =
      static_cast<int>(counts[kFieldValue]) + static_cast<int>(!files.empty()) + static_cast<int>(counts[kFieldWindow]);
  if ((alias ? what != 1 : what != 0) || (!alias && counts[kFieldJson] == 0) ||
      (counts[kFieldSearch] && !counts[kFieldWindow]) || (counts[kFieldSelect] && !counts[kFieldValue]) ||
      (counts[kFieldEvent] && !counts[kFieldValue]) || (counts[kFieldParam] && !counts[kFieldEvent])) {
    return Refuse(answer, 400, "Bad request: a post gives an alias with its value, or a JSON state.");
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
    if (event.empty() || event.size() > 4 || event.find_first_not_of("0123456789") != std::string::npos) {
      return Refuse(answer, 400, "Bad request: an event is a number of one to four digits.");
    }
    posted.nEvent = std::stoi(event);
  }
  if (counts[kFieldWindow]) {
    posted.bWindow = true;
    if (!ParseWindow(fields.Take(kFieldWindow), posted.oWindow)) {
      return Refuse(answer, 400, "Bad request: a window is four numbers: start, count, column, operation.");
    }
    posted.oWindow.sSearch = fields.Take(kFieldSearch);
  }
  for (const std::string* text :
       {&posted.sAlias, &posted.sValue, &posted.sJson, &posted.oWindow.sSearch, &posted.sSelect, &posted.sParameter}) {
    if (std::memchr(text->data(), 0, text->size()) || !platform::IsValidUtf8(text->data(), text->size())) {
      return Refuse(answer, 400, "Bad request: a posted text is no UTF-8 text or holds a NUL.");
    }
  }
  for (const CPostedFile& file : files) {
    if (!platform::IsValidUtf8(file.sClientName.data(), file.sClientName.size()) ||
        std::memchr(file.sClientName.data(), 0, file.sClientName.size())) {
      return Refuse(answer, 400, "Bad request: a file name is no UTF-8 text or holds a NUL.");
    }
  }
  if (alias && posted.sAlias.empty()) return Refuse(answer, 400, "Bad request: the alias is empty.");
  bool made = false;
  const std::shared_ptr<CPageSession> session = host.Session(request.sCookies, charset, answer.sToken, made);
  if (!made) answer.sToken.clear();
  // The server variables are made only for a page that asks for one.
  posted.fnServerVariables = [&request](CServerVariableBlock& variables) {
    variables = RequestServerVariables(HeadOf(request.pConnection, request.sMethod));
  };
  posted.fnPageCode = host.m_pageCode;
  served.oResult = session->Post(posted);
  CPostResult& result = served.oResult;
  if (result.nHostStatus != 0) {
    answer.nStatus = result.nHostStatus;
    answer.sBody = result.sHostText + "\n";
    answer.szType = kPlain;
  } else if (result.tabAnswers.empty()) {
    answer.nStatus = 500;
    answer.sBody = "The module sent no answer.\n";
    answer.szType = kPlain;
  } else {
    // The module's answer, byte for byte, with its content type (copied when the
    // observer is to see it too).
    CModuleAnswer& module = result.tabAnswers.front();
    answer.nStatus = module.nStatus > 0 ? module.nStatus : 200;
    answer.szType = nullptr;
    if (host.m_observer) {
      answer.sBody = module.sBody;
      answer.sType = module.sContentType;
    } else {
      answer.sBody = std::move(module.sBody);
      answer.sType = std::move(module.sContentType);
    }
  }
  if (host.m_observer) host.m_observer(served);
}

namespace {

// A peer may close its connection at any time: a write to it then fails instead of ending
// the process (the host's writes, over TLS too, and those of the clients beside it).
void IgnoreBrokenPipes() {
  static const bool ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

}  // namespace

CHttpHost::CHttpHost(CPageModule& module, const CHostLimits& limits) : m_module(module), m_limits(limits) {
  IgnoreBrokenPipes();
}

CHttpHost::CHttpHost(CPageModule& module, const CHostTls& tls, const CHostLimits& limits)
    : m_module(module), m_limits(limits), m_bTls(true) {
  IgnoreBrokenPipes();
  m_sCertificate = PemText([&](BIO* bio) { return PEM_write_bio_X509(bio, tls.pCertificate) == 1; });
  m_sKey = PemText(
      [&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, tls.pKey, nullptr, nullptr, 0, nullptr, nullptr) == 1; });
  if (tls.pClientAuthorities) {
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(tls.pClientAuthorities);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
      if (X509* authority = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i))) {
        m_sAuthorities += PemText([&](BIO* bio) { return PEM_write_bio_X509(bio, authority) == 1; });
      }
    }
    X509_STORE_free(tls.pClientAuthorities);
  }
}

CHttpHost::~CHttpHost() {
  Stop();
  OPENSSL_cleanse(m_sKey.data(), m_sKey.size());
}

bool CHttpHost::StartServing(int listenSocket) {
  auto serving = std::make_unique<CServing>(*this);
  if (!serving->Start(listenSocket)) return false;
  m_pServing = std::move(serving);
  return true;
}

bool CHttpHost::Start(int port) {
  if (m_pServing && m_nPort != 0) return false;
  if (m_pServing) {
    // The server ServeBytes started, without a listening socket.
    m_pServing->Stop();
    m_pServing.reset();
  }
  const int listener = ListenOnLoopback(port);
  if (listener < 0) return false;
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &size);
  if (!StartServing(listener)) {
    close(listener);
    return false;
  }
  m_nPort = ntohs(bound.sin_port);
  return true;
}

void CHttpHost::Stop() {
  if (m_pServing) m_pServing->Stop();
  m_pServing.reset();
  std::map<std::string, CSessionEntry, std::less<>> sessions;
  {
    std::unique_lock<std::shared_mutex> guard(m_sessionLock);
    sessions.swap(m_sessions);
  }
}

std::string CHttpHost::ServeBytes(std::string_view bytes) {
  if (!m_pServing && !StartServing(-1)) return {};
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return {};
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(40000);
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The server's end is the server's from now on, also when it refuses it.
  if (MHD_add_connection(m_pServing->Daemon(), ends[0], reinterpret_cast<sockaddr*>(&peer), sizeof peer) != MHD_YES) {
    close(ends[1]);
    return {};
  }
  // The bytes are written while the answers are read; their end is the client's end.
  // The server may not see that end while a request waits for the rest of its body: once
  // it has read every byte and such a request waits (twice in a row, 10 ms apart),
  // nothing else is to come. (A request whose header has not been read yet is always
  // answered or refused, also when the server is slow to read it.)
  std::string answers;
  size_t sent = 0;
  bool ended = false;
  int waiting = 0;
  for (int quiet = 0; quiet < 1000;) {
    if (sent == bytes.size() && !ended) {
      shutdown(ends[1], SHUT_WR);
      ended = true;
    }
    pollfd wait{ends[1], short(POLLIN | (ended ? 0 : POLLOUT)), 0};
    if (poll(&wait, 1, 10) == 0) {
      ++quiet;
      int unread = 0;
      waiting = ended && ioctl(ends[1], SIOCOUTQ, &unread) == 0 && unread == 0 && m_pServing->AwaitsBody(ends[0])
                    ? waiting + 1
                    : 0;
      if (waiting >= 2) break;
      continue;
    }
    quiet = 0;
    if (wait.revents & POLLOUT) {
      const ssize_t n = send(ends[1], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent += size_t(n);
      if (n < 0 && errno != EAGAIN) sent = bytes.size();
    }
    if (wait.revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[16384];
      const ssize_t n = recv(ends[1], buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        answers.append(buffer, size_t(n));
      } else if (n == 0 || errno != EAGAIN) {
        break;
      }
    }
  }
  close(ends[1]);
  return answers;
}

void CHttpHost::SetRunPosts(std::vector<std::pair<std::string, std::string>> posts) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_tabRunPosts = std::move(posts);
}

}  // namespace qz::httphost
