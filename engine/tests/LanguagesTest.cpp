// Page names, language codes, URL composition, web folders and CSS image texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/Languages.h"
#include "engine/page/Page.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/BrowserTokens.h"
#include "foundation/values/Value.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace {

std::u16string Text(const CRefString& text) { return text.GetText(); }

TEST(LanguageCodes, ByPageLanguageNumber) {
  struct Case {
    int32_t number;
    const char16_t* code;
  };
  // Numbers outside the table, here -5, 0 and 66, get FR, the same code as number 1.
  const Case cases[] = {{-5, u"FR"},   {0, u"FR"},    {1, u"FR"},    {2, u"UK"},    {6, u"CAFR"},
                        {15, u"BRPT"}, {18, u"CZ"},   {19, u"L201"}, {30, u"L212"}, {31, u"L19"},
                        {61, u"L49"},  {62, u"L213"}, {64, u"L215"}, {65, u"L50"},  {66, u"FR"}};
  for (const Case& c : cases) EXPECT_EQ(std::u16string(LanguageCodeOfNumber(c.number)), c.code) << c.number;
}

class Languages : public EngineFixture {
 protected:
  // The flag sits in the process-wide control services, so a test that left it set would change
  // the tests after it.
  void TearDown() override {
    ControlServices().framework.hostFlag4.store(false);
    EngineFixture::TearDown();
  }
  // Changes just the manager's cache; the fixture's request itself stays. A test that caches it
  // clears the cache again before it ends.
  void CacheRequest(bool on) {
    Manager().GetRequestHolder()->SetCurrentRequest(on ? static_cast<IWebRequest*>(m_request) : nullptr);
  }
};

TEST_F(Languages, LanguageCodeFromThePageOrTheRequest) {
  CEnginePage* page = AddPage(u"Page");
  CTestElement* control = AddTestChild(page, u"C");
  // With the flag set, the page decides: language number 19 gives L201, but page mode 1 gives
  // null.
  ControlServices().framework.hostFlag4.store(true);
  page->m_nLanguage = 19;
  EXPECT_EQ(std::u16string(GetLanguageCode(control)), u"L201");
  page->m_nPageMode = 1;
  EXPECT_EQ(GetLanguageCode(control), nullptr);

  // With the flag clear, the cached request decides. The page still has language 19 and mode 1,
  // and neither affects the DE answer.
  ControlServices().framework.hostFlag4.store(false);
  m_web.SetText(m_request, "ElementLanguage", u"DE");
  EXPECT_EQ(GetLanguageCode(control), nullptr);  // no cached request
  CacheRequest(true);
  EXPECT_EQ(std::u16string(GetLanguageCode(control)), u"DE");
  CacheRequest(false);
}

TEST_F(Languages, ComposeUrl) {
  struct Case {
    bool flag4;
    bool request;
    int32_t mode;
    const char16_t* host;
    bool needSlash;
    const char16_t* path;
    const char16_t* url;
  };
  // With the flag set, mode 2 writes https, modes 1 and 3 write http, and mode 0 leaves out the
  // host too. With it clear, a cached request is needed, and mode 3 writes the host without a
  // scheme. The slash is added when it is asked for and the path has none: site.fr and /page get
  // one slash between them, while h and p without it join to hp.
  const Case cases[] = {
      {true, false, 2, u"site.fr", true, u"page", u"https://site.fr/page"},
      {true, false, 1, u"site.fr", true, u"/page", u"http://site.fr/page"},
      {true, false, 3, u"h", false, u"p", u"http://hp"},
      {true, false, 0, u"h", true, u"p", u"/p"},
      {true, false, 0, u"h", false, u"p", u"p"},
      {false, true, 1, u"h", true, u"p", u"http://h/p"},
      {false, true, 2, u"h", true, u"/p", u"https://h/p"},
      {false, true, 3, u"h", false, u"p", u"hp"},
      {false, false, 2, u"h", true, u"p", u"/p"},  // no request: no prefix
  };
  for (const Case& c : cases) {
    ControlServices().framework.hostFlag4.store(c.flag4);
    CacheRequest(c.request);
    CRefString url;
    ComposeUrl(c.mode, c.host, c.needSlash, c.path, url);
    EXPECT_EQ(Text(url), c.url);
  }
  CacheRequest(false);
}

TEST_F(Languages, ClassifyPageName) {
  CTestProject project(u"P");
  // The full URL is listed with kind 7 so that the expected 0 proves the project's kind is not
  // used for it. Page.PHP loses its extension whatever the case and is found as Page, kind 3.
  // Known is not listed, so its kind 5 comes from the request.
  project.m_pageKinds = {{u"https://x", 7}, {u"Page", 3}, {u"Four", 4}, {u".zlt", 0}};
  m_web.AddKnownPage(m_request, u"Known");
  CacheRequest(true);
  struct Case {
    const char16_t* name;
    int32_t kind;
  };
  const Case cases[] = {{u"https://x", 0}, {u"http://y", 0}, {u"Page.zlt", 3}, {u"Page.PHP", 3}, {u".zlt", 0},
                        {u"Known", 5},     {u"Unknown", 0},  {u"Four", 4}};
  for (const Case& c : cases) EXPECT_EQ(ClassifyPageName(c.name, &project), c.kind);
  project.m_asKindQueries.clear();
  ClassifyPageName(u".zlt", &project);
  EXPECT_EQ(project.m_asKindQueries.size(), 1u);  // the bare extension is not stripped
  Manager().SetOldPageKinds(1);
  EXPECT_EQ(ClassifyPageName(u"Four", &project), 1);
  CacheRequest(false);
}

TEST_F(Languages, ElementUrlsAndFolders) {
  CEnginePage* page = AddPage(u"Page");
  CRefString url, extra;
  // Old text is put in first to show that a call without a cached request empties the URL as well
  // as returning 0.
  url.AssignText(u"old");
  EXPECT_EQ(BuildElementUrl(page, nullptr, 0, url, &extra), 0);
  EXPECT_EQ(Text(url), u"");

  m_web.SetText(m_request, "PageUrl", u"/site/page.awp");
  m_web.SetText(m_request, "ElementExtra", u"x=1");
  m_web.SetText(m_request, "SiteDirectory", u"C:\\site");
  CacheRequest(true);
  EXPECT_EQ(BuildElementUrl(page, nullptr, 0, url, &extra), 1);
  EXPECT_EQ(Text(url), u"/site/page.awp");
  EXPECT_EQ(Text(extra), u"x=1");
  // The questions to the request lie between BeginCall and EndCall. The earlier call had no cached
  // request and so left nothing in this log, which is why BeginCall comes first.
  const std::vector<std::string> log = m_web.Log(m_request);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log.front(), "BeginCall null");
  EXPECT_EQ(log.back(), "EndCall");

  CTestProject project(u"Shop");
  CRefString folder;
  GetSiteFolder(true, &project, folder);
  EXPECT_EQ(Text(folder), u"C:\\site\\Shop");
  GetSiteFolder(false, &project, folder);
  EXPECT_EQ(Text(folder), u"C:\\site");
  GetProjectFolderName(&project, folder);
  EXPECT_EQ(Text(folder), u"Shop");
  CacheRequest(false);
}

TEST_F(Languages, CssImageTexts) {
  CEnginePage* page = AddPage(u"Page");
  CValue empty;
  CValue text;
  RequireRefOk(text.SetText(u"img/logo.png"));
  struct Case {
    const CValue* value;
    bool css;
    const char16_t* expected;
  };
  // An empty value must still give a valid declaration, so the CSS form is none, while the bare
  // form is an empty text.
  const Case cases[] = {{&empty, true, u"none"},
                        {&empty, false, u""},
                        {&text, true, u"url('img/logo.png')"},
                        {&text, false, u"img/logo.png"}};
  for (const Case& c : cases) {
    CRefString out;
    GetCssImage(page, *c.value, c.css, out);
    EXPECT_EQ(Text(out), c.expected);
  }
  // The extension matches in either case, but it needs a name before it.
  EXPECT_TRUE(IsPdfName(u"doc.PDF"));
  EXPECT_FALSE(IsPdfName(u".pdf"));
}

// A name reaches the style sheet as one CSS string inside url(): whatever it holds,
// the browser's tokenizer reads back the whole name and nothing after the function.
// CSS image values ("none", gradients) are used as they stand when they are whole
// values; one that would reach past its declaration is a name like any other.
TEST_F(Languages, CssImageTextsStayInsideTheirString) {
  CEnginePage* page = AddPage(u"Page");
  const auto css = [page](const char16_t* text, bool cssFlag = true) {
    CValue value;
    RequireRefOk(value.SetText(text));
    CRefString out;
    GetCssImage(page, value, cssFlag, out);
    return Text(out);
  };
  EXPECT_EQ(css(u"none"), u"none");
  EXPECT_EQ(css(u"linear-gradient(red, rgba(0,0,255,0.5))"), u"linear-gradient(red, rgba(0,0,255,0.5))");
  EXPECT_EQ(css(u"url('img/a.png')"), u"url('img/a.png')");
  EXPECT_EQ(css(u"data:image/gif;base64,R0lG"), u"url('data:image/gif;base64,R0lG')");
  // Image content becomes a data URL.
  CRefBuffer bytes;
  // The bytes abc carry no image signature, and the type written is still image/png; YWJj is their
  // base64 form.
  RequireRefOk(bytes.Assign("abc", 3));
  CValue binary;
  RequireRefOk(binary.SetBinary(bytes));
  CRefString out;
  GetCssImage(page, binary, true, out);
  EXPECT_EQ(Text(out), u"url('data:image/png;base64,YWJj')");
  // Written out unescaped, these texts would break their string or declaration: closing quotes, a
  // backslash before a quote, raw line breaks, unbalanced parentheses, a style end tag, and texts
  // that begin like url() or a gradient but go on past it. The last one instead checks that
  // characters beyond ASCII, one of them a surrogate pair, survive.
  const char16_t* hostile[] = {
      u"a').b{x:y}",
      u"a\").b{x:y}",
      u"a\\'",
      u"line\nfeed\rreturn\fform",
      u"a)b(c",
      u"</style><script>x=1</script>",
      u"url(a);}.b{x:y}x()",
      u"url(a) /*(x)",
      u"linear-gradient(red, blue));}.b{x:y}(",
      u"url(')",
      u"\u00e9t\u00e9 \U0001F600.png",
  };
  for (const char16_t* text : hostile) {
    const std::u16string written = css(text);
    SCOPED_TRACE(std::string(written.begin(), written.end()));
    std::u16string value;
    ASSERT_TRUE(ReadCssUrlFunction(written, value));
    EXPECT_EQ(value, text);
    // An HTML parser ends a style element at its end tag without regard to CSS quotes, so this
    // sequence may not appear even inside the string.
    EXPECT_EQ(written.find(u"</"), std::u16string::npos);
    EXPECT_EQ(css(text, false), text);  // without the css flag: the bare text
  }
}

// The page answers its elements' resource folders: its project's web folder, its
// language code and the request's site directory; nothing without either folder.
TEST_F(Languages, PageResourceFolders) {
  CElementRef ref(new CPage(nullptr, 0));
  CPage& page = *static_cast<CPage*>(ref.Get());
  std::u16string web, language, site;
  EXPECT_FALSE(page.GetResourceFolders(web, language, site));
  CTestProject project(u"Shop");
  page.SetContextProject(&project);
  m_web.SetText(m_request, "SiteDirectory", u"C:\\site");
  CacheRequest(true);
  EXPECT_TRUE(page.GetResourceFolders(web, language, site));
  EXPECT_EQ(site, u"C:\\site");
  EXPECT_FALSE(web.empty());
  EXPECT_EQ(page.GetCodePageWord(), -1);
  page.SetLoadCodePage(1253);
  EXPECT_EQ(page.GetCodePageWord(), 1253);
  // The project is declared after ref, so it is destroyed before the page; the page must drop its
  // pointer to it first.
  page.SetContextProject(nullptr);
  CacheRequest(false);
}

}  // namespace
}  // namespace qz::test
