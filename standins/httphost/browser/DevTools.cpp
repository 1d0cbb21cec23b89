/*
 * Runs one browser process and turns method calls into JSON commands written to one pipe, with
 * answers and events read back from another. Nearly all of it passes through Call, which numbers a
 * command, hands it to Send and then waits in Read for the answer with that number; error events
 * that Read passes on the way go to Note, which stores them for TakeErrors. The calls are
 * synchronous and share the id counter, the pending bytes, the session id and the error text
 * without a lock, so an object belongs to one thread at a time. OpenPage must succeed before the
 * page methods are used, because it sets the session their commands are addressed to.
 */
#include "standins/httphost/browser/DevTools.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "foundation/text/Base64.h"

extern char** environ;

namespace qz::httphost {

namespace {

// A text as a JSON string, quotes included.
std::string Quote(const std::string& text) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  // The length is passed, so a NUL inside the text is written as an escape. A raw one would end
  // the message early for the browser.
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Fixed notation with two decimals, so a coordinate never gets an exponent: 100.0 / 3 gives
// "33.33".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A member of a JSON object as JSON text ("" when missing).
std::string Member(const rapidjson::Value& value, const char* name) {
  // The test comes first because RapidJSON's operator[] asserts on a missing name. A string member
  // keeps its quotes here, unlike in StringMember.
  if (!value.IsObject() || !value.HasMember(name)) return {};
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value[name].Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

// The decoded text without quotes. A missing member, another type and a value that is no object
// all give "", so callers have one failure to test.
std::string StringMember(const rapidjson::Value& value, const char* name) {
  return value.IsObject() && value.HasMember(name) && value[name].IsString() ? value[name].GetString() : std::string();
}

}  // namespace

CDevToolsBrowser::CDevToolsBrowser(const std::string& program) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/qzdevtools-XXXXXX";
  if (!mkdtemp(pattern)) {
    m_sError = "no profile folder";
    return;
  }
  m_sProfile = pattern;
  int commands[2];
  int answers[2];
  // Close-on-exec keeps the original pipe ends out of the browser; the copies made on 3 and 4
  // below do not carry the flag.
  if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0) {
    m_sError = "no pipes";
    return;
  }
  std::vector<std::string> arguments = {program, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                        "--no-first-run", "--disable-background-networking",
                                        "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
                                        "--hide-scrollbars", "--mute-audio", "--remote-debugging-pipe",
                                        "--user-data-dir=" + m_sProfile, "about:blank"};
  std::vector<char*> argv;
  // These pointers lead into the strings of `arguments`, which must stay unchanged until the
  // spawn.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The browser reads commands on 3 and writes on 4; its own output is not wanted.
  posix_spawn_file_actions_adddup2(&actions, commands[0], 3);
  posix_spawn_file_actions_adddup2(&actions, answers[1], 4);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group, so that its helpers end with it.
  posix_spawnattr_setpgroup(&attributes, 0);
  // Without this flag the group set above is ignored. Group 0 means a new group whose id is the
  // child's own pid, which is what lets the destructor signal -m_pid.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The browser's ends are closed here. If this process kept the write end of the answers, Read
  // would never see the end of the pipe when the browser dies.
  close(commands[0]);
  close(answers[1]);
  m_nToBrowser = commands[1];
  m_nFromBrowser = answers[0];
  // posix_spawn returns the error number itself instead of setting errno. The pid goes back to -1
  // so that the destructor neither signals nor waits.
  if (spawned != 0) {
    m_pid = -1;
    m_sError = std::string("cannot start the browser: ") + std::strerror(spawned);
    return;
  }
  // A first round trip shows that the browser really runs and speaks the protocol. No session
  // exists yet, so the command goes to the browser itself.
  if (Call("Browser.getVersion", "{}", false).empty()) m_sError = "the browser does not answer: " + m_sError;
}

CDevToolsBrowser::~CDevToolsBrowser() {
  if (m_pid > 0) {
    (void)Send("{\"id\":" + std::to_string(m_nNextId++) + ",\"method\":\"Browser.close\"}");
    // A negative pid signals the whole process group. The kill does not wait for the close command
    // to take effect, so a hung browser cannot hold up the destructor.
    kill(-m_pid, SIGKILL);
    int status = 0;
    // Reaps the child, so no zombie stays behind and the main process is gone before its profile
    // is removed.
    waitpid(m_pid, &status, 0);
  }
  if (m_nToBrowser >= 0) close(m_nToBrowser);
  if (m_nFromBrowser >= 0) close(m_nFromBrowser);
  if (!m_sProfile.empty()) {
    // With an error code, a failed removal is not thrown as a filesystem error out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_sProfile, ignored);
  }
}

// Writes the text and its closing NUL. A pipe may take only part of a long message, so the loop
// goes on from the first unsent byte, and a write interrupted by a signal is repeated.
bool CDevToolsBrowser::Send(const std::string& text) {
  std::string message = text;
  message.push_back('\0');
  size_t sent = 0;
  while (sent < message.size()) {
    const ssize_t n = write(m_nToBrowser, message.data() + sent, message.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Keeps the error events among the messages and drops the rest. Answers to commands carry no
// "method" and leave at the first test.
void CDevToolsBrowser::Note(const std::string& message) {
  rapidjson::Document document;
  document.Parse(message.c_str());
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("method")) return;
  const std::string method = StringMember(document, "method");
  const rapidjson::Value& params = document["params"];
  if (method == "Runtime.exceptionThrown") {
    const rapidjson::Value& details = params["exceptionDetails"];
    std::string text = StringMember(details, "text");
    if (details.HasMember("exception")) text += " " + StringMember(details["exception"], "description");
    m_tabErrors.push_back("script error: " + text + " (line " + Member(details, "lineNumber") + ")");
  } else if (method == "Log.entryAdded") {
    const rapidjson::Value& entry = params["entry"];
    if (StringMember(entry, "level") == "error") {
      m_tabErrors.push_back("logged: " + StringMember(entry, "text") + " " + StringMember(entry, "url"));
    }
  } else if (method == "Runtime.consoleAPICalled" && StringMember(params, "type") == "error") {
    // The arguments stay as the JSON array the browser sent, since they may be objects and not
    // only texts.
    m_tabErrors.push_back("console error: " + Member(params, "args"));
  }
}

// Command ids start at 1, so an `id` of 0 means that no answer is awaited, and an empty `event`
// that no event is.
std::string CDevToolsBrowser::Read(int64_t id, const std::string& event, std::chrono::milliseconds wait) {
  // One deadline covers the whole wait, so a steady stream of unrelated messages cannot prolong
  // it.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Whole messages first.
    for (size_t end = m_sPending.find('\0'); end != std::string::npos; end = m_sPending.find('\0')) {
      std::string message = m_sPending.substr(0, end);
      // What follows the NUL stays for the next pass or the next call: of "A", NUL, "B", NUL, "C",
      // the first two are handled and "C" waits for its end.
      m_sPending.erase(0, end + 1);
      rapidjson::Document document;
      document.Parse(message.c_str());
      if (document.HasParseError() || !document.IsObject()) continue;
      if (id > 0 && document.HasMember("id") && document["id"].IsInt64() && document["id"].GetInt64() == id) {
        return message;
      }
      Note(message);
      // The session must match too, so an event from another page does not end the wait.
      if (!event.empty() && StringMember(document, "method") == event &&
          StringMember(document, "sessionId") == m_sSession) {
        return message;
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return {};
    pollfd ready{m_nFromBrowser, POLLIN, 0};
    // The cast holds for the waits used here: the longest is 120 s, or 120000 ms.
    const int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) continue;
    char buffer[65536];
    const ssize_t n = read(m_nFromBrowser, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes mean the end of the pipe: no process holds its write end open any more.
    if (n <= 0) {
      m_sError = "the browser closed its pipe";
      return {};
    }
    m_sPending.append(buffer, static_cast<size_t>(n));
  }
}

// `params` is pasted in as it stands, so it must already be valid JSON; callers pass their texts
// through Quote. The return is never empty on success, which lets callers test failure with
// empty().
std::string CDevToolsBrowser::Call(const std::string& method, const std::string& params, bool page) {
  if (m_nToBrowser < 0) return {};
  const int64_t id = m_nNextId++;
  std::string command = "{\"id\":" + std::to_string(id) + ",\"method\":" + Quote(method) + ",\"params\":" + params;
  // The session id routes the command to the page. Commands about contexts and targets pass `page`
  // as false, because the browser itself handles them.
  if (page && !m_sSession.empty()) command += ",\"sessionId\":" + Quote(m_sSession);
  command += "}";
  if (!Send(command)) {
    m_sError = "cannot write to the browser";
    return {};
  }
  const std::string answer = Read(id, {}, kBrowserAnswerLimit);
  if (answer.empty()) {
    // A reason already set, such as the closed pipe, is kept because it says more than a missing
    // answer.
    if (m_sError.empty()) m_sError = method + ": no answer";
    return {};
  }
  rapidjson::Document document;
  document.Parse(answer.c_str());
  if (document.HasMember("error")) {
    m_sError = method + ": " + Member(document, "error");
    return {};
  }
  const std::string result = Member(document, "result");
  // An answer without a result still counts as success, hence "{}" and not "".
  return result.empty() ? "{}" : result;
}

bool CDevToolsBrowser::OpenPage(const std::string& address, int width, int height) {
  ClosePage();
  // Cleared only after ClosePage, whose own calls can set an error. IsRunning answers false as
  // long as a text stands here.
  m_sError.clear();
  rapidjson::Document answer;
  const std::string context = Call("Target.createBrowserContext", "{}", false);
  // Each Parse replaces the previous content. A failed call gives "", which leaves the document
  // null, and StringMember then answers "".
  answer.Parse(context.c_str());
  m_sContext = StringMember(answer, "browserContextId");
  const std::string target =
      Call("Target.createTarget",
           "{\"url\":\"about:blank\",\"browserContextId\":" + Quote(m_sContext) +
               ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + "}",
           false);
  answer.Parse(target.c_str());
  m_sTarget = StringMember(answer, "targetId");
  // In flat mode the page's messages travel over the same pipe with a "sessionId" at their top
  // level, the member that Call writes and Read compares.
  const std::string attached =
      Call("Target.attachToTarget", "{\"targetId\":" + Quote(m_sTarget) + ",\"flatten\":true}", false);
  answer.Parse(attached.c_str());
  m_sSession = StringMember(answer, "sessionId");
  if (m_sSession.empty()) return false;
  // Enabled before the navigation, so that the load event and errors during loading are reported.
  for (const char* domain : {"Page.enable", "Runtime.enable", "Log.enable"}) {
    if (Call(domain, "{}").empty()) return false;
  }
  if (Call("Emulation.setDeviceMetricsOverride", "{\"width\":" + std::to_string(width) + ",\"height\":" +
                                                     std::to_string(height) +
                                                     ",\"deviceScaleFactor\":1,\"mobile\":false}")
          .empty()) {
    return false;
  }
  if (Call("Page.navigate", "{\"url\":" + Quote(address) + "}").empty()) return false;
  // Waits for the event alone; errors met meanwhile are noted for TakeErrors.
  if (Read(0, "Page.loadEventFired", kBrowserAnswerLimit).empty()) {
    if (m_sError.empty()) m_sError = "the page did not load: " + address;
    return false;
  }
  return true;
}

// Does nothing when no page is open, as the ids are then empty. They are cleared whatever the
// browser answers, so a second call sends nothing.
void CDevToolsBrowser::ClosePage() {
  if (!m_sTarget.empty()) (void)Call("Target.closeTarget", "{\"targetId\":" + Quote(m_sTarget) + "}", false);
  if (!m_sContext.empty()) {
    (void)Call("Target.disposeBrowserContext", "{\"browserContextId\":" + Quote(m_sContext) + "}", false);
  }
  m_sTarget.clear();
  m_sContext.clear();
  m_sSession.clear();
}

std::string CDevToolsBrowser::Evaluate(const std::string& expression) {
  const std::string result = Call(
      "Runtime.evaluate", "{\"expression\":" + Quote(expression) + ",\"awaitPromise\":true,\"returnByValue\":true}");
  rapidjson::Document answer;
  answer.Parse(result.c_str());
  if (answer.HasParseError() || !answer.IsObject()) return {};
  // A script that throws still gets a normal protocol answer, so Call does not see it as an error
  // and it must be looked for here.
  if (answer.HasMember("exceptionDetails")) {
    m_sError = "evaluation threw: " + Member(answer["exceptionDetails"], "exception");
    return {};
  }
  // The value stays JSON: 1 + 1 gives 2, while a string comes back with its quotes. An undefined
  // result has no "value" and gives "" without setting an error.
  return answer.HasMember("result") ? Member(answer["result"], "value") : std::string();
}

void CDevToolsBrowser::MouseMove(double x, double y) {
  (void)Call("Input.dispatchMouseEvent",
             "{\"type\":\"mouseMoved\",\"x\":" + Number(x) + ",\"y\":" + Number(y) + ",\"button\":\"none\"}");
}

void CDevToolsBrowser::MousePress(double x, double y, int clicks) {
  (void)Call("Input.dispatchMouseEvent", "{\"type\":\"mousePressed\",\"x\":" + Number(x) + ",\"y\":" + Number(y) +
                                             ",\"button\":\"left\",\"buttons\":1,\"clickCount\":" +
                                             std::to_string(clicks) + "}");
}

void CDevToolsBrowser::MouseRelease(double x, double y, int clicks) {
  (void)Call("Input.dispatchMouseEvent", "{\"type\":\"mouseReleased\",\"x\":" + Number(x) + ",\"y\":" + Number(y) +
                                             ",\"button\":\"left\",\"buttons\":0,\"clickCount\":" +
                                             std::to_string(clicks) + "}");
}

void CDevToolsBrowser::Click(double x, double y) {
  // The move comes first, so the page gets its hover events before the press, as with a real
  // mouse.
  MouseMove(x, y);
  MousePress(x, y);
  MouseRelease(x, y);
}

void CDevToolsBrowser::DoubleClick(double x, double y) {
  MouseMove(x, y);
  // The click count tells the browser which click of a series this is; the second pair, with 2, is
  // what makes it a double click.
  MousePress(x, y, 1);
  MouseRelease(x, y, 1);
  MousePress(x, y, 2);
  MouseRelease(x, y, 2);
}

void CDevToolsBrowser::Drag(double fromX, double fromY, double toX, double toY) {
  MouseMove(fromX, fromY);
  MousePress(fromX, fromY);
  constexpr int kSteps = 8;
  for (int step = 1; step <= kSteps; ++step) {
    // Eight equal steps: from 0 to 80, x runs 10, 20 and so on to 80, so the pointer is at the
    // target before the release. The moves are sent directly because MouseMove reports no button
    // held, and the page would not see a drag.
    const double x = fromX + (toX - fromX) * step / kSteps;
    const double y = fromY + (toY - fromY) * step / kSteps;
    (void)Call("Input.dispatchMouseEvent", "{\"type\":\"mouseMoved\",\"x\":" + Number(x) + ",\"y\":" + Number(y) +
                                               ",\"button\":\"left\",\"buttons\":1}");
  }
  MouseRelease(toX, toY);
}

void CDevToolsBrowser::InsertText(const std::string& text) {
  (void)Call("Input.insertText", "{\"text\":" + Quote(text) + "}");
}

// A key outside the table is ignored without an error.
void CDevToolsBrowser::Key(const std::string& key) {
  // The keys the uses press, with their codes.
  struct CKey {
    const char* name;
    int code;
    // The character the key types, or "" for none. Keys with a text are sent as "keyDown" with it,
    // the others as "rawKeyDown".
    const char* text;
  };
  static constexpr CKey kKeys[] = {{"Enter", 13, "\r"}, {"Tab", 9, ""},         {"ArrowDown", 40, ""},
                                   {"ArrowUp", 38, ""}, {"ArrowRight", 39, ""}, {"ArrowLeft", 37, ""},
                                   {" ", 32, " "}};
  for (const CKey& known : kKeys) {
    if (key != known.name) continue;
    // For the keys in the table, the DOM code equals the key's name except for the space, whose
    // code is "Space".
    const std::string common = ",\"key\":" + Quote(key) + ",\"code\":" + Quote(key == " " ? "Space" : key) +
                               ",\"windowsVirtualKeyCode\":" + std::to_string(known.code);
    (void)Call("Input.dispatchKeyEvent",
               std::string("{\"type\":\"") + (*known.text ? "keyDown" : "rawKeyDown") + "\"" + common +
                   (*known.text ? ",\"text\":" + Quote(known.text) : std::string()) + "}");
    (void)Call("Input.dispatchKeyEvent", "{\"type\":\"keyUp\"" + common + "}");
    return;
  }
}

// Unlike Evaluate, this does not ask for the value itself, so the browser answers with a handle
// ("objectId") to the element that the second command can name.
bool CDevToolsBrowser::SetFiles(const std::string& expression, const std::vector<std::string>& paths) {
  rapidjson::Document answer;
  answer.Parse(Call("Runtime.evaluate", "{\"expression\":" + Quote(expression) + "}").c_str());
  if (answer.HasParseError() || !answer.IsObject() || !answer.HasMember("result")) return false;
  const std::string object = StringMember(answer["result"], "objectId");
  // Null or a plain value such as a number has no handle, so an expression that finds no element
  // ends here.
  if (object.empty()) return false;
  std::string files;
  for (const std::string& path : paths) files += (files.empty() ? "" : ",") + Quote(path);
  return !Call("DOM.setFileInputFiles", "{\"files\":[" + files + "],\"objectId\":" + Quote(object) + "}").empty();
}

std::string CDevToolsBrowser::Screenshot() {
  const std::string result = Call("Page.captureScreenshot", "{\"format\":\"png\",\"captureBeyondViewport\":true}");
  rapidjson::Document answer;
  answer.Parse(result.c_str());
  const std::string data = StringMember(answer, "data");
  if (data.empty()) return {};
  uint8_t* bytes = nullptr;
  size_t length = 0;
  (void)Base64DecodeAlloc(data.data(), data.size(), &bytes, &length);
  // Takes over the decoded buffer, so it is freed with free on both ways out. The picture is
  // copied by length because PNG data contains NUL bytes.
  const std::unique_ptr<uint8_t, decltype(&std::free)> owned(bytes, &std::free);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
}

std::vector<std::string> CDevToolsBrowser::TakeErrors() {
  // What arrived meanwhile.
  (void)Read(0, {}, std::chrono::milliseconds(0));
  std::vector<std::string> errors;
  // The swap leaves the member empty, so an error is handed out only once.
  errors.swap(m_tabErrors);
  return errors;
}

}  // namespace qz::httphost
