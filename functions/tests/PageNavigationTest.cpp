// The page and navigation functions as a host meets them: the module attached with the
// stand-in host, the functions called through their entry stubs the way the virtual
// machine calls them, with the module's own page component, pages loaded from compiled
// descriptions through the stand-in language context, and the request's answers,
// redirects and nested runs read back from the stand-in request. No double stands
// inside the module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/framework/control/TableFamily.h"
#include "engine/host/PageComponent.h"
#include "engine/FeatureSwitches.h"
#include "engine/page/Page.h"
#include "engine/page/PageNavigation.h"
#include "engine/page/PageStateLoader.h"
#include "engine/host/LanguageContext.h"
#include "engine/host/PageOpening.h"
#include "engine/page/tests/PageTestSupport.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "functions/CallContext.h"
#include "functions/FunctionTable.h"
#include "functions/tests/FunctionCallSupport.h"
#include "standins/host/HostVmCallStub.h"

namespace qz::test {
namespace {

CElement* MakeNavigationControl(int32_t type, CContainerElement* /*owner*/) {
  if (type <= 1 || type > 133) return nullptr;
  return new CTrackedControl(type, "");
}

// A page's context holder as the stand-in language context logs it.
std::string ContextHolderText(const void* holder) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", holder);
  return text;
}

// A compiled page description with one edit; a frame list names its child pages.
std::vector<uint8_t> Description(const char16_t* name, const char16_t* frames = nullptr) {
  CElementRef made(new CPage(nullptr, 0));
  CPage& page = *static_cast<CPage*>(made.Get());
  page.AfterCreate();
  page.SetName(name);
  if (frames) {
    page.SetOption(0, true);
    page.Settings().m_sFrameList = frames;
  }
  AddTracked(&page, 2, "EDT1");
  CByteBuffer buffer;
  page.SaveToBuffer(buffer);
  return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

class PageNavigationTest : public FunctionCallFixture<LanguageContextFixture> {
 protected:
  PageNavigationTest() { m_factory = &MakeNavigationControl; }
  void SetUp() override {
    FunctionCallFixture::SetUp();
    Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
    Manager().SetCurrentProject(&m_project);
  }
  void TearDown() override {
    m_web.SetRunHook(m_request, nullptr, nullptr);
    TearDownFacades();
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    Manager().SetCurrentProject(nullptr);
    FunctionCallFixture::TearDown();
  }

  // Opens PAGE_A, the calling page, which becomes current; later loads give PAGE_B.
  CPage& OpenCallingPage() {
    const std::vector<uint8_t> first = Description(u"PAGE_A");
    const std::vector<uint8_t> later = Description(u"PAGE_B");
    m_lang.QueueDescription(m_context, first.data(), first.size());
    m_lang.SetDescription(m_context, later.data(), later.size());
    CXError error;
    m_calling = m_proxy->OpenPageByName(u"PAGE_A", 65541, &m_project, &error);
    EXPECT_NE(m_calling, nullptr) << error.GetId();
    m_callingFacades.push_back(m_calling);
    return dynamic_cast<CPage&>(m_calling->GetElement());
  }
  // Descriptions for later loads only (no calling page).
  void LaterLoadsGive(const char16_t* name) {
    const std::vector<uint8_t> later = Description(name);
    m_lang.SetDescription(m_context, later.data(), later.size());
  }

  void TearDownFacades() {
    for (CElementFacade* facade : m_callingFacades) facade->Release();
    m_callingFacades.clear();
  }

 public:
  HostStubVmAnswer CallWithName(uint32_t number, const char16_t* name) {
    const char16_t* text = name;
    return Call(number, 1, {&text});
  }

  std::vector<std::string> RequestLog(const char* prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : m_web.Log(m_request)) {
      if (line.starts_with(prefix)) lines.push_back(line);
    }
    return lines;
  }
  CPage* CallingPage() const { return m_calling ? dynamic_cast<CPage*>(&m_calling->GetElement()) : nullptr; }
  const char16_t* CurrentPageName() const {
    IEnginePage* current = Manager().GetCurrentPage();
    return current ? current->GetPageElement()->GetName() : u"(none)";
  }

 protected:
  CElementFacade* m_calling = nullptr;
  std::vector<CElementFacade*> m_callingFacades;
};

TEST(PageNavigationTexts, ZltEndingIsStrippedFromLongerNames) {
  const struct {
    std::u16string in;
    std::u16string out;
  } cases[] = {{u"PAGE.zlt", u"PAGE"}, {u"PAGE.ZLT", u"PAGE"},   {u"x.Zlt", u"x"},        {u".zlt", u".zlt"},
               {u"PAGE", u"PAGE"},     {u"PAGE.zl", u"PAGE.zl"}, {u"A.zlt.zlt", u"A.zlt"}};
  for (const auto& c : cases) {
    std::u16string name = c.in;
    StripZltSuffix(name);
    EXPECT_EQ(name, c.out);
  }
}

// Absent, empty or unreadable values and numbers that do not fit give -1.
TEST(PageNavigationTexts, ImageMapCoordinatesAreReadStrictly) {
  const struct {
    const char* posted;
    bool ajax;
    int32_t x;
    int32_t y;
  } cases[] = {
      {"12,34", false, 12, 34},
      {" 7 , -3", false, 7, -3},
      {"12", false, 12, -1},
      {"", false, -1, -1},
      {nullptr, false, -1, -1},
      {",5", false, -1, 5},
      {"abc,def", false, -1, -1},
      {"2147483647,-2147483648", false, 2147483647, -2147483648},
      {"2147483648,99999999999999999999", false, -1, -1},
      {"map.gif?40,50", true, 40, 50},
      {"40,50", true, -1, -1},
      {"?,9", true, -1, 9},
      {"a?b?1,2", true, -1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.posted ? c.posted : "(absent)");
    EXPECT_EQ(ReadImageMapCoordinate(c.posted, c.ajax, true), c.x);
    EXPECT_EQ(ReadImageMapCoordinate(c.posted, c.ajax, false), c.y);
  }
}

// The click position comes from "POS", or "ISMAP" in an AJAX request, through 132 and 133.
TEST_F(PageNavigationTest, ImageMapClickReadsThePostedPosition) {
  m_web.SetParameter(m_request, "POS", "15,25");
  m_web.SetParameter(m_request, "ISMAP", "img?1,2");
  EXPECT_EQ(Call(132, 1, {}).nInteger, 15);
  EXPECT_EQ(Call(133, 1, {}).nInteger, 25);
  m_web.SetAnswer(m_request, "GetRequestKind", 1);
  EXPECT_EQ(Call(132, 1, {}).nInteger, 1);
  EXPECT_EQ(Call(133, 1, {}).nInteger, 2);
  m_web.SetParameter(m_request, "ISMAP", "img");
  EXPECT_EQ(Call(133, 1, {}).nInteger, -1);
}

// Redirects reach the request escaped, 301 when permanent and 302 otherwise; no CR or
// LF of a text reaches the header.
TEST_F(PageNavigationTest, RedirectsAreEscapedWithTheirStatus) {
  const char16_t* url = u"/next page?a=1\r\nSet-Cookie: x";
  const char16_t* second = u"b\n";
  int32_t permanent = 1;
  int32_t temporary = 0;
  Call(135, 1, {&url});
  Call(135, 3, {&url, &second, &permanent});
  Call(138, 3, {&url, &second, &temporary});
  const std::vector<std::string> redirects = RequestLog("Redirect ");
  ASSERT_EQ(redirects.size(), 3u);
  EXPECT_EQ(redirects[0], "Redirect /next%20page?a=1%0D%0ASet-Cookie:%20x (null) 302");
  EXPECT_EQ(redirects[1], "Redirect /next%20page?a=1%0D%0ASet-Cookie:%20x b%0A 301");
  EXPECT_EQ(redirects[2], "Redirect /next%20page?a=1%0D%0ASet-Cookie:%20x b%0A 302");
  EXPECT_TRUE(m_component->GetError()->IsCleared());
}

// The display family (87 and its aliases): a URL warns 310707 and redirects with 302;
// an HTML file is a redirect to the file; ".zlt" is stripped and the page opens and is
// the answer; in an AJAX request a page of this engine is 310177; nothing happens while
// navigation is disabled; a refused redirect is 310095.
TEST_F(PageNavigationTest, DisplayingPagesFollowsTheirKind) {
  m_project.m_pageKinds[u"PROJ.PAGE_B"] = 1;
  m_project.m_pageKinds[u"PROJ.OTHER"] = 2;
  LaterLoadsGive(u"PAGE_B");
  struct Case {
    uint32_t function;
    const char16_t* name;
    bool ajax;
    bool disabled;
    bool refused;
    int32_t error;
    const char* logged;  // the request's log line it leaves (empty: none)
  };
  const Case cases[] = {
      {87, u"HTTP://example.com/a b", false, false, false, 0, "Redirect HTTP://example.com/a%20b (null) 302"},
      {100, u"help.HTML", false, false, false, 0, "RedirectToFile help.HTML 302"},
      {349, u"help.htm", true, false, false, 0, "RedirectToFile help.htm 302"},
      {100, u"a\r\nb.html", false, false, false, 0, "RedirectToFile a%0D%0Ab.html 302"},
      {87, u"OTHERPROJ.PAGE", true, false, false, 0, "RedirectToFile OTHERPROJ.PAGE 302"},
      {350, u"PAGE_B.zlt", false, false, false, 0, "DisplayPage PAGE_B"},
      {351, u"PAGE_B", true, false, false, errors::kErrPageOpenInAjax, ""},
      {87, u"PAGE_B", false, true, false, 0, ""},
      {87, u"OTHER", false, false, true, errors::kErrRedirectRefused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    SCOPED_TRACE(c.logged);
    const size_t warningsBefore = Calls("Exec.ReportWarning").size();
    m_component->GetError()->Clear();
    const size_t before = m_web.Log(m_request).size();
    m_web.SetAnswer(m_request, "GetRequestKind", c.ajax ? 1 : 0);
    Manager().SetNavigationDisabled(c.disabled);
    Manager().SetRedirectRefused(c.refused);
    CallWithName(c.function, c.name);
    EXPECT_EQ(ErrorId(), c.error);
    std::vector<std::string> log = m_web.Log(m_request);
    log.erase(log.begin(), log.begin() + std::ptrdiff_t(before));
    std::vector<std::string> navigation;
    for (const std::string& line : log) {
      if (line.starts_with("Redirect") || line.starts_with("DisplayPage")) navigation.push_back(line);
    }
    if (*c.logged) {
      EXPECT_EQ(navigation, std::vector<std::string>{c.logged});
    } else {
      EXPECT_TRUE(navigation.empty()) << navigation.front();
    }
    const auto warnings = Calls("Exec.ReportWarning");
    const bool url = c.name[0] == u'H';
    ASSERT_EQ(warnings.size(), warningsBefore + (url ? 1u : 0u));
    if (url) {
      EXPECT_EQ(warnings.back().anArgs[0], errors::kWarnUrlAsPageName);
    }
  }
  Manager().SetNavigationDisabled(false);
  Manager().SetRedirectRefused(false);
}

// The road of a request: page code on the current page displays a second page by name;
// it opens, becomes the current page and is the request's answer.
TEST_F(PageNavigationTest, ARequestOpensASecondPageAndAnswersIt) {
  OpenCallingPage();
  EXPECT_EQ(std::u16string(CurrentPageName()), u"PAGE_A");
  CallWithName(87, u"PAGE_B.zlt");
  EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
  EXPECT_EQ(std::u16string(CurrentPageName()), u"PAGE_B");
  EXPECT_EQ(RequestLog("DisplayPage "), std::vector<std::string>{"DisplayPage PAGE_B"});
  // Showing the first page again makes it current and answers it.
  const char16_t* first = u"PAGE_A";
  Call(99, 2, {&first});
  EXPECT_EQ(std::u16string(CurrentPageName()), u"PAGE_A");
  EXPECT_EQ(RequestLog("DisplayPage ").back(), "DisplayPage PAGE_A");
  // Closing by name takes the page out of the manager.
  CallWithName(96, u"PAGE_B");
  EXPECT_EQ(Manager().FindLoadedPage(u"PAGE_B", nullptr), nullptr);
}

// The call's further arguments are the opened page's parameters, handed to its context
// as texts before its opening code runs.
TEST_F(PageNavigationTest, FurtherArgumentsAreThePagesParameters) {
  LaterLoadsGive(u"PAGE_B");
  const char16_t* name = u"PAGE_B";
  CValue number = CValue::CValueFromInt(12);
  CValue text;
  (void)text.SetText(u"x y");
  Call(87, 1, {&name, &number, &text});
  EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
  std::vector<std::string> pushed;
  for (const std::string& line : m_lang.Log(m_context)) {
    if (line.starts_with("PushTextParameter")) pushed.push_back(line);
  }
  EXPECT_EQ(pushed, (std::vector<std::string>{"PushTextParameter 12 0", "PushTextParameter x y 0"}));
}

// Closing a page by name (96) closes the child pages it opened with it, not a page of
// the same name that another page opened.
TEST_F(PageNavigationTest, ClosingAPageClosesItsChildren) {
  const std::vector<uint8_t> parent = Description(u"PAGE_P", u"PAGE_C");
  const std::vector<uint8_t> child = Description(u"PAGE_C");
  m_lang.QueueDescription(m_context, parent.data(), parent.size());
  m_lang.SetDescription(m_context, child.data(), child.size());
  CallWithName(95, u"PAGE_P");
  EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
  IEnginePage* opened = Manager().FindLoadedPage(u"PAGE_C", nullptr);
  ASSERT_NE(opened, nullptr);
  CPage& page = dynamic_cast<CPage&>(*opened->GetPageElement());
  const CElementRef keep((page.AddRef(), &page));
  ASSERT_NE(page.GetParentPage(), nullptr);
  CallWithName(96, u"PAGE_P");
  EXPECT_EQ(Manager().FindLoadedPage(u"PAGE_P", nullptr), nullptr);
  EXPECT_FALSE(page.IsActive());
}

// 101 (and 102, 166) closes every open page and displays the target.
TEST_F(PageNavigationTest, UsingAPageClosesTheOthers) {
  CPage& first = OpenCallingPage();
  const CElementRef keep((first.AddRef(), &first));
  CallWithName(166, u"PAGE_B");
  EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
  EXPECT_FALSE(first.IsActive());
  EXPECT_EQ(std::u16string(CurrentPageName()), u"PAGE_B");
  EXPECT_EQ(RequestLog("DisplayPage "), std::vector<std::string>{"DisplayPage PAGE_B"});
}

// 348 closes the named page (the current one without argument) with argument 2 as its
// value. The current page closed this way hands the current page back to the page that
// was current when it was displayed, when that page is still open; 96 does not. A name
// that designates no page is 310001.
TEST_F(PageNavigationTest, ClosingWithAValueGoesBackToThePreviousPage) {
  CPage& first = OpenCallingPage();
  const CElementRef keepFirst((first.AddRef(), &first));
  struct Case {
    const char* what;
    uint32_t function;
    uint32_t form;
    bool withValue;
    bool closeFirst;          // the previous page is closed before
    const char16_t* current;  // the current page afterwards
  };
  const Case cases[] = {
      {"348 without argument", 348, 1, false, false, u"PAGE_A"},
      {"348 by name", 348, 2, false, false, u"PAGE_A"},
      {"348 by name with a value", 348, 3, true, false, u"PAGE_A"},
      {"96 with a value", 96, 2, true, false, u"(none)"},
      {"348, the previous page closed", 348, 3, true, true, u"(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const char16_t* previous = u"PAGE_A";
    if (first.IsActive()) Call(99, 2, {&previous});
    CallWithName(87, u"PAGE_B");
    ASSERT_EQ(std::u16string(CurrentPageName()), u"PAGE_B");
    CPage& page = dynamic_cast<CPage&>(*Manager().GetCurrentPage()->GetPageElement());
    const CElementRef keep((page.AddRef(), &page));
    EXPECT_EQ(page.Settings().m_sPreviousPageName, u"PAGE_A");
    if (c.closeFirst) CallWithName(96, u"PAGE_A");
    m_component->GetError()->Clear();
    const char16_t* name = u"PAGE_B";
    CValue value = CValue::CValueFromInt(9);
    if (c.form == 1) {
      Call(c.function, 1, {});
    } else if (c.withValue) {
      Call(c.function, c.form, {&name, &value});
    } else {
      Call(c.function, c.form, {&name});
    }
    EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
    EXPECT_FALSE(page.IsActive());
    EXPECT_EQ(Manager().FindLoadedPage(u"PAGE_B", nullptr), nullptr);
    EXPECT_EQ(std::u16string(CurrentPageName()), c.current);
    int32_t returned = 0;
    EXPECT_EQ(page.GetReturnValue().GetSmallInt(returned) == kValueDone && returned == 9, c.withValue);
  }
  CallWithName(87, u"PAGE_B");
  m_component->GetError()->Clear();
  const char16_t* unknown = u"NO_SUCH_PAGE";
  Call(348, 2, {&unknown});
  EXPECT_EQ(ErrorId(), errors::kErrPageNotFoundByName);
  EXPECT_EQ(std::u16string(CurrentPageName()), u"PAGE_B");
}

// 348 with several further values closes the page with the one value the host gathers
// them into; when the host cannot gather them, the page stays open.
TEST_F(PageNavigationTest, ClosingWithSeveralValuesTakesWhatTheHostGathers) {
  CPage& first = OpenCallingPage();
  const CElementRef keepFirst((first.AddRef(), &first));
  CallWithName(87, u"PAGE_B");
  CPage& page = dynamic_cast<CPage&>(*Manager().GetCurrentPage()->GetPageElement());
  const CElementRef keep((page.AddRef(), &page));
  const char16_t* name = u"PAGE_B";
  CValue nine = CValue::CValueFromInt(9);
  CValue text = CValue::CValueFromString(CRefString(u"Lyon"));
  const auto gathered = [] { return testing::StandInHost().CallsNamed("VM.GatherArguments"); };

  m_exec.SetAnswer("GatherArguments", 0);
  Call(348, 3, {&name, &nine, &text});
  m_exec.SetAnswer("GatherArguments", 1);
  EXPECT_TRUE(page.IsActive());
  ASSERT_EQ(gathered().size(), 1u);
  EXPECT_EQ(gathered().back().anArgs[1], -1);

  Call(348, 3, {&name, &nine, &text});
  EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
  EXPECT_FALSE(page.IsActive());
  ASSERT_EQ(gathered().size(), 2u);
  EXPECT_EQ(gathered().back().anArgs[0], 2);
  EXPECT_EQ(gathered().back().anArgs[1], 2);
  EXPECT_STREQ(gathered().back().szText, "9|Lyon");
  EXPECT_EQ(page.GetReturnValue().GetTypeCode(), kTypeObjectRef);
}

// A page that a display reopens takes the retained link word of the instance it
// replaces when it has none; a page opened after its predecessor was closed by name
// starts without one.
TEST_F(PageNavigationTest, AReopenedPageKeepsTheRetainedLinkWord) {
  OpenCallingPage();
  const auto currentPage = [this]() -> CPage& {
    return dynamic_cast<CPage&>(*Manager().GetCurrentPage()->GetPageElement());
  };
  CallWithName(87, u"PAGE_B");
  CPage& page = currentPage();
  const CElementRef keep((page.AddRef(), &page));
  page.Settings().m_nRetainedLinkWord = 41;
  CallWithName(87, u"PAGE_B.zlt");
  EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
  CPage& reopened = currentPage();
  EXPECT_NE(&reopened, &page);
  EXPECT_FALSE(page.IsActive());
  EXPECT_EQ(reopened.Settings().m_nRetainedLinkWord, 41);
  // Displayed again from itself, it still goes back to the page before it.
  EXPECT_EQ(reopened.Settings().m_sPreviousPageName, u"PAGE_A");
  CallWithName(96, u"PAGE_B");
  const char16_t* first = u"PAGE_A";
  Call(99, 2, {&first});
  CallWithName(87, u"PAGE_B");
  EXPECT_EQ(currentPage().Settings().m_nRetainedLinkWord, 0);
}

// 124: the request's plain-http prefix with its own host, then its path text for the
// option.
TEST_F(PageNavigationTest, TheServerAddressIsThePrefixAndThePath) {
  m_web.SetText(m_request, "Host", u"example.org");
  m_web.SetText(m_request, "PathText", u"/app/page");
  const char16_t* option = u"x=1";
  EXPECT_EQ(std::string(Call(124, 1, {}).szText), "http://example.org/app/page");
  EXPECT_EQ(std::string(Call(124, 2, {&option}).szText), "http://example.org/app/page?x=1");
  EXPECT_EQ(RequestLog("GetUrlPrefix ").front(), "GetUrlPrefix 0 (null)");
}

// 136, 139 and 140: the runtime fetches the escaped URL (a relative one gets the
// request's prefix) with the parameters in its query or as the body; the stand-in
// runtime answers "<url>|<body>". A failed fetch leaves its error and an empty buffer.
TEST_F(PageNavigationTest, FetchingAUrlGoesThroughTheRuntime) {
  m_web.SetText(m_request, "Host", u"example.org");
  m_web.SetText(m_request, "Scheme", u"https://");
  struct Case {
    uint32_t function;
    uint32_t form;
    const char16_t* url;
    const char16_t* parameters;
    int32_t asBody;
    const char* pushed;
    const char* answer;
  };
  const Case cases[] = {
      {136, 1, u"http://a.b/c d", nullptr, 0, "[http://a.b/c%20d][][][]", "http://a.b/c%20d|"},
      {139, 2, u"/rel", u"q=a b", 0, "[https://example.org/rel?q=a%20b][][][]", "https://example.org/rel?q=a%20b|"},
      {140, 3, u"HTTPS://x/y", u"k=v\r\n", 1, "[HTTPS://x/y][][][k=v%0D%0A]", "HTTPS://x/y|k=v%0D%0A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pushed);
    const size_t before = Calls("Exec.CallRuntimeFunction").size();
    const char16_t* url = c.url;
    const char16_t* parameters = c.parameters;
    int32_t asBody = c.asBody;
    std::vector<void*> arguments{&url};
    if (c.form >= 2) arguments.push_back(&parameters);
    if (c.form >= 3) arguments.push_back(&asBody);
    const HostStubVmAnswer answer = Call(c.function, c.form, arguments);
    EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
    EXPECT_EQ(answer.nResultType, 0x1Cu);
    EXPECT_EQ(std::string(answer.szText), c.answer);
    const auto calls = Calls("Exec.CallRuntimeFunction");
    ASSERT_EQ(calls.size(), before + 2);
    EXPECT_EQ(std::vector<intptr_t>(calls[before].anArgs, calls[before].anArgs + 4),
              (std::vector<intptr_t>{10, 61, 3, 4}));
    EXPECT_EQ(std::string(calls[before].szText), c.pushed);
    EXPECT_EQ(std::vector<intptr_t>(calls[before + 1].anArgs, calls[before + 1].anArgs + 4),
              (std::vector<intptr_t>{10, 62, 0, 0}));
  }
  m_exec.SetAnswer("Runtime.10.61", 0);
  const char16_t* url = u"http://down/";
  const HostStubVmAnswer failed = Call(136, 1, {&url});
  EXPECT_EQ(ErrorId(), errors::kErrCannotExecute);
  EXPECT_TRUE(failed.bNullText);
  m_exec.SetAnswer("Runtime.10.61", 1);
}

// 126 and 165 run the current page's display events again; from a page's opening code
// (the component's refresh block) they warn 310621 and do nothing; without a current
// page nothing happens.
TEST_F(PageNavigationTest, RefreshingThePageRunsItsDisplayEvents) {
  Call(126, 1, {});
  EXPECT_TRUE(Calls("Exec.ReportWarning").empty());
  CPage& page = OpenCallingPage();
  page.SetFlagsBits(0x4);  // the page runs a request: its events run
  const auto events = [this] {
    std::vector<intptr_t> numbers;
    for (const HostStubCall& call : Calls("Exec.RunEventCode")) numbers.push_back(call.anArgs[2]);
    return numbers;
  };
  const size_t before = events().size();
  int32_t apply = 0;
  Call(165, 2, {&apply});
  const std::vector<intptr_t> after = events();
  ASSERT_GE(after.size(), before);
  const std::vector<intptr_t> refreshed(after.begin() + std::ptrdiff_t(before), after.end());
  EXPECT_EQ(refreshed, (std::vector<intptr_t>{intptr_t(Manager().MakeHostFlagCode(CPage::kEventLoadA)),
                                              intptr_t(Manager().MakeHostFlagCode(CPage::kEventLoadB))}));

  m_component->m_bRefreshBlocked = true;
  Call(126, 1, {});
  m_component->m_bRefreshBlocked = false;
  EXPECT_EQ(events().size(), after.size());
  const auto warnings = Calls("Exec.ReportWarning");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings.back().anArgs[0], errors::kWarnRefreshBlocked);
}

// While a page opened by a language call takes its parameters and runs its opening
// code, the component is marked as opening a page and a refresh asked from there warns
// 310621; both are put back afterwards.
struct OpeningProbe {
  PageNavigationTest* test = nullptr;
  CPageComponent* component = nullptr;
  std::vector<int32_t> marks;
};

TEST_F(PageNavigationTest, ARefreshFromOpeningCodeIsRefused) {
  OpenCallingPage();
  OpeningProbe probe{this, m_component, {}};
  m_lang.SetParameterHook(
      m_context,
      [](void* argument, const char16_t*) {
        auto& p = *static_cast<OpeningProbe*>(argument);
        p.marks.push_back(p.component->m_nOpeningPage);
        p.test->Call(126, 1, {});
      },
      &probe);
  const char16_t* name = u"PAGE_B";
  CValue parameter = CValue::CValueFromInt(1);
  Call(87, 1, {&name, &parameter});
  m_lang.SetParameterHook(m_context, nullptr, nullptr);
  EXPECT_EQ(probe.marks, std::vector<int32_t>{1});
  const auto warnings = Calls("Exec.ReportWarning");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings.back().anArgs[0], errors::kWarnRefreshBlocked);
  EXPECT_EQ(m_component->m_nOpeningPage, 0);
  EXPECT_FALSE(m_component->m_bRefreshBlocked);
  EXPECT_EQ(std::u16string(CurrentPageName()), u"PAGE_B");
}

// In an AJAX request, displaying a server page that the request itself addresses (by
// the requested page's name, or its name or alias against the target's resolved name,
// ignoring case) opens the page and answers it; any other server page, or one the
// request serves as a server page, is a redirect, as outside AJAX.
TEST_F(PageNavigationTest, AnAjaxRequestAnswersTheServerPageItAddresses) {
  m_project.m_pageKinds[u"PROJ.SRV"] = 5;
  LaterLoadsGive(u"SRV");
  struct Case {
    bool ajax;
    const char16_t* requested;  // null: the request addresses no page
    const char16_t* alias;
    int32_t serverPageTest;
    bool answered;  // else redirected
  };
  const Case cases[] = {
      {true, u"proj.srv", nullptr, 0, true}, {true, u"OTHER", u"Proj.Srv", 0, true},
      {true, u"OTHER", u"X", 0, false},      {true, u"PROJ.SRV", nullptr, 1, false},
      {true, nullptr, nullptr, 0, false},    {false, u"PROJ.SRV", nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<int>{c.ajax, c.requested != nullptr, c.serverPageTest}));
    m_component->GetError()->Clear();
    Manager().CloseOpenPages(nullptr, 0);
    m_web.SetAnswer(m_request, "GetRequestKind", c.ajax ? 1 : 0);
    m_web.SetAnswer(m_request, "ServerPageTest", c.serverPageTest);
    m_web.SetText(m_request, "RequestedPageName", c.requested);
    m_web.SetText(m_request, "RequestedPageAlias", c.alias);
    const size_t before = m_web.Log(m_request).size();
    CallWithName(87, u"SRV");
    EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
    std::vector<std::string> navigation;
    const std::vector<std::string> log = m_web.Log(m_request);
    for (size_t i = before; i < log.size(); ++i) {
      if (log[i].starts_with("Redirect") || log[i].starts_with("DisplayPage")) navigation.push_back(log[i]);
    }
    ASSERT_EQ(navigation.size(), 1u);
    if (c.answered) {
      EXPECT_EQ(navigation.front(), "DisplayPage SRV");
    } else {
      EXPECT_TRUE(navigation.front().starts_with("Redirect ")) << navigation.front();
    }
  }
  m_web.SetAnswer(m_request, "GetRequestKind", 0);
}

// A server page used through 101 tells the request's control command {3, none} before
// the browser is sent to it.
TEST_F(PageNavigationTest, UsingAServerPageIsAControlCommandAndARedirect) {
  m_project.m_pageKinds[u"PROJ.SRV"] = 5;
  CallWithName(101, u"SRV.zlt");
  EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
  std::vector<std::string> navigation;
  for (const std::string& line : m_web.Log(m_request)) {
    if (line.starts_with("ControlCommand") || line.starts_with("Redirect")) navigation.push_back(line);
  }
  ASSERT_EQ(navigation.size(), 2u);
  EXPECT_EQ(navigation[0], "ControlCommand 3 null");
  EXPECT_TRUE(navigation[1].starts_with("Redirect ")) << navigation[1];
}

// An inline frame whose source names a page of the site, set while its page runs a
// request, opens that page as a nested page call through the module's component that
// the host's execution object gives; the calling page stays current. Without that
// component the setting fails with 310019 naming the page.
TEST_F(PageNavigationTest, AnInlineFrameOpensItsPageNested) {
  CPage& calling = OpenCallingPage();
  m_project.m_pageKinds[u"PROJ.PAGE_B"] = 1;
  m_project.m_pageKinds[u"PAGE_B"] = 1;
  CElement* frame = nullptr;
  ASSERT_EQ(m_proxy->CreateChildControl(27, &frame, &calling), 1);
  ASSERT_NE(frame, nullptr);
  const CElementRef frameHold(frame);  // the creator's reference
  calling.SetFlagsBits(0x4);  // the page runs a request
  CValue source;
  ASSERT_EQ(source.SetText(u"PAGE_B"), kValueDone);

  CXError error;
  EXPECT_EQ(m_proxy->SetProperty(frame, 38, &source, &error), 0);
  EXPECT_EQ(error.GetId(), errors::kErrCannotExecute);
  EXPECT_EQ(Manager().FindLoadedPage(u"PAGE_B", nullptr), nullptr);

  m_exec.SetAnswer("QueryObject", reinterpret_cast<intptr_t>(static_cast<CComponentObject*>(m_component)));
  error.Clear();
  EXPECT_EQ(m_proxy->SetProperty(frame, 38, &source, &error), 1);
  EXPECT_TRUE(error.IsCleared()) << error.GetId();
  IEnginePage* opened = Manager().FindLoadedPage(u"PAGE_B", nullptr);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->IsActive());
  EXPECT_EQ(std::u16string(CurrentPageName()), u"PAGE_A");
  m_exec.SetAnswer("QueryObject", 0);
}

// The addresses the request gives: a loaded page's own address (103), none for an
// external URL or a page that is not loaded; the web folder (104, 125) and the site
// directory with or without the project's folder (123).
TEST_F(PageNavigationTest, AddressesComeFromTheRequest) {
  OpenCallingPage();
  m_project.m_pageKinds[u"PROJ.PAGE_A"] = 1;
  m_project.m_pageKinds[u"PROJ.PAGE_Z"] = 1;
  m_web.SetText(m_request, "PageUrl", u"/PROJ/page_a.awp");
  m_web.SetText(m_request, "WebFolder", u"/PROJ_WEB/");
  m_web.SetText(m_request, "SiteDirectory", u"/srv/site");
  const char16_t* loaded = u"PAGE_A.zlt";
  const char16_t* unloaded = u"PAGE_Z";
  const char16_t* external = u"https://example.com/";
  EXPECT_EQ(std::string(Call(103, 2, {&loaded}).szText), "/PROJ/page_a.awp");
  EXPECT_EQ(std::string(Call(103, 1, {}).szText), "/PROJ/page_a.awp");
  EXPECT_TRUE(Call(103, 2, {&unloaded}).bNullText);
  EXPECT_TRUE(Call(103, 2, {&external}).bNullText);
  EXPECT_EQ(std::string(Call(104, 1, {}).szText), "/PROJ_WEB/");
  EXPECT_EQ(std::string(Call(125, 1, {}).szText), "/PROJ_WEB/");
  int32_t without = 0;
  EXPECT_EQ(std::string(Call(123, 1, {}).szText), "/srv/site\\PROJ");
  EXPECT_EQ(std::string(Call(123, 2, {&without}).szText), "/srv/site");
  EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
}

// What the nested page's code does during its run, as the test writes it.
struct RunScript {
  PageNavigationTest* test = nullptr;
  CPageComponent* component = nullptr;
  int32_t closeWith = 0;  // 0: the page is not closed by its code; below 0: closed without value
  bool display = false;   // the code displays another page
  bool fail = false;      // the code throws
  int32_t errorId = 0;    // the run's own error (0: none)
  std::vector<int32_t> pair;
  std::u16string current;
  int32_t callingNesting = -1;  // the calling page's context nesting during the run
};

class NestedRunTest : public PageNavigationTest {
 protected:
  static void Run(void* argument, CElementFacade*, CXError* error) {
    auto& script = *static_cast<RunScript*>(argument);
    if (script.errorId != 0 && error) error->SetError(script.errorId);
    if (const int32_t* pair = script.component->GetNestingPair()) script.pair = {pair[0], pair[1]};
    script.current = script.test->CurrentPageName();
    if (CPage* calling = script.test->CallingPage()) script.callingNesting = calling->GetContextRecord()->nNesting;
    if (script.display) script.test->CallWithName(87, u"help.htm");
    if (script.closeWith > 0) {
      CValue value = CValue::CValueFromInt(script.closeWith);
      script.test->Call(192, 2, {&value});
    } else if (script.closeWith < 0) {
      script.test->Call(192, 1, {});  // closed without a value
    }
    if (script.fail) throw std::runtime_error("the page's code failed");
  }
  void Script(RunScript& script) {
    script.test = this;
    script.component = m_component;
    m_web.SetRunHook(m_request, &Run, &script);
  }
  // The caller is back whatever happened: no nesting pair, the calling page current, the
  // nested page closed and out of the manager's list.
  void ExpectCallerRestored() {
    EXPECT_EQ(m_component->GetNestingPair(), nullptr);
    EXPECT_EQ(std::u16string(CurrentPageName()), u"PAGE_A");
    EXPECT_EQ(Manager().FindLoadedPage(u"PAGE_B", nullptr), nullptr);
    const std::vector<std::string> log = m_web.Log(m_request);
    EXPECT_EQ(std::count(log.begin(), log.end(), "EndRun"), std::count(log.begin(), log.end(), "AfterRun"));
    // The run left the calling page's language context as often as it entered it.
    CPage* calling = CallingPage();
    ASSERT_NE(calling, nullptr);
    EXPECT_EQ(calling->GetContextRecord()->nNesting, 0);
    const std::vector<std::string> lang = m_lang.Log(m_context);
    const std::string switched = "SwitchPageContext " + ContextHolderText(calling->GetContextHolder());
    EXPECT_EQ(std::count(lang.begin(), lang.end(), switched) % 2, 0);
  }
};

// 189 and 347 run the page nested with their own nesting pair; the value the page closes
// with (192) is the result.
TEST_F(NestedRunTest, AModalRunReturnsItsValue) {
  OpenCallingPage();
  const struct {
    uint32_t function;
    std::vector<int32_t> pair;
  } cases[] = {{189, {188, 191}}, {347, {346, 347}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    RunScript script;
    script.closeWith = int32_t(c.function) * 10;
    Script(script);
    const HostStubVmAnswer answer = CallWithName(c.function, u"PAGE_B");
    EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
    EXPECT_EQ(answer.nResultType, 0x1Fu);
    EXPECT_EQ(answer.nInteger, int32_t(c.function) * 10);
    EXPECT_EQ(script.pair, c.pair);
    EXPECT_EQ(script.current, u"PAGE_B");
    EXPECT_EQ(script.callingNesting, 1);  // the page ran within the caller's context
    ExpectCallerRestored();
  }
  EXPECT_EQ(RequestLog("RunPage ").front(), "RunPage PAGE_B PAGE_A 0");

  // Closed without a value: the run ends all the same, with no value.
  RunScript script;
  script.closeWith = -1;
  Script(script);
  const HostStubVmAnswer answer = CallWithName(189, u"PAGE_B");
  EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
  EXPECT_EQ(std::string(answer.szText), "type 0");
  ExpectCallerRestored();
}

// Every way out of a nested run restores the caller: a run that fails with a status, one
// cancelled, one whose code throws, one whose code displays another page (warned 310143).
TEST_F(NestedRunTest, NestedRunsRestoreTheirCallerOnEveryPath) {
  OpenCallingPage();
  struct Case {
    const char* what;
    int32_t status;
    bool fail;
    bool display;
    int32_t error;
  };
  const Case cases[] = {
      {"status 5", 5, false, false, errors::kErrNestedRunFailed},
      {"cancelled", 3, false, false, errors::kErrNestedRunCancelled},
      {"throws", 0, true, false, -1},
      {"displays", 0, false, true, errors::kErrNestedRunInProgress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_component->GetError()->Clear();
    m_web.SetAnswer(m_request, "RunPage", c.status);
    RunScript script;
    script.fail = c.fail;
    script.display = c.display;
    Script(script);
    const HostStubVmAnswer answer = CallWithName(189, u"PAGE_B");
    if (c.error > 0) {
      EXPECT_EQ(ErrorId(), c.error);
    } else {
      EXPECT_FALSE(m_component->GetError()->IsCleared());
    }
    if (!c.fail && !c.display) {
      EXPECT_EQ(answer.nResultType, 0x1Fu);
      EXPECT_EQ(answer.nInteger, 0);  // false
    }
    ExpectCallerRestored();
  }
  m_web.SetAnswer(m_request, "RunPage", 0);
}

// A nested run that fails with its own error after status 2 or 4 leaves that error
// lowered to severity 2 when the runtime asks for it; other statuses keep it.
TEST_F(NestedRunTest, ErrorsOfStatus2And4MayBeLowered) {
  OpenCallingPage();
  const struct {
    int32_t status;
    intptr_t lower;
    int32_t severity;
  } cases[] = {{2, 1, kSeverityError2}, {4, 1, kSeverityError2}, {4, 0, kSeverityError}, {5, 1, kSeverityError}};
  RunScript script;
  script.errorId = errors::kErrCannotExecute;
  Script(script);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    m_component->GetError()->Clear();
    m_web.SetAnswer(m_request, "RunPage", c.status);
    m_exec.SetAnswer("Question.1", c.lower);
    const HostStubVmAnswer answer = CallWithName(189, u"PAGE_B");
    EXPECT_EQ(ErrorId(), errors::kErrCannotExecute);
    EXPECT_EQ(m_component->GetError()->GetSeverity(), c.severity);
    EXPECT_EQ(answer.nResultType, 0x1Fu);
    ExpectCallerRestored();
  }
  m_web.SetAnswer(m_request, "RunPage", 0);
  m_exec.SetAnswer("Question.1", 0);
}

// The automatic-login question runs "PAGE_LoginModeAuto" nested and answers its value
// as a boolean: false when the page cannot run, fails, gives no value or a value that
// cannot be read as a boolean.
struct LoginCase {
  const char* label;
  int32_t kind;  // 0 integer, 1 text, 2 no value, 3 the page is not known, 4 the run fails
  int32_t number;
  const char16_t* text;
  int32_t expected;
};

TEST_F(NestedRunTest, AutomaticLoginAnswersTheLoginPagesValue) {
  OpenCallingPage();
  // The context's component of this module is the test's (the one the page's code calls with).
  m_lang.SetAnswer(m_context, "FindComponent",
                   reinterpret_cast<intptr_t>(static_cast<CComponentObject*>(m_component)));
  static CValue s_value;
  static PageNavigationTest* s_test = nullptr;
  s_test = this;
  auto close = [](void*, CElementFacade*, CXError*) { s_test->Call(192, 2, {&s_value}); };
  auto closeEmpty = [](void*, CElementFacade*, CXError*) { s_test->Call(192, 1, {}); };
  const LoginCase cases[] = {
      {"true", 0, 1, nullptr, 1},        {"false", 0, 0, nullptr, 0},      {"seven", 0, 7, nullptr, 1},
      {"text 1", 1, 0, u"1", 1},         {"text 0", 1, 0, u"0", 0},        {"not a boolean", 1, 0, u"yes!", 0},
      {"no value", 2, 0, nullptr, 0},    {"no such page", 3, 0, nullptr, 0}, {"run fails", 4, 1, nullptr, 0},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.label);
    LaterLoadsGive(c.kind == 3 ? u"PAGE_Other" : kAutomaticLoginPage);
    if (c.kind == 1) {
      CRefString text(c.text);
      s_value = CValue::CValueFromString(text);
    } else {
      s_value = CValue::CValueFromInt(c.number);
    }
    m_web.SetRunHook(m_request, c.kind == 2 ? +closeEmpty : +close, nullptr);
    m_web.SetAnswer(m_request, "RunPage", c.kind == 4 ? 3 : 0);
    CXError error;
    EXPECT_EQ(m_proxy->AskAutomaticLogin(m_context, nullptr, &error), c.expected);
    m_web.SetAnswer(m_request, "RunPage", 0);
    EXPECT_EQ(std::u16string(CurrentPageName()), u"PAGE_A");
  }
  // A context without this module's component: false.
  CXError error;
  EXPECT_EQ(m_proxy->AskAutomaticLogin(nullptr, nullptr, &error), 0);
  m_lang.SetAnswer(m_context, "FindComponent", 0);
  EXPECT_EQ(m_proxy->AskAutomaticLogin(m_context, nullptr, &error), 0);
  m_web.SetRunHook(m_request, nullptr, nullptr);
  s_value = CValue();
}

// 177 answers the page's value as an integer, and 0x80000001 when nested runs are
// disabled, refused or fail; 192 outside a nested run is 310122; a page cannot run
// nested within itself (310118).
TEST_F(NestedRunTest, IntegerRunsAndRefusals) {
  OpenCallingPage();
  RunScript script;
  script.closeWith = 7;
  Script(script);
  EXPECT_EQ(CallWithName(177, u"PAGE_B").nInteger, 7);
  ExpectCallerRestored();

  Manager().SetNestedRunsDisabled(true);
  EXPECT_EQ(CallWithName(177, u"PAGE_B").nInteger, kNestedRunNotRun);
  Manager().SetNestedRunsDisabled(false);
  m_web.SetAnswer(m_request, "RunPage", 4);
  EXPECT_EQ(CallWithName(177, u"PAGE_B").nInteger, kNestedRunNotRun);
  m_web.SetAnswer(m_request, "RunPage", 0);
  ExpectCallerRestored();

  m_component->GetError()->Clear();
  CValue value = CValue::CValueFromInt(1);
  Call(192, 2, {&value});
  EXPECT_EQ(ErrorId(), errors::kErrPageNotNested);
  EXPECT_EQ(std::u16string(CurrentPageName()), u"PAGE_A");

  m_component->GetError()->Clear();
  CallWithName(189, u"page_a");
  EXPECT_EQ(ErrorId(), errors::kErrPageNotCallable);
  Manager().SetNavigationDisabled(true);
  m_component->GetError()->Clear();
  CallWithName(189, u"PAGE_B");
  EXPECT_EQ(ErrorId(), errors::kErrPageNotCallable);
  Manager().SetNavigationDisabled(false);
}

// The runtime's tests: when the request cannot tell which page it serves, the runtime
// says whether page changes are forbidden (a nested run and a display are then 310118);
// a runtime that refuses nested runs refuses them whatever the request says.
TEST_F(NestedRunTest, TheRuntimeMayForbidPageChangesAndNestedRuns) {
  OpenCallingPage();
  RunScript script;
  script.closeWith = 4;
  Script(script);
  struct Case {
    intptr_t servedUnknown;
    intptr_t forbidden;  // question 2
    intptr_t refused;    // question 3
    bool runs;
  };
  const Case cases[] = {{1, 1, 0, false}, {1, 0, 0, true}, {0, 1, 0, true}, {0, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<intptr_t>{c.servedUnknown, c.forbidden, c.refused}));
    m_web.SetAnswer(m_request, "ServedPageUnknown", c.servedUnknown);
    m_exec.SetAnswer("Question.2", c.forbidden);
    m_exec.SetAnswer("Question.3", c.refused);
    m_component->GetError()->Clear();
    const HostStubVmAnswer modal = CallWithName(189, u"PAGE_B");
    if (c.runs) {
      EXPECT_TRUE(m_component->GetError()->IsCleared()) << ErrorId();
      EXPECT_EQ(modal.nInteger, 4);
    } else {
      EXPECT_EQ(ErrorId(), errors::kErrPageNotCallable);
    }
    EXPECT_EQ(CallWithName(177, u"PAGE_B").nInteger, c.runs ? 4 : kNestedRunNotRun);
    ExpectCallerRestored();
    // Displaying a page is a page change too.
    m_component->GetError()->Clear();
    CallWithName(87, u"PAGE_B");
    EXPECT_EQ(ErrorId(), c.servedUnknown && c.forbidden ? errors::kErrPageNotCallable : 0);
    // The calling page is shown again for the next case.
    CallWithName(96, u"PAGE_B");
    const char16_t* first = u"PAGE_A";
    Call(99, 2, {&first});
  }
  m_web.SetAnswer(m_request, "ServedPageUnknown", 0);
  m_exec.SetAnswer("Question.2", 0);
  m_exec.SetAnswer("Question.3", 0);
}

// The host runs a page's code through the control proxy: the page runs nested from the
// current page with the module's component of the context, its value comes back, and
// the caller is restored; a page that cannot run answers 0x80000001.
TEST_F(NestedRunTest, TheProxyRunsAPagesCode) {
  OpenCallingPage();
  m_lang.SetAnswer(m_context, "FindComponent", reinterpret_cast<intptr_t>(static_cast<CComponentObject*>(m_component)));
  RunScript script;
  script.closeWith = 5;
  Script(script);
  CValue value;
  CXError error;
  EXPECT_EQ(m_proxy->RunPageCode(u"PAGE_B", 1, m_context, &value, &error), 1);
  EXPECT_TRUE(error.IsCleared()) << error.GetId();
  int32_t returned = 0;
  EXPECT_EQ(value.GetSmallInt(returned), kValueDone);
  EXPECT_EQ(returned, 5);
  ExpectCallerRestored();
  EXPECT_EQ(m_proxy->RunPageCode(u"PAGE_A", 1, m_context, &value, &error), kRunPageCodeNotRun);
}

// ---- opening a target outside the opening sequence ----

std::vector<uint8_t> DescriptionInMode(const char16_t* name, int32_t mode) {
  CElementRef made(new CPage(nullptr, 0));
  CPage& page = *static_cast<CPage*>(made.Get());
  page.AfterCreate();
  page.SetName(name);
  page.SetPageMode(mode);
  CByteBuffer buffer;
  page.SaveToBuffer(buffer);
  return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

void* HandOutVm(void* context) { return static_cast<IHostVmContext*>(static_cast<IHostLanguageContext*>(context)); }

// A page opened for display that turns out to be a mini page is closed again: with
// redirects refused that is error 310096; otherwise the request goes to its file.
TEST_F(PageNavigationTest, AMiniPageOpenedForDisplayIsClosedAgain) {
  m_project.m_pageKinds[u"PROJ.PAGE_M"] = 1;
  const std::vector<uint8_t> mini = DescriptionInMode(u"PAGE_M", 1);
  m_lang.SetDescription(m_context, mini.data(), mini.size());
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused);
    Manager().SetRedirectRefused(refused);
    m_component->GetError()->Clear();
    CallWithName(87, u"PAGE_M");
    EXPECT_EQ(ErrorId(), refused ? errors::kErrPageOpenRefused : 0);
    EXPECT_EQ(Manager().FindLoadedPage(u"PAGE_M", nullptr), nullptr);
  }
  const std::vector<std::string> redirects = RequestLog("RedirectToFile ");
  ASSERT_EQ(redirects.size(), 1u);
  EXPECT_TRUE(redirects[0].ends_with("PAGE_M 302")) << redirects[0];
  Manager().SetRedirectRefused(false);
}

class TargetOpeningTest : public PageNavigationTest {
 protected:
  void SetUp() override {
    PageNavigationTest::SetUp();
    m_vmContext = m_lang.New();
    testing::StandInHost().SetServiceMaker(2, 0, "VM", &HandOutVm, m_vmContext);
    // The VM knows the server page as a mini page, the project's context as a page.
    const std::vector<uint8_t> mini = DescriptionInMode(u"SRV", 1);
    const std::vector<uint8_t> page = DescriptionInMode(u"SRV", 0);
    m_lang.SetDescription(m_vmContext, mini.data(), mini.size());
    m_lang.SetDescription(m_context, page.data(), page.size());
    m_project.m_pageKinds[u"PROJ.SRV"] = 5;
    m_project.m_pageKinds[u"PROJ.PLAIN"] = 1;
  }
  void TearDown() override {
    testing::StandInHost().SetServiceMaker(2, 0, "VM", nullptr, nullptr);
    PageNavigationTest::TearDown();
    m_lang.Free(m_vmContext);
  }
  size_t Count(IHostLanguageContext* context, const char* prefix) const {
    size_t n = 0;
    for (const std::string& line : m_lang.Log(context)) n += line.starts_with(prefix) ? 1 : 0;
    return n;
  }

  // The host's answers to requests for its "VM" object so far.
  size_t VmAsks() const {
    size_t n = 0;
    for (const HostStubCall& call : Calls("GetService")) n += call.anArgs[0] == 2 && call.anArgs[1] == 0 ? 1 : 0;
    return n;
  }

  IHostLanguageContext* m_vmContext = nullptr;
};

// The manager's mini-page test loads a server page that the request takes in the host's
// "VM" execution object, released once the answer is known; a server page the request
// refuses, or a page of another kind, loads in the project's context.
TEST_F(TargetOpeningTest, ServerPagesTheRequestTakesLoadInTheHostsVm) {
  IPageEngineMain* main = Manager().GetSecondInterface()->GetMain();
  struct Case {
    const char16_t* name;
    intptr_t offerAnswer;  // the request's answer to the offer
    bool asked;            // the host is asked for its "VM" object
    bool inVm;             // the page loads in it
  };
  const Case cases[] = {
      {u"SRV", 1, true, true},
      {u"SRV", 0, true, false},
      {u"SRV", 3, true, false},
      {u"PLAIN", 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<intptr_t>{c.offerAnswer, c.asked, c.inVm}));
    m_web.SetAnswer(m_request, "OfferTarget", c.offerAnswer);
    const size_t asked = VmAsks();
    const size_t vmLoads = Count(m_vmContext, "LoadPageDescription");
    const size_t releases = Count(m_vmContext, "Release");
    CPageTarget target(c.name, &m_project);
    EXPECT_EQ(main->IsMiniPage(&target), c.inVm ? 1 : 0);
    EXPECT_EQ(VmAsks() - asked, c.asked ? 1u : 0u);
    EXPECT_EQ(Count(m_vmContext, "LoadPageDescription") - vmLoads, c.inVm ? 1u : 0u);
    EXPECT_EQ(Count(m_vmContext, "Release") - releases, c.asked ? 1u : 0u);
    EXPECT_TRUE(Manager().GetPages().empty());
  }
}

// Without probing, the page opens and runs its opening code, detached: not listed, not
// current; the load does not carry the probe's flag 0x8000. A probe's page stays closed.
TEST_F(TargetOpeningTest, AnOpeningOutsideTheSequenceRunsTheOpeningCode) {
  for (const bool probe : {false, true}) {
    SCOPED_TRACE(probe);
    CPageTarget target(u"PLAIN", &m_project);
    CXError error;
    CPage* page = OpenTargetPage(target, m_context, 0, probe, &error);
    ASSERT_NE(page, nullptr) << error.GetId();
    const CElementRef hold(page);
    EXPECT_EQ(page->IsActive(), !probe);
    EXPECT_TRUE(Manager().GetPages().empty());
    EXPECT_EQ(Manager().GetCurrentPage(), nullptr);
    const std::vector<std::string> log = m_lang.Log(m_context);
    std::string load;
    for (const std::string& line : log)
      if (line.starts_with("LoadPageDescription")) load = line;
    EXPECT_NE(load.find(probe ? "flags=33284" : "flags=516"), std::string::npos) << load;
    if (page->IsActive()) page->Close(nullptr, 0, 0);
  }
  // A page that cannot be loaded: no page, the load's error.
  m_lang.SetDescription(m_context, nullptr, 0);
  CPageTarget missing(u"NONE", nullptr);
  CXError error;
  EXPECT_EQ(OpenTargetPage(missing, nullptr, 0, false, &error), nullptr);
  EXPECT_EQ(error.GetId(), errors::kErrCannotExecute);
}

// ---- the host's page procedures and link addresses (control proxy) ----

struct ProcedureScript {
  int32_t value = 0;
  int32_t errorId = 0;
  std::vector<std::string> seen;
};

int32_t RunProcedure(void* argument, const char16_t* procedure, intptr_t a, intptr_t b, CValue* out, CXError* error) {
  auto& script = *static_cast<ProcedureScript*>(argument);
  script.seen.push_back(std::string(procedure, procedure + std::char_traits<char16_t>::length(procedure)) + " " +
                        std::to_string(a) + " " + std::to_string(b));
  if (script.errorId != 0) {
    error->SetError(script.errorId);
    return 0;
  }
  if (out) *out = CValue::CValueFromInt(script.value);
  return 1;
}

// The host calls a page procedure: one the context describes and can call runs in its
// open page's context with the caller's two values and gives its value; one it does
// not know gives 0; one it cannot call, one whose page is not open (310118) or one that
// fails (its error) answer 0; without the module's component nothing is called.
TEST_F(PageNavigationTest, TheProxyCallsPageProcedures) {
  OpenCallingPage();
  ProcedureScript script;
  m_lang.SetProcedureHook(m_context, &RunProcedure, &script);
  struct Case {
    const char16_t* name;
    intptr_t described;
    bool component;
    int32_t failWith;
    int32_t answer;
    int32_t value;  // -1: no value
    int32_t error;
    bool runs;
  };
  const Case cases[] = {
      {u"PAGE_A.Total", 1, true, 0, 1, 42, 0, true},
      {u"PAGE_A.Total", 1, true, errors::kErrCannotExecute, 0, -1, errors::kErrCannotExecute, true},
      {u"PAGE_A.Missing", 0, true, 0, 1, 0, 0, false},
      {u"PAGE_A.Private", 2, true, 0, 0, -1, 0, false},
      {u"PAGE_Z.Total", 1, true, 0, 0, -1, errors::kErrPageNotCallable, false},
      {u"PAGE_A.Total", 1, false, 0, 0, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<intptr_t>{c.described, c.component, c.failWith}));
    m_lang.SetAnswer(m_context, "DescribePageProcedure", c.described);
    m_lang.SetAnswer(m_context, "FindComponent",
                     c.component ? reinterpret_cast<intptr_t>(static_cast<CComponentObject*>(m_component)) : 0);
    script = ProcedureScript{42, c.failWith, {}};
    const size_t logBefore = m_lang.Log(m_context).size();
    CValue out;
    CXError error;
    EXPECT_EQ(m_proxy->CallPageProcedure(c.name, 5, m_context, 6, &out, &error), c.answer);
    EXPECT_EQ(error.GetId(), c.error);
    if (c.value >= 0) {
      int32_t value = -1;
      EXPECT_EQ(out.GetSmallInt(value), kValueDone);
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(script.seen.size(), c.runs ? 1u : 0u);
    if (c.runs) {
      EXPECT_EQ(script.seen.front(), "Total 5 6");
      // The procedure runs in its page's context: switched in before and back after.
      std::vector<std::string> order;
      const std::vector<std::string> log = m_lang.Log(m_context);
      for (size_t i = logBefore; i < log.size(); ++i) {
        if (log[i].starts_with("SwitchPageContext") || log[i].starts_with("RunPageProcedure")) {
          order.push_back(log[i].substr(0, log[i].find(' ')));
        }
      }
      EXPECT_EQ(order, (std::vector<std::string>{"SwitchPageContext", "RunPageProcedure", "SwitchPageContext"}));
    }
  }
  m_lang.SetProcedureHook(m_context, nullptr, nullptr);
}

// A link's address: the page's address with the link's parameters, every name and value
// written as a URL component; counts out of range and missing values build nothing.
TEST_F(PageNavigationTest, LinkAddressesEscapeTheirParameters) {
  m_project.m_pageKinds[u"PROJ.OTHER"] = 2;
  m_lang.SetAnswer(m_context, "GetProject", reinterpret_cast<intptr_t>(static_cast<IHostProject*>(&m_project)));
  const char16_t* names[] = {u"q", nullptr, u"a&b=c"};
  const char16_t* values[] = {u"x y", u"1\r\nSet-Cookie: z", u"?#"};
  CRefString url;
  CLinkArguments link{&url, 0, 3, names, values, {}};
  EXPECT_EQ(m_proxy->BuildLinkUrl(&link, u"OTHER", m_context, 0), 1);
  const std::u16string built(url.GetText());
  EXPECT_EQ(std::string(built.begin(), built.end()),
            "/addr/PROJ.OTHER?q=x%20y&2=1%0D%0ASet-Cookie%3A%20z&a%26b%3Dc=%3F%23");
  link.nParameterCount = 256;
  EXPECT_EQ(m_proxy->BuildLinkUrl(&link, u"OTHER", m_context, 0), 0);
  EXPECT_TRUE(url.IsEmpty());
  link.nParameterCount = 1;
  link.ppszValues = nullptr;
  EXPECT_EQ(m_proxy->BuildLinkUrl(&link, u"OTHER", m_context, 0), 0);
  EXPECT_EQ(m_proxy->BuildLinkUrl(nullptr, u"OTHER", m_context, 0), 0);
}

// ---- the table family's objects ----

// A control of the table family as the table kinds will be: it makes a row element for
// the host's argument and answers its operation with the value doubled.
class CTableFamilyStandIn final : public CNamedTestControl, public ITableFamilyControl {
 public:
  using CNamedTestControl::CNamedTestControl;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElement* MakeTableObject(intptr_t argument) override {
    if (argument <= 0) return nullptr;
    made = new CTrackedControl(53, "ROW");
    return made;
  }
  intptr_t RunTableOperation(intptr_t value, CXError* error) override {
    if (value < 0 && error) error->SetError(errors::kErrCannotExecute);
    return value * 2;
  }
  CElement* made = nullptr;
};

// The proxy's table object is the element the table family makes, handed over as its
// facade (the maker's reference given back); the manager's table operation is the
// family's. Other elements, no element, or an argument that names nothing give nothing.
TEST_F(PageNavigationTest, TableObjectsComeFromTheTableFamily) {
  CElementRef table(new CTableFamilyStandIn(9, "TABLE1"));
  CElementRef looper(new CTableFamilyStandIn(11, "LOOP1"));
  CElementRef edit(new CTableFamilyStandIn(2, "EDT1"));  // not of the family, whatever it offers
  auto& tableControl = static_cast<CTableFamilyStandIn&>(*table.Get());
  CElementFacade* tableFacade = table.Get()->GetFacade();
  CElementFacade* looperFacade = looper.Get()->GetFacade();
  CElementFacade* editFacade = edit.Get()->GetFacade();
  const auto asArgument = [](CElementFacade* facade) { return reinterpret_cast<intptr_t>(facade); };

  CElementFacade* object = m_proxy->CreateTableObject(asArgument(tableFacade), 1);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(&object->GetElement(), tableControl.made);
  EXPECT_EQ(object->GetElement().GetTypeCode(), 53);
  object->Release();  // the facade's reference was the object's last
  CElementFacade* row = m_proxy->CreateTableObject(asArgument(looperFacade), 1);
  ASSERT_NE(row, nullptr);
  row->Release();
  EXPECT_EQ(m_proxy->CreateTableObject(asArgument(tableFacade), 0), nullptr);
  EXPECT_EQ(m_proxy->CreateTableObject(asArgument(editFacade), 1), nullptr);
  EXPECT_EQ(m_proxy->CreateTableObject(0, 1), nullptr);

  IPageEngineMain* main = Manager().GetSecondInterface()->GetMain();
  CXError error;
  EXPECT_EQ(main->CallTableOperation(tableFacade, 21, &error), 42);
  EXPECT_TRUE(error.IsCleared());
  EXPECT_EQ(main->CallTableOperation(tableFacade, -1, &error), -2);
  EXPECT_EQ(error.GetId(), errors::kErrCannotExecute);
  EXPECT_EQ(main->CallTableOperation(editFacade, 21, nullptr), 0);
  EXPECT_EQ(main->CallTableOperation(nullptr, 21, nullptr), 0);
  for (CElementFacade* facade : {tableFacade, looperFacade, editFacade}) facade->Release();
}

// ---- the feature-switch objects and the project's global switches ----

// Little-endian bytes of 32-bit words.
std::string SwitchBlockBytes(std::vector<int32_t> values) {
  std::string bytes;
  for (const int32_t v : values) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(char(uint32_t(v) >> shift & 0xFF));
  }
  return bytes;
}
std::vector<int32_t> SavedWords(const CRefBuffer& buffer) {
  std::vector<int32_t> words(static_cast<size_t>(buffer.GetLength()) / 4);
  std::memcpy(words.data(), buffer.GetBytes(), words.size() * 4);
  return words;
}

// The manager makes the set of the kinds' switch lists, whose own words are the
// project's global switches (read from its settings when first needed), and a
// self-owned list with every switch on.
TEST_F(PageNavigationTest, TheManagerMakesTheSwitchSetWithTheProjectsGlobalSwitches) {
  m_project.m_settings[30] = SwitchBlockBytes({15101, 24, 15101, 16, 2, int32_t(0xFFFFFFF0u), 0x3FFFFFBF});
  Manager().SetCurrentProject(&m_project);
  IPageEngineSecond* second = Manager().GetSecondInterface();
  auto* set = static_cast<IVmSwitchSet*>(second->CreateSwitchSet());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(m_project.m_anSettingsReads, std::vector<int32_t>{30});
  CRefBuffer saved;
  set->Save(&saved);
  EXPECT_EQ(SavedWords(saved), (std::vector<int32_t>{15101, 24, 15101, 16, 2, int32_t(0xFFFFFFF0u), 0x3FFFFFBF}));
  // One list per kind the catalogue names (the edit control, the chart, the
  // dashboard), each headed by the kind's top-level switches and switching the set's
  // words; a kind without switches has none.
  const struct {
    int32_t kind;
    std::vector<int32_t> heads;
  } kinds[] = {{kTypeEdit, {0}}, {kTypeChart, {20}}, {kTypeDashboard, {38, 39, 40}}};
  for (int32_t index = 0; index < 3; ++index) {
    IVmSwitchList* list = set->GetList(index);
    ASSERT_NE(list, nullptr) << index;
    EXPECT_EQ(list, set->FindList(kinds[index].kind)) << index;
    list->Release();  // the reference FindList added
    std::vector<int32_t> heads;
    for (int32_t i = 0; IVmSwitchItem* item = list->GetItem(i); ++i) {
      heads.push_back(item->GetNumber());
      item->Release();
    }
    EXPECT_EQ(heads, kinds[index].heads) << index;
    list->Release();
  }
  EXPECT_EQ(set->GetList(3), nullptr);
  EXPECT_EQ(set->FindList(kTypeButton), nullptr);
  IVmSwitchList* dashboard = set->FindList(kTypeDashboard);
  IVmSwitchItem* editing = dashboard->GetItem(0);  // switch 38, off in the project's words
  EXPECT_EQ(editing->IsEnabled(), 0);
  editing->SetEnabled(1);
  editing->Release();
  dashboard->Release();
  set->Save(&saved);
  EXPECT_EQ(SavedWords(saved)[6], 0x3FFFFFFF);
  set->Release();

  auto* list = static_cast<IVmSwitchList*>(second->CreateSwitchList());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetItem(0), nullptr);
  list->Save(&saved);
  EXPECT_EQ(SavedWords(saved), (std::vector<int32_t>{15101, 24, 15101, 16, 2, -1, -1}));
  list->Release();
  // Read once: a second set keeps the words read first.
  m_project.m_settings[30] = SwitchBlockBytes({15101, 24, 15101, 16, 2, 1, 2});
  set = static_cast<IVmSwitchSet*>(second->CreateSwitchSet());
  set->Save(&saved);
  EXPECT_EQ(SavedWords(saved)[5], int32_t(0xFFFFFFF0u));
  set->Release();
  EXPECT_EQ(m_project.m_anSettingsReads, std::vector<int32_t>{30});
}

// The settings operation reads the current project's settings entry 30 once, as a
// saved switch block: a block that does not read to its end, or no entry, leaves every
// switch on; without a current project nothing is read yet.
TEST_F(PageNavigationTest, TheGlobalSwitchesAreReadOnceFromTheSettings) {
  const std::string good = SwitchBlockBytes({15101, 24, 15101, 16, 2, 5, -9});
  struct Case {
    bool entry;
    std::string bytes;
    int32_t first;
    int32_t second;
  };
  const Case cases[] = {
      {true, good, 5, -9},
      {true, SwitchBlockBytes({15101, 20, 15101, 12, 1, 5}), 5, -1},  // a missing value is on
      {true, SwitchBlockBytes({15200, 24, 15101, 16, 2, 5, -9}), -1, -1},
      {true, good.substr(0, 26), -1, -1},
      {true, SwitchBlockBytes({5, -9}), -1, -1},
      {true, "", -1, -1},
      {false, "", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    ResetModule();
    CAttachBlock block{12, testing::StandInHost().Handle(), 0, 0, nullptr};
    ASSERT_EQ(Execution(kCommandAttach, &block), 1);
    IPageEngineSecond* second = Manager().GetSecondInterface();
    m_project.m_settings.clear();
    if (c.entry) m_project.m_settings[30] = c.bytes;
    m_project.m_anSettingsReads.clear();
    second->LoadProjectValues();  // no current project yet: nothing read
    EXPECT_TRUE(m_project.m_anSettingsReads.empty());
    Manager().SetCurrentProject(&m_project);
    second->LoadProjectValues();
    m_project.m_settings[30] = SwitchBlockBytes({15101, 24, 15101, 16, 2, 8, 9});
    second->LoadProjectValues();  // read once
    EXPECT_EQ(m_project.m_anSettingsReads, std::vector<int32_t>{30});
    EXPECT_EQ(Manager().GetProjectValues()[0], c.first);
    EXPECT_EQ(Manager().GetProjectValues()[1], c.second);
  }
}
}  // namespace
}  // namespace qz::test
