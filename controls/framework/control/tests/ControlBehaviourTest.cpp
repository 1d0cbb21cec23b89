// Behaviour every control shares: captions and their states, the host queries, and
// image loads that report warnings instead of failing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "controls/framework/control/ImageLoading.h"
#include "controls/framework/control/ProcedureAnswer.h"
#include "controls/framework/control/ResourcePaths.h"
#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/HostServices.h"
#include "foundation/strings/RefString.h"
#include "foundation/testing/TempDirectory.h"
#include "foundation/errors/XError.h"
#include "platform/Sync.h"
#include "standins/host/HostServicesStub.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace {

class CQuery final : public IHostQuery {
 public:
  CQuery(int32_t kind, int32_t subKind) : m_kind(kind), m_subKind(subKind) {}
  int32_t GetKind() override { return m_kind; }
  int32_t GetSubKind() override { return m_subKind; }
  const char16_t* GetName() override { return u""; }

 private:
  int32_t m_kind;
  int32_t m_subKind;
};

class ControlBehaviourTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    ASSERT_TRUE(m_services.IsLoaded());
    m_services.Reset();
    page.m_holder.Attach(Host(), &page);
    page.flags = 1;  // warnings stay warnings
  }
  void TearDown() override {
    page.m_holder.Detach(false, false);
    m_services.Reset();
    platform::SetTickCountSource(nullptr);
    ElementFixture::TearDown();
  }
  static std::u16string TextOf(const CValue& value) {
    CRefString text;
    static_cast<void>(CValue::CopyAsString(value, 0, nullptr, text));
    return text.GetText();
  }

  standin::HostServicesClient m_services{testing::StandInHost().Handle()};
  CTestVisualPage page{u"P"};
};

TEST_F(ControlBehaviourTest, CaptionStates) {
  CTestControl* button = AddTestControl(&page, u"B", 4);
  CValue value;
  // Property 3: a plain caption, state 0, answered through the host's text function.
  RequireRefOk(value.SetText(u"Hello [%x%]"));
  button->SetPropertyByNumber(3, value, 0);
  EXPECT_EQ(button->GetCaptionState(), 0);
  CValue out;
  button->GetPropertyByNumber(3, out);
  EXPECT_EQ(TextOf(out), u"Hello [%x%]");  // state 0 reads as stored
  // Property 96 with dynamic parts the host accepts: state 3; the text as it stands.
  button->SetCaptionState(0);
  button->SetPropertyByNumber(96, value, 0);
  EXPECT_EQ(button->GetCaptionState(), 3);
  EXPECT_EQ(Calls("Services.RegisterDynamicText").size(), 1u);
  button->GetPropertyByNumber(96, out);
  EXPECT_EQ(TextOf(out), u"Hello [%x%]");
  // Property 3 reads a caption whose state is not 0 through the text function.
  button->GetPropertyByNumber(3, out);
  EXPECT_EQ(TextOf(out), u"Hello <x>");
  // Refused by the host: state 1.
  m_services.SetAnswer("RegisterDynamicText", 0);
  button->SetCaptionState(0);
  button->SetPropertyByNumber(96, value, 0);
  EXPECT_EQ(button->GetCaptionState(), 1);
  // Without "[%" ... "%]" the host is not asked.
  RequireRefOk(value.SetText(u"plain"));
  button->SetCaptionState(0);
  const size_t asked = Calls("Services.RegisterDynamicText").size();
  button->SetPropertyByNumber(96, value, 0);
  EXPECT_EQ(button->GetCaptionState(), 1);
  EXPECT_EQ(Calls("Services.RegisterDynamicText").size(), asked);
  // A failing text function throws (the protected accessors turn it into an error).
  m_services.SetAnswer("EvaluateText", 0);
  EXPECT_THROW(button->GetPropertyByNumber(3, out), CXError);
  // In host mode 4 an empty text leaves a caption whose state is not 0.
  ControlServices().framework.hostFlag4.store(true);
  RequireRefOk(value.SetText(u""));
  button->SetPropertyByNumber(3, value, 0);
  EXPECT_EQ(button->GetCaptionState(), 1);
  ControlServices().framework.hostFlag4.store(false);
}

TEST_F(ControlBehaviourTest, HostQueries) {
  CTestControl* button = AddTestControl(&page, u"B", 4);
  button->SetCaptionText(u"Go");
  CQueryAnswer caption;
  CQuery kind24(24, 0);
  EXPECT_EQ(button->QueryInfoSafe(kind24, caption), 1);
  EXPECT_EQ(TextOf(caption.oResult), u"Go");
  EXPECT_EQ(caption.nFlags, 0u);
  // States 2 and 3 run the browser code (event 7) and give no answer.
  button->SetCaptionState(3);
  CQueryAnswer none;
  button->QueryInfo(kind24, none);
  EXPECT_TRUE(none.oResult.IsEmpty());
  auto runs = Calls("Exec.RunEventCode");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].anArgs[2], 7);
  // Kind 46: a child visible by itself.
  CTestControl* inner = AddTestControl(button, u"I");
  CQuery kind46(46, 0);
  CQueryAnswer visible;
  button->QueryInfo(kind46, visible);
  EXPECT_EQ(visible.oResult.GetAsBoolean(0), 1);
  inner->SetVisible(false, false);
  button->QueryInfo(kind46, visible);
  EXPECT_EQ(visible.oResult.GetAsBoolean(0), 0);
  // An unknown kind without a painter: no answer (bits 0 and 1, empty text).
  CQuery other(99, 0);
  CQueryAnswer unknown;
  EXPECT_EQ(button->QueryInfo(other, unknown), 1);
  EXPECT_EQ(unknown.nFlags, CQueryAnswer::kNoAnswer);
}

TEST_F(ControlBehaviourTest, ResourcePathValues) {
  CTestControl* image = AddTestControl(&page, u"IMG", 8);
  page.webFolder = u"Site_WEB";
  page.languageFolder = u"FR";
  CValue value;
  RequireRefOk(value.SetText(u"C:\\P\\Site_WEB\\FR\\img\\a.png"));
  EXPECT_TRUE(ReduceResourcePathValue(*image, value, false));
  EXPECT_EQ(TextOf(value), u"img/a.png");
  RequireRefOk(value.SetText(u"img\\a.png"));  // relative: unchanged
  EXPECT_FALSE(ReduceResourcePathValue(*image, value, false));
  EXPECT_EQ(TextOf(value), u"img\\a.png");
  RequireRefOk(value.SetText(u"D:\\autre\\b.png"));  // outside the web folder: its file name
  EXPECT_FALSE(ReduceResourcePathValue(*image, value, true));
  EXPECT_EQ(TextOf(value), u"b.png");

  // The text form changes the text the same way.
  struct Case {
    const char16_t* path;
    bool keepAbsolute;
    bool reduced;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"C:\\P\\Site_WEB\\FR\\img\\a.png", false, true, u"img/a.png"},
      {u"C:\\P\\Site_WEB\\EN\\a.png", false, true, u"../EN/a.png"},
      {u"C:\\P\\Site_WEB\\EN\\a.png", true, true, u"EN/a.png"},
      {u"img\\a.png", false, false, u"img\\a.png"},
      {u"D:\\autre\\b.png", false, false, u"b.png"},
  };
  for (const Case& c : cases) {
    CRefString text;
    (void)text.SetText(c.path);
    EXPECT_EQ(ReduceResourcePathText(*image, text, c.keepAbsolute), c.reduced);
    EXPECT_EQ(std::u16string(text.GetText()), c.result);
  }
}

TEST_F(ControlBehaviourTest, SitePathsMapIntoThePhysicalRoot) {
  CTestControl* image = AddTestControl(&page, u"IMG", 8);
  page.virtualRoot = u"C:\\Site\\";
  page.physicalRoot = u"/srv/site";
  struct Case {
    std::u16string path;
    bool mapped;
    std::u16string result;
  };
  const Case cases[] = {
      {u"c:\\SITE\\img\\a.png", true, u"/srv/site\\img\\a.png"},  // ignoring case
      {u"C:\\Site\\\\\\b.png", true, u"/srv/site\\b.png"},         // leading backslashes skipped
      {u"C:\\Sit", false, u""},
      {u"D:\\Site\\a.png", false, u""},
      {u"C:\\Site\\..\\..\\etc\\passwd", false, u""},  // would leave the root
      {u"C:\\Site\\x\\..\\y.png", true, u"/srv/site\\x\\..\\y.png"},
  };
  for (const Case& c : cases) {
    std::u16string out;
    EXPECT_EQ(MapSitePath(*image, c.path, out), c.mapped) << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(c.mapped ? out : u"", c.result);
  }
  std::u16string out;
  ControlServices().framework.hostFlag4.store(true);
  EXPECT_FALSE(MapSitePath(*image, u"C:\\Site\\a.png", out));
  ControlServices().framework.hostFlag4.store(false);
  page.physicalRoot.clear();
  EXPECT_FALSE(MapSitePath(*image, u"C:\\Site\\a.png", out));
}

// A path is mapped, or taken as a file of the site directory, only when its real
// path (symbolic links resolved) stays inside the root: a link placed in the site
// reaches no file outside it, and a sibling folder whose name starts with the root's
// is outside.
TEST_F(ControlBehaviourTest, SiteFilesReachedThroughLinksStayInsideTheRoot) {
  CTempDirectory dir;
  for (const char* folder : {"site", "site2", "outside"}) std::filesystem::create_directory(dir.NativePath(folder));
  for (const char* name : {"site/a.png", "site2/a.png", "outside/secret.png"})
    std::ofstream(dir.NativePath(name)) << "x";
  std::filesystem::create_directory_symlink(dir.NativePath("outside"), dir.NativePath("site/link"));
  std::filesystem::create_symlink(dir.NativePath("outside/secret.png"), dir.NativePath("site/file.png"));
  std::filesystem::create_directory_symlink(dir.NativePath("site2"), dir.NativePath("site/sibling"));
  std::filesystem::create_symlink(dir.NativePath("site/a.png"), dir.NativePath("site/inner.png"));
  std::filesystem::create_symlink(dir.NativePath("outside/later.png"), dir.NativePath("site/dangling.png"));
  CTestControl* image = AddTestControl(&page, u"IMG", 8);
  page.virtualRoot = u"V:\\";
  page.physicalRoot = dir.Path("site");
  page.webFolder = u"Site_WEB";
  page.siteDirectory = dir.Path("site");
  const struct {
    const char16_t* rest;
    bool inside;
  } cases[] = {
      {u"a.png", true},
      {u"inner.png", true},
      {u"missing\\b.png", true},  // nothing there yet: the part that exists decides
      {u"link\\secret.png", false},
      {u"file.png", false},
      {u"dangling.png", false},  // its target outside may appear later
      {u"sibling\\a.png", false},
      {u"link\\..\\outside\\secret.png", false},  // ".." climbs from the link's real folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rest, c.rest + std::char_traits<char16_t>::length(c.rest)));
    std::u16string out;
    EXPECT_EQ(MapSitePath(*image, u"V:\\" + std::u16string(c.rest), out), c.inside);
    if (c.inside) {
      EXPECT_EQ(out, dir.Path("site") + u"\\" + c.rest);
    }
    EXPECT_EQ(SiteFileOfResource(*image, u"C:\\P\\Site_WEB\\" + std::u16string(c.rest), out), c.inside);
  }
  // The image is not loaded from the linked file.
  auto* service = static_cast<IHostImageService*>(Host()->GetHostService(kHostServiceImages));
  int32_t size[2] = {0, 0};
  testing::StandInHost().Reset();
  IHostImage* loaded = LoadElementImage(image, u"V:\\link\\secret.png", service, size);
  ASSERT_NE(loaded, nullptr);
  loaded->Release();
  const auto loads = Calls("Services.LoadImage");
  EXPECT_FALSE(loads.empty());
  for (const auto& load : loads) EXPECT_NE(std::string(load.szText).rfind(dir.Native(), 0), 0u) << load.szText;
}

TEST_F(ControlBehaviourTest, ImagesLoadFromTheSiteWhenTheirPathFails) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qzsite" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "img");
  {
    std::ofstream file(dir / "img" / "a.png", std::ios::binary);
    const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                   0,    0,   0,   7,   0,    0,    0,    9,    8, 6, 0, 0,  0};
    file.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  const std::string root = dir.string();
  auto u16 = [](const std::string& text) { return std::u16string(text.begin(), text.end()); };
  CTestControl* image = AddTestControl(&page, u"IMG", 8);
  auto* service = static_cast<IHostImageService*>(Host()->GetHostService(kHostServiceImages));
  int32_t size[2] = {0, 0};
  // Under the page's virtual root: loaded from the physical root at once.
  page.virtualRoot = u"V:\\";
  page.physicalRoot = u16(root);
  IHostImage* loaded = LoadElementImage(image, u"v:\\img\\a.png", service, size);
  ASSERT_NE(loaded, nullptr);
  loaded->Release();
  EXPECT_EQ(size[0], 7);
  EXPECT_EQ(size[1], 9);
  page.physicalRoot.clear();

  // A path of the project's web folder that fails is tried again as a file of the
  // site directory (here the language folder's), reduced relative to it.
  page.webFolder = u"Site_WEB";
  page.languageFolder = u"img";
  page.siteDirectory = u16((dir / "img").string());
  testing::StandInHost().Reset();
  loaded = LoadElementImage(image, u"C:\\Projets\\Site_WEB\\img\\a.png", service, size);
  loaded->Release();
  EXPECT_EQ(size[0], 7);
  auto loads = Calls("Services.LoadImage");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(std::string(loads[1].szText), (dir / "img").string() + "\\a.png");
  EXPECT_TRUE(Calls("Exec.ReportWarning").empty());
  // Reduced relative to another language folder the path climbs out of the site
  // directory: no second load, the missing file is reported.
  page.languageFolder = u"EN";
  testing::StandInHost().Reset();
  loaded = LoadElementImage(image, u"C:\\Projets\\Site_WEB\\img\\a.png", service, size);
  loaded->Release();
  EXPECT_EQ(Calls("Services.LoadImage").size(), 1u);
  auto warnings = Calls("Exec.ReportWarning");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].anArgs[0], 310600);
  std::filesystem::remove_all(dir);
}

TEST_F(ControlBehaviourTest, HostXmlServiceDecidesTheXmlAnswer) {
  auto* xml = static_cast<IHostXmlService*>(Host()->GetHostService(kHostServiceXml));
  ASSERT_NE(xml, nullptr);
  CValue text;
  RequireRefOk(text.SetText(u"<a x='\u00e9'/>"));
  CProcedureAnswer utf8 = ChooseProcedureAnswer(text, 65001, false, xml);
  EXPECT_STREQ(utf8.pszContentType, "text/xml");
  EXPECT_EQ(std::string(utf8.body.GetText(), static_cast<size_t>(utf8.body.GetLength())), "<a x=\"\xC3\xA9\"/>");
  CProcedureAnswer latin = ChooseProcedureAnswer(text, 1252, false, xml);
  EXPECT_EQ(std::string(latin.body.GetText(), static_cast<size_t>(latin.body.GetLength())), "<a x=\"\xE9\"/>");
  RequireRefOk(text.SetText(u"<a><b></a>"));  // not well formed: plain text
  CProcedureAnswer broken = ChooseProcedureAnswer(text, 1252, false, xml);
  EXPECT_STREQ(broken.pszContentType, "text/plain");
  EXPECT_STREQ(broken.pszCharset, "ISO-8859-1");
}

TEST_F(ControlBehaviourTest, ImageLoadFailuresAreWarningsOnly) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qzimg" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "a.png").string();
  {
    std::ofstream file(png, std::ios::binary);
    const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                   0,    0,   0,   40,  0,    0,    0,    20,  8, 6, 0, 0,  0};
    file.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  const std::string broken = (dir / "b.png").string();
  std::ofstream(broken) << "not an image";
  CTestControl* image = AddTestControl(&page, u"IMG", 8);
  auto* service = static_cast<IHostImageService*>(Host()->GetHostService(kHostServiceImages));
  ASSERT_NE(service, nullptr);
  auto u16 = [](const std::string& text) { return std::u16string(text.begin(), text.end()); };

  // Loaded: its size, no warning.
  int32_t size[2] = {-1, -1};
  IHostImage* loaded = LoadElementImage(image, u16(png).c_str(), service, size);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(size[0], 40);
  EXPECT_EQ(size[1], 20);
  loaded->Release();
  EXPECT_TRUE(Calls("Exec.ReportWarning").empty());

  struct Case {
    std::u16string path;
    int32_t warning;
    const char* text;
  };
  uint32_t tick = 0;
  platform::SetTickCountSource([&tick] {
    tick += 1500;  // each load takes one and a half seconds
    return tick;
  });
  for (const Case& c : {Case{u"", 310600, nullptr}, Case{u16((dir / "none.png").string()), 310600, nullptr},
                        Case{u16((dir / "nodir" / "x.png").string()), 310600, nullptr},
                        Case{u16(broken), 310601, "(1.500 s)"}}) {
    testing::StandInHost().Reset();
    IHostImage* object = LoadElementImage(image, c.path.c_str(), service, size);
    ASSERT_NE(object, nullptr);  // the (empty) image object is answered
    EXPECT_EQ(size[0], 0);
    object->Release();
    auto warnings = Calls("Exec.ReportWarning");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].anArgs[0], c.warning);
    EXPECT_TRUE(Calls("Exec.ReportError").empty());
    if (c.text) {
      EXPECT_NE(std::string(warnings[0].szText).find(c.text), std::string::npos) << warnings[0].szText;
    }
  }
  EXPECT_EQ(m_services.LiveImages(), 0);
  // Without an image object there is nothing to load and nothing to report.
  m_services.SetAnswer("CreateImage", 0);
  testing::StandInHost().Reset();
  EXPECT_EQ(LoadElementImage(image, u"x", service, size), nullptr);
  EXPECT_TRUE(Calls("Exec.ReportWarning").empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qz::test
