#include "standins/httphost/HttpHost.h"

#include <httplib.h>

#include <cstring>

#include "platform/TextCodec.h"
#include "standins/httphost/ClientScripts.h"

namespace qz::httphost {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kPlain = "text/plain; charset=utf-8";
constexpr const char* kScript = "text/javascript; charset=utf-8";
// A client that stops sending is dropped after this many seconds.
constexpr time_t kReadTimeoutSeconds = 5;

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

CHttpHost::CHttpHost(CPageSession& session) : m_session(session), m_pServer(std::make_unique<httplib::Server>()) {
  Route();
}

CHttpHost::~CHttpHost() { Stop(); }

void CHttpHost::Route() {
  httplib::Server& server = *m_pServer;
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_read_timeout(kReadTimeoutSeconds, 0);
  server.set_write_timeout(kReadTimeoutSeconds, 0);
  // One request per connection: a refused request never leaves bytes behind that the
  // server would read as the next request.
  server.set_keep_alive_max_count(1);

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
      const std::vector<CControlView> controls = m_session.LoadPage(charset);
      if (controls.empty()) return Refuse(response, 503, "The page could not be loaded: " + m_session.Error());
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

  server.Post("/ajax/([a-z0-9-]+)", [this](const httplib::Request& request, httplib::Response& response) {
    ECharset charset;
    if (!CharsetOfPath(request, charset)) return Refuse(response, 404, "No such page.");
    // One alias with its value, a JSON state, or both; each field at most once.
    for (const char* field : {"alias", "value", "json"}) {
      if (request.get_param_value_count(field) > 1)
        return Refuse(response, 400, "Bad request: a field is given twice.");
    }
    if (request.has_param("alias") != request.has_param("value") ||
        (!request.has_param("alias") && !request.has_param("json"))) {
      return Refuse(response, 400, "Bad request: a post gives an alias with its value, or a JSON state.");
    }
    const std::string alias = request.get_param_value("alias");
    const std::string value = request.get_param_value("value");
    const std::string json = request.get_param_value("json");
    for (const std::string* text : {&alias, &value, &json}) {
      if (std::memchr(text->data(), 0, text->size()) || !platform::IsValidUtf8(text->data(), text->size())) {
        return Refuse(response, 400, "Bad request: a posted text is no UTF-8 text or holds a NUL.");
      }
    }
    if (request.has_param("alias") && alias.empty()) return Refuse(response, 400, "Bad request: the alias is empty.");
    CServedPost served{charset, alias, value, m_session.Post(charset, alias, value, json)};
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
    std::lock_guard<std::mutex> guard(m_lock);
    m_tabServed.push_back(std::move(served));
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
  if (!m_thread.joinable()) return;
  m_pServer->stop();
  m_thread.join();
}

void CHttpHost::SetRunPosts(std::vector<std::pair<std::string, std::string>> posts) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_tabRunPosts = std::move(posts);
}

std::vector<CServedPost> CHttpHost::ServedPosts() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_tabServed;
}

}  // namespace qz::httphost
