// The request road in a real browser: the stand-in HTTP host serves the demonstration
// page; headless Chromium opens the browser test's run page (the page of hostile texts),
// whose run script does with each control what its kind's demonstration row says a
// visitor does, checks that the page shows the module's answer, then posts hostile texts
// to every control. In both answer charsets the page the browser ends with (--dump-dom)
// must show every use answered, every value the module answered as text, a refusal as
// the module's message at its control, and no element or script that came in with a
// value. The demonstration page itself (a shop's texts), fetched as a visitor fetches
// it, holds no machine text, no text encoded twice and none of the hostile texts; its
// picture is kept for the documentation.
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

extern char** environ;

namespace qz::httphost {
namespace {

// The browser's whole run, start-up included, must end within this time.
constexpr int kBrowserSeconds = 90;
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

// The sections of a dumped page: alias and the outcome of its use (data-check).
std::vector<std::pair<std::string, std::string>> SectionOutcomes(const std::string& dom) {
  std::vector<std::pair<std::string, std::string>> outcomes;
  constexpr std::string_view kSection = "<section class=\"qz-control\"";
  for (size_t at = dom.find(kSection); at != std::string::npos; at = dom.find(kSection, at + 1)) {
    const std::string tag = dom.substr(at, dom.find('>', at) - at);
    const auto attribute = [&](const std::string& name) {
      const size_t from = tag.find(" " + name + "=\"");
      if (from == std::string::npos) return std::string("(none)");
      const size_t start = from + name.size() + 3;
      return tag.substr(start, tag.find('"', start) - start);
    };
    outcomes.emplace_back(attribute("data-alias"), attribute("data-check"));
  }
  return outcomes;
}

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

// Every control is seen as the control it is, and what a visitor does with it comes
// back through the module (each kind's use and check, from its demonstration row).
TEST_P(BrowserCharsetTest, EveryKindIsSeenAndUsedThroughTheModule) {
  const ECharset charset = GetParam();
  const std::string& dom = s_runs[charset].sDom;
  ASSERT_FALSE(dom.empty()) << "the browser dumped no page:\n" << s_runs[charset].sLog;
  const auto outcomes = SectionOutcomes(dom);
  EXPECT_GE(outcomes.size(), 60u);
  for (const auto& [alias, outcome] : outcomes) {
    if (alias == "LIB_Lu") continue;  // the page's own read-back
    EXPECT_EQ(outcome, "ok") << alias;
  }
}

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
  EXPECT_NE(body.find("d\xC3\xA9monstration"), std::string::npos) << "an accented text";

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

// The page as a visitor meets it, as a picture kept in QZ_SCREENSHOT_DIR (the build's
// screenshots folder; docs/demonstration.png is a copy).
TEST_F(DemonstrationPageTest, AScreenshotOfThePage) {
  const char* folder = std::getenv("QZ_SCREENSHOT_DIR");
  if (!folder || !*folder) GTEST_SKIP() << "QZ_SCREENSHOT_DIR names no folder";
  std::filesystem::create_directories(folder);
  const std::string path = std::string(folder) + "/demonstration.png";
  std::filesystem::remove(path);
  std::string log;
  (void)DumpDom(s_browser, "http://127.0.0.1:" + std::to_string(s_host->Port()) + "/page/utf-8", log,
                {"--window-size=1280,4840", "--hide-scrollbars", "--screenshot=" + path});
  std::ifstream picture(path, std::ios::binary);
  char signature[8] = {};
  picture.read(signature, sizeof signature);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG") << log;
}

INSTANTIATE_TEST_SUITE_P(BothCharsets, BrowserCharsetTest, ::testing::Values(ECharset::kUtf8, ECharset::kLatin1),
                         [](const ::testing::TestParamInfo<ECharset>& charset) {
                           return std::string(charset.param == ECharset::kUtf8 ? "Utf8" : "Latin1");
                         });

}  // namespace
}  // namespace qz::httphost
