// The page engine as a host meets it: the module attached through Execution 3985 with
// the stand-in host, pages opened through the control proxy, and no double inside the
// module. Each test follows one service from the host's call to what the host sees:
// the manager's host object that opens pages on the host side, the request that hears
// of a kind-5 page, the closing event run in the page's context, the browser services
// that mark changes, answer the page's mode and resolve its folders, and the host
// objects the module asks for and releases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/SavedChildren.h"
#include "engine/host/Languages.h"
#include "engine/host/PageEngineProxy.h"
#include "engine/browser/ClientState.h"
#include "engine/browser/HtmlWriters.h"
#include "engine/browser/ImageInfoCache.h"
#include "engine/page/PageFacade.h"
#include "engine/page/tests/PageTestSupport.h"
#include "engine/host/LanguageContext.h"
#include "engine/host/PageOpening.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/TempDirectory.h"
#include "foundation/writers/JsObjectWriter.h"
#include "standins/host/HostLanguageContextStub.h"
#include "standins/host/StandinImageInfoDatabase.h"

namespace qz::test {
namespace host_road_test {

CElement* MakeLoadedControl(int32_t type, CContainerElement* /*owner*/) {
  if (type <= 1 || type > 133) return nullptr;
  return new CTrackedControl(type, "");
}

// A pointer as the stand-in language context writes it.
std::string PointerText(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

// The page's own facade, as the host holds it.
CPageFacade& AsPageFacade(CElementFacade* facade) { return dynamic_cast<CPageFacade&>(*facade); }

size_t CountPrefix(const std::vector<std::string>& log, const std::string& prefix) {
  return size_t(
      std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
}

class HostRoad : public LanguageContextFixture {
 protected:
  HostRoad() { m_factory = &MakeLoadedControl; }
  void SetUp() override {
    LanguageContextFixture::SetUp();
    // The host serves a request: the manager's holder caches it.
    Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  }
  void TearDown() override {
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    LanguageContextFixture::TearDown();
  }
  // A compiled page description with one edit control; option bit 5 when asked.
  static std::vector<uint8_t> Description(bool kind5) {
    CElementRef made(new CPage(nullptr, 0));
    CPage& page = *static_cast<CPage*>(made.Get());
    page.AfterCreate();
    page.SetName(u"PAGE_A");
    page.SetOption(5, kind5);
    AddTracked(&page, 2, "EDT1");
    CByteBuffer buffer;
    page.SaveToBuffer(buffer);
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
  }
  CElementFacade* OpenPage(bool kind5) {
    const std::vector<uint8_t> description = Description(kind5);
    m_lang.SetDescription(m_context, description.data(), description.size());
    CXError error;
    CElementFacade* facade = m_proxy->OpenPageByName(u"PAGE_A", 65541, &m_project, &error);
    EXPECT_TRUE(error.IsCleared()) << error.GetId();
    return facade;
  }
  size_t HostCalls(const char* name) const { return Calls(name).size(); }
};

// The manager's host object comes from the host when the module attaches: a page that
// opens gets its host-side object and tells the host of the database context it keeps;
// the page lets that context go when it is destroyed.
TEST_F(HostRoad, PagesOpenOnTheHostSideAndLetTheirContextGo) {
  EXPECT_EQ(HostCalls("PageHost.MakePageObject"), 0u);
  const intptr_t dataContext = 0x7000;
  m_lang.SetAnswer(m_context, "DataContext", dataContext);
  CElementFacade* facade = OpenPage(false);
  ASSERT_NE(facade, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  const std::vector<HostStubCall> made = Calls("PageHost.MakePageObject");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].anArgs[1], 2);  // not made by a constructor
  EXPECT_EQ(page.GetContextHolder()->GetObject(), Host());
  const std::vector<HostStubCall> attached = Calls("PageHost.AttachDataContext");
  ASSERT_EQ(attached.size(), 1u);
  EXPECT_EQ(attached[0].anArgs[0], dataContext);
  EXPECT_NE(page.GetFlagsWord() & CPage::kFlagContextKept, 0u);

  EXPECT_EQ(AsPageFacade(facade).Close(), 1);
  EXPECT_EQ(HostCalls("PageHost.ReleaseDataContext"), 0u);
  facade->Release();  // the last reference: the page goes
  const std::vector<HostStubCall> released = Calls("PageHost.ReleaseDataContext");
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].anArgs[0], dataContext);
}

// A page without a context of its own takes the manager's default and lets nothing go.
TEST_F(HostRoad, APageWithTheDefaultContextKeepsNothing) {
  CElementFacade* facade = OpenPage(false);
  ASSERT_NE(facade, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  EXPECT_EQ(page.GetFlagsWord() & CPage::kFlagContextKept, 0u);
  EXPECT_EQ(HostCalls("PageHost.AttachDataContext"), 0u);
  facade->Release();
  EXPECT_EQ(HostCalls("PageHost.ReleaseDataContext"), 0u);
}

// Option bit 5 marks a page of kind 5: the request hears of its facade (position 37)
// before the page opens; other pages are not announced.
TEST_F(HostRoad, AKind5PageIsAnnouncedToTheRequest) {
  for (const bool kind5 : {false, true}) {
    SCOPED_TRACE(kind5);
    const size_t before = CountPrefix(m_web.Log(m_request), "SetKind5Page ");
    CElementFacade* facade = OpenPage(kind5);
    ASSERT_NE(facade, nullptr);
    const std::vector<std::string> log = m_web.Log(m_request);
    EXPECT_EQ(CountPrefix(log, "SetKind5Page "), before + (kind5 ? 1 : 0));
    if (kind5) {
      EXPECT_NE(std::find(log.begin(), log.end(), "SetKind5Page object"), log.end());
    }
    EXPECT_EQ(AsPageFacade(facade).Close(), 1);
    facade->Release();
  }
}

// The closing event runs inside the page's context (the language context switches to
// the page and back) and its value becomes property 61.
TEST_F(HostRoad, TheClosingEventRunsInThePageContextAndKeepsItsValue) {
  CElementFacade* facade = OpenPage(false);
  ASSERT_NE(facade, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  m_exec.SetAnswer("EventResult", 42);
  const std::vector<std::string> before = m_lang.Log(m_context);
  EXPECT_EQ(AsPageFacade(facade).Close(), 1);
  EXPECT_FALSE(page.IsActive());
  std::vector<std::string> log = m_lang.Log(m_context);
  log.erase(log.begin(), log.begin() + std::ptrdiff_t(before.size()));
  const std::string switched = "SwitchPageContext " + PointerText(page.GetContextHolder());
  EXPECT_EQ(std::count(log.begin(), log.end(), switched), 2);
  CValue value;
  page.GetProperty61(value);
  int64_t kept = 0;
  EXPECT_EQ(value.GetInt64(kept), 0);
  EXPECT_EQ(kept, 42);
  facade->Release();
}

// The client state and the writers of the browser layer reach the page and the
// request through the engine's services.
class BrowserServicesOnTheRoad : public HostRoad {
 protected:
  void SetUp() override {
    HostRoad::SetUp();
    m_page = new CPage(nullptr, 0);
    m_page->SetName(u"PAGE");
    m_page->SetAlias("PAGE");
    m_page->SetContextProject(&m_project);
    m_edit = AddTracked(m_page, 2, "EDT");
    Manager().AddPage(m_page);
    m_page->Open(nullptr);
  }
  void TearDown() override {
    m_page->EndRequestTracking();
    if (m_page->IsActive()) m_page->Close(nullptr, 0, 0);
    m_page->Release();
    HostRoad::TearDown();
  }
  CPage* m_page = nullptr;
  CTrackedControl* m_edit = nullptr;
};

TEST_F(BrowserServicesOnTheRoad, AClientStateRecordsItsChangeWithThePage) {
  m_page->BeginRequestTracking();
  CClientState state(m_edit);
  EXPECT_TRUE(DescribeAccessList(m_page->AccessList()).empty());
  state.Notify(0, 0, 0);
  EXPECT_EQ(DescribeAccessList(m_page->AccessList()), std::vector<std::string>{"EDT:-1"});
}

TEST_F(BrowserServicesOnTheRoad, PageMode4GivesTheAjaxAnswer) {
  m_page->SetPageMode(4);
  const CClientState ajax(m_edit);
  m_page->SetPageMode(1);
  const CClientState plain(m_edit);
  EXPECT_TRUE(ajax.IsAjaxAnswer());
  EXPECT_FALSE(plain.IsAjaxAnswer());
}

// A relative media name goes below the web folder that the request gives for the
// page's project, asked with the host's project value; every "VMProjet" object the
// module asks for is released.
TEST_F(BrowserServicesOnTheRoad, MediaNamesGoBelowTheRequestsWebFolder) {
  m_web.SetText(m_request, "WebFolder", u"PROJ_WEB");
  CRefString url;
  ResolveMediaUrl(m_edit, u"clip.mp4", url);
  EXPECT_EQ(std::u16string(url.GetText()), u"/PROJ_WEB/clip.mp4");
  const std::vector<std::string> log = m_web.Log(m_request);
  EXPECT_NE(std::find(log.begin(), log.end(), "GetWebFolder 20816 object"), log.end());
  EXPECT_FALSE(Calls("GetNamedObject").empty());
  EXPECT_EQ(Calls("VMProjetRelease").size(), Calls("GetNamedObject").size());
}

// An absolute path inside the project's web folder is written as the site resource
// path relative to the page's language folder.
TEST_F(BrowserServicesOnTheRoad, ImagePathsReduceToSiteResources) {
  m_web.SetText(m_request, "ElementLanguage", u"FR");
  CJsObjectWriter writer;
  WriteImageMember(m_edit, u"C:\\site\\PROJ_WEB\\FR\\img\\a.png", false, "m_sImage", writer);
  EXPECT_EQ(writer.View(), "\"m_sImage\":\"img/a.png\",");
  CJsObjectWriter outside;
  WriteImageMember(m_edit, u"C:\\elsewhere\\b.png", false, "m_sImage", outside);
  EXPECT_EQ(outside.View(), "\"m_sImage\":\"C:\\\\elsewhere\\\\b.png\",");
}

// The host's side of the image-information store: the directory of its data file.
class CDirectoryCaller final : public IImageInfoCaller {
 public:
  explicit CDirectoryCaller(std::u16string directory) : m_sDirectory(std::move(directory)) {}
  void ReportError(const CXError& error) override { reported.push_back(error.GetId()); }
  void GetDirectory(CRefString& out) override { (void)out.SetText(m_sDirectory.c_str()); }
  std::vector<int32_t> reported;

 private:
  std::u16string m_sDirectory;
};

// The store keeps its data file in the host's database (a file of the stand-ins'
// SQLite database in the site directory): a description that the host stores through
// an accessor comes back in the AJAX answer of a page that shows the image.
TEST_F(BrowserServicesOnTheRoad, AnswersCarryTheStoredImageDescriptions) {
  CTempDirectory site;
  testing::StandInHost().SetServiceMaker(72, 7, "JTContextExtended", &standin::CStandinImageInfoDatabase::Make,
                                         nullptr);
  m_web.SetText(m_request, "SiteDirectory", site.Path().c_str());
  CImageInfoCache& cache = Manager().GetImageInfoCache();
  uint8_t key[kImageKeySize];
  for (size_t i = 0; i < sizeof key; ++i) key[i] = uint8_t(0xA0 + i);
  CDirectoryCaller host(site.Path());
  {
    CImageInfoPageClient shown(&cache, &host);
    shown.AddImageKey(key, &host);
    CImageInfoAccessor* accessor = cache.CreateAccessor(&host);
    ASSERT_NE(accessor, nullptr);
    EXPECT_TRUE(accessor->StoreImageInfo(key, "{\"w\":640}", &host));
    accessor->Release();
  }
  // The image control that shows the image hands its own context to the page's set.
  CImageInfoPageClient* images = m_page->GetImageSet();
  ASSERT_NE(images, nullptr);
  images->AddImageKey(key, &host);
  m_page->BeginRequestTracking();
  CRefBuffer answer;
  ASSERT_TRUE(m_page->WriteRequestAnswer(nullptr, 0, answer));
  const std::string text(answer.GetText(), size_t(answer.GetLength()));
  char hex[2 * kImageKeySize + 1];
  FormatImageKey(key, hex);
  EXPECT_NE(text.find("<GALERIESIDS>{&quot;" + std::string(hex) + "&quot;:{&quot;w&quot;:640}}</GALERIESIDS>"),
            std::string::npos)
      << text;
  EXPECT_TRUE(host.reported.empty());
  m_page->Detach(nullptr);  // closes the page's handle on the data file
}

// Without a directory of its own (a page without a site directory, or a relative
// one), the store refuses to open its data file with a numbered error: the file is
// never made in the current directory.
TEST_F(BrowserServicesOnTheRoad, TheDataFileNeedsAnAbsoluteDirectory) {
  testing::StandInHost().SetServiceMaker(72, 7, "JTContextExtended", &standin::CStandinImageInfoDatabase::Make,
                                         nullptr);
  uint8_t key[kImageKeySize] = {1, 2, 3};
  for (const char16_t* directory : {u"", u"data/site"}) {
    CDirectoryCaller host(directory);
    CImageInfoCache cache(Manager().GetBrowserServices());  // one whose report flag is still set
    CImageInfoPageClient shown(&cache, &host);
    shown.AddImageKey(key, &host);
    EXPECT_EQ(host.reported, std::vector<int32_t>{errors::kErrNoSourcePath});
  }
}

// The project item and value are read from a "VMProjet" object of the host that is
// released before they answer.
TEST_F(HostRoad, TheProjectObjectIsReleasedAfterEachQuestion) {
  testing::StandInHost().Reset();
  EXPECT_NE(GetProjectItem(), nullptr);
  EXPECT_EQ(GetProjectValue(), 0x5150);
  EXPECT_EQ(Calls("GetNamedObject").size(), 2u);
  EXPECT_EQ(Calls("VMProjetRelease").size(), 2u);
}

// The manager tells a mini page (page mode 1) and a page of kind 3 (option bit 3) by
// loading the target's page without running its code: the page is neither listed nor
// made current, and goes when the answer is known.
TEST_F(HostRoad, MiniPagesAndPagesOfKind3AreToldWithoutOpeningThem) {
  struct Case {
    int32_t mode;
    bool option3;
  };
  IPageEngineMain* main = Manager().GetSecondInterface()->GetMain();
  for (const Case c : {Case{1, false}, Case{0, true}, Case{2, false}, Case{1, true}}) {
    SCOPED_TRACE(c.mode * 10 + c.option3);
    CElementRef made(new CPage(nullptr, 0));
    CPage& described = *static_cast<CPage*>(made.Get());
    described.AfterCreate();
    described.SetName(u"PAGE_A");
    described.SetPageMode(c.mode);
    described.SetOption(3, c.option3);
    CByteBuffer buffer;
    described.SaveToBuffer(buffer);
    m_lang.SetDescription(m_context, buffer.GetData(), size_t(buffer.GetSize()));
    CPageTarget target(u"PAGE_A", &m_project);
    EXPECT_EQ(main->IsMiniPage(&target), c.mode == 1 ? 1 : 0);
    EXPECT_EQ(main->IsPageOfKind3(&target), c.option3 ? 1 : 0);
    EXPECT_TRUE(Manager().GetPages().empty());
    EXPECT_EQ(Manager().GetCurrentPage(), nullptr);
  }
  // Nothing to load: no page, no answer.
  m_lang.SetDescription(m_context, nullptr, 0);
  CPageTarget missing(u"PAGE_B", &m_project);
  EXPECT_EQ(main->IsMiniPage(&missing), 0);
  EXPECT_EQ(main->IsPageOfKind3(nullptr), 0);
}

}  // namespace host_road_test
}  // namespace qz::test
