// The request road in a real browser: the stand-in HTTP host serves the demonstration
// page; headless Chromium opens its run page, whose client script posts values to every
// kind of control and applies the module's answers; the page the browser ends with
// (--dump-dom) must show every value the module answered, as text, in both answer
// charsets, with values holding < > & " ', the euro sign, characters beyond the BMP,
// "]]>" and "</script>", and no element or script may come in with a value.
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
#include "foundation/text/Base64.h"
#include "platform/TextCodec.h"
#include "standins/httphost/HttpHost.h"
#include "standins/httphost/PageSession.h"
#include "standins/httphost/browser/BrowserCheck.h"

extern char** environ;

namespace qz::httphost {
namespace {

// The browser's whole run, start-up included, must end within this time.
constexpr int kBrowserSeconds = 40;
// The client script and the run script.
constexpr size_t kPageScripts = 2;

const std::string kEverySpecial = "<>&\"' \xE2\x82\xAC \xF0\x9F\x98\x80 ]]> </script>";
const std::string kMarkup =
    "<b id=\"qz-injected\">b</b><img id=\"qz-injected\" src=\"x\" onerror=\"document.body.dataset.pwned=1\">";
const std::string kScript = "</script><script>document.body.dataset.pwned=1</script>]]>&amp;&#x3C;";
const std::string kFrameAddress = "javascript:document.body.dataset.pwned=1//\xE2\x82\xAC";
const std::string kBeyondBmp = "\xF0\x9D\x84\x9E \"quoted\" 'single' <![CDATA[x]]> \xE2\x82\xAC";

// The values the run posts to every kind, in order, before what a user does (the run
// script's list: types into the edit and the rich text, ticks the second option, picks
// the third radio button, switches on, picks the second country and the third town,
// clicks the button, the link and the map's second area, selects the
// table's second row, asks for its next page, sorts it by its first column, folds the
// tree's two nodes and unfolds the first again, sends a file).
const std::vector<std::pair<std::string, std::string>> kPosts = {
    {"LIB_Titre", kEverySpecial},
    {"FSTC_Total", kMarkup},
    {"LIB_Note", kMarkup},
    {"HTM_Texte", kMarkup + kScript},
    {"RTA_Texte", kScript},
    {"BTN_Valider", kScript},
    {"LIEN_Aide", kBeyondBmp},
    {"IMG_Logo", kMarkup},
    {"IMG_Vignette", kScript},
    {"CAM_Entree", kFrameAddress},
    {"MAP_Carte", kEverySpecial},
    {"IFRM_Cadre", kFrameAddress},
    {"HR_Trait", kEverySpecial},
    {"CELL_Zone", kMarkup},
    {"CELL_ZoneEx", kScript},
    {"JAVA_Applet", kMarkup},
    {"FLASH_Anim", kScript},
    {"SL_Anim", kEverySpecial},
    {"FLEX_Anim", kBeyondBmp},
    {"TABLE_Commandes", kMarkup},
    {"TVT_Rayons", kScript},
    {"LOOP_Lignes", kEverySpecial},
    {"LLOOP_Lignes", kMarkup},
    {"INT_Options", "1"},
    {"SEL_Mode", "2"},
    {"INTER_Actif", "non"},
    {"SEL_Pays", "3"},
    {"COMBO_Ville", "1"},
    {"POT_Volume", "40"},
    {"POTI_Prix", "30"},
    {"PROGBAR_Avance", "25"},
    {"RAT_Note", "3"},
    {"HS_Volet", "1"},
    // A path the tree does not hold: the tree keeps its selection.
    {"ARBRE_Rayons", kMarkup},
    {"PEEL_Coin", kMarkup},
    {"BCOD_Article", kMarkup},
    {"CAL_Date", "20240422"},
    {"SC_Bloc", kEverySpecial},
    {"CMP_Bloc", kBeyondBmp},
    {"CTPL_Modele", kMarkup},
    {"IPAGE_Detail", kScript},
    // Panes: the tab control and the banner select the pane posted.
    {"ONG_Etapes", "2"},
    {"BAN_Annonces", "3"},
    {"NAV_Haut", kMarkup},
    {"DISP_Zones", kScript},
    {"CAPTCHA_Code", "abc"},
    // The chart's options as the browser posts them: the bar type (9), grids and relief.
    {"GRF_Ventes", "9,0,1,1,1,1,1,0,2"},
    {"SAI_Nom", kEverySpecial + kMarkup + kScript},
    // A row that is no row: the pager leaves its table where it is.
    {"PGR_Commandes", kMarkup + kScript},
    // A map's state with a hostile marker, image and route address: the module keeps
    // the markers and answers them back as JSON texts.
    {"CARTE_Plan", "{\"m_nZoom\":9,\"m_tabMarqueurs\":[{\"m_sNom\":\"" + kScript +
                       "\",\"m_sImage\":\"/etc/passwd\",\"m_dLatitude\":45.5,\"m_dLongitude\":4.25}],"
                       "\"m_tabItineraires\":[{\"m_nID\":3,\"m_tabPositions\":[{\"m_sAdresse\":\"" + kScript +
                       "\"}]}]}"},
    {"VIDEO_Clip", kMarkup + "\r\n" + kScript},
    {"SOC_Partage", kScript},
    // Their links' post-back actions: the page hands each click to the site map named.
    {"PLAN_Site", "CLICSMP;PLAN_Site;3"},
    {"FIL_Ariane", "CLICSMP;FIL_Ariane;1"},
    // A menu option's path: the option runs, and the page's code shows its caption.
    {"MENU_Principal", "Fichier.Ouvrir"},
    // The organizer's own form, "first date,second date,structure": the structure names
    // the second appointment, which is selected.
    {"ORG_Agenda", "1710115200000,,{\"m_sID\":\"2\"}"},
};
// What a user does: the run script's uses, each one post.
constexpr size_t kUses = 23;
// The use that clicks the pager's link to the table's third page.
constexpr size_t kPagerUse = 15;
// The uses that unfold the tree view's node "Librairie" and select its child whose text
// is markup.
constexpr size_t kTreeUnfold = 16;
constexpr size_t kTreeSelect = 17;
// The use that moves the scheduler's first appointment to the second room, in the
// agenda's own format.
constexpr size_t kSchedulerMove = 18;
// The uses that move the dashboard's second widget one row lower (allowed) and widen it
// (refused: the page's code allows moves only).
constexpr size_t kDashboardMoveUse = 19;
constexpr size_t kDashboardResizeUse = 20;
const std::string kTreeMarkupNode = "<img id=\"qz-injected\" src=x onerror=\"document.body.dataset.pwned=1\">";

// What a text becomes in an answer of the charset: in ISO-8859-1 (code page 1252) a
// character the code page lacks is one '?', a pair of surrogates included.
std::string AsAnswered(const std::string& utf8, ECharset charset) {
  if (charset == ECharset::kUtf8) return utf8;
  const std::u16string wide = platform::Utf8ToUtf16(utf8);
  std::u16string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    unsigned char byte = '?';
    if (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size()) {
      ++i;
    } else if (!platform::Utf16ToCp1252Byte(wide[i], &byte)) {
      byte = '?';
    }
    out.push_back(platform::Cp1252ToUtf16(byte));
  }
  return platform::Utf16ToUtf8(out);
}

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

// The host and one browser run per charset, both at once (each browser posts to its
// own page; the session serves them one post at a time).
class BrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_browser = FindBrowser();
    if (s_browser.empty()) return;
    s_module = new CPageModule(qzdemo::LibraryDirectory());
    s_host = new CHttpHost(*s_module);
    // The posts of the two runs below (not those of the screenshots).
    s_host->SetObserver([](const CServedPost& post) {
      std::lock_guard<std::mutex> guard(s_lock);
      if (s_collect) s_served.push_back(post);
    });
    if (!s_module->IsReady() || !s_host->Start(0)) return;
    s_host->SetRunPosts(kPosts);
    std::map<ECharset, std::future<CBrowserRun>> runs;
    for (ECharset charset : {ECharset::kUtf8, ECharset::kLatin1}) {
      const std::string address =
          "http://127.0.0.1:" + std::to_string(s_host->Port()) + "/run/" + std::string(CharsetName(charset));
      runs[charset] = std::async(std::launch::async, [address] {
        CBrowserRun run;
        run.sDom = DumpDom(s_browser, address, run.sLog);
        return run;
      });
    }
    for (auto& [charset, run] : runs) s_runs[charset] = run.get();
    std::lock_guard<std::mutex> guard(s_lock);
    s_collect = false;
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

  static std::string s_browser;
  static CPageModule* s_module;
  static CHttpHost* s_host;
  static std::map<ECharset, CBrowserRun> s_runs;
  static std::mutex s_lock;
  static std::vector<CServedPost> s_served;
  static bool s_collect;
};
bool BrowserTest::s_collect = true;
std::string BrowserTest::s_browser;
std::mutex BrowserTest::s_lock;
std::vector<CServedPost> BrowserTest::s_served;
CPageModule* BrowserTest::s_module = nullptr;
CHttpHost* BrowserTest::s_host = nullptr;
std::map<ECharset, CBrowserRun> BrowserTest::s_runs;

class BrowserCharsetTest : public BrowserTest, public ::testing::WithParamInterface<ECharset> {};

TEST_P(BrowserCharsetTest, ThePageShowsEveryValueTheModuleAnsweredAsText) {
  const ECharset charset = GetParam();
  const std::string& dom = s_runs[charset].sDom;
  ASSERT_FALSE(dom.empty()) << "the browser dumped no page:\n" << s_runs[charset].sLog;

  // Every post reached the module and was answered with its XML in the charset.
  std::vector<CServedPost> served;
  for (CServedPost& post : std::vector<CServedPost>(s_served)) {
    if (post.eCharset == charset) served.push_back(std::move(post));
  }
  ASSERT_EQ(served.size(), kPosts.size() + kUses) << dom;
  std::vector<CModuleAnswer> answers;
  for (const CServedPost& post : served) {
    if (&post == &served[kPosts.size() + kDashboardResizeUse]) {
      // The resize the dashboard does not allow: the module refused the event, and the
      // host answered its error in place of an answer.
      EXPECT_EQ(post.oRequest.nEvent, 20);
      EXPECT_EQ(post.oResult.nHostStatus, 500);
      EXPECT_NE(post.oResult.sHostText.find("<TDB_Accueil>"), std::string::npos) << post.oResult.sHostText;
      answers.emplace_back();
      continue;
    }
    ASSERT_EQ(post.oResult.nHostStatus, 0) << post.oRequest.sAlias << ": " << post.oResult.sHostText;
    ASSERT_EQ(post.oResult.tabAnswers.size(), 1u) << post.oRequest.sAlias;
    answers.push_back(post.oResult.tabAnswers.front());
    EXPECT_EQ(answers.back().sContentType,
              charset == ECharset::kUtf8 ? "text/xml; charset=utf-8" : "text/xml; charset=ISO-8859-1");
  }

  // The list answers its selection as a statement on its options (0-based), which the
  // client runs on the list: the user's pick is the second row.
  EXPECT_NE(answers[kPosts.size() + 4].sBody.find("<JS>.options[1].selected=true</JS>"), std::string::npos)
      << answers[kPosts.size() + 4].sBody;
  // The table's window requests reached it: the page shows the module's rows, sorted.
  EXPECT_NE(answers[kPosts.size() + 10].sBody.find("<LISTE"), std::string::npos) << answers[kPosts.size() + 10].sBody;
  EXPECT_NE(dom.find("<tbody><tr><td>Cahier</td>"), std::string::npos);
  // The tree's nodes, folded and unfolded through the module: the page shows the rows as
  // the module holds them, the first node open with its rows, the second folded with its
  // row hidden.
  for (const char* row : {"<tr data-row=\"0\"><td><button type=\"button\" class=\"qz-node\" data-folded=\"0\">-</button>",
                          "<tr data-row=\"1\"><td>", "<tr data-row=\"2\"><td>",
                          "<tr data-row=\"3\"><td><button type=\"button\" class=\"qz-node\" data-folded=\"1\">+</button>",
                          "<tr data-row=\"4\" hidden=\"\"><td>"}) {
    EXPECT_NE(dom.find(row), std::string::npos) << row;
  }
  // A wrong answer to the captcha: the page's code says so, the answer carries no
  // challenge text as the control's value, and the page shows the module's picture.
  for (size_t i = 0; i < kPosts.size(); ++i) {
    if (kPosts[i].first != "CAPTCHA_Code") continue;
    EXPECT_NE(answers[i].sBody.find("wrong"), std::string::npos) << answers[i].sBody;
    EXPECT_EQ(answers[i].sBody.find("abc"), std::string::npos) << answers[i].sBody;
  }
  // The option clicked in the menu ran through the module's menu helper: the page's
  // code shows its caption, markup kept as text.
  for (size_t i = 0; i < kPosts.size(); ++i) {
    if (kPosts[i].first != "MENU_Principal") continue;
    EXPECT_NE(answers[i].sBody.find("<CHAMP ALIAS=\"LIB_Lu\""), std::string::npos) << answers[i].sBody;
    EXPECT_NE(answers[i].sBody.find("Ouvrir &lt;le&gt; fichier"), std::string::npos) << answers[i].sBody;
  }
  // The way down took the click on its second item through the page's post-back
  // action: the page's code shows the item clicked.
  for (size_t i = 0; i < kPosts.size(); ++i) {
    if (kPosts[i].first != "FIL_Ariane") continue;
    EXPECT_NE(answers[i].sBody.find("<CHAMP ALIAS=\"LIB_Lu\" TYPE=\"3\"><PROP NUM=\"3\">2</PROP>"), std::string::npos)
        << answers[i].sBody;
  }
  // The organizer took the post in its own form: the page's code reads the appointment
  // selected.
  for (size_t i = 0; i < kPosts.size(); ++i) {
    if (kPosts[i].first != "ORG_Agenda") continue;
    EXPECT_NE(answers[i].sBody.find("<CHAMP ALIAS=\"LIB_Lu\" TYPE=\"3\"><PROP NUM=\"3\">2</PROP>"), std::string::npos)
        << answers[i].sBody;
  }
  // The chart's options came back through the module: the answer carries the chart.
  for (size_t i = 0; i < kPosts.size(); ++i) {
    if (kPosts[i].first != "GRF_Ventes") continue;
    EXPECT_NE(answers[i].sBody.find("<CHAMP ALIAS=\"GRF_Ventes\""), std::string::npos) << answers[i].sBody;
  }
  // The map answers the marker it kept (its image, a server path, dropped), its zoom
  // read back; the video's and the link's hostile texts stay texts of their answers.
  for (size_t i = 0; i < kPosts.size(); ++i) {
    const std::string& body = answers[i].sBody;
    if (kPosts[i].first == "CARTE_Plan") {
      EXPECT_NE(body.find("&quot;m_tabMarqueurs&quot;:[{&quot;m_sImage&quot;:&quot;&quot;"), std::string::npos) << body;
      EXPECT_NE(body.find("&quot;m_dLatitude&quot;:45.5,&quot;m_dLongitude&quot;:4.25}]"), std::string::npos) << body;
      EXPECT_EQ(body.find("/etc/passwd"), std::string::npos) << body;
    }
    if (kPosts[i].first == "CARTE_Plan" || kPosts[i].first == "VIDEO_Clip" || kPosts[i].first == "SOC_Partage") {
      EXPECT_EQ(body.find("<script"), std::string::npos) << body;
    }
  }
  // The pane posted to the tab control and to the banner is selected: the module answers
  // it as their value.
  for (size_t i = 0; i < kPosts.size(); ++i) {
    if (kPosts[i].first != "ONG_Etapes" && kPosts[i].first != "BAN_Annonces") continue;
    EXPECT_NE(answers[i].sBody.find("<PROP NUM=\"1\">" + kPosts[i].second + "</PROP>"), std::string::npos)
        << answers[i].sBody;
  }
  // (asked for again after the answer: its address carries a new number)
  const size_t picture = dom.find("<img class=\"qz-picture\" src=\"");
  ASSERT_NE(picture, std::string::npos);
  const std::string address = dom.substr(picture, dom.find('>', picture) - picture);
  EXPECT_NE(address.find("/picture/" + std::string(CharsetName(charset)) + "?alias=CAPTCHA_Code&amp;n="),
            std::string::npos)
      << address;
  // The pager's link moved the table to its third page through the module: the pager
  // answers its links again with the third page as the current one (a link without
  // address), and its captions, markup and script as they were given, stay texts.
  const std::string& paged = answers[kPosts.size() + kPagerUse].sBody;
  EXPECT_NE(paged.find("<CHAMP ALIAS=\"PGR_Commandes\""), std::string::npos) << paged;
  EXPECT_NE(dom.find("<div class=\"qz-html\">"), std::string::npos);
  const size_t fragment = dom.find("<div class=\"qz-html\">");
  const std::string links = dom.substr(fragment, dom.find("</div>", fragment) - fragment);
  EXPECT_NE(links.find("TABLE_Commandes=2\""), std::string::npos) << "the link back to the second page";
  EXPECT_EQ(links.find("TABLE_Commandes=4\""), std::string::npos) << "the third page is the current one";
  EXPECT_NE(dom.find("&lt;img&nbsp;id=\"qz-injected\""), std::string::npos) << "the first caption, as text";
  EXPECT_EQ(dom.find("pwned=\"1\""), std::string::npos);
  // The site map and the way down to this page: the site map's titles and descriptions,
  // markup and script as the host delivered them, stay texts.
  EXPECT_NE(dom.find(">Accueil &amp; &lt;b&gt;bienvenue&lt;/b&gt;</a>"), std::string::npos) << "a title, as text";
  EXPECT_NE(dom.find("&lt;/a&gt;&lt;script&gt;document.body.dataset.pwned=1&lt;/script&gt;</span>"),
            std::string::npos)
      << "the page's own title ends the way, as text";
  EXPECT_EQ(dom.find("<img id=\"qz-injected\""), std::string::npos);
  EXPECT_NE(dom.find(" title=\"&quot; onmouseover=&quot;document.title=1\""), std::string::npos)
      << "a description, as an attribute's value";
  EXPECT_EQ(dom.find(" onmouseover=\""), std::string::npos);
  // The tree view's node unfolded and its child selected through the module: each
  // answer carries the tree's part with its lists (base64 paths), the page shows the
  // nodes the module wrote last, the node's children shown, and the texts that are
  // markup or script stay texts (nothing ran: no "pwned" above).
  const auto base64 = [](const std::string& text) {
    std::string out(Base64EncodedLength(text.size()), '\0');
    out.resize(Base64EncodeTo(text.data(), text.size(), out.data()));
    return out;
  };
  const std::string unfolded = base64("Librairie");
  const std::string selected = base64("Librairie\t" + kTreeMarkupNode);
  EXPECT_NE(answers[kPosts.size() + kTreeUnfold].sBody.find("<TREEVIEW><SELECT></SELECT><DEROULE>" + unfolded +
                                                            "</DEROULE>"),
            std::string::npos)
      << answers[kPosts.size() + kTreeUnfold].sBody;
  EXPECT_NE(answers[kPosts.size() + kTreeSelect].sBody.find("<TREEVIEW><SELECT>" + selected + "</SELECT><DEROULE>" +
                                                            unfolded + "</DEROULE>"),
            std::string::npos)
      << answers[kPosts.size() + kTreeSelect].sBody;
  const size_t tree = dom.find("<div class=\"qz-tree\"");
  ASSERT_NE(tree, std::string::npos);
  const std::string nodes = dom.substr(tree, dom.find("</section>", tree) - tree);
  EXPECT_NE(nodes.find("data-expanded=\"" + unfolded + "\""), std::string::npos) << nodes;
  EXPECT_NE(nodes.find("data-selected=\"" + selected + "\""), std::string::npos) << nodes;
  EXPECT_NE(nodes.find("style=\"display:block;\""), std::string::npos) << nodes;
  EXPECT_NE(nodes.find(">&lt;img id=\"qz-injected\" src=x onerror=\"document.body.dataset.pwned=1\"&gt;</a>"),
            std::string::npos)
      << nodes;
  EXPECT_NE(nodes.find(">&lt;/script&gt;&lt;script&gt;document.body.dataset.pwned=1&lt;/script&gt;</a>"),
            std::string::npos)
      << nodes;
  // The file reached the upload control.
  EXPECT_EQ(served.back().oRequest.tabFiles.size(), 1u);
  // The scheduler's move, posted with its event in the agenda's format, ran its events
  // and stuck: the answer's state has the first appointment in the second room.
  const CServedPost& move = served[kPosts.size() + kSchedulerMove];
  EXPECT_EQ(move.oRequest.sAlias, "SCH_Salles");
  EXPECT_EQ(move.oRequest.nEvent, 10);
  const std::string& moved = answers[kPosts.size() + kSchedulerMove].sBody;
  EXPECT_NE(moved.find("&quot;m_nRessource&quot;:1,&quot;m_sTitre&quot;:&quot;Cours&quot;"), std::string::npos) << moved;

  // The dashboard's second widget moved one row lower through the module (event 19, in
  // edit mode with moves allowed) and was not widened (event 20 refused): the page
  // shows the widgets as the module holds them and the module's refusal, and the
  // widgets' captions, markup and script, stay texts.
  EXPECT_EQ(served[kPosts.size() + kDashboardMoveUse].oRequest.nEvent, 19);
  const size_t board = dom.find("<ol class=\"qz-widgets\"");
  ASSERT_NE(board, std::string::npos);
  const std::string widgets = dom.substr(board, dom.find("</section>", board) - board);
  EXPECT_NE(widgets.find("data-index=\"1\" data-page=\"PAGE_Stock\" data-column=\"1\" data-row=\"1\" "
                         "data-columns=\"1\" data-rows=\"1\" data-visible=\"1\""),
            std::string::npos)
      << widgets;
  EXPECT_NE(widgets.find("data-index=\"0\" data-page=\"PAGE_Ventes\" data-column=\"0\" data-row=\"0\""),
            std::string::npos)
      << widgets;
  EXPECT_NE(widgets.find("<p class=\"qz-dash-answer\">error 500: "), std::string::npos) << widgets;
  EXPECT_NE(widgets.find("&lt;TDB_Accueil&gt;."), std::string::npos) << widgets;
  EXPECT_NE(widgets.find("<b class=\"qz-caption\">&lt;img id=\"qz-injected\" src=x "
                         "onerror=\"document.body.dataset.pwned=1\"&gt;</b>"),
            std::string::npos)
      << widgets;
  EXPECT_NE(widgets.find("<b class=\"qz-caption\">&lt;/script&gt;&lt;script&gt;document.body.dataset.pwned=1"
                         "&lt;/script&gt;</b>"),
            std::string::npos)
      << widgets;

  // The page shows what the module answered, and nothing came in with a value.
  std::vector<CModuleAnswer> written;
  for (const CModuleAnswer& answer : answers) {
    if (!answer.sBody.empty()) written.push_back(answer);
  }
  const std::vector<std::string> problems = CheckPage(written, dom, kPageScripts);
  for (const std::string& problem : problems) ADD_FAILURE() << problem;
  if (!problems.empty()) std::cerr << dom;

  // What the module answered is what was posted, in the charset's characters.
  const CDumpedPage page = ReadDumpedPage(dom);
  const struct {
    const char* alias;
    const char* property;
    std::string text;
  } shown[] = {
      {"LIB_Titre", "3", kEverySpecial},     {"LIB_Note", "3", kMarkup},
      {"HTM_Texte", "1", kMarkup + kScript}, {"IFRM_Cadre", "21", kFrameAddress},
      {"FLASH_Anim", "3", kScript},
      // What the user did.
      {"SAI_Nom", "1", "Dupont & fils"},     {"BTN_Valider", "3", kScript},
      {"LIB_Lu", "3", "ligne 1\nligne 2"},
  };
  for (const auto& expected : shown) {
    const auto found = page.values.find({expected.alias, expected.property});
    ASSERT_NE(found, page.values.end()) << expected.alias;
    EXPECT_EQ(found->second, AsAnswered(expected.text, charset)) << expected.alias;
  }
  // The ticks and selections the module answered, as the page shows them.
  for (const char* element : {
           "<label><input type=\"checkbox\" name=\"INT_Options\" value=\"2\" checked=\"\">",
           "<label><input type=\"radio\" name=\"SEL_Mode\" value=\"3\" checked=\"\">",
       }) {
    EXPECT_NE(dom.find(element), std::string::npos) << element;
  }
  EXPECT_EQ(page.sStatus, "run done: " + std::to_string(kPosts.size() + kUses) + " post(s)");
}

// The page as a user meets it and after a round of posts and uses, as pictures kept in
// QZ_SCREENSHOT_DIR (the build's screenshots folder).
TEST_F(BrowserTest, ScreenshotsOfThePageBeforeAndAfterARound) {
  const char* folder = std::getenv("QZ_SCREENSHOT_DIR");
  if (!folder || !*folder) GTEST_SKIP() << "QZ_SCREENSHOT_DIR names no folder";
  std::filesystem::create_directories(folder);
  const std::string base = "http://127.0.0.1:" + std::to_string(s_host->Port());
  for (const auto& [name, address] : {std::pair<std::string, std::string>{"before", base + "/page/utf-8"},
                                      {"after", base + "/run/utf-8"}}) {
    const std::string path = std::string(folder) + "/demo-" + name + ".png";
    std::filesystem::remove(path);
    std::string log;
    (void)DumpDom(s_browser, address, log, {"--window-size=1280,2200", "--hide-scrollbars", "--screenshot=" + path});
    std::ifstream picture(path, std::ios::binary);
    char signature[8] = {};
    picture.read(signature, sizeof signature);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << name << ": " << log;
  }
}

INSTANTIATE_TEST_SUITE_P(BothCharsets, BrowserCharsetTest, ::testing::Values(ECharset::kUtf8, ECharset::kLatin1),
                         [](const ::testing::TestParamInfo<ECharset>& charset) {
                           return std::string(charset.param == ECharset::kUtf8 ? "Utf8" : "Latin1");
                         });

}  // namespace
}  // namespace qz::httphost
