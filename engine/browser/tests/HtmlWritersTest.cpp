#include "engine/browser/HtmlWriters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/browser/tests/BrowserTestSupport.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/testing/TempDirectory.h"
#include "foundation/values/Value.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/tests/ScopedSetting.h"

namespace qz::test {
namespace {

struct HtmlTextCase {
  const char* pszText;
  bool bLineBreaks;
  bool bSpaces;
  const char* pszExpected;
};

TEST(HtmlWritersTest, HtmlTextEscapesAndBreaksLines) {
  const HtmlTextCase cases[] = {
      {"a b\r\nc", true, false, "a b<br />c"},
      {"a b\r\nc", true, true, "a&nbsp;b<br /><br />c"},
      {"a b\r\nc", false, false, "a b\r\nc"},
      {"a b\r\nc", false, true, "a&nbsp;b\r\nc"},
      {"x\ny\rz\vw", true, false, "x<br />y<br />z<br />w"},
      {"<b class=\"x\">&amp;</b>", false, false, "&lt;b class=&quot;x&quot;&gt;&amp;amp;&lt;/b&gt;"},
      {"caf\xC3\xA9 \xE2\x82\xAC", false, false, "caf\xC3\xA9 \xE2\x82\xAC"},
      {"it's", false, false, "it's"},
      {"", true, true, ""},
  };
  for (const HtmlTextCase& c : cases) {
    SCOPED_TRACE(c.pszText);
    CRefBuffer buffer;
    AppendHtmlText(buffer, c.pszText, c.bLineBreaks, c.bSpaces);
    EXPECT_STREQ(buffer.GetText(), c.pszExpected);
  }
}

struct AttributeCase {
  const char* pszValue;
  const char* pszEscaped;
};

TEST(HtmlWritersTest, AttributeValuesAreEscapedInsideTheWriter) {
  const AttributeCase cases[] = {
      {"x", " title=\"x\""},
      {"\" onmouseover=\"alert(1)", " title=\"&quot; onmouseover=&quot;alert(1)\""},
      {"<script>&", " title=\"&lt;script&gt;&amp;\""},
      {"a\nb", " title=\"a\nb\""},
      {"\xC3\xA9t\xC3\xA9", " title=\"\xC3\xA9t\xC3\xA9\""},
      {"", " title=\"\""},
      {nullptr, " title=\"\""},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.pszValue ? c.pszValue : "(null)");
    CRefBuffer buffer;
    AppendAttribute(buffer, "title", c.pszValue);
    EXPECT_STREQ(buffer.GetText(), c.pszEscaped);
  }
  // The raw form writes what the module composed as it stands.
  CRefBuffer raw;
  AppendRawAttribute(raw, "onclick", "OnJourClick(3,'x')");
  EXPECT_STREQ(raw.GetText(), " onclick=\"OnJourClick(3,'x')\"");
}

TEST(HtmlWritersTest, TagsAndCss) {
  CRefBuffer buffer;
  AppendOpenTag(buffer, "video");
  AppendAttribute(buffer, "src", "a&b.mp4");
  RequireRefOk(buffer.AppendText(">"));
  AppendNoscriptTag(buffer);
  AppendCloseTag(buffer, "video");
  AppendCloseTag(buffer, "noscript");
  EXPECT_STREQ(buffer.GetText(), "<video src=\"a&amp;b.mp4\"><noscript></video></noscript>");

  CRefBuffer css;
  AppendCssDeclaration(css, "color", "#FF0000");
  EXPECT_STREQ(css.GetText(), "color:#FF0000;");
}

class CssValueTest : public BrowserFixture {};

TEST_F(CssValueTest, CssValuesComeFromTheRequest) {
  services.cssKind = 3;
  services.cssText = "center";
  CRefBuffer css;
  AppendCssValueDeclaration(services, css, "text-align", 2, 3);
  AppendCssValueDeclaration(services, css, "color", 2, 4);  // no text of that kind: nothing
  EXPECT_STREQ(css.GetText(), "text-align:center;");
}

// The request's CSS text of a kind, through either services: the stand-in request
// answers "css-" and the kind.
class CssServicesTest : public BrowserServicesFixture {};
INSTANTIATE_TEST_SUITE_P(BothServices, CssServicesTest, kBothServices, ServicesName);

TEST_P(CssServicesTest, TheRequestGivesTheCssText) {
  if (m_fake) {
    m_fake->cssKind = 3;
    m_fake->cssText = "css-3";
  }
  CRefBuffer css;
  AppendCssValueDeclaration(Services(), css, "text-align", 2, 3);
  EXPECT_STREQ(css.GetText(), "text-align:css-3;");
}

class Numbers final : public IArrayMemberDescriber {
 public:
  void WriteElement(int32_t index, int32_t zero, bool last, CJsObjectWriter& writer) override {
    EXPECT_EQ(zero, 0);
    writer.AddIntegerMember(nullptr, last, index * 10);
  }
};

TEST(HtmlWritersTest, ArrayMembers) {
  const struct {
    int32_t nCount;
    bool bLast;
    const char* pszExpected;
  } cases[] = {{0, false, "\"m_tab\":[],"}, {0, true, "\"m_tab\":[]"}, {3, true, "\"m_tab\":[0,10,20]"},
               {1, false, "\"m_tab\":[0],"}};
  for (const auto& c : cases) {
    CJsObjectWriter writer;
    Numbers numbers;
    WriteArrayMember(writer, numbers, "m_tab", c.nCount, c.bLast);
    EXPECT_EQ(writer.View(), c.pszExpected);
  }
}

// A page that knows its site directory and its physical site root.
class ImageMemberTest : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    for (const char* folder : {"site", "site2", "phys", "outside"})
      std::filesystem::create_directory(dir.NativePath(folder));
    std::ofstream(dir.NativePath("site/small.png"), std::ios::binary) << "abc";
    std::ofstream(dir.NativePath("site/big.png"), std::ios::binary) << "abcdefgh";
    for (const char* name : {"site2/a.png", "phys/a.png", "outside/secret.png"}) {
      std::ofstream(dir.NativePath(name), std::ios::binary) << "abc";
    }
    page.m_nCreatorVersion = 22;
    page.m_sWebFolder = u"SITE_WEB";
    page.m_sVirtualRoot = u"C:\\Site";
    page.m_sSiteDirectory = dir.Path("site");
    control = new CBrowserTestControl(&page, u"IMG", 4);
    page.AddChild(control, true);
    control->Release();  // the page keeps the only reference
  }
  std::string Write(const std::u16string& path, bool embed) {
    CJsObjectWriter writer;
    WriteImageMember(control, path.c_str(), embed, "m_sImage", writer, kLimit);
    return std::string(writer.View());
  }
  bool Embeds(const std::u16string& path) { return Write(path, true).find("data:") != std::string::npos; }

  static constexpr uint64_t kLimit = 4;  // the data-URL limit handed to the writer
  CTempDirectory dir;
  CEnginePage page{u"PAGE"};
  CBrowserTestControl* control = nullptr;
};

TEST_F(ImageMemberTest, DataUrlsAreBoundedByTheSetting) {
  const std::u16string small = dir.Path("site/small.png");
  const std::string smallText(small.begin(), small.end());
  EXPECT_EQ(Write(small, true), "\"m_sImage\":\"data:image/png;base64,YWJj\",");
  EXPECT_EQ(Write(small, false), "\"m_sImage\":\"" + smallText + "\",");
  const std::u16string big = dir.Path("site/big.png");
  EXPECT_EQ(Write(big, true), "\"m_sImage\":\"" + std::string(big.begin(), big.end()) + "\",");
  CJsObjectWriter unlimited;  // the default limit embeds it
  WriteImageMember(control, big.c_str(), true, "m_sImage", unlimited);
  EXPECT_NE(unlimited.View().find("data:"), std::string::npos);
  EXPECT_FALSE(Embeds(dir.Path("site/missing.png")));
  EXPECT_FALSE(Embeds(dir.Path("site")));  // a directory
  EXPECT_EQ(Write(u"", true), "\"m_sImage\":\"\",");
}

// A path the control reduces to a site resource wins (the engine's reduction through
// the page's folders: HostRoadTest).
class ImageMemberFakeTest : public BrowserFixture {};

TEST_F(ImageMemberFakeTest, AReducedPathWins) {
  CBrowserTestControl control{&page, u"IMG", 4};
  services.reducePrefix = u"res/";
  CJsObjectWriter writer;
  WriteImageMember(&control, u"a\"b.png", true, "m_sImage", writer);
  EXPECT_EQ(writer.View(), "\"m_sImage\":\"res/a\\\"b.png\",");
}

// Only files whose real path lies under the site directory or the physical site root
// become data URLs; any other file is sent as its path, never read.
TEST_F(ImageMemberTest, OnlyFilesOfTheSiteAreEmbedded) {
  std::filesystem::create_symlink(dir.NativePath("outside/secret.png"), dir.NativePath("site/link.png"));
  std::filesystem::create_symlink(dir.NativePath("outside"), dir.NativePath("site/folder"));
  std::filesystem::create_symlink(dir.NativePath("site/small.png"), dir.NativePath("site/inner.png"));
  std::filesystem::create_symlink(dir.NativePath("site/small.png"), dir.NativePath("outside/back.png"));
  const struct {
    const char* name;
    bool embedded;
  } cases[] = {
      {"site/small.png", true},
      {"site/inner.png", true},    // a link that stays inside
      {"outside/back.png", true},  // a link from outside to a file of the site
      {"outside/secret.png", false},
      {"site/link.png", false},           // a link inside the site to a file outside
      {"site/folder/secret.png", false},  // a linked folder
      {"site/../outside/secret.png", false},
      {"site2/a.png", false},  // a sibling whose name starts with the site's
      {"phys/a.png", false},   // no physical root yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Embeds(dir.Path(c.name)), c.embedded);
  }
  const std::u16string secret = dir.Path("site/link.png");
  EXPECT_EQ(Write(secret, true), "\"m_sImage\":\"" + std::string(secret.begin(), secret.end()) + "\",");
  page.m_sPhysicalRoot = dir.Path("phys");
  EXPECT_TRUE(Embeds(dir.Path("phys/a.png")));
  // A control outside any page embeds nothing.
  CBrowserTestControl orphan{nullptr, u"IMG", 4};
  CJsObjectWriter writer;
  WriteImageMember(&orphan, dir.Path("site/small.png").c_str(), true, "m_sImage", writer);
  EXPECT_EQ(writer.View().find("data:"), std::string::npos);
}

TEST(HtmlWritersTest, DataUrlLimitDefaultsToOneMebibyteOrTakesTheHostsSetting) {
  EXPECT_EQ(GetDataUrlImageLimit(), 1024u * 1024u);
  EXPECT_EQ(GetDataUrlImageLimit(10), 10u);
  // The host's setting, read at the first attach, takes the default's place.
  const CScopedService<uint32_t> restored(ModuleServices().engine.dataUrlMaxBytes, kDefaultDataUrlMaxBytes);
  const platform::test::CScopedSetting setting(kDataUrlMaxBytesSetting.name, "0");
  std::string problems;
  ASSERT_TRUE(ConfigureDataUrlImageLimit(problems));
  EXPECT_EQ(GetDataUrlImageLimit(), 0u);
}

class MediaUrlTest : public BrowserServicesFixture {};
INSTANTIATE_TEST_SUITE_P(BothServices, MediaUrlTest, kBothServices, ServicesName);

TEST_P(MediaUrlTest, RelativeNamesGoBelowTheWebFolder) {
  CTestPage page(u"PAGE");
  GivenServicesOn(page);
  CTestElement* control = AddTestChild(&page, u"VIDEO", 3);
  GivenWebFolder(u"W");
  const struct {
    const char16_t* pszUrl;
    bool bAbsolute;
    CContainerElement* pControl;
    const char16_t* pszExpected;
  } cases[] = {
      {u"clip.mp4", false, control, u"/W/clip.mp4"},
      {u"/media/clip.mp4", false, control, u"/media/clip.mp4"},
      {u"HTTPS://example.org/a.mp4", false, control, u"HTTPS://example.org/a.mp4"},
      {u"clip.mp4", true, control, u"clip.mp4"},
      {u"", false, control, u""},
      {nullptr, false, control, u""},
      {u"clip.mp4", false, nullptr, u"/clip.mp4"},  // no web folder: still below the site
      // Addresses a browser reads as another host or another scheme stay on the site,
      // unless the page gave an absolute http(s) address.
      {u"//evil.example/x.mp4", false, control, u"/W/evil.example/x.mp4"},
      {u"/\\evil.example/x.mp4", false, control, u"/W/evil.example/x.mp4"},
      {u"\\\\evil.example\\x.mp4", false, control, u"/W/evil.example\\x.mp4"},
      {u"/\t/evil.example/x.mp4", false, control, u"/W/evil.example/x.mp4"},
      {u" //evil.example/x.mp4", false, control, u"/W/evil.example/x.mp4"},
      {u"//evil.example/x.mp4", true, control, u"/W/evil.example/x.mp4"},
      {u"javascript:alert(1)", true, control, u"/W/javascript:alert(1)"},
      {u"\tjavascript:alert(1)", true, control, u"/W/javascript:alert(1)"},
      {u"data:video/mp4;base64,AAAA", true, control, u"/W/data:video/mp4;base64,AAAA"},
      {u"javascript:alert(1)", false, control, u"/W/javascript:alert(1)"},
      {u"\t//evil.example/x.mp4", false, nullptr, u"/evil.example/x.mp4"},
      {u"/media/clip.mp4", true, control, u"/media/clip.mp4"},
      {u"https://example.org/a.mp4", true, control, u"https://example.org/a.mp4"},
  };
  for (const auto& c : cases) {
    // The page's option for absolute media paths has no owner in the engine yet.
    if (c.bAbsolute && !m_fake) continue;
    if (m_fake) m_fake->absoluteMedia = c.bAbsolute;
    CRefString out;
    ResolveMediaUrl(c.pControl, c.pszUrl, out);
    EXPECT_EQ(std::u16string(out.GetText()), c.pszExpected);
  }
  // A web folder given with its slashes does not double them ("//W//" names host W).
  GivenWebFolder(u"/W/");
  if (m_fake) m_fake->absoluteMedia = false;
  CRefString out;
  ResolveMediaUrl(control, u"clip.mp4", out);
  EXPECT_EQ(std::u16string(out.GetText()), u"/W/clip.mp4");
}

class RealTextTest : public BrowserFixture {};

TEST_F(RealTextTest, SixDecimalsAndTheSuffix) {
  const struct {
    double x;
    const char16_t* pszSuffix;
    const char16_t* pszExpected;
  } cases[] = {{1.5, u"px", u"1.500000px"}, {-0.25, nullptr, u"-0.250000"}, {2.0 / 3, u"%", u"0.666667%"}};
  for (const auto& c : cases) {
    CValue value;
    FormatRealText(c.x, c.pszSuffix, value);
    CRefString text;
    ASSERT_EQ(value.GetString(text), 0);
    EXPECT_EQ(std::u16string(text.GetText()), c.pszExpected);
  }
}

}  // namespace
}  // namespace qz::test
