// The request road in a real browser: the stand-in HTTP host serves the demonstration
// page. Headless Chromium, driven through its DevTools pipe with real mouse and keyboard
// input, does with each control of the shop's page what its kind's demonstration row
// says a visitor does, and the control's own section must show the effect; no script
// error may be thrown, and a second visitor meets the page as designed (its picture is
// kept for the documentation). Headless Chromium also opens the browser test's run page
// (the page of hostile texts), whose run script posts hostile texts to every control: in
// both answer charsets the page the browser ends with (--dump-dom) must show every value
// the module answered as text, a refusal as the module's message at its control, and no
// element or script that came in with a value. The shop's page, fetched as a visitor
// fetches it, holds no machine text, no text encoded twice and none of the hostile
// texts.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "demo/DemoSupport.h"
#include "platform/CodePage1252.h"
#include "platform/TextCodec.h"
#include "standins/httphost/HttpHost.h"
#include "standins/httphost/PageSession.h"
#include "standins/httphost/browser/BrowserCheck.h"
#include "standins/httphost/browser/DevTools.h"

#include <rapidjson/document.h>

extern char** environ;

namespace qz::httphost {
namespace {

// A browser run, start-up included, ends by itself (its virtual time budget spent);
// this limit is for a browser that hangs, and no load of the machine reaches it.
constexpr int kBrowserSeconds = 300;
// How long a control's check may take to hold after its use (in the page's time, within
// the browser's answer limit): a limit for a check that never holds.
constexpr int kCheckLimitMs = 60000;
static_assert(kCheckLimitMs < 1000 * kBrowserAnswerLimit.count());
// The client script and the run script.
constexpr size_t kPageScripts = 2;

const std::string kEverySpecial = "<>&\"' \xE2\x82\xAC \xF0\x9F\x98\x80 ]]> </script>";
const std::string kMarkup =
    "<b id=\"qz-injected\">b</b><img id=\"qz-injected\" src=\"x\" onerror=\"document.body.dataset.pwned=1\">";
const std::string kScript = "</script><script>document.body.dataset.pwned=1</script>]]>&amp;&#x3C;";
const std::string kFrameAddress = "javascript:document.body.dataset.pwned=1//\xE2\x82\xAC";
const std::string kBeyondBmp = "\xF0\x9D\x84\x9E \"quoted\" 'single' <![CDATA[x]]> \xE2\x82\xAC";

// A map's state whose marker names a file of the server and whose texts are script.
const std::string kMapState = "{\"m_nZoom\":9,\"m_tabMarqueurs\":[{\"m_sNom\":\"" + kScript +
                              "\",\"m_sImage\":\"/etc/passwd\",\"m_dLatitude\":45.5,\"m_dLongitude\":4.25}]}";
// What the run posts to every control of the page, after each kind's use.
const std::vector<std::string> kHostile = {kEverySpecial, kMarkup, kScript, kFrameAddress, kBeyondBmp, kMapState};
// The texts the browser test's page must never show as markup or run as script.
const std::vector<std::string> kHostileMarks = {"qz-injected", "pwned", "onmouseover=\"", "</script><script>"};

// The browser program: QZ_CHROMIUM, else the first of the usual names on the PATH.
std::string FindBrowser() {
  if (const char* configured = std::getenv("QZ_CHROMIUM"); configured && *configured) return configured;
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  std::vector<std::string> found;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty() || folder[0] != '/') continue;
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
      const std::string program = folder + "/" + name;
      if (access(program.c_str(), X_OK) == 0) return program;
    }
  }
  return {};
}

// Runs the browser headless on the address and answers the DOM it dumps (empty when it
// failed or ran out of time; `log` then holds its error output).
std::string DumpDom(const std::string& browser, const std::string& address, std::string& log,
                    const std::vector<std::string>& output = {"--dump-dom"}) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/qzbrowser-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) return {};
  const fs::path folder = made;
  const std::string profile = "--user-data-dir=" + (folder / "profile").string();
  const std::string errors = (folder / "stderr.txt").string();
  std::vector<std::string> arguments = {browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                        "--no-first-run", "--disable-background-networking",
                                        "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
                                        profile,
                                        // The page's posts run after its load: the dump waits
                                        // for them (virtual time stops while they are pending).
                                        "--virtual-time-budget=20000"};
  arguments.insert(arguments.end(), output.begin(), output.end());
  arguments.push_back(address);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group, so that the browser's helpers end with it.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, browser.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  std::string dom;
  bool timedOut = false;
  if (spawned == 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kBrowserSeconds);
    char buffer[65536];
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        timedOut = true;
        break;
      }
      pollfd wait{out[0], POLLIN, 0};
      if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      dom.append(buffer, static_cast<size_t>(n));
    }
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  std::ifstream errorFile(errors);
  log = std::string(std::istreambuf_iterator<char>(errorFile), {});
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (timedOut) {
    log += "\n(the browser did not end within " + std::to_string(kBrowserSeconds) + " s)";
    return {};
  }
  return dom;
}

// What the browser ended with on the run page of a charset.
struct CBrowserRun {
  std::string sDom;
  std::string sLog;
};

// A module with the page of the texts, served by a host of its own (one module attached
// at a time: each suite opens its own and closes it at its end).
template <EPageTexts kTexts>
class CServedPage : public ::testing::Test {
 protected:
  // False when there is no browser to run or the page cannot be served.
  static bool Open(std::function<void(const CServedPost&)> observer = {}) {
    s_browser = FindBrowser();
    if (s_browser.empty()) return false;
    s_module = new CPageModule(qzdemo::LibraryDirectory(), kTexts);
    s_host = new CHttpHost(*s_module);
    s_host->SetObserver(std::move(observer));
    return s_module->IsReady() && s_host->Start(0);
  }
  static void TearDownTestSuite() {
    delete s_host;
    delete s_module;
    s_host = nullptr;
    s_module = nullptr;
  }
  void SetUp() override {
    if (s_browser.empty())
      GTEST_SKIP() << "no headless browser (chromium) on this machine: scripts/setup.sh installs it";
    ASSERT_TRUE(s_module->IsReady()) << s_module->Error();
    ASSERT_NE(s_host->Port(), 0);
  }
  static inline std::string s_browser;
  static inline CPageModule* s_module = nullptr;
  static inline CHttpHost* s_host = nullptr;
};

// The browser test's page: its texts are the hostile ones (EPageTexts::kHostile). The host
// and one browser run per charset, both at once (each browser posts to its own page; the
// session serves them one post at a time): each control's use, then every hostile text
// posted to every control.
class BrowserTest : public CServedPage<EPageTexts::kHostile> {
 protected:
  static void SetUpTestSuite() {
    const bool open = Open([](const CServedPost& post) {
      std::lock_guard<std::mutex> guard(s_lock);
      s_served.push_back(post);
    });
    if (!open) return;
    // Hostile texts to every control of the page, each text to one control in six.
    std::vector<std::pair<std::string, std::string>> posts;
    {
      CPageSession session(*s_module, ECharset::kUtf8);
      const std::vector<CControlView> controls = session.LoadPage();
      // The controls another holds too (a composite's, a navigation bar's).
      std::vector<std::string> aliases;
      for (const CControlView& control : controls) {
        aliases.push_back(control.sAlias);
        for (const CControlView& inside : control.tabInside) aliases.push_back(inside.sAlias);
      }
      for (size_t i = 0; i < aliases.size(); ++i) posts.emplace_back(aliases[i], kHostile[i % kHostile.size()]);
    }
    s_nPosts = posts.size();
    s_host->SetRunPosts(std::move(posts));
    std::map<ECharset, std::future<CBrowserRun>> runs;
    const auto started = std::chrono::steady_clock::now();
    for (ECharset charset : {ECharset::kUtf8, ECharset::kLatin1}) {
      const std::string address =
          "http://127.0.0.1:" + std::to_string(s_host->Port()) + "/run/" + std::string(CharsetName(charset));
      runs[charset] = std::async(std::launch::async, [address] {
        CBrowserRun run;
        run.sDom = DumpDom(s_browser, address, run.sLog);
        return run;
      });
    }
    for (auto& [charset, run] : runs) {
      s_runs[charset] = run.get();
      // QZ_BROWSER_DOM=<folder> keeps the pages the browser ended with.
      if (const char* folder = std::getenv("QZ_BROWSER_DOM"); folder && *folder) {
        std::ofstream(std::string(folder) + "/run-" + CharsetName(charset) + ".html") << s_runs[charset].sDom;
      }
    }
    std::cerr << "the two browser runs took "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
              << " ms\n";
  }
  static std::vector<CServedPost> ServedIn(ECharset charset) {
    std::lock_guard<std::mutex> guard(s_lock);
    std::vector<CServedPost> served;
    for (const CServedPost& post : s_served) {
      if (post.eCharset == charset) served.push_back(post);
    }
    return served;
  }

  static std::map<ECharset, CBrowserRun> s_runs;
  static std::mutex s_lock;
  static std::vector<CServedPost> s_served;
  static size_t s_nPosts;
};
std::mutex BrowserTest::s_lock;
std::vector<CServedPost> BrowserTest::s_served;
std::map<ECharset, CBrowserRun> BrowserTest::s_runs;
size_t BrowserTest::s_nPosts = 0;

class BrowserCharsetTest : public BrowserTest, public ::testing::WithParamInterface<ECharset> {};

// Every hostile text posted to every control: the module answers it or refuses it, the
// page shows every answered value as text and a refusal as the module's message at the
// control, and nothing comes in with a value.
TEST_P(BrowserCharsetTest, ThePageShowsEveryAnswerAsTextAndNothingComesInWithAValue) {
  const ECharset charset = GetParam();
  const std::string& dom = s_runs[charset].sDom;
  ASSERT_FALSE(dom.empty()) << "the browser dumped no page:\n" << s_runs[charset].sLog;
  const std::vector<CServedPost> served = ServedIn(charset);
  ASSERT_GE(served.size(), s_nPosts);
  std::vector<CModuleAnswer> answers;
  size_t refused = 0;
  for (const CServedPost& post : served) {
    if (post.oResult.nHostStatus != 0) {
      ++refused;
      EXPECT_FALSE(post.oResult.sHostText.empty()) << post.oRequest.sAlias;
      continue;
    }
    ASSERT_EQ(post.oResult.tabAnswers.size(), 1u) << post.oRequest.sAlias;
    const CModuleAnswer& answer = post.oResult.tabAnswers.front();
    EXPECT_EQ(answer.sContentType,
              charset == ECharset::kUtf8 ? "text/xml; charset=utf-8" : "text/xml; charset=ISO-8859-1");
    // No answer carries markup a text brought.
    EXPECT_EQ(answer.sBody.find("<script"), std::string::npos) << post.oRequest.sAlias << ": " << answer.sBody;
    answers.push_back(answer);
  }
  std::cerr << served.size() << " posts, " << refused << " refused by the module\n";
  // The page shows what the module answered, and nothing came in with a value.
  const std::vector<std::string> problems = CheckPage(answers, dom, kPageScripts);
  for (const std::string& problem : problems) ADD_FAILURE() << problem;
  if (!problems.empty()) std::cerr << dom;
  // A refusal reads as the module's message at its control, never as a status code.
  EXPECT_EQ(dom.find("error 500"), std::string::npos);
  EXPECT_EQ(dom.find("<p class=\"qz-message\" role=\"status\">The module"), std::string::npos);
  const CDumpedPage page = ReadDumpedPage(dom);
  EXPECT_EQ(page.sStatus.rfind("run done: ", 0), 0u) << page.sStatus;
}

// The demonstration as a visitor meets it: the shop's texts. Served alone (one module
// attached at a time, so after the browser test's page).
class DemonstrationPageTest : public CServedPage<EPageTexts::kShop> {
 protected:
  static void SetUpTestSuite() { (void)Open(); }
};

// The page fetched as a visitor fetches it (UTF-8): no text encoded twice, no address of
// another host, none of the browser test's hostile texts; shown by the browser, no
// machine text outside the folded answers.
TEST_F(DemonstrationPageTest, AVisitorGetsThePageWithoutMachineTextOrHostileTexts) {
  const std::string served = s_host->ServeBytes("GET /page/utf-8 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  ASSERT_NE(served.find("200 OK"), std::string::npos) << served.substr(0, 200);
  const std::string body = served.substr(served.find("\r\n\r\n") + 4);
  ASSERT_TRUE(platform::IsValidUtf8(body.data(), body.size()));
  for (const std::string& mark : kHostileMarks) EXPECT_EQ(body.find(mark), std::string::npos) << mark;
  EXPECT_NE(body.find("page\xE2\x80\x99s module"), std::string::npos) << "a text beyond ASCII";

  std::string log;
  const std::string address = "http://127.0.0.1:" + std::to_string(s_host->Port()) + "/page/utf-8";
  std::string dom = DumpDom(s_browser, address, log);
  ASSERT_FALSE(dom.empty()) << log;
  // What the sections show, the folded answers left out.
  for (size_t at = dom.find("<details"); at != std::string::npos; at = dom.find("<details", at)) {
    dom.erase(at, dom.find("</details>", at) + 10 - at);
  }
  for (const char* machine : {"{&quot;", "{\"m_", "&lt;tr", "&lt;td", "&lt;a ", "&lt;div", "-1:", "34:"}) {
    EXPECT_EQ(dom.find(machine), std::string::npos) << machine;
  }
}

// The page's UTF-8 holds no text encoded twice (the pager's captions and the site map's
// titles are the module's UTF-8 bytes, read as such) and no address of another host
// (`//res/`).
TEST_F(DemonstrationPageTest, TheUtf8PageHoldsNoTextEncodedTwice) {
  const std::string served = s_host->ServeBytes("GET /page/utf-8 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  const std::string body = served.substr(std::min(served.find("\r\n\r\n") + 4, served.size()));
  ASSERT_FALSE(body.empty());
  EXPECT_EQ(body.find("//res/"), std::string::npos);
  // A character encoded twice: the UTF-8 of a lead byte's Latin-1 reading (Ã, Â...)
  // followed by that of a continuation byte.
  for (size_t at = body.find('\xC3'); at != std::string::npos; at = body.find('\xC3', at + 1)) {
    const bool twice = at + 3 < body.size() && (body[at + 1] == '\x82' || body[at + 1] == '\x83') &&
                       (body[at + 2] == '\xC2' || body[at + 2] == '\xC3');
    EXPECT_FALSE(twice) << body.substr(at > 40 ? at - 40 : 0, 80);
  }
}

// A step of a visitor's use, as its kind's row writes it: verb(arguments), the first
// argument a selector inside the control's section with an optional "@fx,fy" (the point
// at those fractions of its box; its middle otherwise).
struct CStep {
  std::string sVerb;
  std::vector<std::string> tabArguments;
};

// The steps of a use ("click(a) type(input, text) key(Enter)"); arguments are split at
// ", " outside brackets. Empty when the text is not made of such steps.
std::vector<CStep> Steps(const std::string& use) {
  std::vector<CStep> steps;
  size_t at = 0;
  while (at < use.size()) {
    while (at < use.size() && use[at] == ' ') ++at;
    if (at == use.size()) break;
    const size_t open = use.find('(', at);
    if (open == std::string::npos) return {};
    CStep step{use.substr(at, open - at), {}};
    int depth = 0;
    std::string argument;
    size_t i = open + 1;
    for (; i < use.size(); ++i) {
      const char c = use[i];
      if (depth == 0 && c == ')') break;
      if (c == '(' || c == '[') ++depth;
      if (c == ')' || c == ']') --depth;
      if (depth == 0 && c == ',' && i + 1 < use.size() && use[i + 1] == ' ') {
        step.tabArguments.push_back(argument);
        argument.clear();
        ++i;
        continue;
      }
      argument += c;
    }
    if (i == use.size()) return {};
    step.tabArguments.push_back(argument);
    steps.push_back(std::move(step));
    at = i + 1;
  }
  return steps;
}

// A text as a JavaScript string literal.
std::string Literal(const std::string& text) {
  std::string literal = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') literal += '\\';
    if (c == '\n') {
      literal += "\\n";
      continue;
    }
    literal += c;
  }
  return literal + "'";
}

// The script lines that find the control's section and the names the rows' checks use:
// `sec` (the section), `s` (its element), `q(selector)` (the first match inside the
// element), `effect()` and `message()` (what the section says the use changed, and a
// refusal), `shown(alias)` (the text a control's element shows).
std::string CheckScope(const std::string& alias) {
  return "const sec=document.querySelector('section.qz-control[data-alias=' + CSS.escape(" + Literal(alias) +
         ") + ']');const s=sec.querySelector(':scope > .qz-element');const q=(x)=>s.querySelector(x);"
         "const effect=()=>sec.querySelector(':scope > .qz-effect').textContent;"
         "const message=()=>sec.querySelector(':scope > .qz-message').textContent;"
         "const shown=(a)=>{const f=document.querySelector('.qz-control[data-alias=' + CSS.escape(a) + '] .qz-element');"
         "return f?f.textContent.trim():null;};";
}

// The lines under the page's controls (what the page's code said, a refusal) that a
// visitor could not read as words, joined: a bare number or a row of numbers ("2",
// "2|1", "-1"), or a date as the module keeps it ("20240305"); "" when there is none.
const std::string kMachineLines =
    "[...document.querySelectorAll('.qz-control')].flatMap((c)=>[...c.querySelectorAll(':scope > .qz-effect, "
    ":scope > .qz-message')].map((p)=>c.dataset.alias+': '+p.textContent.trim())).filter((l)=>{const t=l.slice("
    "l.indexOf(': ')+2);return /^[-+]?[0-9][0-9\\s.,|]*$/.test(t) || /(^|[^0-9])(19|20)[0-9]{6}([0-9]{4})?([^0-9]|$)/"
    ".test(t);}).join(' / ')";

// The dates as the module keeps them (YYYYMMDD) in what the page shows a visitor (its
// rendered text), joined; "" when there is none.
const std::string kRawDates =
    "(document.getElementById('qz-page').innerText.match(/(^|[^0-9])(19|20)[0-9]{6}(?![0-9])/g)||[]).join(' / ')";

// The demonstration page in a browser driven with real input, as a visitor uses it.
class CVisitor {
 public:
  CVisitor(CDevToolsBrowser& browser, std::string folder) : m_browser(browser), m_sFolder(std::move(folder)) {}

  // The point of a step's target, scrolled into view; false when it is not there.
  bool Point(const std::string& alias, const std::string& target, double& x, double& y) {
    std::string selector = target;
    double fx = 0.5, fy = 0.5;
    if (const size_t at = target.rfind('@'); at != std::string::npos && target.find(',', at) != std::string::npos) {
      selector = target.substr(0, at);
      fx = std::atof(target.c_str() + at + 1);
      fy = std::atof(target.c_str() + target.find(',', at) + 1);
    }
    const std::string point = m_browser.Evaluate(
        "(()=>{" + CheckScope(alias) + "const e=sec.querySelector(" + Literal(selector) +
        ");if(!e)return '';e.scrollIntoView({block:'center',inline:'nearest'});const r=e.getBoundingClientRect();"
        "if(r.width<=0||r.height<=0)return '';return (r.left+r.width*" + std::to_string(fx) + ")+' '+(r.top+r.height*" +
        std::to_string(fy) + ");})()");
    return std::sscanf(point.c_str(), "\"%lf %lf\"", &x, &y) == 2;
  }

  // Waits for the posts the page's handlers made (and what they show again): once the
  // tasks the input queued have run, until the last post has ended and no other began.
  void Settle() {
    (void)m_browser.Evaluate(
        "(async()=>{for(;;){await new Promise((done)=>setTimeout(done,0));const last=window.qzLast;"
        "await last.then(()=>0,()=>0);if(last===window.qzLast)return 1;}})()");
  }

  // Does the use; answers what went wrong ("" when it was done).
  std::string Use(const std::string& alias, const std::string& use) {
    const std::vector<CStep> steps = Steps(use);
    if (steps.empty()) return "no steps in \"" + use + "\"";
    for (const CStep& step : steps) {
      const std::vector<std::string>& arguments = step.tabArguments;
      double x = 0, y = 0;
      if (step.sVerb == "key") {
        m_browser.Key(arguments[0]);
      } else if (!Point(alias, arguments[0], x, y)) {
        return step.sVerb + ": nothing to reach at " + arguments[0];
      } else if (step.sVerb == "click") {
        m_browser.Click(x, y);
      } else if (step.sVerb == "dblclick") {
        m_browser.DoubleClick(x, y);
      } else if (step.sVerb == "hover") {
        m_browser.MouseMove(x, y);
      } else if (step.sVerb == "type" && arguments.size() == 2) {
        // Three clicks select what the field holds; the text replaces it.
        m_browser.MouseMove(x, y);
        for (int clicks = 1; clicks <= 3; ++clicks) {
          m_browser.MousePress(x, y, clicks);
          m_browser.MouseRelease(x, y, clicks);
        }
        std::string text = arguments[1];
        for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at)) text.replace(at, 2, "\n");
        m_browser.InsertText(text);
      } else if (step.sVerb == "drag" && arguments.size() == 3) {
        m_browser.Drag(x, y, x + std::atof(arguments[1].c_str()), y + std::atof(arguments[2].c_str()));
      } else if (step.sVerb == "upload" && arguments.size() == 2) {
        const std::string path = m_sFolder + "/" + arguments[1];
        std::ofstream(path) << "Bonjour de la part d'un visiteur.\n";
        if (!m_browser.SetFiles("(()=>{" + CheckScope(alias) + "return sec.querySelector(" + Literal(arguments[0]) +
                                    ");})()",
                                {path})) {
          return "upload: the file could not be picked";
        }
      } else {
        return "unknown step " + step.sVerb;
      }
      Settle();
    }
    return {};
  }

  // True once the check holds and every picture of the section is drawn, after the
  // posts have ended: the check is made again at each change of the page, each picture
  // loaded and each post ended (and every 50 ms, for what changes without an event),
  // until it holds or kCheckLimitMs passed.
  bool Holds(const std::string& alias, const std::string& check) {
    Settle();
    const std::string held = m_browser.Evaluate(
        "new Promise((done)=>{" + CheckScope(alias) +
        "const holds=()=>{try{return !!(" + check +
        ") && [...sec.querySelectorAll('img')].every((i)=>i.complete && i.naturalWidth>0);}catch(e){return false;}};"
        "if(holds())return done(true);"
        "let ended=false;const again=()=>{if(!ended&&holds())end(true);};"
        "const observer=new MutationObserver(again);"
        "observer.observe(document,{subtree:true,childList:true,attributes:true,characterData:true});"
        "document.addEventListener('load',again,true);document.addEventListener('error',again,true);"
        "const posts=setInterval(()=>window.qzLast.then(again,again),50);"
        "const limit=setTimeout(()=>end(false)," + std::to_string(kCheckLimitMs) + ");"
        "function end(result){ended=true;observer.disconnect();clearInterval(posts);clearTimeout(limit);"
        "document.removeEventListener('load',again,true);document.removeEventListener('error',again,true);"
        "done(result);}})");
    return held == "true";
  }

 private:
  CDevToolsBrowser& m_browser;
  std::string m_sFolder;
};

// Each section's element as the page first shows it, by alias (the identifiers of a
// tree's nodes, numbered by the module for each page, left out).
std::map<std::string, std::string> DesignedElements(CDevToolsBrowser& browser) {
  const std::string listed = browser.Evaluate(
      "[...document.querySelectorAll('section.qz-control')].map((s)=>[s.dataset.alias,"
      "s.querySelector(':scope > .qz-element').innerHTML.replace(/([\"'_])T[0-9a-z]+(['\"])/g,'$1T$2')])");
  rapidjson::Document document;
  document.Parse(listed.c_str());
  std::map<std::string, std::string> elements;
  if (document.HasParseError() || !document.IsArray()) return elements;
  for (const rapidjson::Value& pair : document.GetArray()) {
    if (pair.IsArray() && pair.Size() == 2 && pair[0].IsString() && pair[1].IsString()) {
      elements[pair[0].GetString()] = pair[1].GetString();
    }
  }
  return elements;
}

// A visitor's page in each charset, used with real mouse and keyboard input, control by
// control as each kind's row says: each use shows its effect in the control's own
// section, no script error is thrown nor error logged, and a second visitor (a browser
// context of its own, without the first one's cookie) meets the page as designed. The
// UTF-8 page as the second visitor meets it is kept as a picture in QZ_SCREENSHOT_DIR
// (docs/demonstration.png is a copy), beside the pages after the uses.
TEST_F(DemonstrationPageTest, EachKindIsUsedWithRealInputAndShowsItsEffectInItsSection) {
  CDevToolsBrowser browser(s_browser);
  ASSERT_TRUE(browser.IsRunning()) << browser.Error();
  char pattern[] = "/tmp/qzvisitor-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  CVisitor visitor(browser, pattern);
  std::vector<CControlView> controls;
  {
    CPageSession session(*s_module, ECharset::kUtf8);
    controls = session.LoadPage();
  }
  ASSERT_GE(controls.size(), 60u);
  for (ECharset charset : {ECharset::kUtf8, ECharset::kLatin1}) {
    SCOPED_TRACE(CharsetName(charset));
    const std::string address =
        "http://127.0.0.1:" + std::to_string(s_host->Port()) + "/page/" + std::string(CharsetName(charset));
    ASSERT_TRUE(browser.OpenPage(address, 1280, 900)) << browser.Error();
    const std::map<std::string, std::string> designed = DesignedElements(browser);
    ASSERT_GE(designed.size(), 60u) << browser.Error();
    for (const std::string& error : browser.TakeErrors()) ADD_FAILURE() << "at load: " << error;
    EXPECT_EQ(browser.Evaluate(kRawDates), "\"\"") << "dates a visitor cannot read on the page";
    size_t used = 0;
    for (const CControlView& control : controls) {
      if (control.sUse.empty()) continue;
      SCOPED_TRACE(control.sAlias);
      ++used;
      const std::string seen = browser.Evaluate("(()=>{" + CheckScope(control.sAlias) + "const e=q(" +
                                                Literal(control.sSee) +
                                                ");if(!e)return false;const r=e.getBoundingClientRect();"
                                                "return r.width>0&&r.height>0;})()");
      EXPECT_EQ(seen, "true") << "nothing of it is seen (" << control.sSee << ")";
      const std::string failed = visitor.Use(control.sAlias, control.sUse);
      EXPECT_EQ(failed, "") << control.sUse;
      EXPECT_TRUE(visitor.Holds(control.sAlias, control.sCheck))
          << control.sCheck << "\nthe section shows: "
          << browser.Evaluate("(()=>{" + CheckScope(control.sAlias) + "return sec.innerText;})()");
      for (const std::string& error : browser.TakeErrors()) ADD_FAILURE() << error;
      // What the page says under any control, after the use, a visitor reads as words.
      EXPECT_EQ(browser.Evaluate(kMachineLines), "\"\"") << "lines of no words after the use";
    }
    EXPECT_GE(used, 55u);
    EXPECT_EQ(browser.Evaluate(kRawDates), "\"\"") << "dates a visitor cannot read after the uses";
    // The page after the uses, kept beside the designed one.
    const char* folder = std::getenv("QZ_SCREENSHOT_DIR");
    if (folder && *folder) {
      std::filesystem::create_directories(folder);
      std::ofstream(std::string(folder) + "/used-" + CharsetName(charset) + ".png", std::ios::binary)
          << browser.Screenshot();
    }
    // A second visitor meets the page as designed.
    ASSERT_TRUE(browser.OpenPage(address, 1280, 900)) << browser.Error();
    const std::map<std::string, std::string> met = DesignedElements(browser);
    EXPECT_EQ(met.size(), designed.size());
    for (const auto& [alias, element] : designed) {
      EXPECT_EQ(met.count(alias) ? met.at(alias) : std::string("(none)"), element)
          << "the second visitor meets another " << alias;
    }
    for (const std::string& error : browser.TakeErrors()) ADD_FAILURE() << "second visitor: " << error;
    if (charset == ECharset::kUtf8 && folder && *folder) {
      const std::string picture = browser.Screenshot();
      EXPECT_EQ(picture.substr(1, 3), "PNG") << browser.Error();
      std::ofstream(std::string(folder) + "/demonstration.png", std::ios::binary) << picture;
    }
    browser.ClosePage();
  }
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
}

INSTANTIATE_TEST_SUITE_P(BothCharsets, BrowserCharsetTest, ::testing::Values(ECharset::kUtf8, ECharset::kLatin1),
                         [](const ::testing::TestParamInfo<ECharset>& charset) {
                           return std::string(charset.param == ECharset::kUtf8 ? "Utf8" : "Latin1");
                         });

}  // namespace
}  // namespace qz::httphost
