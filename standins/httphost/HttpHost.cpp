#include "standins/httphost/HttpHost.h"

#include <httplib.h>
#include <sys/random.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>

#include "platform/TextCodec.h"
#include "standins/httphost/ClientScripts.h"

namespace qz::httphost {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kPlain = "text/plain; charset=utf-8";
constexpr const char* kScript = "text/javascript; charset=utf-8";
constexpr const char* kSessionCookie = "qzsession";
// Requests one connection may carry before the server closes it.
constexpr size_t kRequestsPerConnection = 10000;

bool IsDecimal(const std::string& text) {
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

// The charset named by the address's last segment.
bool CharsetOfPath(const httplib::Request& request, ECharset& charset) {
  return request.matches.size() == 2 && CharsetFromName(request.matches[1].str(), charset);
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
bool DecodeFormText(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      if (i + 2 >= text.size()) return false;
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return true;
}

using CFields = std::multimap<std::string, std::string>;

// The fields of an URL-encoded form; false when a part is not well encoded.
bool ParseForm(std::string_view body, CFields& fields) {
  while (!body.empty()) {
    const size_t end = std::min(body.find('&'), body.size());
    const std::string_view part = body.substr(0, end);
    body.remove_prefix(std::min(end + 1, body.size()));
    if (part.empty()) continue;
    const size_t equals = std::min(part.find('='), part.size());
    std::string name;
    std::string value;
    if (!DecodeFormText(part.substr(0, equals), name)) return false;
    if (equals < part.size() && !DecodeFormText(part.substr(equals + 1), value)) return false;
    fields.emplace(std::move(name), std::move(value));
  }
  return true;
}

// The value of the session cookie (empty when none, or not a token this host makes).
std::string SessionToken(const httplib::Request& request) {
  const std::string cookies = request.get_header_value("Cookie");
  const std::string key = std::string(kSessionCookie) + "=";
  for (size_t at = 0; at < cookies.size();) {
    while (at < cookies.size() && (cookies[at] == ' ' || cookies[at] == ';')) ++at;
    const size_t end = std::min(cookies.find(';', at), cookies.size());
    if (cookies.compare(at, key.size(), key) == 0) {
      const std::string token = cookies.substr(at + key.size(), end - at - key.size());
      const bool wellFormed = token.size() == 32 && std::all_of(token.begin(), token.end(), [](char c) {
                                return HexDigit(c) >= 0 && !(c >= 'A' && c <= 'F');
                              });
      return wellFormed ? token : std::string();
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

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string RenderPage(const std::vector<CControlView>& controls, ECharset charset,
                       const std::vector<std::pair<std::string, std::string>>* run) {
  const std::string name = CharsetName(charset);
  const std::string other = CharsetName(charset == ECharset::kUtf8 ? ECharset::kLatin1 : ECharset::kUtf8);
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>qz240: the request road</title>\n"
      "<style>body{font-family:sans-serif;margin:2em}td,th{border:1px solid #ccc;padding:.3em .6em;"
      "text-align:left}table{border-collapse:collapse}.qz-prop{white-space:pre-wrap;font-family:monospace}"
      "</style></head>\n<body data-ajax=\"/ajax/" +
      name + "\" data-charset=\"" + name + "\">\n<h1>PAGE_Demonstration</h1>\n<p>The module answers this page in <b>" +
      name + "</b> (<a href=\"/page/" + other + "\">the same page answered in " + other +
      "</a>). Post a value to a control: the module's AJAX answer shows what it changed.</p>\n"
      "<table id=\"qz-controls\">\n<tr><th>control</th><th>kind</th><th>shown value (property)</th>"
      "<th>other properties answered</th><th>post a value</th></tr>\n";
  for (const CControlView& control : controls) {
    const std::string alias = HtmlEscape(control.sAlias);
    html += "<tr class=\"qz-control\" data-alias=\"" + alias + "\"><td>" + alias + "</td><td>" +
            HtmlEscape(control.sKind) + " (" + std::to_string(control.nType) +
            ")</td><td><span class=\"qz-prop\" data-prop=\"" + std::to_string(control.nShown) + "\">" +
            HtmlEscape(control.sShown) +
            "</span></td><td class=\"qz-props\"></td><td><form class=\"qz-post\" data-alias=\"" + alias +
            "\"><input name=\"value\" size=\"24\"> <button>post</button></form></td></tr>\n";
  }
  html += "</table>\n<p id=\"qz-status\">ready</p>\n";
  if (run) {
    html += "<ol id=\"qz-run\" hidden>\n";
    for (const auto& [alias, value] : *run) {
      html += "<li data-alias=\"" + HtmlEscape(alias) + "\" data-value=\"" + HtmlEscape(value) + "\"></li>\n";
    }
    html += "</ol>\n";
  }
  html += "<script src=\"/qzclient.js\"></script>\n";
  if (run) html += "<script src=\"/qzrun.js\"></script>\n";
  html += "</body></html>\n";
  return html;
}

void ConfigureServer(httplib::Server& server, const CHostLimits& limits) {
  const size_t connections = limits.nMaxConnections;
  server.new_task_queue = [connections] { return new CConnectionPool(connections); };
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_read_timeout(limits.nIdleSeconds, 0);
  server.set_write_timeout(limits.nIdleSeconds, 0);
  server.set_keep_alive_timeout(limits.nIdleSeconds);
  server.set_keep_alive_max_count(kRequestsPerConnection);
  server.set_tcp_nodelay(true);
}

CHttpHost::CHttpHost(CPageModule& module, const CHostLimits& limits)
    : m_module(module), m_limits(limits), m_pServer(std::make_unique<httplib::Server>()) {
  Route();
}

CHttpHost::~CHttpHost() { Stop(); }

size_t CHttpHost::SessionCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_sessions.size();
}

std::shared_ptr<CPageSession> CHttpHost::Session(const httplib::Request& request, ECharset charset,
                                                 std::string& token, bool& made) {
  token = SessionToken(request);
  made = false;
  std::shared_ptr<CPageSession> closed;  // let go outside the lock
  std::lock_guard<std::mutex> guard(m_lock);
  if (!token.empty()) {
    const auto found = m_sessions.find(token + "/" + CharsetName(charset));
    if (found != m_sessions.end()) {
      found->second.nLastUse = ++m_nUses;
      return found->second.pSession;
    }
  } else {
    token = NewToken();
  }
  if (m_sessions.size() >= std::max<size_t>(m_limits.nMaxSessions, 1)) {
    auto oldest = std::min_element(m_sessions.begin(), m_sessions.end(), [](const auto& a, const auto& b) {
      return a.second.nLastUse < b.second.nLastUse;
    });
    closed = std::move(oldest->second.pSession);
    m_sessions.erase(oldest);
  }
  made = true;
  CSessionEntry& entry = m_sessions[token + "/" + CharsetName(charset)];
  entry.pSession = std::make_shared<CPageSession>(m_module, charset);
  entry.nLastUse = ++m_nUses;
  return entry.pSession;
}

void CHttpHost::Route() {
  httplib::Server& server = *m_pServer;
  ConfigureServer(server, m_limits);

  server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    // A Content-Length the server would read leniently ("12abc", "-1", two of them)
    // is refused before the body is looked at.
    const size_t lengths = request.get_header_value_count("Content-Length");
    if (lengths > 1 || (lengths == 1 && !IsDecimal(request.get_header_value("Content-Length")))) {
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
      ECharset charset;
      if (!CharsetOfPath(request, charset)) return Refuse(response, 404, "No such page.");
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
  server.Get("/run/([a-z0-9-]+)", page(true));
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
    if (request.is_multipart_form_data()) {
      std::string* into = nullptr;
      std::string ignored;
      read = reader(
          [&](const httplib::MultipartFormData& part) {
            if (part.name == "Filedata" && !part.filename.empty()) {
              files.push_back({part.filename, {}});
              into = &files.back().sBytes;
            } else if (part.filename.empty()) {
              into = &fields.emplace(part.name, std::string())->second;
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
      std::string body;
      read = reader([&](const char* data, size_t size) {
        received += size;
        if (received <= kMaxBodyBytes) body.append(data, size);
        return received <= kMaxBodyBytes;
      });
      wellFormed = ParseForm(body, fields);
    }
    // The server refuses a body announced over the limit before reading it (413).
    if (received > kMaxBodyBytes || response.status == 413) {
      return Refuse(response, 413, "The body is over the limit of 64 KB.");
    }
    if (!read) return Refuse(response, 400, "Bad request: the body could not be read.");
    if (!wellFormed) return Refuse(response, 400, "Bad request: the form is not well encoded.");
    // One alias with its value (or its files), a JSON state, or both; each field at most once.
    for (const char* field : {"alias", "value", "json"}) {
      if (fields.count(field) > 1) return Refuse(response, 400, "Bad request: a field is given twice.");
    }
    const bool alias = fields.count("alias") == 1;
    const bool value = fields.count("value") == 1 || !files.empty();
    if (alias != value || (!alias && fields.count("json") == 0) || (!files.empty() && fields.count("value"))) {
      return Refuse(response, 400, "Bad request: a post gives an alias with its value, or a JSON state.");
    }
    CPostedRequest& posted = served.oRequest;
    auto field = [&](const char* name) {
      const auto found = fields.find(name);
      return found == fields.end() ? std::string() : found->second;
    };
    posted.sAlias = field("alias");
    posted.sValue = field("value");
    posted.sJson = field("json");
    for (const std::string* text : {&posted.sAlias, &posted.sValue, &posted.sJson}) {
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
      response.set_content(answer.sBody, answer.sContentType.c_str());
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
  std::map<std::string, CSessionEntry> sessions;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    sessions.swap(m_sessions);
  }
}

void CHttpHost::SetRunPosts(std::vector<std::pair<std::string, std::string>> posts) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_tabRunPosts = std::move(posts);
}

}  // namespace qz::httphost
